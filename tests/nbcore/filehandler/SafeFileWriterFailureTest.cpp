// How a save fails, and what it leaves: the file-size limit, a refused
// rename (also with the name taken meanwhile), attributes that cannot be set
// or read, a temporary file that cannot be made or written, a forked child's
// signal, and the order in which the text is made durable.
//
// renameat, fsync, fsetxattr, ftruncate, fchown, flistxattr, listxattr and
// openat are shimmed for this test executable: they pass through to the
// system unless a test sets a failure (or records the calls).
#include "nbcore/filehandler/SafeFileWriter.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Programs.h"
#include "nbcore/filehandler/LockedFolder.h"

namespace {

int g_renameError = 0;    // rename fails with this, when not 0
int g_setxattrError = 0;  // fsetxattr fails with this, when not 0
int g_ftruncateError = 0; // ftruncate fails with this, when not 0
int g_listxattrError = 0; // listing a file's attributes fails with this, when not 0
int g_temporaryError = 0; // making a save's temporary file fails with this, when not 0
int g_fsyncFileError = 0; // fsync of a file (not a folder) fails with this, when not 0
mode_t g_modeAtFchown = 0; // of the file a save gives an owner, as it was made
bool g_recording = false;
std::vector<std::string> g_calls;  // "fsync file", "fsync folder", "rename"

} // namespace

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
    if (g_recording) g_calls.push_back("rename");
    if (g_renameError != 0) {
        errno = g_renameError;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, fromDir, from, toDir, to, 0));
}

extern "C" int fsync(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    if (g_recording) g_calls.push_back(S_ISDIR(st.st_mode) ? "fsync folder" : "fsync file");
    if (g_fsyncFileError != 0 && !S_ISDIR(st.st_mode)) {
        errno = g_fsyncFileError;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" ssize_t flistxattr(int fd, char* list, size_t size) {
    if (g_listxattrError != 0) {
        errno = g_listxattrError;
        return -1;
    }
    return ::syscall(SYS_flistxattr, fd, list, size);
}

extern "C" ssize_t listxattr(const char* path, char* list, size_t size) {
    if (g_listxattrError != 0) {
        errno = g_listxattrError;
        return -1;
    }
    return ::syscall(SYS_listxattr, path, list, size);
}

// A save's temporary file: unnamed, or made exclusively as ".nb*.tmp".
extern "C" int openat(int dirFd, const char* path, int flags, ...) {
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    mode_t mode = 0;
    if (unnamed || (flags & O_CREAT)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    const std::string name = path;
    const bool named = (flags & O_EXCL) && name.starts_with(".nb") && name.ends_with(".tmp");
    if (g_temporaryError != 0 && (unnamed || named)) {
        errno = g_temporaryError;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_openat, dirFd, path, flags, mode));
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    if (g_setxattrError != 0) {
        errno = g_setxattrError;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsetxattr, fd, name, value, size, flags));
}

extern "C" int ftruncate(int fd, off_t length) {
    if (g_ftruncateError != 0) {
        errno = g_ftruncateError;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_ftruncate, fd, length));
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) {
    struct stat st {};
    if (g_recording && ::fstat(fd, &st) == 0) g_modeAtFchown = st.st_mode & 07777;
    return static_cast<int>(::syscall(SYS_fchown, fd, owner, group));
}

namespace {

namespace fs = std::filesystem;
using nimbrel::SafeFileWriter;
using nimbrel::testing::LockFolder;
using nimbrel::testing::ReadFile;
using nimbrel::testing::UnlockFolder;
using nimbrel::testing::WriteFile;

const std::string kNew = "new text\n";

class SaveFailure : public ::testing::Test {
protected:
    void SetUp() override { dir = nimbrel::testing::MakeScratchFolder("nimbrel_fail_"); }
    void TearDown() override {
        g_renameError = g_setxattrError = g_ftruncateError = 0;
        g_listxattrError = g_temporaryError = g_fsyncFileError = 0;
        g_recording = false;
        nimbrel::detail::g_saveStep = nullptr;
        g_calls.clear();
        SafeFileWriter::AllowUnnamedTemporaries(true);
        nimbrel::testing::RemoveScratchFolder(dir);
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    ino_t Inode(const std::string& path) const {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_ino;
    }
    fs::path dir;
};

// What a save that the folder's rename refuses does: EPERM (a sticky folder)
// and EBUSY (a file mounted over) write the file in place; anything else is
// an error that leaves the old file.
TEST_F(SaveFailure, RefusedRenameWritesInPlaceOrFails) {
    struct Case {
        int error;
        bool inPlace;
        const char* reason;
    } cases[] = {{EPERM, true, ""}, {EBUSY, true, ""}, {EXDEV, false, "Invalid cross-device link"},
                 {EACCES, false, "Permission denied"}};
    for (const bool unnamed : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.error) + (unnamed ? " unnamed" : " named"));
            SafeFileWriter::AllowUnnamedTemporaries(unnamed);
            const std::string path = (dir / "f.dat").string();
            WriteFile(path, "old text that is longer than the new");
            ::chmod(path.c_str(), 0640);
            const ino_t inode = Inode(path);
            g_renameError = c.error;
            SafeFileWriter w;
            ASSERT_TRUE(w.Open(path)) << w.Error();
            w.Stream() << kNew;
            EXPECT_EQ(w.Commit(), c.inPlace) << w.Error();
            g_renameError = 0;
            EXPECT_EQ(ReadFile(path), c.inPlace ? kNew : "old text that is longer than the new");
            EXPECT_EQ(Inode(path), inode);
            EXPECT_NE(w.Error().find(c.reason), std::string::npos) << w.Error();
            EXPECT_EQ(Entries(), std::vector<std::string>{"f.dat"});
        }
}

