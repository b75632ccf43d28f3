#pragma once
// Names written into label and rule files must read back as one word of the
// tag syntax: not empty, no blank (control bytes, the comma) and none of the
// special characters "[]/*=<>".
#include <string_view>

#include "nbcore/filehandler/FileTools.h"

namespace nimbrel {

inline bool IsFileWord(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        int u = static_cast<unsigned char>(c);
        if (FileTools::IsBlank(u) || FileTools::IsSpecial(u)) return false;
    }
    return true;
}

} // namespace nimbrel
