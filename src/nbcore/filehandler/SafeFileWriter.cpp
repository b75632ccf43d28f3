#include "nbcore/filehandler/SafeFileWriter.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <streambuf>
#include <system_error>
#include <vector>

namespace nimbrel {

namespace {

constexpr size_t kBufferSize = size_t{1} << 18;
constexpr int kMaxLinks = 40;  // as the kernel's own limit on link chains

std::atomic<bool> g_unnamedAllowed{true};

// ---- named temporary files that a signal removes ------------------------------------------------
// A fixed table of paths, read by the signal handler: only lock-free atomics,
// getpid() and unlink() are used there, all safe in a handler. Each entry
// names the process that made the file: a forked child that gets the signal
// leaves its parent's files alone.

constexpr int kSlots = 16;
constexpr int kFree = 0, kBusy = 1, kPending = 2;

struct PendingSlot {
    std::atomic<int> state{kFree};
    std::atomic<pid_t> owner{0};
    char path[PATH_MAX];
};
PendingSlot g_pending[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];

void RemovePending() {
    const pid_t self = ::getpid();
    for (PendingSlot& slot : g_pending) {
        if (slot.owner.load() != self) continue;
        int expected = kPending;
        if (slot.state.compare_exchange_strong(expected, kBusy)) ::unlink(slot.path);
    }
}

// Removes the pending files, then lets the signal do what it did before.
void OnSignal(int sig, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    RemovePending();
    for (int i = 0; i < 3; ++i) {
        if (kSignals[i] != sig) continue;
        const struct sigaction& old = g_previous[i];
        if (old.sa_flags & SA_SIGINFO) {
            if (old.sa_sigaction != nullptr) old.sa_sigaction(sig, info, context);
        } else if (old.sa_handler == SIG_DFL) {
            // Delivered again, with the default action, when this handler returns.
            ::sigaction(sig, &old, nullptr);
            ::raise(sig);
        } else if (old.sa_handler != SIG_IGN) {
            old.sa_handler(sig);
        }
    }
    errno = savedErrno;
}

void InstallHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
        for (int i = 0; i < 3; ++i) {
            if (::sigaction(kSignals[i], nullptr, &g_previous[i]) != 0) continue;
            // A signal the program ignores stays ignored.
            if (!(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_IGN) continue;
            ::sigaction(kSignals[i], &action, nullptr);
        }
    });
}

// Blocks the handled signals while a file is created and entered in the
// table, so that none is left between the two.
class SignalBlock {
public:
    SignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kSignals) sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t saved_;
};

// The slot now holding path, or -1 when the table is full or the path too long
// (the file is then still removed by Abandon, only not by a signal).
int Register(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    InstallHandlers();
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!g_pending[i].state.compare_exchange_strong(expected, kBusy)) continue;
        std::memcpy(g_pending[i].path, path.c_str(), path.size() + 1);
        g_pending[i].owner.store(::getpid());
        g_pending[i].state.store(kPending);
        return i;
    }
    return -1;
}

void Unregister(int& slot) {
    if (slot >= 0) g_pending[slot].state.store(kFree);
    slot = -1;
}

// ---- names and errors ---------------------------------------------------------------------------

std::string DirOf(const std::string& path) {
    const size_t pos = path.find_last_of('/');
    if (pos == std::string::npos) return ".";
    if (pos == 0) return "/";
    return path.substr(0, pos);
}

