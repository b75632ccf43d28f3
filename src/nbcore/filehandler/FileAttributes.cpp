#include "nbcore/filehandler/FileAttributes.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>

namespace nimbrel::detail {

namespace {

// File flags that only say how the file is stored or backed up; the ones
// that restrict access (immutable, append-only) are never set on a new file.
constexpr int kKeptFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL |
                           FS_NOCOW_FL | FS_NOCOMP_FL | FS_PROJINHERIT_FL;

// The value of an extended attribute, or nullopt (errno set) when it cannot be read.
std::optional<std::string> AttributeValue(const std::function<ssize_t(char*, size_t)>& get) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string value(static_cast<size_t>(size), '\0');
        const ssize_t got = get(value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return value;
        }
        if (errno != ERANGE) return std::nullopt;  // grew meanwhile: ask again
    }
    return std::nullopt;
}

} // namespace

void CopyFlags(const OldFile& old, int fd) {
    int src = old.fd;
    if (!old.viaProc.empty()) {
        // Flags are read through a descriptor that can do more than name the
        // file; reopened through /proc, it is still the very file.
        const int how = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        src = ::open(old.viaProc.c_str(), O_RDONLY | how);
        if (src < 0) src = ::open(old.viaProc.c_str(), O_WRONLY | how);
        if (src < 0) return;
    }
    int flags = 0, now = 0;
    if (::ioctl(src, FS_IOC_GETFLAGS, &flags) == 0 && (flags & kKeptFlags) != 0 &&
        ::ioctl(fd, FS_IOC_GETFLAGS, &now) == 0) {
        const int wanted = (now & ~kKeptFlags) | (flags & kKeptFlags);
        if (wanted != now) (void)::ioctl(fd, FS_IOC_SETFLAGS, &wanted);
    }
    if (src != old.fd) ::close(src);
}

Carried CopyAttributes(const OldFile& old, int fd) {
    const char* const kAcl = "system.posix_acl_access";
    const char* const proc = old.viaProc.c_str();
    const bool viaProc = !old.viaProc.empty();
    std::optional<std::string> names = AttributeValue([&](char* b, size_t n) {
        return viaProc ? ::listxattr(proc, b, n) : ::flistxattr(old.fd, b, n);
    });
    if (!names) {
        if (errno != ENOTSUP) return Carried::CannotRead;
        names.emplace();
    }
    bool hasAcl = false;
    for (size_t pos = 0; pos < names->size();) {
        const std::string name = names->c_str() + pos;
        pos += name.size() + 1;
        if (name.empty()) continue;
        if (name == kAcl) hasAcl = true;
        const auto value = AttributeValue([&](char* b, size_t n) {
            return viaProc ? ::getxattr(proc, name.c_str(), b, n) : ::fgetxattr(old.fd, name.c_str(), b, n);
        });
        if (!value) {
            if (errno == ENODATA) continue;  // removed meanwhile
            return Carried::CannotRead;
        }
        // One the new file has already (a security label, say) needs no setting.
        const auto mine = AttributeValue([&](char* b, size_t n) { return ::fgetxattr(fd, name.c_str(), b, n); });
        if (mine && *mine == *value) continue;
        if (::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0) return Carried::CannotGive;
    }
    if (!hasAcl && ::fgetxattr(fd, kAcl, nullptr, 0) >= 0 && ::fremovexattr(fd, kAcl) != 0) return Carried::CannotGive;
    return Carried::Done;
}

bool FolderIsAppendOnly(int dirFd) {
    struct statx st {};
    if (::statx(dirFd, "", AT_EMPTY_PATH, 0, &st) != 0) return false;
    return (st.stx_attributes_mask & STATX_ATTR_APPEND) && (st.stx_attributes & STATX_ATTR_APPEND);
}

} // namespace nimbrel::detail
