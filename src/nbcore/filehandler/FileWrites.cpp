#include "nbcore/filehandler/FileWrites.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "nbcore/filehandler/FileNames.h"
#include "nbcore/filehandler/SafeFileWriter.h"

namespace nimbrel {

namespace detail {

namespace {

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

} // namespace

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

bool SyncFile(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

void SyncFolder(int dirFd) {
    if (::fsync(dirFd) == 0 || errno != EBADF) return;
    // Opened only to be searched (O_PATH): opened again to be synced.
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace detail

using detail::ErrorText;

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
