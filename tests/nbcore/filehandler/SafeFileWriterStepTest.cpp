// What changes at each step of a save after its check cannot redirect it:
// a link planted on the way to the folder (also one into the process's own
// descriptor folder), the folder moved or swapped while the old file's
// attributes are taken over, a new name taken just before the last step,
// and a second save of the same name at the same time, by the same user or
// written in place. Each change is made by the writer's test hook at exactly
// its step, never by timing; where another user makes it, the save runs as a
// third one in a child that drops root.
#include "nbcore/filehandler/SafeFileWriter.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/Programs.h"
#include "nbcore/filehandler/LockedFolder.h"

namespace {

namespace fs = std::filesystem;
using nimbrel::SafeFileWriter;
using nimbrel::detail::SaveStep;
using nimbrel::testing::ReadFile;
using nimbrel::testing::WriteFile;

const std::string kNew = "new text\n";
const std::string kOld = "old text\n";
constexpr uid_t kSaver = 65534;  // nobody
constexpr uid_t kOther = 4321;

// What the hook does, at which step, on which path (compared by its end).
struct Change {
    SaveStep step;
    std::string at;  // the end of the hook's path that triggers it
    void (*act)();
};
Change g_change;
fs::path g_dir;  // the test's scratch folder

void OnStep(SaveStep step, const std::string& path) {
    if (g_change.act != nullptr && step == g_change.step && path.ends_with(g_change.at)) {
        const auto act = g_change.act;
        g_change.act = nullptr;  // once
        act();
    }
}

// Saves text (kNew) to path: 0 when it succeeded, 5 when refused with
// "Permission denied", 3 otherwise. As uid, in a child that ends with that
// status, when uid is not root.
int Save(const std::string& path, bool log = false, const std::string& text = kNew) {
    SafeFileWriter w;
    bool ok = log ? w.OpenStreaming(path) : w.Open(path);
    if (ok) {
        w.Stream() << text;
        ok = w.Commit();
    }
    if (ok) return 0;
    return w.Error() == path + ": Permission denied" ? 5 : 3;
}

void DropTo(uid_t uid) {
    ::alarm(30);
    if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) std::_Exit(2);
}

[[noreturn]] void SaveAs(uid_t uid, const std::string& path, bool unnamed, bool log = false) {
    DropTo(uid);
    SafeFileWriter::AllowUnnamedTemporaries(unnamed);
    std::_Exit(Save(path, log));
}

std::string Attribute(const fs::path& path) {
    char value[32] = {};
    const ssize_t n = ::getxattr(path.c_str(), "user.who", value, sizeof value);
    return n < 0 ? "" : std::string(value, static_cast<size_t>(n));
}

ino_t Inode(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_ino;
}

class SaveSteps : public ::testing::Test {
protected:
    void SetUp() override {
        g_dir = nimbrel::testing::MakeScratchFolder("nimbrel_steps_");
        ::chmod(g_dir.c_str(), 0755);
        nimbrel::detail::g_saveStep = OnStep;
        ::testing::FLAGS_gtest_death_test_style = "fast";
    }
    void TearDown() override {
        nimbrel::detail::g_saveStep = nullptr;
        g_change.act = nullptr;
        SafeFileWriter::AllowUnnamedTemporaries(true);
        nimbrel::testing::RemoveScratchFolder(g_dir);
    }
    static bool Root() { return ::geteuid() == 0; }
};

