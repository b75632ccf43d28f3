#include "nbcore/filehandler/SafeFileWriter.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "nbcore/filehandler/FileAttributes.h"
#include "nbcore/filehandler/FileNames.h"
#include "nbcore/filehandler/FileWrites.h"
#include "nbcore/filehandler/FolderWalk.h"
#include "nbcore/filehandler/PendingFiles.h"
#include "nbcore/filehandler/UniqueFd.h"

namespace nimbrel {

using detail::BaseOf;
using detail::Carried;
using detail::CopyAttributes;
using detail::CopyFlags;
using detail::DescriptorNumber;
using detail::DirOf;
using detail::ErrorText;
using detail::FolderIsAppendOnly;
using detail::IsDescriptorFolder;
using detail::kMaxLinks;
using detail::OldFile;
using detail::OpenFolder;
using detail::RegisterPending;
using detail::SaveStep;
using detail::SignalBlock;
using detail::StickyFolderAllows;
using detail::SyncFile;
using detail::SyncFolder;
using detail::TempName;
using detail::UniqueFd;
using detail::UnregisterPending;
using detail::WriteAll;

void (*detail::g_saveStep)(SaveStep step, const std::string& path) = nullptr;

namespace {

constexpr size_t kBufferSize = size_t{1} << 18;

std::atomic<bool> g_unnamedAllowed{true};

thread_local std::string t_lastFailure;

const char* const kLogFile = "a log is being written to this file";
const char* const kBeingWritten = "the file is being written by another program";

// How long a write in place waits for another one on the same file to end.
constexpr auto kLockWait = std::chrono::seconds(10);

// The regular files that writers opened by OpenStreaming (logs) are writing:
// a save never replaces one of them, under any of its names.
struct Streamed {
    dev_t dev;
    ino_t ino;
    int fd;              // the writer's descriptor of it
    const void* writer;
};
std::mutex g_streamedMutex;
std::vector<Streamed> g_streamed;

// The descriptor of a streaming writer that holds the regular file st, or -1.
int StreamedDescriptor(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return -1;
    const std::lock_guard<std::mutex> lock(g_streamedMutex);
    const auto at = std::find_if(g_streamed.begin(), g_streamed.end(),
                                 [&](const Streamed& s) { return s.dev == st.st_dev && s.ino == st.st_ino; });
    return at == g_streamed.end() ? -1 : at->fd;
}

bool IsStreamed(const struct stat& st) { return StreamedDescriptor(st) >= 0; }

// Errors that making the temporary file meets because the folder takes no
// new file, while the file itself may still be written in place (ENOENT
// where a file system makes none, as /proc). Any other (the system short of
// space or memory, say) would meet the file too.
bool FolderTakesNoFile(int err) { return err == EACCES || err == EPERM || err == EROFS || err == ENOENT; }

// Whether st, found under the name in place of what the check saw there
// (a file, or nothing), is a file that another save of this same user put
// there meanwhile: a regular file of its own with no other name. The save
// then goes on with it, as the later of two shell redirections wins;
// anything else (another user's file, a link, a FIFO, a hard link to some
// other file) is no file of this save's to take.
bool OwnNewFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1; }

// Makes the writes of a descriptor opened with O_NONBLOCK wait again.
bool Blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

} // namespace

const std::string& LastSaveFailure() { return t_lastFailure; }

