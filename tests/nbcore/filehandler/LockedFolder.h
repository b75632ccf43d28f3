#pragma once
// Folders in which no file can be made (or none removed) while the files in
// them stay writable: for the saves that must go in place.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace nimbrel::testing {

// Sets or clears a file flag (FS_*_FL) of a file or folder; false when that
// cannot be done here.
inline bool SetFileFlag(const std::filesystem::path& path, int flag, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | flag) : (flags & ~flag);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// Sets or clears the immutable flag of a folder: even root may then create
// nothing in it, while the files in it stay writable.
inline bool SetImmutable(const std::filesystem::path& dir, bool on) { return SetFileFlag(dir, FS_IMMUTABLE_FL, on); }

// Locks a folder so that no file can be made in it (root: the immutable flag;
// anyone else: no write permission); false when that cannot be done here.
inline bool LockFolder(const std::filesystem::path& dir) {
    if (::geteuid() == 0) return SetImmutable(dir, true);
    std::error_code ec;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec, ec);
    return !ec;
}

inline void UnlockFolder(const std::filesystem::path& dir) {
    if (::geteuid() == 0) SetImmutable(dir, false);
    std::error_code ec;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
}

} // namespace nimbrel::testing