// A short name, unique enough that a clash only costs another try; short so
// that it fits wherever the target's own name fits.
std::string TempName(const std::string& dir) {
    static std::atomic<uint64_t> serial{0};
    uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (static_cast<uint64_t>(::getpid()) << 40) ^ (serial.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = dir + "/.nb";
    for (int i = 0; i < 8; ++i, x /= 62) name += kChars[x % 62];
    return name + ".tmp";
}

std::string ErrorText(int err) { return std::generic_category().message(err); }

thread_local std::string t_lastFailure;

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

// The descriptor of this process that a path stands for (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N, or a folder that leads to /proc/PID/fd), or -1.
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

// While alive, a write to a pipe whose reader went away fails with EPIPE, and
// one past the file-size limit with EFBIG, instead of ending the program.
class WriteSignalGuard {
public:
    WriteSignalGuard() {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGPIPE);
        sigaddset(&signals_, SIGXFSZ);
        sigset_t pending;
        sigpending(&pending);
        pipePending_ = sigismember(&pending, SIGPIPE) == 1;
        sizePending_ = sigismember(&pending, SIGXFSZ) == 1;
        pthread_sigmask(SIG_BLOCK, &signals_, &saved_);
    }
    ~WriteSignalGuard() {
        // Take back the signals our own writes raised, if any.
        sigset_t ours;
        sigemptyset(&ours);
        if (!pipePending_) sigaddset(&ours, SIGPIPE);
        if (!sizePending_) sigaddset(&ours, SIGXFSZ);
        const timespec none{0, 0};
        while (sigtimedwait(&ours, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    WriteSignalGuard(const WriteSignalGuard&) = delete;
    WriteSignalGuard& operator=(const WriteSignalGuard&) = delete;

private:
    sigset_t signals_, saved_;
    bool pipePending_ = false, sizePending_ = false;
};

bool WriteToFile(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                // A descriptor someone else made non-blocking: wait until it takes more.
                pollfd p{fd, POLLOUT, 0};
                if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
            }
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const char* data, size_t size) {
    bool ok;
    int err = 0;
    {
        WriteSignalGuard guard;
        ok = WriteToFile(fd, data, size);
        if (!ok) err = errno;
    }
    if (!ok) errno = err;
    return ok;
}

// fsync where the file supports it.
bool SyncFile(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

// Makes a rename in the folder last through a power cut; the save has
// happened either way, so a folder that cannot be synced is no failure.
void SyncFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// File flags that only say how the file is stored or backed up; the ones
// that restrict access (immutable, append-only) are never set on a new file.
constexpr int kKeptFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL |
                           FS_NOCOW_FL | FS_NOCOMP_FL | FS_PROJINHERIT_FL;

// Gives the file on fd the kept flags of the file at path, where both file
// systems allow it; a flag that cannot be kept loses nothing but itself.
void CopyFlags(const std::string& path, int fd) {
    int src = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (src < 0) src = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (src < 0) return;
    int old = 0, now = 0;
    if (::ioctl(src, FS_IOC_GETFLAGS, &old) == 0 && (old & kKeptFlags) != 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &now) == 0) {
        const int wanted = (now & ~kKeptFlags) | (old & kKeptFlags);
        if (wanted != now) (void)::ioctl(fd, FS_IOC_SETFLAGS, &wanted);
    }
    ::close(src);
}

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

// Gives the file on fd exactly the access-relevant extended attributes of
// the file at path: every attribute of the old file (POSIX ACLs among them)
// and no ACL the folder's default ACL gave the new file. False when one
// cannot be read or set.
bool CopyAttributes(const std::string& path, int fd) {
    const char* const kAcl = "system.posix_acl_access";
    std::optional<std::string> names = AttributeValue(
        [&](char* b, size_t n) { return ::llistxattr(path.c_str(), b, n); });
    if (!names) {
        if (errno != ENOTSUP) return false;
        names.emplace();
    }
    bool hasAcl = false;
    for (size_t pos = 0; pos < names->size();) {
        const std::string name = names->c_str() + pos;
        pos += name.size() + 1;
        if (name.empty()) continue;
        if (name == kAcl) hasAcl = true;
        const auto value = AttributeValue(
            [&](char* b, size_t n) { return ::lgetxattr(path.c_str(), name.c_str(), b, n); });
        if (!value) {
            if (errno == ENODATA) continue;  // removed meanwhile
            return false;
        }
        // One the new file has already (a security label, say) needs no setting.
        const auto mine = AttributeValue([&](char* b, size_t n) { return ::fgetxattr(fd, name.c_str(), b, n); });
        if (mine && *mine == *value) continue;
        if (::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0) return false;
    }
    if (!hasAcl && ::fgetxattr(fd, kAcl, nullptr, 0) >= 0 && ::fremovexattr(fd, kAcl) != 0) return false;
    return true;
}

} // namespace

const std::string& LastSaveFailure() { return t_lastFailure; }

std::string WithSaveFailure(const std::string& text) {
    return t_lastFailure.empty() ? text : text + ": " + t_lastFailure;
}

namespace {
void NoAction(int) {}
} // namespace

void KeepRunningWhenWritesFail() {
    for (int sig : {SIGPIPE, SIGXFSZ}) {
        struct sigaction old {};
        // A signal the program was started with ignored stays ignored.
        if (::sigaction(sig, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = NoAction;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig, &action, nullptr);
    }
}

// ---- the stream buffer --------------------------------------------------------------------------

// Buffers the text and writes it to a descriptor; the first error is kept
// and every later write fails.
class SafeFileWriter::FdBuf : public std::streambuf {
public:
    void Attach(int fd, bool truncateFirst) {
        if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
        fd_ = fd;
        err_ = 0;
        truncateFirst_ = truncateFirst;
        touched_ = false;
        setp(buffer_.get(), buffer_.get() + kBufferSize);
    }
    void Detach() {
        fd_ = -1;
        setp(nullptr, nullptr);
    }
    int Err() const { return err_; }
    // Whether the destination has lost anything of its old text yet.
    bool Touched() const { return touched_; }
    bool Drain() {
        if (err_ == 0 && fd_ < 0) err_ = EBADF;
        if (err_ == 0 && truncateFirst_) {
            // A file written in place loses its old text only once the new
            // text is actually on its way.
            if (::ftruncate(fd_, 0) != 0) err_ = errno;
            truncateFirst_ = false;
            touched_ = true;
        }
        if (err_ == 0 && pptr() != pbase()) {
            touched_ = true;
            if (!WriteAll(fd_, pbase(), static_cast<size_t>(pptr() - pbase()))) err_ = errno;
        }
        if (err_ != 0) {
            setp(nullptr, nullptr);
            return false;
        }
        setp(buffer_.get(), buffer_.get() + kBufferSize);
        return true;
    }

protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (n < static_cast<std::streamsize>(kBufferSize)) return std::streambuf::xsputn(s, n);
        // Large blocks go straight to the file.
        if (!Drain()) return 0;
        touched_ = true;
        if (!WriteAll(fd_, s, static_cast<size_t>(n))) {
            err_ = errno;
            setp(nullptr, nullptr);
            return 0;
        }
        return n;
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    std::unique_ptr<char[]> buffer_;
    int fd_ = -1;
    int err_ = 0;
    bool truncateFirst_ = false;
    bool touched_ = false;
};

// ---- the writer ---------------------------------------------------------------------------------

SafeFileWriter::SafeFileWriter() : buf_(std::make_unique<FdBuf>()), out_(buf_.get()) {}

SafeFileWriter::~SafeFileWriter() { Abandon(); }

void SafeFileWriter::AllowUnnamedTemporaries(bool allowed) { g_unnamedAllowed = allowed; }

bool SafeFileWriter::Fail(std::string name, const std::string& reason) {
    Abandon();
    error_ = name + ": " + reason;
    reason_ = reason;
    t_lastFailure = reason;
    return false;
}

std::string SafeFileWriter::Reason() const {
    if (!reason_.empty() || buf_->Err() == 0) return reason_;
    return WriteReason(buf_->Err());
}

// A write error's text; an in-place save that had begun says what it left.
std::string SafeFileWriter::WriteReason(int err) const {
    std::string text = ErrorText(err);
    if (inPlaceFile_ && buf_->Touched()) text += "; the file was written in place and is left cut short";
    return text;
}

// Follows symbolic links from target to the path that holds the text (set
// in final_ and dir_) and its status; false after Fail when that cannot be
// done. A name standing for an open descriptor is opened through it at once.
bool SafeFileWriter::Resolve(const std::string& target, struct stat& st, bool& exists) {
    Abandon();
    error_.clear();
    reason_.clear();
    t_lastFailure.clear();
    exists = false;
    if (target.empty()) return Fail(target, ErrorText(ENOENT));

    std::string path = target;
    for (int depth = 0;; ++depth) {
        if (const int descriptor = DescriptorNamed(path); descriptor >= 0) {
            exists = true;
            return OpenDescriptor(descriptor, path);
        }
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return Fail(path, ErrorText(errno));
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            break;
        }
        if (depth == kMaxLinks) return Fail(target, ErrorText(ELOOP));
        std::error_code ec;
        const std::string link = std::filesystem::read_symlink(path, ec).string();
        if (ec) return Fail(path, ec.message());
        if (link.empty()) return Fail(path, ErrorText(ENOENT));
        path = link[0] == '/' ? link : DirOf(path) + "/" + link;
    }
    if (path.back() == '/') return Fail(path, ErrorText(EISDIR));
    final_ = path;
    dir_ = DirOf(path);
    return true;
}

// Writes through a duplicate of the process's own descriptor, sharing its
// position and flags: nothing is truncated, replaced or created.
bool SafeFileWriter::OpenDescriptor(int descriptor, const std::string& name) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0) return Fail(name, ErrorText(errno));
    if ((flags & O_ACCMODE) == O_RDONLY) return Fail(name, "the descriptor is not open for writing");
    struct stat st {};
    if (::fstat(descriptor, &st) != 0) return Fail(name, ErrorText(errno));
    if (S_ISDIR(st.st_mode)) return Fail(name, ErrorText(EISDIR));
    // What this process has buffered for the same descriptor comes first.
    if (descriptor == STDOUT_FILENO) {
        std::cout.flush();
        std::fflush(stdout);
    } else if (descriptor == STDERR_FILENO) {
        std::cerr.flush();
        std::fflush(stderr);
    }
    fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) return Fail(name, ErrorText(errno));
    final_ = name;
    mode_ = Mode::InPlace;
    buf_->Attach(fd_, false);
    out_.clear();
    return true;
}