std::string WithSaveFailure(const std::string& text) {
    return t_lastFailure.empty() ? text : text + ": " + t_lastFailure;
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
            if (::ftruncate(fd_, 0) != 0)
                err_ = errno;
            else
                touched_ = true;
            truncateFirst_ = false;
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
// in final_, its folder opened in dirFd_) and its status; false after Fail
// when that cannot be done. A name standing for an open descriptor is opened
// through it at once.
bool SafeFileWriter::Resolve(const std::string& target, struct stat& st, bool& exists) {
    Abandon();
    error_.clear();
    reason_.clear();
    t_lastFailure.clear();
    exists = false;
    if (target.empty()) return Fail(target, ErrorText(ENOENT));
    // The system's length limit is on the name given; the links followed add
    // nothing to it (only their number is limited).
    if (target.size() >= PATH_MAX) return Fail(target, ErrorText(ENAMETOOLONG));

    std::string path = target;  // the name as it reads, for what is said of it
    std::string way = target;   // the same, walked from the folder `from`
    UniqueFd from;              // where a relative way starts: the working folder, or a link's own folder
    int links = kMaxLinks;
    for (;;) {
        std::string link;
        if (!LookUp(from.Get() >= 0 ? from.Get() : AT_FDCWD, way, path, links, st, exists, link)) return false;
        // Known only once every link on the way was judged: a name in this
        // process's descriptor folder is written through the descriptor, and
        // one that is not there is no name, as for a shell.
        if (IsDescriptorFolder(dirFd_)) {
            const int descriptor = exists ? DescriptorNumber(base_) : -1;
            if (descriptor < 0) return Fail(path, ErrorText(ENOENT));
            return OpenDescriptor(descriptor, path);
        }
        if (!exists || !S_ISLNK(st.st_mode)) break;
        if (!FolderAllows(st)) return Fail(target, ErrorText(EACCES));
        if (--links < 0) return Fail(target, ErrorText(ELOOP));
        if (link.empty()) return Fail(path, ErrorText(ENOENT));
        path = link[0] == '/' ? link : DirOf(path) + "/" + link;
        way = link;
        if (link[0] != '/') {
            from.Reset(::fcntl(dirFd_, F_DUPFD_CLOEXEC, 0));
            if (from.Get() < 0) return Fail(path, ErrorText(errno));
        }
    }
    if (exists && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) && !FolderAllows(st))
        return Fail(target, ErrorText(EACCES));
    final_ = path;
    if (exists) checked_ = Checked{st.st_dev, st.st_ino, st.st_mode};
    return true;
}

// Opens the folder of way, walked from the folder from (dirFd_, with the
// name base_ in it), and looks at that name there without following it: its
// status, and where it is a link, what the link holds, both read from one
// descriptor of it. path is the same name as it reads. False after Fail when
// any of it fails.
bool SafeFileWriter::LookUp(int from, const std::string& way, const std::string& path, int& links,
                            struct stat& st, bool& exists, std::string& link) {
    exists = false;
    // What the system says of a name that names a folder by its trailing slash.
    if (way.back() == '/') {
        if (::fstatat(from, way.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT)
            return Fail(path, ErrorText(errno));
        return Fail(path, ErrorText(EISDIR));
    }
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = -1;
    base_ = BaseOf(way);
    detail::WalkStep step;
    if (detail::g_saveStep != nullptr)
        step = [](const std::string& walked) { detail::g_saveStep(SaveStep::FolderWalk, walked); };
    UniqueFd folder(OpenFolder(from, DirOf(way), links, step));
    if (folder.Get() < 0) return Fail(path, ErrorText(errno));
    // Read where it may be, so that the folder can be flushed after a rename;
    // one that may be searched but not read takes new files all the same.
    dirFd_ = ::openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0 && errno == EACCES) dirFd_ = folder.Release();
    if (dirFd_ < 0) return Fail(path, ErrorText(errno));
    // A folder that was removed (a working folder deleted under the program)
    // holds nothing and takes no new name.
    struct stat folderSt {};
    if (::fstat(dirFd_, &folderSt) != 0) return Fail(path, ErrorText(errno));
    if (folderSt.st_nlink == 0) return Fail(path, ErrorText(ENOENT));
    const UniqueFd entry(::openat(dirFd_, base_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.Get() < 0) {
        if (errno == ENOENT) return true;
        return Fail(path, ErrorText(errno));
    }
    if (::fstat(entry.Get(), &st) != 0) return Fail(path, ErrorText(errno));
    exists = true;
    if (S_ISLNK(st.st_mode)) {
        link.assign(PATH_MAX, '\0');
        const ssize_t n = ::readlinkat(entry.Get(), "", link.data(), link.size());
        if (n < 0) return Fail(path, ErrorText(errno));
        link.resize(static_cast<size_t>(n));
    }
    return true;
}

// Whether the link or file st in the folder opened may be followed or
// written: in a world-writable sticky folder such as /tmp, one that another
// user planted is refused, as the kernel refuses it with its link and file
// protections on, whatever the system's setting.
bool SafeFileWriter::FolderAllows(const struct stat& st) const {
    struct stat folder {};
    if (::fstat(dirFd_, &folder) != 0) return true;  // the system answers for it
    return StickyFolderAllows(folder.st_mode, folder.st_uid, st.st_uid, ::geteuid());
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
    fd_ = OpenChecked();
    if (fd_ < 0) {
        if (errno == ENXIO && S_ISFIFO(st.st_mode)) return Fail(path, "no process is reading this FIFO");
        return Fail(path, ErrorText(errno));
    }
    mode_ = Mode::InPlace;
    buf_->Attach(fd_, false);
    out_.clear();
    return true;
}

// Opens the regular file final_ (or its new name) to be written where it is.
bool SafeFileWriter::OpenInPlace(bool truncate) {
    fd_ = OpenChecked();
    if (fd_ < 0) return Fail(final_, ErrorText(errno));
    struct stat st {};
    const int held = ::fstat(fd_, &st) == 0 ? StreamedDescriptor(st) : -1;
    if (held >= 0) {
        // A log started again on the file this process's log is writing
        // shares that log's open file, and so its lock, rather than waiting
        // for itself.
        ::close(fd_);
        fd_ = ::fcntl(held, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0) return Fail(final_, ErrorText(errno));
    } else if (!LockForWriting(fd_)) {
        return Fail(final_, busy_ ? kBeingWritten : ErrorText(errno));
    }
    if (truncate && (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0))
        return Fail(final_, ErrorText(errno));
    mode_ = Mode::InPlace;
    inPlaceFile_ = true;
    written_ = 0;
    buf_->Attach(fd_, !truncate);
    out_.clear();
    return true;
}

// Opens the name that Resolve checked, for writing where it stands: made
// exclusively when the check found nothing there, otherwise confirmed on the
// descriptor to be the very file checked (or, where a regular file or
// nothing was, this user's own new file that took its place), and of an
// owner the folder allows. Opened without waiting, so that a FIFO which
// appeared meanwhile (or one that nobody reads) never holds the program;
// writes wait as usual after. The descriptor, or -1 with errno set: EACCES
// when something else stands under the name now, which is left as it is.
int SafeFileWriter::OpenChecked() {
    Step(SaveStep::LastStep, final_);
    const int flags = O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    const bool fileOrNothing = !checked_ || S_ISREG(checked_->mode);
    bool made = false;
    int fd = -1;
    if (checked_) {
        fd = ::openat(dirFd_, base_.c_str(), flags);
    } else {
        fd = ::openat(dirFd_, base_.c_str(), flags | O_CREAT | O_EXCL, 0666);
        made = fd >= 0;
        // A name taken meanwhile: judged on its descriptor below.
        if (fd < 0 && errno == EEXIST) fd = ::openat(dirFd_, base_.c_str(), flags);
    }
    if (fd < 0) {
        // A link, or a FIFO where a file or nothing was.
        if (errno == ELOOP || (errno == ENXIO && fileOrNothing)) errno = EACCES;
        return -1;
    }
    struct stat st {};
    int err = 0;
    const auto isChecked = [&] { return checked_ && st.st_dev == checked_->dev && st.st_ino == checked_->ino; };
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!made && !isChecked() && !(fileOrNothing && OwnNewFile(st)))
        err = EACCES;
    else if ((S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) && !FolderAllows(st))
        err = EACCES;
    else if (!Blocking(fd))
        err = errno;
    if (err == 0) return fd;
    ::close(fd);
    errno = err;
    return -1;
}

