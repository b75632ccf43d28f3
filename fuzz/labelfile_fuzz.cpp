// The Nerix label file reader. A label set it accepts and the writer takes
// must read back and write the same text.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "FuzzSupport.h"
#include "nbcore/base/TException.h"
#include "nbcore/filehandler/FileTools.h"
#include "nbcore/rules/LabelFile.h"

using namespace nimbrel;

namespace {

std::unique_ptr<TNetLabel> Load(std::string_view text, bool& complete) {
    std::istringstream in{std::string(text)};
    std::unique_ptr<TNetLabel> labels;
    complete = false;
    try {
        LoadNerixLabelFile(in, labels);
        complete = true;
    } catch (const FileTools::Error&) {
    } catch (const TException&) {
    }
    return labels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool complete = false;
    std::unique_ptr<TNetLabel> labels = Load(fuzz::AsText(data, size), complete);
    // A set handed over after a failure must still be safe to write (or be refused).
    if (!labels) return 0;
    std::string first;
    try {
        first = NerixLabelText(*labels);
    } catch (const TException&) {
        return 0;
    }
    if (!complete) return 0;
    std::unique_ptr<TNetLabel> again = Load(first, complete);
    if (!again || !complete) std::abort(); // written but unreadable
    if (NerixLabelText(*again) != first) std::abort();
    return 0;
}