// A device or FIFO (written where it is), or a kind that is refused.
bool SafeFileWriter::OpenSpecial(const struct stat& st) {
    const std::string path = final_;
    if (S_ISDIR(st.st_mode)) return Fail(path, ErrorText(EISDIR));
    if (S_ISSOCK(st.st_mode)) return Fail(path, "is a socket");
    if (S_ISBLK(st.st_mode)) return Fail(path, "is a block device");
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) return Fail(path, "is not a regular file");
    // Without O_NONBLOCK a FIFO nobody reads would block the open for ever;
    // with it, that FIFO is refused at once.
    fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        if (errno == ENXIO && S_ISFIFO(st.st_mode)) return Fail(path, "no process is reading this FIFO");
        return Fail(path, ErrorText(errno));
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return Fail(path, ErrorText(errno));
    mode_ = Mode::InPlace;
    buf_->Attach(fd_, false);
    out_.clear();
    return true;
}

// Opens the regular file final_ to be written where it is.
bool SafeFileWriter::OpenInPlace(int flags, mode_t mode) {
    fd_ = ::open(final_.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | flags, mode);
    if (fd_ < 0) return Fail(final_, ErrorText(errno));
    mode_ = Mode::InPlace;
    inPlaceFile_ = true;
    written_ = 0;
    buf_->Attach(fd_, !(flags & O_TRUNC));
    out_.clear();
    return true;
}

