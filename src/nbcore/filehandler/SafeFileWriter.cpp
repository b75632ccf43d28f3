#include "nbcore/filehandler/SafeFileWriter.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <system_error>

namespace nimbrel {

namespace {

constexpr size_t kBufferSize = size_t{1} << 18;
constexpr int kMaxLinks = 40;  // as the kernel's own limit on link chains

std::atomic<bool> g_unnamedAllowed{true};

// ---- named temporary files that a signal removes ------------------------------------------------
// A fixed table of paths, read by the signal handler: only lock-free atomics
// and unlink() are used there, both safe in a handler.

constexpr int kSlots = 16;
constexpr int kFree = 0, kBusy = 1, kPending = 2;

struct PendingSlot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
PendingSlot g_pending[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];

void RemovePending() {
    for (PendingSlot& slot : g_pending) {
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

std::string Reason(int err) { return std::generic_category().message(err); }

// While alive, a write to a pipe whose reader went away fails with EPIPE
// instead of ending the program with SIGPIPE.
class PipeSignalGuard {
public:
    PipeSignalGuard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
    }
    ~PipeSignalGuard() {
        // Take back the SIGPIPE our own write raised, if any.
        if (!wasPending_) {
            const timespec none{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    PipeSignalGuard(const PipeSignalGuard&) = delete;
    PipeSignalGuard& operator=(const PipeSignalGuard&) = delete;

private:
    sigset_t pipe_, saved_;
    bool wasPending_ = false;
};

bool WriteToFile(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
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

bool WriteAll(int fd, const char* data, size_t size, bool pipe) {
    if (!pipe) return WriteToFile(fd, data, size);
    bool ok;
    int err = 0;
    {
        PipeSignalGuard guard;
        ok = WriteToFile(fd, data, size);
        if (!ok) err = errno;
    }
    if (!ok) errno = err;
    return ok;
}

} // namespace

// ---- the stream buffer --------------------------------------------------------------------------

// Buffers the text and writes it to a descriptor; the first error is kept
// and every later write fails.
class SafeFileWriter::FdBuf : public std::streambuf {
public:
    void Attach(int fd, bool truncateFirst, bool pipe) {
        if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
        fd_ = fd;
        err_ = 0;
        truncateFirst_ = truncateFirst;
        pipe_ = pipe;
        setp(buffer_.get(), buffer_.get() + kBufferSize);
    }
    void Detach() {
        fd_ = -1;
        setp(nullptr, nullptr);
    }
    int Err() const { return err_; }
    bool Drain() {
        if (err_ == 0 && fd_ < 0) err_ = EBADF;
        if (err_ == 0 && truncateFirst_) {
            // A file written in place loses its old text only once the new
            // text is actually on its way.
            if (::ftruncate(fd_, 0) != 0) err_ = errno;
            truncateFirst_ = false;
        }
        if (err_ == 0 && !WriteAll(fd_, pbase(), static_cast<size_t>(pptr() - pbase()), pipe_)) err_ = errno;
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
        if (!WriteAll(fd_, s, static_cast<size_t>(n), pipe_)) {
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
    bool pipe_ = false;
};

// ---- the writer ---------------------------------------------------------------------------------

SafeFileWriter::SafeFileWriter() : buf_(std::make_unique<FdBuf>()), out_(buf_.get()) {}

SafeFileWriter::~SafeFileWriter() { Abandon(); }

void SafeFileWriter::AllowUnnamedTemporaries(bool allowed) { g_unnamedAllowed = allowed; }

bool SafeFileWriter::Fail(const std::string& name, const std::string& reason) {
    Abandon();
    error_ = name + ": " + reason;
    return false;
}

bool SafeFileWriter::Open(const std::string& target) {
    Abandon();
    error_.clear();
    if (target.empty()) return Fail(target, Reason(ENOENT));

    // Follow symbolic links to the final target, which may not exist yet.
    std::string path = target;
    struct stat st {};
    bool exists = false;
    for (int depth = 0;; ++depth) {
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return Fail(path, Reason(errno));
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            break;
        }
        if (depth == kMaxLinks) return Fail(target, Reason(ELOOP));
        std::error_code ec;
        const std::string link = std::filesystem::read_symlink(path, ec).string();
        if (ec) return Fail(path, ec.message());
        if (link.empty()) return Fail(path, Reason(ENOENT));
        path = link[0] == '/' ? link : DirOf(path) + "/" + link;
    }
    if (path.back() == '/') return Fail(path, Reason(EISDIR));
    final_ = path;
    dir_ = DirOf(path);

    if (!exists) {
        if (!OpenTemporary(nullptr)) return Fail(path, Reason(errno));
        return true;
    }
    if (S_ISDIR(st.st_mode)) return Fail(path, Reason(EISDIR));
    if (S_ISSOCK(st.st_mode)) return Fail(path, "is a socket");
    if (S_ISBLK(st.st_mode)) return Fail(path, "is a block device");
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        // Written where it is. Without O_NONBLOCK a FIFO nobody reads would
        // block the open for ever; with it, that FIFO is refused at once.
        fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            if (errno == ENXIO && S_ISFIFO(st.st_mode)) return Fail(path, "no process is reading this FIFO");
            return Fail(path, Reason(errno));
        }
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return Fail(path, Reason(errno));
        mode_ = Mode::InPlace;
        buf_->Attach(fd_, false, S_ISFIFO(st.st_mode));
        out_.clear();
        return true;
    }
    if (!S_ISREG(st.st_mode)) return Fail(path, "is not a regular file");

    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return Fail(path, Reason(errno));
    if (OpenTemporary(&st)) return true;
    const int err = errno;
    if (err != EACCES && err != EPERM) return Fail(path, Reason(err));
    // No file can be made in the folder, but the file itself may be written:
    // write it in place.
    fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return Fail(path, Reason(errno));
    mode_ = Mode::InPlace;
    buf_->Attach(fd_, true, false);
    out_.clear();
    return true;
}

// Creates the temporary file in dir_, with the mode and owner of old when
// given; false with errno set when it cannot be made.
bool SafeFileWriter::OpenTemporary(const struct stat* old) {
    fd_ = -1;
    // An unnamed file gets its name through /proc (or, for a privileged
    // process, through the descriptor itself); without either it could never
    // be put into place.
    static const bool canName = ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0;
    if (g_unnamedAllowed && canName) {
        fd_ = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            unnamed_ = true;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return false;  // the folder itself is at fault; a named file fails alike
        }
    }
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        std::string name = TempName(dir_);
        SignalBlock block;
        fd_ = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temp_ = std::move(name);
            slot_ = Register(temp_);
        } else if (errno != EEXIST) {
            return false;
        }
    }
    if (fd_ < 0) return false;
    if (old != nullptr) {
        // The owner first: changing it may clear set-id bits of the mode.
        if (::fchown(fd_, old->st_uid, old->st_gid) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), old->st_gid);
        if (::fchmod(fd_, old->st_mode & 07777) != 0) {
            const int err = errno;
            Abandon();
            errno = err;
            return false;
        }
    }
    mode_ = Mode::Replace;
    buf_->Attach(fd_, false, false);
    out_.clear();
    return true;
}

// Gives the written temporary file the target's name.
bool SafeFileWriter::Publish() {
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
    return ::rename(temp_.c_str(), final_.c_str()) == 0;
}

bool SafeFileWriter::Commit() {
    if (mode_ == Mode::None) {
        if (error_.empty()) error_ = "nothing to save: no file was opened";
        return false;
    }
    const std::string name = final_;
    out_.flush();
    if (!buf_->Drain()) return Fail(name, Reason(buf_->Err()));
    bool ok;
    if (mode_ == Mode::InPlace) {
        const int fd = fd_;
        fd_ = -1;
        buf_->Detach();
        ok = ::close(fd) == 0;
    } else {
        ok = Publish();
    }
    if (!ok) return Fail(name, Reason(errno));
    // The temporary name now belongs to the target.
    Unregister(slot_);
    temp_.clear();
    Abandon();
    return true;
}

void SafeFileWriter::Abandon() {
    buf_->Detach();
    out_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    Unregister(slot_);
    temp_.clear();
    unnamed_ = false;
    mode_ = Mode::None;
    final_.clear();
    dir_.clear();
}

bool StandardOutputWritten(std::string& reason) {
    reason.clear();
    std::cout.flush();
    bool ok = !std::cout.bad();
    if (std::fflush(stdout) != 0) {
        reason = Reason(errno);
        ok = false;
    }
    if (std::ferror(stdout)) ok = false;
    // Closing a duplicate reports what closing the stream would (delayed
    // write errors of network file systems) without closing it.
    const int fd = ::dup(STDOUT_FILENO);
    if (fd >= 0 && ::close(fd) != 0) {
        if (reason.empty()) reason = Reason(errno);
        ok = false;
    }
    return ok;
}

} // namespace nimbrel
