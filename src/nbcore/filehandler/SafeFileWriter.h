#pragma once
// Saving without risk to the previous file, into what the user named.
//
// - A regular file (or a new name) gets a temporary file beside it that is
//   renamed over it only once everything has been written and closed; the new
//   file keeps the mode, owner and group of the one it replaces. Until Commit
//   succeeds the target is untouched, and an abandoned temporary file is
//   removed (an unnamed temporary file where the file system has them, so a
//   killed process leaves nothing behind; otherwise an interrupt or
//   termination signal removes the named one).
// - A symbolic link is followed to its final target, which is saved as above;
//   the link stays a link.
// - A character device or FIFO is written in place, never replaced. A FIFO
//   that no process is reading is refused rather than waited for.
// - A writable regular file in a folder where no temporary file can be made
//   is written in place (truncated, then written): that save is not atomic.
// - A directory, socket or block device, and a destination the process may
//   not write, are refused.
#include <memory>
#include <ostream>
#include <string>

struct stat;

namespace nimbrel {

class SafeFileWriter {
public:
    SafeFileWriter();
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Prepares the destination; false (with Error()) when it cannot be written.
    bool Open(const std::string& target);
    std::ostream& Stream() { return out_; }
    // Flushes, closes and puts the file into place; false (with Error()) when
    // any write, the close or the rename failed. A replaced file is then left
    // as it was.
    bool Commit();
    // Drops what was written (nothing of it reaches a replaced file).
    void Abandon();
    // Why the last Open or Commit failed: the file name and the reason.
    const std::string& Error() const { return error_; }

    // Unnamed temporary files (O_TMPFILE) are used where the file system has
    // them; false makes every writer use named ones, as on file systems
    // without them.
    static void AllowUnnamedTemporaries(bool allowed);

private:
    class FdBuf;
    enum class Mode { None, Replace, InPlace };

    bool Fail(const std::string& name, const std::string& reason);
    bool OpenTemporary(const struct stat* old);
    bool Publish();

    Mode mode_ = Mode::None;
    int fd_ = -1;
    bool unnamed_ = false;  // an O_TMPFILE file, given a name only at Commit
    std::string final_;     // the path that ends up holding the text
    std::string dir_;       // its folder
    std::string temp_;      // the named temporary file, if any
    int slot_ = -1;         // its entry among the files a signal removes
    std::string error_;
    std::unique_ptr<FdBuf> buf_;
    std::ostream out_;
};

// Flushes the standard output (C and C++ streams) and checks that all of it
// was written: false, with the reason, when any of it was lost. Programs call
// it before they end and end with status 1 when it fails. The stream stays
// open, so later flushes at exit stay harmless.
bool StandardOutputWritten(std::string& reason);

} // namespace nimbrel
