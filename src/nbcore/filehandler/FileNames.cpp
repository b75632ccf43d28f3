#include "nbcore/filehandler/FileNames.h"

#include <limits.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <system_error>

namespace nimbrel::detail {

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

int DescriptorNumber(const std::string& name) {
    if (name.empty() || name.size() > 9) return -1;
    int n = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Known by the kernel's own name of the very folder the walk reached, which
// no link can fake: following a name there as a link would reach the file
// behind the descriptor (or a "NAME (deleted)" that does not exist) and
// replace it.
bool IsDescriptorFolder(int dirFd) {
    struct statfs fs {};
    if (::fstatfs(dirFd, &fs) != 0 || fs.f_type != PROC_SUPER_MAGIC) return false;
    std::string name(PATH_MAX, '\0');
    const std::string self = "/proc/self/fd/" + std::to_string(dirFd);
    const ssize_t n = ::readlink(self.c_str(), name.data(), name.size());
    if (n <= 0) return false;
    name.resize(static_cast<size_t>(n));
    const std::string own = "/proc/" + std::to_string(::getpid());
    if (name == own + "/fd") return true;
    const std::string tasks = own + "/task/";
    return name.starts_with(tasks) && name.ends_with("/fd") &&
           DescriptorNumber(name.substr(tasks.size(), name.size() - tasks.size() - 3)) >= 0;
}

} // namespace nimbrel::detail
