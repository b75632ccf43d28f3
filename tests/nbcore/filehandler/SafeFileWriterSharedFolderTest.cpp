// Saves among files the saver does not control: links and files another user
// planted in a world-writable sticky folder, the file a log is writing,
// append-only folders, and the reason a refused save gives.
#include "nbcore/filehandler/SafeFileWriter.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Programs.h"
#include "nbcore/filehandler/FileNames.h"
#include "nbcore/filehandler/LockedFolder.h"

namespace {

namespace fs = std::filesystem;
using nimbrel::SafeFileWriter;
using nimbrel::detail::StickyFolderAllows;
using nimbrel::testing::ReadFile;
using nimbrel::testing::SetFileFlag;
using nimbrel::testing::WriteFile;

const std::string kNew = "new text\n";
constexpr uid_t kOther = 4321;  // a user that is neither this process nor root
constexpr uid_t kFolderOwner = 4400;

bool IsRoot() { return ::geteuid() == 0; }

struct Outcome {
    bool ok = false;
    std::string error;
};

// A save (Open, or OpenStreaming as a log opens its file) of kNew.
Outcome Save(const std::string& path, bool streaming = false) {
    SafeFileWriter w;
    Outcome o;
    o.ok = streaming ? w.OpenStreaming(path) : w.Open(path);
    if (o.ok) {
        w.Stream() << kNew;
        o.ok = w.Commit();
    }
    o.error = w.Error();
    return o;
}

class SharedFolder : public ::testing::Test {
protected:
    void SetUp() override { dir = nimbrel::testing::MakeScratchFolder("nimbrel_shared_"); }
    void TearDown() override {
        SafeFileWriter::AllowUnnamedTemporaries(true);
        if (appendOnly_) SetFileFlag(*appendOnly_, FS_APPEND_FL, false);
        nimbrel::testing::RemoveScratchFolder(dir);
    }
    std::vector<std::string> Entries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A folder in which files can be made but never renamed or removed.
    bool MakeAppendOnly(const fs::path& folder) {
        if (!IsRoot() || !SetFileFlag(folder, FS_APPEND_FL, true)) return false;
        appendOnly_ = folder;
        return true;
    }
    fs::path dir;

private:
    std::optional<fs::path> appendOnly_;
};

// ---- the kernel's rule for world-writable sticky folders ------------------------------------------

TEST(StickyFolderRule, TrustsOnlyTheUserAndTheFolderOwnerInSharedFolders) {
    constexpr uid_t me = 1000, folderOwner = 0, other = 4321;
    struct Case {
        mode_t folder;
        uid_t owner;  // of the link or file
        bool allowed;
    } cases[] = {
        {01777, other, false},       // /tmp: another user's
        {01777, me, true},           // /tmp: the saver's own
        {01777, folderOwner, true},  // /tmp: the folder owner's
        {00777, other, true},        // world-writable, not sticky
        {01775, other, true},        // sticky, not world-writable
        {01770, other, true},        // a group's sticky folder
        {00755, other, true},        // an ordinary folder
        {01773, other, false},       // world-writable without read: still shared
    };
    for (const Case& c : cases)
        EXPECT_EQ(StickyFolderAllows(c.folder, folderOwner, c.owner, me), c.allowed)
            << std::oct << c.folder << std::dec << " owner " << c.owner;
    // Root is held to the same rule: that is where the kernel's protection matters.
    EXPECT_FALSE(StickyFolderAllows(01777, 0, other, 0));
    EXPECT_TRUE(StickyFolderAllows(01777, other, other, 0));
}

// Root saving into a /tmp-like folder where "another user" (a uid given with
// chown) planted links and files. The victim is a file beside the folder.
TEST_F(SharedFolder, PlantedLinksAndFilesAreRefusedAsTheKernelWould) {
    if (!IsRoot()) GTEST_SKIP() << "files of another owner can be made by root only";
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        // Plants what is saved to in folder t; the path to save to.
        std::function<std::string(const fs::path& t)> plant;
        bool ok;
        const char* changed;  // the file whose text the save replaces, or the one that must keep "victim"
    };
    const auto link = [](const char* name, const char* to, uid_t owner) {
        return [=](const fs::path& t) {
            fs::create_symlink(to, t / name);
            EXPECT_EQ(::lchown((t / name).c_str(), owner, owner), 0);
            return (t / name).string();
        };
    };
    const auto file = [](uid_t owner) {
        return [=](const fs::path& t) {
            WriteFile((t / "y.dat").string(), "victim");
            ::chmod((t / "y.dat").c_str(), 0666);
            EXPECT_EQ(::chown((t / "y.dat").c_str(), owner, owner), 0);
            return (t / "y.dat").string();
        };
    };
    // A folder v beside t holding the victim, reached through t/d (a link of
    // owner), or through a link "mine" of this user beside t that leads to t/d.
    const auto linkedFolder = [&](uid_t owner, bool throughOwnLink) {
        return [=](const fs::path& t) {
            fs::create_directory(t.parent_path() / "v");
            WriteFile((t.parent_path() / "v" / "precious").string(), "victim");
            link("d", "../v", owner)(t);
            if (!throughOwnLink) return (t / "d" / "precious").string();
            fs::create_directory_symlink("t/d", t.parent_path() / "mine");
            return (t.parent_path() / "mine" / "precious").string();
        };
    };
    const Case cases[] = {
        {"OthersLinkToAVictim", 01777, 0, link("x.log", "../precious", kOther), false, "precious"},
        {"OwnLink", 01777, 0, link("x.log", "../precious", 0), true, "precious"},
        {"LinkOfTheFolderOwner", 01777, kFolderOwner, link("x.log", "../precious", kFolderOwner), true, "precious"},
        {"OthersLinkInAFolderNotSticky", 00777, 0, link("x.log", "../precious", kOther), true, "precious"},
        {"OthersLinkInAStickyFolderNotWorldWritable", 01775, 0, link("x.log", "../precious", kOther), true,
         "precious"},
        {"OwnLinkToOthersLink",
         01777, 0,
         [&](const fs::path& t) {
             link("b", "../precious", kOther)(t);
             return link("a", "b", 0)(t);
         },
         false, "precious"},
        // A link on the way to the folder, followed by the kernel.
        {"OthersLinkAsAFolderOnTheWay", 01777, 0, linkedFolder(kOther, false), false, "v/precious"},
        {"OwnLinkAsAFolderOnTheWay", 01777, 0, linkedFolder(0, false), true, "v/precious"},
        {"OwnLinkToAFolderThroughOthersLink", 01777, 0, linkedFolder(kOther, true), false, "v/precious"},
        {"OthersFile", 01777, 0, file(kOther), false, "t/y.dat"},
        {"FileOfTheFolderOwner", 01777, kFolderOwner, file(kFolderOwner), true, "t/y.dat"},
        {"OwnFile", 01777, 0, file(0), true, "t/y.dat"},
        {"OthersFifo", 01777, 0,
         [](const fs::path& t) {
             ::mkfifo((t / "p").c_str(), 0666);
             EXPECT_EQ(::chown((t / "p").c_str(), kOther, kOther), 0);
             return (t / "p").string();
         },
         false, ""},
    };
    for (const bool streaming : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (streaming ? " (log)" : ""));
            const fs::path t = dir / "t";
            fs::remove_all(t);
            fs::remove_all(dir / "v");
            fs::remove(dir / "mine");
            fs::create_directory(t);
            ASSERT_EQ(::chown(t.c_str(), c.folderOwner, c.folderOwner), 0);
            ::chmod(t.c_str(), c.folderMode);
            WriteFile((dir / "precious").string(), "victim");
            const std::string path = c.plant(t);
            const std::vector<std::string> before = Entries(t);
            struct stat old {};
            ::lstat(path.c_str(), &old);