// The test hook; its last step once per save, just before the step on the
// checked name.
void SafeFileWriter::Step(SaveStep step, const std::string& path) {
    if (detail::g_saveStep == nullptr) return;
    if (step == SaveStep::LastStep) {
        if (hookRan_) return;
        hookRan_ = true;
    }
    detail::g_saveStep(step, path);
}

// Takes an exclusive lock on a file about to be written in place, held until
// it is closed, so that two such writes never mix: one that another writer
// holds is waited for, for a while. False with errno set, or with busy_ when
// the other writer did not let go.
bool SafeFileWriter::LockForWriting(int fd) {
    const auto until = std::chrono::steady_clock::now() + kLockWait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // A file system that keeps no locks is written as before.
        if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) return true;
        if (errno != EWOULDBLOCK) return false;
        Step(SaveStep::LockHeld, final_);
        if (std::chrono::steady_clock::now() >= until) {
            busy_ = true;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool SafeFileWriter::Open(const std::string& target) {
    struct stat st {};
    bool exists = false;
    if (!Resolve(target, st, exists)) return false;
    if (mode_ != Mode::None) {  // an open descriptor
        if (::fstat(fd_, &st) == 0 && IsStreamed(st)) return Fail(target, kLogFile);
        return true;
    }
    if (exists && IsStreamed(st)) return Fail(final_, kLogFile);
    // A temporary file in an append-only folder could never be renamed or
    // removed: the file is made or written where it is.
    const bool appendOnly = FolderIsAppendOnly(dirFd_);
    if (!exists) {
        if (appendOnly) return OpenInPlace(false);
        if (!OpenTemporary(false)) return Fail(final_, ErrorText(errno));
        return true;
    }
    if (!S_ISREG(st.st_mode)) return OpenSpecial(st);

    if (::faccessat(dirFd_, base_.c_str(), W_OK, AT_EACCESS) != 0) return Fail(final_, ErrorText(errno));
    if (appendOnly) return OpenInPlace(false);
    if (OpenTemporary(true)) {
        const Carried carried = TakeOver();
        if (carried == Carried::Done) return true;
        const int err = errno;
        DropTemporary();
        // Only what a new file cannot have makes the old one be written in
        // place; anything else ends the save, the old file as it was.
        if (carried != Carried::CannotGive) return Fail(final_, ErrorText(err));
    } else if (const int err = errno; !FolderTakesNoFile(err)) {
        return Fail(final_, ErrorText(err));
    }
    // The folder takes no new file, but the file itself may be written; where
    // it may not, opening it gives the system's reason for it.
    return OpenInPlace(false);
}

bool SafeFileWriter::OpenStreaming(const std::string& target) {
    struct stat st {};
    bool exists = false;
    if (!Resolve(target, st, exists)) return false;
    if (mode_ == Mode::None) {  // not an open descriptor
        if (exists && !S_ISREG(st.st_mode)) return OpenSpecial(st);
        if (!OpenInPlace(true)) return false;
    }
    // The file this descriptor writes to, whatever name reached it
    // (/dev/stdout, /dev/fd/N): no save may replace it.
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
        const std::lock_guard<std::mutex> lock(g_streamedMutex);
        g_streamed.push_back({st.st_dev, st.st_ino, fd_, this});
        streamed_ = true;
    }
    return true;
}

