// What changes at each step of a save after its check cannot redirect it:
// a link planted on the way to the folder, the folder moved or swapped while
// the old file's attributes are taken over, a new name taken just before the
// last step, and a second save written in place at the same time. Each
// change is made by the writer's test hook at exactly its step, never by
// timing; where another user makes it, the save runs as a third one in a
// child that drops root.
#include "nbcore/filehandler/SafeFileWriter.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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

// Saves kNew to path: 0 when it succeeded, 5 when refused with "Permission
// denied", 3 otherwise. As uid, in a child that ends with that status, when
// uid is not root.
int Save(const std::string& path, bool log = false) {
    SafeFileWriter w;
    bool ok = log ? w.OpenStreaming(path) : w.Open(path);
    if (ok) {
        w.Stream() << kNew;
        ok = w.Commit();
    }
    if (ok) return 0;
    return w.Error() == path + ": Permission denied" ? 5 : 3;
}

[[noreturn]] void SaveAs(uid_t uid, const std::string& path, bool unnamed, bool log = false) {
    ::alarm(30);
    if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) std::_Exit(2);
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

// Two saves written in place into one file never mix: the second waits until
// the first has closed the file, then writes all of its own text.
TEST_F(SaveSteps, TwoSavesWrittenInPlaceDoNotMix) {
    const fs::path folder = g_dir / "locked";
    fs::create_directory(folder);
    const std::string path = (folder / "f.dat").string();
    WriteFile(path, kOld);
    ::chmod(path.c_str(), 0666);
    if (!nimbrel::testing::LockFolder(folder)) GTEST_SKIP() << "no folder can be locked here";
    const ino_t inode = Inode(path);
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "row " + std::to_string(i) + " of the long save\n";

    SafeFileWriter first;
    ASSERT_TRUE(first.Open(path)) << first.Error();
    first.Stream() << longText;
    ASSERT_TRUE(first.Flush()) << first.Error();
    std::atomic<bool> secondOpened{false};
    std::string secondError;
    std::thread second([&] {
        SafeFileWriter w;
        if (!w.Open(path)) {
            secondError = w.Error();
            return;
        }
        secondOpened = true;
        w.Stream() << "one row\n";
        if (!w.Commit()) secondError = w.Error();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(secondOpened) << "the second save did not wait for the first";
    EXPECT_EQ(ReadFile(path), longText);
    ASSERT_TRUE(first.Commit()) << first.Error();
    second.join();
    nimbrel::testing::UnlockFolder(folder);
    EXPECT_EQ(secondError, "");
    EXPECT_EQ(ReadFile(path), "one row\n");
    EXPECT_EQ(Inode(path), inode);
}

} // namespace