            const Outcome o = Save(path, streaming);
            EXPECT_EQ(o.ok, c.ok) << o.error;
            if (!c.ok) {
                EXPECT_EQ(o.error, path + ": Permission denied");
                struct stat now {};
                ::lstat(path.c_str(), &now);
                EXPECT_EQ(now.st_ino, old.st_ino);
                EXPECT_EQ(now.st_uid, old.st_uid);
            }
            if (*c.changed) {
                EXPECT_EQ(ReadFile((dir / c.changed).string()), c.ok ? kNew : "victim");
            }
            EXPECT_EQ(Entries(t), before);
        }
}

// ---- the file a log is writing --------------------------------------------------------------------

TEST_F(SharedFolder, NoSaveReplacesTheFileALogIsWriting) {
    const std::string path = (dir / "x.log").string();
    fs::create_symlink("x.log", dir / "link.log");
    auto log = std::make_unique<SafeFileWriter>();
    ASSERT_TRUE(log->OpenStreaming(path)) << log->Error();
    log->Stream() << "first entry\n";
    ASSERT_TRUE(log->Flush());
    fs::create_hard_link(path, dir / "hard.log");
    const int own = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(own, 0);
    const std::string names[] = {path, (dir / "." / "x.log").string(), (dir / "link.log").string(),
                                 (dir / "hard.log").string(), "/proc/self/fd/" + std::to_string(own)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Outcome o = Save(name);
        EXPECT_FALSE(o.ok);
        EXPECT_NE(o.error.find("a log is being written to this file"), std::string::npos) << o.error;
        EXPECT_EQ(ReadFile(path), "first entry\n");
    }
    ::close(own);
    // Other files are saved as ever, and the log goes on.
    EXPECT_TRUE(Save((dir / "other.dat").string()).ok);
    log->Stream() << "second entry\n";
    ASSERT_TRUE(log->Flush()) << log->Error();
    EXPECT_EQ(ReadFile(path), "first entry\nsecond entry\n");
    // A log onto a device leaves that device to everyone.
    SafeFileWriter nullLog;
    ASSERT_TRUE(nullLog.OpenStreaming("/dev/null"));
    EXPECT_TRUE(Save("/dev/null").ok);
    // Once the log has ended, its file is saved as any other.
    log.reset();
    EXPECT_TRUE(Save(path).ok);
    EXPECT_EQ(ReadFile(path), kNew);
}

