/*
 * Gives fuzz targets a private folder to write in and a write, read and write again check for data
 * sets. The first ScratchDir call makes the folder, and the file writer and the clearing both go
 * through that call, so neither needs setup. The check turns the sets into text, reads that text
 * back from a scratch file and compares a second writing with the first.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <iterator>
#include <system_error>

#include "nbcore/filehandler/Filer.h"

namespace nimbrel::fuzz {

namespace fs = std::filesystem;

namespace {

struct Scratch {
    fs::path path;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "nimbrel-fuzz-XXXXXX").string();
        // mkdtemp replaces the six X characters inside the buffer it is given, so pattern holds
        // the real folder name only after this call.
        if (!::mkdtemp(pattern.data())) std::abort(); // nowhere safe to write: stop at once
        path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

} // namespace

const fs::path& ScratchDir() {
    // Built on the first call and destroyed at normal exit; abort runs no destructors, so the
    // folder then stays on disk.
    static Scratch scratch;
    return scratch.path;
}

std::string WriteScratchFile(std::string_view name, std::string_view text) {
    fs::path file = ScratchDir() / fs::path(name);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffered bytes, so a failed last write shows in the stream state only
    // after it.
    out.close();
    if (!out) std::abort(); // the harness itself failed, not the code under test
    return file.string();
}

std::string WriteScratchFile(std::string_view name, const uint8_t* data, size_t size) {
    return WriteScratchFile(name, AsText(data, size));
}

void ClearScratch() {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(ScratchDir(), ec)) fs::remove_all(entry.path(), ec);
}

std::string ReadSourceFile(std::string_view relative) {
    std::ifstream in(fs::path(NIMBREL_SOURCE_DIR) / fs::path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// The file text of the sets, or empty when the writer refuses them.
std::string Written(const Data* a, const Data* b) {
    Filer filer;
    std::ostringstream out;
    if (filer.WriteData(out, a, b) != FILER_SUCCESS) return {};
    return out.str();
}

} // namespace

void CheckDataRoundTrip(const Data* set1, const Data* set2) {
    const std::string first = Written(set1, set2);
    if (first.empty()) return;
    const std::string path = WriteScratchFile("again.dat", first);
    Filer filer;
    std::unique_ptr<Data> a, b;
    int r = -1;
    try {
        r = filer.ReadDataFile(path, a, b);
    } catch (const std::exception&) {
        std::abort(); // written but unreadable
    }
    if (r != FILER_SUCCESS) std::abort();
    if (Written(a.get(), b.get()) != first) std::abort();
}

} // namespace nimbrel::fuzz
