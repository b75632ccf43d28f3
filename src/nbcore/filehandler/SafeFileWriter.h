#pragma once
// Saving without risk to the previous file, into what the user named.
//
// - The target's folder is reached from descriptors, one name at a time (a
//   link on the way is judged by the folder that holds it before the walk
//   follows it), and every later step names the file in the folder so
//   opened: the folder checked is the folder the save lands in, and the
//   temporary file never makes a path too long that the target fits in.
// - A regular file (or a new name) gets a temporary file beside it that is
//   flushed to disk and renamed over it only once everything has been written
//   and closed; the folder is flushed after the rename. Until Commit succeeds
//   the target is untouched, and an abandoned temporary file is removed (an
//   unnamed temporary file where the file system has them, so a killed
//   process leaves nothing behind; otherwise a signal that ends the process
//   removes the named one, in the process that made it only). In an
//   append-only folder, where no temporary file could ever go again, the
//   file is made or written in place.
// - Over an existing file the temporary file is the owner's alone (0600)
//   until it has the old file's owner, group, extended attributes (POSIX ACLs
//   included) and mode, all read from the old file's descriptor once it is
//   confirmed to be the file checked; file flags are kept where the file
//   system allows. Where the owner or an attribute cannot be given to a new
//   file, the old file is written in place rather than replaced by one that
//   allows more; any other failure ends the save and leaves the old file.
// - A name that was free at the check is put in place exclusively, for root
//   too: a file planted there meanwhile is refused and left as it is.
// - A symbolic link is followed to its final target, which is saved as above;
//   the link stays a link. As for the kernel, only the number of links
//   followed is limited (40), not the length of their texts together. A
//   replacing save gives the target a new inode, so a hard link to the old
//   file keeps the old text.
// - In a world-writable sticky folder (/tmp) a link, regular file or FIFO
//   that belongs to neither this user nor the folder's owner is refused
//   ("Permission denied"), as the kernel's protections refuse it.
// - Whatever opens the name after it was checked either makes it exclusively
//   (the check found nothing there) or confirms on the descriptor that it is
//   the file checked, of an owner the folder allows; it never waits on a FIFO
//   that appeared meanwhile. The one exception is this user's own regular
//   file with no other name, where a regular file or nothing was: another
//   save of the same name at the same time put it there, and this later save
//   replaces it in turn, as the later of two shell redirections wins.
//   Anything else is refused ("Permission denied") and left as it is.
// - A file that a streaming writer (the command log) is writing is never
//   saved over, under any of its names, whatever name the log opened it by
//   (/dev/stdout and /dev/fd/N among them).
// - A name that stands for one of the process's open descriptors
//   (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N) is written through
//   that descriptor where it stands, as a shell redirection would: an append
//   stays an append, a pipe takes the text. It is never replaced. Such a
//   name is known by the folder the walk reached (the process's own
//   descriptor folder), so every link on the way has been judged first; a
//   closed descriptor's name does not exist.
// - A character device or FIFO is written in place, never replaced. A FIFO
//   that no process is reading is refused rather than waited for.
// - A writable regular file in a folder where no temporary file can be made,
//   or whose rename the folder refuses (a sticky folder, a bind-mounted file)
//   while the name still holds the file checked, is written in place
//   (truncated, then written): that save is not atomic, and a failure after
//   the file was cut says that it was left cut short. Such a write holds an
//   exclusive lock on the file (flock) until it is closed, so two never mix:
//   a second one waits for the first, for a while, then fails.
// - A directory, socket or block device, and a destination the process may
//   not write, are refused; the reason is the one the file named gives.
// - A write never ends the program: a reader that went away (SIGPIPE) or the
//   file-size limit (SIGXFSZ) makes it fail with its reason.
#include <sys/types.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

struct stat;