// What a test plants under the name between the writer's check and its last
// step: nothing, a file with text of its own and a second name (".other"),
// as a hard link to some other file would be, a FIFO nobody reads, or the
// user's own new file, as another save of the same name leaves it.
enum class Planted { Nothing, File, Fifo, OwnNewFile };
Planted g_plant = Planted::Nothing;

void PlantNow(nimbrel::detail::SaveStep step, const std::string& path) {
    if (g_plant == Planted::Nothing || step != nimbrel::detail::SaveStep::LastStep) return;
    const std::string made = path + ".planted";
    if (g_plant == Planted::Fifo) {
        ::mkfifo(made.c_str(), 0666);
    } else {
        WriteFile(made, "planted");
        if (g_plant == Planted::File) ::link(made.c_str(), (path + ".other").c_str());
    }
    ::rename(made.c_str(), path.c_str());
}

// A refused rename writes in place only into the very file checked (or makes
// a new name exclusively): whatever took the name after the check is refused
// and left as it is, and a FIFO there is never waited on. The user's own new
// file that replaced the one checked is written in its place.
TEST_F(SaveFailure, RefusedRenameNeverWritesIntoWhatTookTheNameMeanwhile) {
    struct Case {
        const char* name;
        bool oldFile;  // a file is under the name at the check
        Planted plant;
        bool ok;
    } cases[] = {
        {"NewNameStillFree", false, Planted::Nothing, true},
        {"NewNameTakenByAFile", false, Planted::File, false},
        {"NewNameTakenByAFifo", false, Planted::Fifo, false},
        {"OldFileReplacedByAnother", true, Planted::File, false},
        {"OldFileReplacedByAFifo", true, Planted::Fifo, false},
        {"OldFileReplacedByOwnNewFile", true, Planted::OwnNewFile, true},
    };
    nimbrel::detail::g_saveStep = PlantNow;
    for (const bool unnamed : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (unnamed ? " unnamed" : " named"));
            SafeFileWriter::AllowUnnamedTemporaries(unnamed);
            const std::string path = (dir / "f.dat").string();
            fs::remove(path);
            if (c.oldFile) WriteFile(path, "old");
            g_plant = c.plant;
            g_renameError = EPERM;
            SafeFileWriter w;
            ASSERT_TRUE(w.Open(path)) << w.Error();
            w.Stream() << kNew;
            EXPECT_EQ(w.Commit(), c.ok) << w.Error();
            g_renameError = 0;
            fs::remove(path + ".other");
            if (c.ok) {
                EXPECT_EQ(ReadFile(path), kNew);
            } else {
                EXPECT_EQ(w.Error(), path + ": Permission denied");
                struct stat st {};
                ASSERT_EQ(::lstat(path.c_str(), &st), 0);
                EXPECT_EQ(S_ISFIFO(st.st_mode), c.plant == Planted::Fifo);
                if (c.plant == Planted::File) {
                    EXPECT_EQ(ReadFile(path), "planted");
                }
            }
            EXPECT_EQ(Entries(), std::vector<std::string>{"f.dat"});
        }
}