bool SafeFileWriter::Open(const std::string& target) {
    struct stat st {};
    bool exists = false;
    if (!Resolve(target, st, exists)) return false;
    if (mode_ != Mode::None) return true;  // an open descriptor
    if (!exists) {
        if (!OpenTemporary(false)) return Fail(final_, ErrorText(errno));
        return true;
    }
    if (!S_ISREG(st.st_mode)) return OpenSpecial(st);

    if (::faccessat(AT_FDCWD, final_.c_str(), W_OK, AT_EACCESS) != 0) return Fail(final_, ErrorText(errno));
    if (OpenTemporary(true)) {
        if (TakeOver(st)) return true;
        // A new file would allow more than the old one: keep the old one.
        DropTemporary();
    } else {
        const int err = errno;
        if (err != EACCES && err != EPERM) return Fail(final_, ErrorText(err));
        // No file can be made in the folder, but the file itself may be written.
    }
    return OpenInPlace(0, 0);
}

bool SafeFileWriter::OpenStreaming(const std::string& target) {
    struct stat st {};
    bool exists = false;
    if (!Resolve(target, st, exists)) return false;
    if (mode_ != Mode::None) return true;  // an open descriptor
    if (exists && !S_ISREG(st.st_mode)) return OpenSpecial(st);
    return OpenInPlace(O_CREAT | O_TRUNC, 0666);
}