namespace nimbrel {

namespace detail {
enum class Carried;
enum class SaveStep;
} // namespace detail

class SafeFileWriter {
public:
    SafeFileWriter();
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Prepares the destination; false (with Error()) when it cannot be written.
    bool Open(const std::string& target);
    // Prepares the destination to be written as the text comes (a log): a
    // regular file is created or emptied at once and written in place;
    // everything else is opened as Open does.
    bool OpenStreaming(const std::string& target);
    std::ostream& Stream() { return out_; }
    // Sends what was written so far on its way; false (with Error()) when it
    // could not be written, which ends the writer. A regular file opened by
    // OpenStreaming is then cut back to what the last good Flush left.
    bool Flush();
    // Flushes, closes and puts the file into place; false (with Error()) when
    // any write, the close or the rename failed. A replaced file is then left
    // as it was.
    bool Commit();
    // Drops what was written (nothing of it reaches a replaced file).
    void Abandon();
    // Why the last Open, Flush or Commit failed: the file name and the reason.
    const std::string& Error() const { return error_; }
    // The reason alone (the system's text), or empty.
    std::string Reason() const;

    // Unnamed temporary files (O_TMPFILE) are used where the file system has
    // them; false makes every writer use named ones, as on file systems
    // without them.
    static void AllowUnnamedTemporaries(bool allowed);

private:
    class FdBuf;
    enum class Mode { None, Replace, InPlace };

    // What the check found under the name: its file, or nothing.
    struct Checked {
        dev_t dev;
        ino_t ino;
        mode_t mode;
    };

    bool Fail(std::string name, const std::string& reason);
    bool Resolve(const std::string& target, struct stat& st, bool& exists);
    bool LookUp(int from, const std::string& way, const std::string& path, int& links, struct stat& st,
                bool& exists, std::string& link);
    bool FolderAllows(const struct stat& st) const;
    bool OpenDescriptor(int descriptor, const std::string& name);
    bool OpenSpecial(const struct stat& st);
    bool OpenInPlace(bool truncate);
    int OpenChecked();
    bool OpenTemporary(bool replacing);
    detail::Carried TakeOver();
    void DropTemporary();
    bool Publish();
    bool PutNew();
    bool CopyIntoPlace();
    void Step(detail::SaveStep step, const std::string& path);
    bool LockForWriting(int fd);
    std::string WriteReason(int err) const;

    Mode mode_ = Mode::None;
    int fd_ = -1;
    bool unnamed_ = false;     // an O_TMPFILE file, given a name only at Commit
    bool inPlaceFile_ = false; // a regular file written in place
    std::string final_;        // the path that ends up holding the text
    int dirFd_ = -1;           // its folder, opened once
    std::string base_;         // its name in that folder
    std::optional<Checked> checked_;
    bool hookRan_ = false;     // the test hook has run its last step for this save
    bool busy_ = false;        // another writer held the file to be written in place
    std::string temp_;         // the named temporary file in the folder, if any
    pid_t tempOwner_ = 0;      // the process that made it
    off_t written_ = 0;        // what the last good Flush left in a file written in place
    bool streamed_ = false;    // entered among the files streaming writers hold
    int slot_ = -1;            // its entry among the files a signal removes
    std::string error_;
    std::string reason_;
    std::unique_ptr<FdBuf> buf_;
    std::ostream out_;
};

namespace detail {
// The steps of a save after its look at the way and the name, at which a
// test may change what stands there.
enum class SaveStep {
    FolderWalk,     // before each name on the way to the folder is opened (path: the way so far)
    AttributeCopy,  // before the old file is opened to take over its attributes (path: the file)
    LastStep,       // before the rename into place, or the open of a file written in place
    LockHeld,       // each time a write in place finds another writer's lock on the file, before it waits
};
// For tests only; null otherwise. LastStep comes once per save.
extern void (*g_saveStep)(SaveStep step, const std::string& path);
} // namespace detail

// The reason the most recent save of this thread failed (the system's text),
// or empty when it did not fail; for callers that get only a yes or no from
// the saving function they call.
const std::string& LastSaveFailure();
// text, followed by ": " and LastSaveFailure() when there is one.
std::string WithSaveFailure(const std::string& text);

// Makes a write to a pipe whose reader went away (SIGPIPE) or past the
// file-size limit (SIGXFSZ) fail with its reason rather than end the program.
// The signals are caught by a handler that does nothing, not ignored, so
// programs this one starts get them as usual. The console, the tools and the
// converters call it first.
void KeepRunningWhenWritesFail();

// Flushes the standard output (C and C++ streams) and checks that all of it
// was written: false, with the reason, when any of it was lost. Programs call
// it before they end and end with status 1 when it fails. The stream stays
// open, so later flushes at exit stay harmless.
bool StandardOutputWritten(std::string& reason);

} // namespace nimbrel
