#pragma once
// What the fuzz targets share: a private scratch folder for readers that take
// a file name and for commands that write files, and the input as text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace nimbrel {
class Data;
}

namespace nimbrel::fuzz {

// A folder of this process under the temporary directory, made on first use
// and removed when the process ends normally.
const std::filesystem::path& ScratchDir();

// Writes the bytes to a file of that name in the scratch folder; its path.
std::string WriteScratchFile(std::string_view name, const uint8_t* data, size_t size);
std::string WriteScratchFile(std::string_view name, std::string_view text);

// Empties the scratch folder, so one input never sees the files of another.
void ClearScratch();

// A file of the source tree (tests/data/...), empty when it cannot be read.
std::string ReadSourceFile(std::string_view relative);

// The sets as a data-set file must read back and write the very same text
// again; aborts (a finding) when they do not. Sets the writer refuses pass.
void CheckDataRoundTrip(const Data* set1, const Data* set2);

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace nimbrel::fuzz