// Creates the temporary file in dir_; false with errno set when it cannot be
// made. One that will replace a file is the owner's alone until TakeOver; a
// new file gets the folder's usual mode at once, which is its final one.
bool SafeFileWriter::OpenTemporary(bool replacing) {
    fd_ = -1;
    const mode_t mode = replacing ? 0600 : 0666;
    // An unnamed file gets its name through /proc (or, for a privileged
    // process, through the descriptor itself); without either it could never
    // be put into place.
    static const bool canName = ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0;
    if (g_unnamedAllowed && canName) {
        fd_ = ::open(dir_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            unnamed_ = true;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return false;  // the folder itself is at fault; a named file fails alike
        }
    }
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        std::string name = TempName(dir_);
        SignalBlock block;
        fd_ = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOCTTY | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            temp_ = std::move(name);
            tempOwner_ = ::getpid();
            slot_ = Register(temp_);
        } else if (errno != EEXIST) {
            return false;
        }
    }
    if (fd_ < 0) return false;
    mode_ = Mode::Replace;
    buf_->Attach(fd_, false);
    out_.clear();
    return true;
}

// Gives the temporary file what the old file has: owner and group, extended
// attributes (ACLs among them), mode, and file flags where possible. False
// when the new file would differ in who may use it.
bool SafeFileWriter::TakeOver(const struct stat& old) {
    // The owner first: changing it may clear set-id bits and capabilities.
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
    struct stat now {};
    if (::fstat(fd_, &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid) return false;
    if (!CopyAttributes(final_, fd_)) return false;
    // After the ACL: on a file with one, the mode sets its mask, as on the old file.
    if (::fchmod(fd_, old.st_mode & 07777) != 0) return false;
    CopyFlags(final_, fd_);
    return true;
}

// Closes and removes the temporary file (only the process that made it does).
void SafeFileWriter::DropTemporary() {
    buf_->Detach();
    out_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty() && tempOwner_ == ::getpid()) ::unlink(temp_.c_str());
    Unregister(slot_);
    temp_.clear();
    unnamed_ = false;
    mode_ = Mode::None;
}

// Gives the written temporary file the target's name.
bool SafeFileWriter::Publish() {
    // On disk before it has the name, so a power cut never leaves the name on
    // an empty file.
    if (!SyncFile(fd_)) return false;
    if (unnamed_) {
        const std::string procPath = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; temp_.empty() && attempt < 100; ++attempt) {
            std::string name = TempName(dir_);
            SignalBlock block;
            int rc = ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
            // Without /proc, a privileged process can still link the descriptor itself.
            if (rc != 0 && errno == ENOENT) rc = ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
            if (rc == 0) {
                temp_ = std::move(name);
                tempOwner_ = ::getpid();
                slot_ = Register(temp_);
            } else if (errno != EEXIST) {
                return false;
            }
        }
        if (temp_.empty()) return false;
    }
    const int fd = fd_;
    fd_ = -1;
    buf_->Detach();
    if (::close(fd) != 0) return false;
    if (::rename(temp_.c_str(), final_.c_str()) != 0) {
        // A sticky folder (a file of another owner) or a file mounted over
        // refuses the rename of a file that may still be written.
        if (errno != EPERM && errno != EBUSY) return false;
        return CopyIntoPlace();
    }
    // The temporary name now belongs to the target.
    Unregister(slot_);
    temp_.clear();
    SyncFolder(dir_);
    return true;
}