// Another user links a folder of the path, in a world-writable sticky folder,
// to the saver's private folder just before the walk reaches it: the link is
// refused, whatever fs.protected_symlinks says, and nothing lands there. The
// same link in the saver's own folder is followed.
TEST_F(SaveSteps, LinkPlantedOnTheWayIsJudgedBeforeItIsFollowed) {
    if (!Root()) GTEST_SKIP() << "another user's links can be made by root only";
    struct Case {
        const char* name;
        uid_t saver;
        mode_t folderMode;  // the folder the link is planted in
        uid_t linkOwner;
        bool refused;
    } cases[] = {
        {"OtherUsersLinkInSharedFolder", kSaver, 01777, kOther, true},
        {"OtherUsersLinkInSharedFolderRootSaves", 0, 01777, kOther, true},
        {"OwnLinkInSharedFolder", kSaver, 01777, kSaver, false},
        {"OtherUsersLinkInOpenFolder", kSaver, 0777, kOther, false},
    };
    for (const Case& c : cases)
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (unnamed ? " unnamed" : " named"));
            const fs::path pub = g_dir / "pub";
            const fs::path priv = g_dir / "private";
            const fs::path stash = g_dir / "stash";
            for (const fs::path& p : {pub, priv, stash}) {
                fs::remove_all(p);
                fs::create_directory(p);
            }
            ::chmod(pub.c_str(), c.folderMode);
            ::chmod(stash.c_str(), 0777);
            ASSERT_EQ(::chown(priv.c_str(), c.saver, c.saver), 0);
            ::chmod(priv.c_str(), 0700);
            fs::create_symlink(priv, stash / "link");
            ASSERT_EQ(::lchown((stash / "link").c_str(), c.linkOwner, c.linkOwner), 0);
            // The folder does not exist at the check; the link appears as the
            // walk is about to open it.
            g_change = {SaveStep::FolderWalk, "/pub/nodir", [] {
                            if (::rename((g_dir / "stash" / "link").c_str(), (g_dir / "pub" / "nodir").c_str()) != 0)
                                std::_Exit(6);
                        }};
            const std::string path = (pub / "nodir" / "out.dat").string();

            EXPECT_EXIT(SaveAs(c.saver, path, unnamed), ::testing::ExitedWithCode(c.refused ? 5 : 0), "");

            EXPECT_EQ(fs::exists(priv / "out.dat"), !c.refused);
            EXPECT_TRUE(fs::is_symlink(pub / "nodir"));
        }
}

// The saver's folder is renamed, or swapped for another folder or a link,
// while the old file's attributes are being taken over: the save lands in
// the folder it checked, with the attributes of the file it checked, and
// whatever took the folder's name is left alone. A hard link to the old file
// keeps the old text, as with any replacing save.
TEST_F(SaveSteps, FolderMovedDuringTheAttributeCopyIsStillTheOneSavedInto) {
    const fs::path probe = g_dir / "probe";
    WriteFile(probe.string(), "");
    if (::setxattr(probe.c_str(), "user.who", "A", 1, 0) != 0) GTEST_SKIP() << "no user attributes here";
    enum class Swap { Renamed, OtherFolder, Link };
    struct Case {
        const char* name;
        Swap swap;
    } cases[] = {{"RenamedByItsOwner", Swap::Renamed}, {"SwappedForAnotherFolder", Swap::OtherFolder},
                 {"SwappedForALink", Swap::Link}};
    static Swap s_swap;
    for (const Case& c : cases)
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (unnamed ? " unnamed" : " named"));
            SafeFileWriter::AllowUnnamedTemporaries(unnamed);
            for (const char* name : {"proj", "proj.moved", "elsewhere"}) fs::remove_all(g_dir / name);
            fs::create_directory(g_dir / "proj");
            const fs::path file = g_dir / "proj" / "t.dat";
            WriteFile(file.string(), kOld);
            ::chmod(file.c_str(), 0640);
            ASSERT_EQ(::setxattr(file.c_str(), "user.who", "A", 1, 0), 0);
            fs::create_hard_link(file, g_dir / "kept.dat");
            s_swap = c.swap;
            g_change = {SaveStep::AttributeCopy, "/proj/t.dat", [] {
                            fs::rename(g_dir / "proj", g_dir / "proj.moved");
                            if (s_swap == Swap::Renamed) return;
                            const fs::path other = s_swap == Swap::Link ? g_dir / "elsewhere" : g_dir / "proj";
                            fs::create_directory(other);
                            WriteFile((other / "t.dat").string(), "planted\n");
                            ::chmod((other / "t.dat").c_str(), 0666);
                            ::setxattr((other / "t.dat").c_str(), "user.who", "B", 1, 0);
                            if (s_swap == Swap::Link) fs::create_directory_symlink(other, g_dir / "proj");
                        }};

            EXPECT_EQ(Save(file.string()), 0);

            const fs::path saved = g_dir / "proj.moved" / "t.dat";
            EXPECT_EQ(ReadFile(saved.string()), kNew);
            EXPECT_EQ(Attribute(saved), "A");
            struct stat st {};
            ::stat(saved.c_str(), &st);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
            EXPECT_EQ(ReadFile((g_dir / "kept.dat").string()), kOld);
            if (c.swap != Swap::Renamed) {
                EXPECT_EQ(ReadFile(file.string()), "planted\n");
                EXPECT_EQ(Attribute(file), "B");
            }
            fs::remove(g_dir / "kept.dat");
            // Nothing but the file in the folder saved into: no temporary file.
            EXPECT_EQ(std::distance(fs::directory_iterator(g_dir / "proj.moved"), fs::directory_iterator()), 1);
        }
}

