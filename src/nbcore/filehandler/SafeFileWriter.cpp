#include "nbcore/filehandler/SafeFileWriter.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace nimbrel {

namespace {

constexpr size_t kBufferSize = size_t{1} << 18;

std::atomic<unsigned> g_serial{0};

} // namespace

SafeFileWriter::~SafeFileWriter() { Abandon(); }

bool SafeFileWriter::Open(const std::string& target) {
    Abandon();
    if (target.empty()) return false;
    target_ = target;
    const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target + "." + std::to_string((stamp + g_serial++) % 1000000007ull) + ".tmp";
        // "x": created here and nowhere else, so two writers never share a temporary file.
        std::FILE* f = std::fopen(name.c_str(), "wx");
        if (f == nullptr) {
            if (errno == EEXIST) continue;
            return false;
        }
        std::fclose(f);
        temp_ = name;
        break;
    }
    if (temp_.empty()) return false;
    buffer_ = std::make_unique<char[]>(kBufferSize);
    out_.rdbuf()->pubsetbuf(buffer_.get(), static_cast<std::streamsize>(kBufferSize));
    out_.open(temp_, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out_.is_open()) {
        Abandon();
        return false;
    }
    return true;
}

bool SafeFileWriter::Commit() {
    if (temp_.empty() || !out_.is_open()) return false;
    out_.flush();
    bool ok = static_cast<bool>(out_);
    out_.close();
    ok = ok && !out_.fail();
    if (ok) {
        std::error_code ec;
        std::filesystem::rename(temp_, target_, ec);
        ok = !ec;
    }
    if (!ok) {
        Abandon();
        return false;
    }
    temp_.clear();
    return true;
}

void SafeFileWriter::Abandon() {
    if (out_.is_open()) out_.close();
    out_.clear();
    if (!temp_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
        temp_.clear();
    }
}

} // namespace nimbrel