// Writes the temporary file's text into final_ where it stands.
bool SafeFileWriter::CopyIntoPlace() {
    const int from = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return false;
    fd_ = ::open(final_.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
        const int err = errno;
        ::close(from);
        errno = err;
        return false;
    }
    inPlaceFile_ = true;
    buf_->Attach(fd_, true);
    std::vector<char> block(kBufferSize);
    ssize_t n = 0;
    while ((n = ::read(from, block.data(), block.size())) > 0 && buf_->sputn(block.data(), n) == n) {
    }
    const int readErr = n < 0 ? errno : 0;
    ::close(from);
    if (!buf_->Drain() || readErr != 0) {
        errno = readErr != 0 ? readErr : buf_->Err();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    buf_->Detach();
    const bool synced = SyncFile(fd);
    const int err = errno;
    if (::close(fd) != 0) return false;
    errno = err;
    return synced;
}

bool SafeFileWriter::Flush() {
    if (mode_ == Mode::None) {
        if (error_.empty()) error_ = "nothing to save: no file was opened";
        return false;
    }
    out_.flush();
    if (buf_->Drain() && out_) {
        if (inPlaceFile_) written_ = ::lseek(fd_, 0, SEEK_CUR);
        return true;
    }
    // A log never ends in a part of an entry: cut back to the last whole one.
    if (inPlaceFile_ && buf_->Touched() && written_ >= 0) (void)::ftruncate(fd_, written_);
    return Fail(final_, ErrorText(buf_->Err() != 0 ? buf_->Err() : EIO));
}

bool SafeFileWriter::Commit() {
    if (mode_ == Mode::None) {
        if (error_.empty()) error_ = "nothing to save: no file was opened";
        return false;
    }
    const std::string name = final_;
    out_.flush();
    // A stream that failed for any reason never reaches the target.
    if (!buf_->Drain() || !out_) return Fail(name, WriteReason(buf_->Err() != 0 ? buf_->Err() : EIO));
    bool ok;
    if (mode_ == Mode::InPlace) {
        const int fd = fd_;
        fd_ = -1;
        buf_->Detach();
        const bool synced = !inPlaceFile_ || SyncFile(fd);
        const int err = errno;
        ok = ::close(fd) == 0 && synced;
        if (!synced) errno = err;
    } else {
        ok = Publish();
    }
    if (!ok) return Fail(name, WriteReason(errno));
    Abandon();
    return true;
}

void SafeFileWriter::Abandon() {
    DropTemporary();
    inPlaceFile_ = false;
    final_.clear();
    dir_.clear();
}

bool StandardOutputWritten(std::string& reason) {
    reason.clear();
    std::cout.flush();
    bool ok = !std::cout.bad();
    if (std::fflush(stdout) != 0) {
        reason = ErrorText(errno);
        ok = false;
    }
    if (std::ferror(stdout)) {
        ok = false;
        // The stream keeps no reason; a pipe that lost its reader still tells.
        pollfd p{STDOUT_FILENO, POLLOUT, 0};
        if (reason.empty() && ::poll(&p, 1, 0) == 1 && (p.revents & POLLERR)) reason = ErrorText(EPIPE);
    }
    // Closing a duplicate reports what closing the stream would (delayed
    // write errors of network file systems) without closing it.
    const int fd = ::dup(STDOUT_FILENO);
    if (fd >= 0 && ::close(fd) != 0) {
        if (reason.empty()) reason = ErrorText(errno);
        ok = false;
    }
    return ok;
}

} // namespace nimbrel