// A new name that another user takes in a world-writable sticky folder just
// before the last step is refused and left as it is, also when root saves.
TEST_F(SaveSteps, NewNameTakenBeforeTheLastStepIsRefused) {
    if (!Root()) GTEST_SKIP() << "another user's files can be made by root only";
    for (const uid_t saver : {uid_t{0}, kSaver})
        for (const int how : {0, 1, 2}) {  // unnamed, named, log
            SCOPED_TRACE(std::to_string(saver) + " " + std::to_string(how));
            const fs::path pub = g_dir / "pub";
            const fs::path stash = g_dir / "stash";
            for (const fs::path& p : {pub, stash}) {
                fs::remove_all(p);
                fs::create_directory(p);
            }
            ::chmod(pub.c_str(), 01777);
            ::chmod(stash.c_str(), 0777);
            WriteFile((stash / "plant").string(), "planted\n");
            ASSERT_EQ(::chown((stash / "plant").c_str(), kOther, kOther), 0);
            const ino_t planted = Inode(stash / "plant");
            g_change = {SaveStep::LastStep, "/pub/new.dat", [] {
                            if (::rename((g_dir / "stash" / "plant").c_str(), (g_dir / "pub" / "new.dat").c_str()) != 0)
                                std::_Exit(6);
                        }};
            const std::string path = (pub / "new.dat").string();

            EXPECT_EXIT(SaveAs(saver, path, how == 0, how == 2), ::testing::ExitedWithCode(5), "");

            EXPECT_EQ(Inode(path), planted);
            EXPECT_EQ(ReadFile(path), "planted\n");
            EXPECT_EQ(std::distance(fs::directory_iterator(pub), fs::directory_iterator()), 1);
        }
}