// Another user's file that this user may write, in a sticky folder (which
// would refuse the rename): in a group's folder the save goes in place and
// the file stays theirs; in a world-writable one (/tmp) it is refused, as the
// kernel refuses a file planted there.
TEST_F(SaveFailure, StickyFolderFileOfAnotherOwnerIsWrittenInPlaceOrRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of another owner can be made by root only";
    ::testing::FLAGS_gtest_death_test_style = "fast";
    for (const mode_t folderMode : {01770, 01777}) {
        SCOPED_TRACE(std::to_string(folderMode));
        const bool shared = folderMode & S_IWOTH;
        const fs::path sticky = dir / ("sticky" + std::to_string(folderMode));
        fs::create_directory(sticky);
        ASSERT_EQ(::chown(sticky.c_str(), 0, 65534), 0);
        ::chmod(sticky.c_str(), folderMode);
        const std::string path = (sticky / "f.dat").string();
        WriteFile(path, "old text of another user");
        ASSERT_EQ(::chown(path.c_str(), 4321, 4321), 0);
        ::chmod(path.c_str(), 0666);
        const ino_t inode = Inode(path);
        const auto save = [&] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(2);
            SafeFileWriter w;
            if (!w.Open(path)) std::_Exit(w.Error() == path + ": Permission denied" ? 5 : 3);
            w.Stream() << kNew;
            std::_Exit(w.Commit() ? 0 : 4);
        };
        EXPECT_EXIT(save(), ::testing::ExitedWithCode(shared ? 5 : 0), "");
        EXPECT_EQ(ReadFile(path), shared ? "old text of another user" : kNew);
        EXPECT_EQ(Inode(path), inode);
        struct stat st {};
        ::stat(path.c_str(), &st);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(std::distance(fs::directory_iterator(sticky), fs::directory_iterator()), 1);
    }
}

// An attribute the new file cannot be given: the old file is written in place
// rather than replaced by one without it.
TEST_F(SaveFailure, AttributeThatCannotBeSetKeepsTheOldFile) {
    const std::string path = (dir / "f.dat").string();
    WriteFile(path, "old");
    if (::setxattr(path.c_str(), "user.nimbrel", "x", 1, 0) != 0) GTEST_SKIP() << "no user attributes here";
    const ino_t inode = Inode(path);
    g_setxattrError = EPERM;
    SafeFileWriter w;
    ASSERT_TRUE(w.Open(path)) << w.Error();
    w.Stream() << kNew;
    ASSERT_TRUE(w.Commit()) << w.Error();
    EXPECT_EQ(ReadFile(path), kNew);
    EXPECT_EQ(Inode(path), inode);
    char value[8];
    EXPECT_EQ(::getxattr(path.c_str(), "user.nimbrel", value, sizeof value), 1);
    EXPECT_EQ(Entries(), std::vector<std::string>{"f.dat"});
}

// An old file whose attributes cannot be read for a reason other than the
// user's rights, and a temporary file that cannot be made or written: the
// save ends with that reason and the old file stays as it was, never written
// in place instead.
TEST_F(SaveFailure, OldFileUnreadableOrTemporaryFileFailingEndsTheSave) {
    struct Case {
        const char* name;
        int* failure;  // the shim that fails
        int error;
        const char* reason;
    } cases[] = {
        {"OldFilesAttributesUnreadable", &g_listxattrError, EIO, "Input/output error"},
        {"TemporaryFileNotMadeOnAFullDisk", &g_temporaryError, ENOSPC, "No space left on device"},
        {"TemporaryFileNotMadeOnAStaleMount", &g_temporaryError, ESTALE, "Stale file handle"},
        {"TemporaryFileNotWrittenToDisk", &g_fsyncFileError, EIO, "Input/output error"},
    };
    for (const bool unnamed : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (unnamed ? " unnamed" : " named"));
            SafeFileWriter::AllowUnnamedTemporaries(unnamed);
            const std::string path = (dir / "f.dat").string();
            WriteFile(path, "old text");
            ::chmod(path.c_str(), 0640);
            const ino_t inode = Inode(path);
            *c.failure = c.error;
            SafeFileWriter w;
            bool ok = w.Open(path);
            if (ok) {
                w.Stream() << kNew;
                ok = w.Commit();
            }
            *c.failure = 0;
            EXPECT_FALSE(ok);
            EXPECT_EQ(w.Error(), path + ": " + c.reason);
            EXPECT_EQ(ReadFile(path), "old text");
            EXPECT_EQ(Inode(path), inode);
            struct stat st {};
            ::stat(path.c_str(), &st);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
            EXPECT_EQ(Entries(), std::vector<std::string>{"f.dat"});
        }
}

