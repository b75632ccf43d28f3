// The bracketed tag syntax: every token of the input, with blocks opened and
// closed as a reader would, and the number parsers on every word and value.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "nbcore/filehandler/FileTools.h"

using namespace nimbrel;

namespace {

void TryNumbers(std::istream& in, const std::string& text) {
    try {
        FileTools::ParseInteger(in, text);
    } catch (const FileTools::Error&) {
    }
    try {
        FileTools::ParseNumber(in, text);
    } catch (const FileTools::Error&) {
    }
}

void ReadTokens(std::string_view text) {
    std::istringstream in{std::string(text)};
    FileTools tools;
    std::vector<std::string> blocks;
    bool inside = false;
    try {
        for (;;) {
            const std::string blockdef = blocks.empty() ? std::string() : blocks.back();
            FileTools::Token t = tools.ReadToken(blockdef, in, inside);
            inside = t.open;
            if (t.type == FileTools::TOKEN_END) {
                if (blocks.empty()) return;
                blocks.pop_back();
                continue;
            }
            TryNumbers(in, t.name);
            if (t.type == FileTools::TOKEN_TAG) TryNumbers(in, t.value);
            // A closed block start opens a block; items of a bracket line do not.
            if (t.type == FileTools::TOKEN_BLOCK && !t.open) blocks.push_back(t.name);
        }
    } catch (const FileTools::Error&) {
    }
}

void ReadWords(std::string_view text) {
    std::istringstream in{std::string(text)};
    FileTools tools;
    try {
        while (!tools.ReadWordView(in).empty()) {
        }
    } catch (const FileTools::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    ReadTokens(text);
    ReadWords(text);
    return 0;
}