// Names that lead into the process's own descriptor folder, saved by nobody
// with a file of its own open on descriptor 7. Through links the rule allows
// (the system's own, the saver's own, any in a folder that is not a shared
// sticky one) the text goes to that file, as a shell redirection's would.
// Another user's link in a world-writable sticky folder, whether it is the
// name's own folder or one further up, is refused with "Permission denied"
// before anything follows it: nothing reaches the descriptor, nothing is made.
TEST_F(SaveSteps, DescriptorNamesAreKnownOnlyAfterTheLinksOnTheWay) {
    if (!Root()) GTEST_SKIP() << "another user's links can be made by root only";
    struct Case {
        const char* name;
        mode_t folderMode;  // of pub, which holds the link "runs"
        uid_t linkOwner;
        const char* link;   // what pub/runs holds; none for a name saved as written
        const char* path;   // the name saved: below pub, or absolute
        bool refused;
    } cases[] = {
        {"OtherUsersLinkToProcSelfFd", 01777, kOther, "/proc/self/fd", "runs/7", true},
        {"OtherUsersLinkToDevFd", 01777, kOther, "/dev/fd", "runs/7", true},
        {"OtherUsersLinkToProcSelfFurtherUp", 01777, kOther, "/proc/self", "runs/fd/7", true},
        {"OtherUsersLinkToDevFurtherUp", 01777, kOther, "/dev", "runs/fd/7", true},
        {"OtherUsersLinkToTheName", 01777, kOther, "/dev/fd/7", "runs", true},
        {"OwnLinkToProcSelfFd", 01777, kSaver, "/proc/self/fd", "runs/7", false},
        {"OwnLinkToDevFurtherUp", 01777, kSaver, "/dev", "runs/fd/7", false},
        {"OwnLinkToTheName", 01777, kSaver, "/dev/fd/7", "runs", false},
        {"OtherUsersLinkInAnOpenFolder", 0777, kOther, "/proc/self/fd", "runs/7", false},
        {"DevFdAsWritten", 01777, kOther, nullptr, "/dev/fd/7", false},
        {"ProcSelfFdAsWritten", 01777, kOther, nullptr, "/proc/self/fd/7", false},
        {"ThreadSelfFdAsWritten", 01777, kOther, nullptr, "/proc/thread-self/fd/7", false},
    };
    static std::string s_path;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pub = g_dir / "pub";
        fs::remove_all(pub);
        fs::create_directory(pub);
        ::chmod(pub.c_str(), c.folderMode);
        if (c.link != nullptr) {
            fs::create_symlink(c.link, pub / "runs");
            ASSERT_EQ(::lchown((pub / "runs").c_str(), c.linkOwner, c.linkOwner), 0);
        }
        const fs::path behind = g_dir / "behind.txt";
        WriteFile(behind.string(), "");
        ASSERT_EQ(::chown(behind.c_str(), kSaver, kSaver), 0);
        s_path = c.path[0] == '/' ? std::string(c.path) : (pub / c.path).string();
        const auto save = [] {
            DropTo(kSaver);
            const int fd = ::open((g_dir / "behind.txt").c_str(), O_WRONLY | O_APPEND);
            if (fd < 0 || ::dup2(fd, 7) != 7) std::_Exit(2);
            std::_Exit(Save(s_path));
        };

        EXPECT_EXIT(save(), ::testing::ExitedWithCode(c.refused ? 5 : 0), "");

        EXPECT_EQ(ReadFile(behind.string()), c.refused ? "" : kNew);
        EXPECT_EQ(std::distance(fs::directory_iterator(pub), fs::directory_iterator()), c.link != nullptr ? 1 : 0);
    }
}

