// The network file reader. A network it accepts must recall safely, write
// out, read back and write the same text again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "FuzzSupport.h"
#include "nbcore/base/TException.h"
#include "nbcore/filehandler/NetworkFiler.h"
#include "nbcore/neuralnets/BasicNetwork.h"

using namespace nimbrel;

namespace {

std::unique_ptr<TBasicNetwork> Load(std::string_view text) {
    std::istringstream in{std::string(text)};
    NetworkFiler filer;
    try {
        return filer.ReadNetwork(in);
    } catch (const FileTools::Error&) {
    } catch (const TException&) {
    }
    return nullptr;
}

std::string Written(TBasicNetwork& network) {
    std::ostringstream out;
    NetworkFiler().WriteNetwork(out, network);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<TBasicNetwork> network = Load(fuzz::AsText(data, size));
    if (!network) return 0;

    const int in = network->GetLayer(network->GetInputLayer()).Count();
    const int out = network->GetLayer(network->GetOutputLayer()).Count();
    std::vector<double> inputs(static_cast<size_t>(in), 0.5), outputs(static_cast<size_t>(out));
    try {
        network->Recall(inputs.data(), outputs.data());
    } catch (const TException&) {
        std::abort(); // an accepted network must recall
    }

    std::string first;
    try {
        first = Written(*network);
    } catch (const TException&) {
        std::abort(); // an accepted network must save
    }
    std::unique_ptr<TBasicNetwork> again = Load(first);
    if (!again) std::abort(); // written but unreadable
    if (Written(*again) != first) std::abort();
    return 0;
}