// Creates the temporary file in the target's folder; false with errno set
// when it cannot be made. One that will replace a file is the owner's alone
// until TakeOver; a new file gets the folder's usual mode at once, which is
// its final one.
bool SafeFileWriter::OpenTemporary(bool replacing) {
    fd_ = -1;
    const mode_t mode = replacing ? 0600 : 0666;
    // An unnamed file gets its name through /proc (or, for a privileged
    // process, through the descriptor itself); without either it could never
    // be put into place.
    static const bool canName = ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0;
    if (g_unnamedAllowed && canName) {
        fd_ = ::openat(dirFd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            unnamed_ = true;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return false;  // the folder itself is at fault; a named file fails alike
        }
    }
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        std::string name = TempName();
        SignalBlock block;
        fd_ = ::openat(dirFd_, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOCTTY | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            temp_ = std::move(name);
            tempOwner_ = ::getpid();
            slot_ = RegisterPending(dirFd_, temp_);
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
// attributes (ACLs among them), mode, and file flags where possible, all
// read from the old file's own descriptor, opened in the folder checked and
// confirmed to be the file checked. A Carried value: CannotGive when the
// new file would differ in who may use it, CannotRead (errno set) when the
// old file could not be read or is no longer the file checked.
Carried SafeFileWriter::TakeOver() {
    const auto cannotRead = [](int err) {
        errno = err;
        // What this process may not read, it cannot give either.
        return err == EACCES || err == EPERM ? Carried::CannotGive : Carried::CannotRead;
    };
    Step(SaveStep::AttributeCopy, final_);
    const int how = O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    const UniqueFd named(::openat(dirFd_, base_.c_str(), O_PATH | how));
    struct stat old {};
    if (named.Get() < 0 || ::fstat(named.Get(), &old) != 0) return cannotRead(errno);
    if (old.st_dev != checked_->dev || old.st_ino != checked_->ino) {
        if (!OwnNewFile(old)) {
            errno = EACCES;  // something else stands under the name now
            return Carried::CannotRead;
        }
        // This user's other save put its file there meanwhile: this one
        // takes that file's attributes and replaces it in turn.
        checked_ = Checked{old.st_dev, old.st_ino, old.st_mode};
    }
    // Read through /proc, the name of this very descriptor; without /proc, by
    // its name in the folder, confirmed again.
    OldFile from{named.Get(), "/proc/self/fd/" + std::to_string(named.Get())};
    UniqueFd readable(::open(from.viaProc.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (readable.Get() < 0 && errno == ENOENT) {
        readable.Reset(::openat(dirFd_, base_.c_str(), O_RDONLY | O_NONBLOCK | how));
        struct stat st {};
        if (readable.Get() < 0 || ::fstat(readable.Get(), &st) != 0) return cannotRead(errno);
        if (st.st_dev != old.st_dev || st.st_ino != old.st_ino) return cannotRead(EACCES);
    }
    if (readable.Get() >= 0) from = OldFile{readable.Get(), ""};

    // The owner first: changing it may clear set-id bits and capabilities.
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
    struct stat now {};
    if (::fstat(fd_, &now) != 0) return Carried::CannotRead;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) return Carried::CannotGive;
    const Carried carried = CopyAttributes(from, fd_);
    if (carried == Carried::CannotRead) return cannotRead(errno);
    if (carried != Carried::Done) return carried;
    // After the ACL: on a file with one, the mode sets its mask, as on the old file.
    if (::fchmod(fd_, old.st_mode & 07777) != 0) return Carried::CannotGive;
    CopyFlags(from, fd_);
    return Carried::Done;
}

// Closes and removes the temporary file (only the process that made it does).
void SafeFileWriter::DropTemporary() {
    buf_->Detach();
    out_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty() && tempOwner_ == ::getpid()) ::unlinkat(dirFd_, temp_.c_str(), 0);
    UnregisterPending(slot_);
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
            std::string name = TempName();
            SignalBlock block;
            int rc = ::linkat(AT_FDCWD, procPath.c_str(), dirFd_, name.c_str(), AT_SYMLINK_FOLLOW);
            // Without /proc, a privileged process can still link the descriptor itself.
            if (rc != 0 && errno == ENOENT) rc = ::linkat(fd_, "", dirFd_, name.c_str(), AT_EMPTY_PATH);
            if (rc == 0) {
                temp_ = std::move(name);
                tempOwner_ = ::getpid();
                slot_ = RegisterPending(dirFd_, temp_);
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
    Step(SaveStep::LastStep, final_);
    if (!checked_) {
        if (!PutNew()) return false;
    } else if (::renameat(dirFd_, temp_.c_str(), dirFd_, base_.c_str()) != 0) {
        // A sticky folder (a file of another owner) or a file mounted over
        // refuses the rename of a file that may still be written.
        if (errno != EPERM && errno != EBUSY) return false;
        return CopyIntoPlace();
    }
    // The temporary name now belongs to the target.
    UnregisterPending(slot_);
    temp_.clear();
    SyncFolder(dirFd_);
    return true;
}

// Gives the temporary file a name that was free at the check, only if it is
// still free, or holds this user's own new file (another save of the same
// name, which this later one replaces): whatever else appeared there
// meanwhile (EACCES) stays as it is.
bool SafeFileWriter::PutNew() {
    if (::renameat2(dirFd_, temp_.c_str(), dirFd_, base_.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without an exclusive rename: a hard link fails alike
        // on a name that exists.
        if (::linkat(dirFd_, temp_.c_str(), dirFd_, base_.c_str(), 0) == 0) {
            ::unlinkat(dirFd_, temp_.c_str(), 0);
            return true;
        }
        // Nor hard links (FAT, say): such a file system has no owners to
        // protect, and the rename is the only way left.
        if ((errno == EPERM || errno == EOPNOTSUPP) && ::renameat(dirFd_, temp_.c_str(), dirFd_, base_.c_str()) == 0)
            return true;
    }
    if (errno != EEXIST) return false;
    const UniqueFd there(::openat(dirFd_, base_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (there.Get() >= 0 && ::fstat(there.Get(), &st) == 0 && OwnNewFile(st))
        return ::renameat(dirFd_, temp_.c_str(), dirFd_, base_.c_str()) == 0;
    errno = EACCES;
    return false;
}

// Writes the temporary file's text into final_ where it stands, only if the
// name still holds the file checked (a new name is made exclusively): a
// refused rename is no reason to write into whatever stands there now.
bool SafeFileWriter::CopyIntoPlace() {
    const int from = ::openat(dirFd_, temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return false;
    fd_ = OpenChecked();
    if (fd_ < 0 || !LockForWriting(fd_)) {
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
    if (!ok) return Fail(name, busy_ ? kBeingWritten : WriteReason(errno));
    Abandon();
    return true;
}

void SafeFileWriter::Abandon() {
    if (streamed_) {
        const std::lock_guard<std::mutex> lock(g_streamedMutex);
        std::erase_if(g_streamed, [this](const Streamed& s) { return s.writer == this; });
        streamed_ = false;
    }
    DropTemporary();
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = -1;
    inPlaceFile_ = false;
    hookRan_ = false;
    busy_ = false;
    checked_.reset();
    final_.clear();
    base_.clear();
}

} // namespace nimbrel