// A log opened by a name that stands for a descriptor keeps the file that
// descriptor writes to from every save, as a log opened by its path does.
TEST_F(SharedFolder, LogOpenedThroughADescriptorKeepsItsFileFromSaves) {
    const std::string path = (dir / "five.txt").string();
    fs::create_symlink("five.txt", dir / "link.txt");
    struct Case {
        const char* name;
        std::string (*logName)(int fd);
    } cases[] = {
        {"DevFd", [](int fd) { return "/dev/fd/" + std::to_string(fd); }},
        {"ProcSelf", [](int fd) { return "/proc/self/fd/" + std::to_string(fd); }},
        {"DevStdout", [](int) { return std::string("/dev/stdout"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // As "> five.txt" would give the program's standard output; put back
        // before anything is checked, so that the test's own output goes on.
        const bool onStdout = std::string(c.name) == "DevStdout";
        std::fflush(stdout);
        const int savedStdout = onStdout ? ::dup(STDOUT_FILENO) : -1;
        if (onStdout) ::dup2(fd, STDOUT_FILENO);

        auto log = std::make_unique<SafeFileWriter>();
        const bool opened = log->OpenStreaming(c.logName(fd));
        log->Stream() << "first entry\n";
        const bool flushed = opened && log->Flush();
        std::vector<Outcome> saves;
        for (const fs::path& name : {dir / "five.txt", dir / "link.txt"}) saves.push_back(Save(name.string()));
        log->Stream() << "second entry\n";
        const bool goesOn = log->Flush();
        log.reset();

        if (onStdout) {
            ::dup2(savedStdout, STDOUT_FILENO);
            ::close(savedStdout);
        }
        ::close(fd);
        ASSERT_TRUE(opened && flushed);
        for (const Outcome& o : saves) {
            EXPECT_FALSE(o.ok);
            EXPECT_NE(o.error.find("a log is being written to this file"), std::string::npos) << o.error;
        }
        EXPECT_TRUE(goesOn);
        EXPECT_EQ(ReadFile(path), "first entry\nsecond entry\n");
        // Once the log has ended, the file is saved as any other.
        EXPECT_TRUE(Save(path).ok);
        EXPECT_EQ(ReadFile(path), kNew);
    }
}

// ---- append-only folders and the reason given ----------------------------------------------------

// Files can be made in an append-only folder, but never renamed or removed: a
// temporary file would stay for ever, so the save goes where the file is.
TEST_F(SharedFolder, AppendOnlyFolderIsSavedInPlaceAndKeepsNoTemporaryFile) {
    const fs::path folder = dir / "a";
    fs::create_directory(folder);
    WriteFile((folder / "old.dat").string(), "old text");
    if (!MakeAppendOnly(folder)) GTEST_SKIP() << "no append-only folder can be made here";
    int serial = 0;
    for (const bool unnamed : {true, false}) {
        SafeFileWriter::AllowUnnamedTemporaries(unnamed);
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        const std::string fresh = (folder / ("new" + std::to_string(serial++) + ".dat")).string();
        Outcome o = Save(fresh);
        EXPECT_TRUE(o.ok) << o.error;
        EXPECT_EQ(ReadFile(fresh), kNew);

        const std::string old = (folder / "old.dat").string();
        struct stat before {};
        ::stat(old.c_str(), &before);
        o = Save(old);
        EXPECT_TRUE(o.ok) << o.error;
        EXPECT_EQ(ReadFile(old), kNew);
        struct stat after {};
        ::stat(old.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    // A save that fails there leaves its own file, never a temporary one.
    ::testing::FLAGS_gtest_death_test_style = "fast";
    const std::string big = (folder / "big.dat").string();
    const auto save = [&] {
        SafeFileWriter::AllowUnnamedTemporaries(false);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SafeFileWriter w;
        if (!w.Open(big)) std::_Exit(2);
        w.Stream() << std::string(1 << 20, 'x');
        if (w.Commit()) std::_Exit(3);
        std::_Exit(w.Error().find("File too large") != std::string::npos ? 0 : 4);
    };
    EXPECT_EXIT(save(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"big.dat", "new0.dat", "new1.dat", "old.dat"}));
}

// What the system says when the file named is opened for writing and written
// (as a shell redirection would): empty when both work.
std::string SystemsReason(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY);
    if (fd < 0) return std::strerror(errno);
    const bool written = ::write(fd, "x", 1) == 1;
    const std::string reason = written ? "" : std::strerror(errno);
    ::close(fd);
    return reason;
}

// A file in a folder where no file can be made: the reason is the file's own,
// never that of the temporary file that could not be made.
TEST_F(SharedFolder, RefusalGivesTheReasonOfTheFileNamed) {
    for (const std::string path : {"/proc/version", "/proc/self/stat"}) {
        SCOPED_TRACE(path);
        const std::string expected = SystemsReason(path);
        ASSERT_FALSE(expected.empty());
        for (const bool unnamed : {true, false}) {
            SafeFileWriter::AllowUnnamedTemporaries(unnamed);
            const Outcome o = Save(path);
            EXPECT_FALSE(o.ok);
            EXPECT_EQ(o.error.rfind(path + ": " + expected, 0), 0u) << o.error;
        }
    }
}

// Names that the shell's ">" finds nowhere: the save gives the shell's reason
// for the name as given, as a new file, a replacing save and a log alike. A
// closed descriptor's name (high enough that no descriptor the save opens
// takes its number), a relative name in a working folder that was removed,
// and the empty name.
TEST_F(SharedFolder, NameThatLeadsNowhereGivesTheShellsReason) {
    const int closed = 900;
    ASSERT_EQ(::fcntl(closed, F_GETFD), -1);
    struct Case {
        const char* name;
        std::string path;
        bool removedWorkingFolder;
    } cases[] = {
        {"ClosedDescriptorInDevFd", "/dev/fd/" + std::to_string(closed), false},
        {"ClosedDescriptorInProcSelfFd", "/proc/self/fd/" + std::to_string(closed), false},
        {"RemovedWorkingFolder", "x.dat", true},
        {"EmptyName", "", false},
    };
    for (const Case& c : cases)
        for (const int how : {0, 1, 2}) {  // unnamed, named, log
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(how));
            SafeFileWriter::AllowUnnamedTemporaries(how == 0);
            const int back = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(back, 0);
            if (c.removedWorkingFolder) {
                fs::create_directory(dir / "gone");
                ASSERT_EQ(::chdir((dir / "gone").c_str()), 0);
                fs::remove(dir / "gone");
            }
            const int fd = ::open(c.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const std::string reason = fd < 0 ? std::strerror(errno) : "";
            if (fd >= 0) ::close(fd);
            const Outcome o = Save(c.path, how == 2);
            ASSERT_EQ(::fchdir(back), 0);
            ::close(back);
            ASSERT_NE(reason, "");
            EXPECT_FALSE(o.ok);
            EXPECT_EQ(o.error, c.path + ": " + reason);
        }
}

} // namespace