// Two saves of one name by one user at once (two consoles, or a script and
// Quillon): the first one's file, put in place while the second runs, is the
// user's own and no planted file, so the second goes on and replaces it in
// turn, as the later of two shell redirections wins. Tried at each step the
// first can land at, by root in its own folder and by nobody in a shared
// sticky one; the file keeps its mode and no temporary file is left.
TEST_F(SaveSteps, TwoSavesOfOneNameByOneUserBothSucceedTheLaterWinning) {
    enum class How { Named, Unnamed, Log };
    struct Case {
        const char* name;
        bool oldFile;  // the name holds the user's file at the check
        SaveStep step; // where the first save lands
        How how;       // of the second save
    } cases[] = {
        {"ReplacedBeforeTheAttributeCopyNamed", true, SaveStep::AttributeCopy, How::Named},
        {"ReplacedBeforeTheAttributeCopyUnnamed", true, SaveStep::AttributeCopy, How::Unnamed},
        {"ReplacedBeforeTheRename", true, SaveStep::LastStep, How::Named},
        {"ReplacedBeforeTheLogOpensIt", true, SaveStep::LastStep, How::Log},
        {"NewNameTakenBeforeTheRenameNamed", false, SaveStep::LastStep, How::Named},
        {"NewNameTakenBeforeTheRenameUnnamed", false, SaveStep::LastStep, How::Unnamed},
        {"NewNameTakenBeforeTheLogMakesIt", false, SaveStep::LastStep, How::Log},
    };
    struct Saver {
        uid_t uid;
        mode_t folderMode;
    };
    static std::string s_path;
    for (const Saver saver : {Saver{0, 0755}, Saver{kSaver, 01777}}) {
        if (saver.uid != 0 && !Root()) continue;  // another user: root only
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (saver.uid == 0 ? " as this user" : " as nobody"));
            const fs::path pub = g_dir / "pub";
            fs::remove_all(pub);
            fs::create_directory(pub);
            ::chmod(pub.c_str(), saver.folderMode);
            s_path = (pub / "f.dat").string();
            if (c.oldFile) {
                WriteFile(s_path, kOld);
                ::chmod(s_path.c_str(), 0640);
                if (saver.uid != 0) {
                    ASSERT_EQ(::chown(s_path.c_str(), saver.uid, saver.uid), 0);
                }
            }
            g_change = {c.step, "/pub/f.dat", [] {
                            if (Save(s_path, false, "the first save's text\n") != 0) std::_Exit(7);
                        }};

            EXPECT_EXIT(SaveAs(saver.uid, s_path, c.how == How::Unnamed, c.how == How::Log),
                        ::testing::ExitedWithCode(0), "");

            EXPECT_EQ(ReadFile(s_path), kNew);
            struct stat st {};
            ASSERT_EQ(::stat(s_path.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, saver.uid);
            if (c.oldFile) {
                EXPECT_EQ(st.st_mode & 07777, 0640u);
            }
            EXPECT_EQ(std::distance(fs::directory_iterator(pub), fs::directory_iterator()), 1);
        }
    }
}

// Two saves written in place into one file never mix: the second finds the
// first one's lock and waits; while it waits the file holds the first one's
// text alone, and once the first has closed the file the second writes all
// of its own. The first is finished from the second's wait, so the order
// never depends on the machine's speed.
TEST_F(SaveSteps, TwoSavesWrittenInPlaceDoNotMix) {
    const fs::path folder = g_dir / "locked";
    fs::create_directory(folder);
    const std::string path = (folder / "f.dat").string();
    WriteFile(path, kOld);
    ::chmod(path.c_str(), 0666);
    if (!nimbrel::testing::LockFolder(folder)) GTEST_SKIP() << "no folder can be locked here";
    const ino_t inode = Inode(path);
    static std::string s_longText;
    s_longText.clear();
    for (int i = 0; i < 40; ++i) s_longText += "row " + std::to_string(i) + " of the long save\n";

    static SafeFileWriter* s_first;
    static std::string s_seenWhileWaiting;
    static bool s_firstCommitted;
    SafeFileWriter first;
    s_first = &first;
    s_seenWhileWaiting.clear();
    s_firstCommitted = false;
    ASSERT_TRUE(first.Open(path)) << first.Error();
    first.Stream() << s_longText;
    ASSERT_TRUE(first.Flush()) << first.Error();
    g_change = {SaveStep::LockHeld, "/locked/f.dat", [] {
                    s_seenWhileWaiting = ReadFile((g_dir / "locked" / "f.dat").string());
                    s_firstCommitted = s_first->Commit();
                }};

    SafeFileWriter second;
    const bool opened = second.Open(path);
    if (opened) second.Stream() << "one row\n";
    const bool committed = opened && second.Commit();
    if (!s_firstCommitted) first.Commit();
    nimbrel::testing::UnlockFolder(folder);

    EXPECT_EQ(s_seenWhileWaiting, s_longText) << "the second save did not wait for the first";
    EXPECT_TRUE(s_firstCommitted);
    EXPECT_TRUE(committed) << second.Error();
    EXPECT_EQ(ReadFile(path), "one row\n");
    EXPECT_EQ(Inode(path), inode);
}

} // namespace