// A save in place whose file could not even be emptied says so with the
// system's reason, and never that it left the file cut short: it is intact.
TEST_F(SaveFailure, InPlaceSaveThatCannotEmptyTheFileLeavesItWhole) {
    const fs::path folder = dir / "locked";
    fs::create_directory(folder);
    const std::string path = (folder / "f.dat").string();
    WriteFile(path, "old");
    if (!LockFolder(folder)) GTEST_SKIP() << "no folder can be locked here";
    SafeFileWriter w;
    const bool opened = w.Open(path);
    g_ftruncateError = EIO;
    w.Stream() << kNew;
    const bool committed = opened && w.Commit();
    g_ftruncateError = 0;
    UnlockFolder(folder);
    ASSERT_TRUE(opened) << w.Error();
    EXPECT_FALSE(committed);
    EXPECT_EQ(w.Error(), path + ": Input/output error");
    EXPECT_EQ(ReadFile(path), "old");
}

// The text is on disk before it gets the name, and the folder after.
TEST_F(SaveFailure, TextIsSyncedBeforeTheRenameAndTheFolderAfter) {
    for (const bool unnamed : {true, false}) {
        SafeFileWriter::AllowUnnamedTemporaries(unnamed);
        const std::string path = (dir / "f.dat").string();
        WriteFile(path, "old");
        g_calls.clear();
        g_recording = true;
        SafeFileWriter w;
        ASSERT_TRUE(w.Open(path));
        w.Stream() << kNew;
        ASSERT_TRUE(w.Commit()) << w.Error();
        g_recording = false;
        EXPECT_EQ(g_calls, (std::vector<std::string>{"fsync file", "rename", "fsync folder"})) << unnamed;
    }
}

// The temporary file is made the owner's alone, whatever the umask: another
// user who opened it before its mode was set could read all that follows.
TEST_F(SaveFailure, TemporaryFileIsMadeForTheOwnerAlone) {
    const mode_t umask = ::umask(0);
    for (const bool unnamed : {true, false}) {
        SafeFileWriter::AllowUnnamedTemporaries(unnamed);
        const std::string path = (dir / "f.dat").string();
        WriteFile(path, "old");
        ::chmod(path.c_str(), 0600);
        g_modeAtFchown = 0;
        g_recording = true;
        SafeFileWriter w;
        ASSERT_TRUE(w.Open(path)) << w.Error();
        g_recording = false;
        EXPECT_EQ(g_modeAtFchown, 0600u) << unnamed;
        w.Stream() << kNew;
        ASSERT_TRUE(w.Commit()) << w.Error();
    }
    ::umask(umask);
}

// Past the file-size limit the write fails with its reason; the program goes
// on, the old file stays and no temporary file is left. Each case runs in a
// child with its own limit.
TEST_F(SaveFailure, FileSizeLimitIsAnErrorNotTheEnd) {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    struct Case {
        const char* name;
        bool unnamed;
        bool inPlace;  // the file's folder takes no new file
    } cases[] = {{"Unnamed", true, false}, {"Named", false, false}, {"InPlace", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / c.name;
        fs::create_directory(folder);
        const std::string path = (folder / "f.dat").string();
        WriteFile(path, "old");
        if (c.inPlace && !LockFolder(folder)) continue;
        const auto save = [&] {
            SafeFileWriter::AllowUnnamedTemporaries(c.unnamed);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = 100 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            SafeFileWriter w;
            if (!w.Open(path)) std::_Exit(2);
            w.Stream() << std::string(1 << 20, 'x');
            if (w.Commit()) std::_Exit(3);
            const bool said = w.Error().find("File too large") != std::string::npos &&
                              (w.Error().find("cut short") != std::string::npos) == c.inPlace;
            std::_Exit(said ? 0 : 4);
        };
        EXPECT_EXIT(save(), ::testing::ExitedWithCode(0), "");
        if (c.inPlace) UnlockFolder(folder);
        if (!c.inPlace) {
            EXPECT_EQ(ReadFile(path), "old");
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

// A forked child that is ended by a signal leaves its parent's pending
// temporary file alone, and the parent's save goes through.
TEST_F(SaveFailure, ChildEndedBySignalLeavesTheParentsTemporaryFile) {
    SafeFileWriter::AllowUnnamedTemporaries(false);
    const std::string path = (dir / "f.dat").string();
    WriteFile(path, "old");
    SafeFileWriter w;
    ASSERT_TRUE(w.Open(path)) << w.Error();
    w.Stream() << kNew;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::raise(sig);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    }
    EXPECT_EQ(Entries().size(), 2u) << "the temporary file is gone";
    ASSERT_TRUE(w.Commit()) << w.Error();
    EXPECT_EQ(ReadFile(path), kNew);
    EXPECT_EQ(Entries(), std::vector<std::string>{"f.dat"});
}

} // namespace
