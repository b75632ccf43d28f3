#include "nbcore/filehandler/FileNames.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace nimbrel::detail {

namespace {

// The descriptor number a text of decimal digits names, or -1.
int DescriptorNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return -1;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

std::string DirOf(const std::string& path) {
    const size_t pos = path.find_last_of('/');
    if (pos == std::string::npos) return ".";
    if (pos == 0) return "/";
    return path.substr(0, pos);
}

std::string BaseOf(const std::string& path) {
    const size_t pos = path.find_last_of('/');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

// Unique enough that a clash only costs another try.
std::string TempName() {
    static std::atomic<uint64_t> serial{0};
    uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (static_cast<uint64_t>(::getpid()) << 40) ^ (serial.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = ".nb";
    for (int i = 0; i < 8; ++i, x /= 62) name += kChars[x % 62];
    return name + ".tmp";
}

bool StickyFolderAllows(mode_t folderMode, uid_t folderOwner, uid_t owner, uid_t euid) {
    const bool shared = (folderMode & S_ISVTX) && (folderMode & S_IWOTH);
    return !shared || owner == euid || owner == folderOwner;
}

std::string ErrorText(int err) { return std::generic_category().message(err); }

// Following such a name as a link would reach the file behind the descriptor
// (or a "NAME (deleted)" that does not exist) and replace it.
int DescriptorNamed(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.is_relative()) p = std::filesystem::current_path(ec) / p;
    const std::string name = p.lexically_normal().string();
    if (name == "/dev/stdin") return 0;
    if (name == "/dev/stdout") return 1;
    if (name == "/dev/stderr") return 2;
    const size_t slash = name.find_last_of('/');
    const int n = DescriptorNumber(name.substr(slash + 1));
    if (n < 0 || slash == 0) return -1;
    const std::string dir = name.substr(0, slash);
    if (dir == "/dev/fd" || dir == "/proc/self/fd" || dir == "/proc/thread-self/fd") return n;
    char real[PATH_MAX];
    if (::realpath(dir.c_str(), real) == nullptr) return -1;
    const std::string folder = real;
    const std::string own = "/proc/" + std::to_string(::getpid());
    if (folder == own + "/fd") return n;
    if (folder.starts_with(own + "/task/") && folder.ends_with("/fd")) return n;
    return -1;
}

} // namespace nimbrel::detail
