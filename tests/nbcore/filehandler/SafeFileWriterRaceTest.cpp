// Files, FIFOs and links that another user plants under the name between the
// writer's check and its last step: nothing planted is taken over, written
// into or waited on. The window is opened by the writer's test hook, never by
// timing; the save runs as another user, in a child that drops root.
#include "nbcore/filehandler/SafeFileWriter.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Programs.h"

namespace {

namespace fs = std::filesystem;
using nimbrel::SafeFileWriter;
using nimbrel::testing::ReadFile;
using nimbrel::testing::WriteFile;

const std::string kNew = "new text\n";
const std::string kPlanted = "the other user's text\n";
constexpr uid_t kSaver = 65534;  // the user saving (nobody)
constexpr uid_t kOther = 4321;   // the user planting

enum class Plant { File, Fifo, Link };
enum class How { Named, Unnamed, Log };

const char* Name(Plant p) { return p == Plant::File ? "file" : p == Plant::Fifo ? "FIFO" : "link"; }
const char* Name(How h) { return h == How::Named ? "named temporary" : h == How::Unnamed ? "unnamed temporary" : "log"; }

// What the hook moves into place: prepared in a folder of its own, so that
// the saving user can rename it there without being its owner.
std::string g_planted;

void PlantNow(nimbrel::detail::SaveStep step, const std::string& path) {
    if (step != nimbrel::detail::SaveStep::LastStep) return;
    if (::rename(g_planted.c_str(), path.c_str()) != 0) std::_Exit(6);
}

// Saves kNew to path as kSaver, with the plant moved in between the check and
// the last step. Exit status 0 when the save succeeded, 5 when it was refused
// with "Permission denied"; an alarm ends a save that hangs.
[[noreturn]] void SaveAsAnotherUser(const std::string& path, How how) {
    ::alarm(30);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kSaver) != 0 || ::setuid(kSaver) != 0) std::_Exit(2);
    SafeFileWriter::AllowUnnamedTemporaries(how == How::Unnamed);
    nimbrel::detail::g_saveStep = PlantNow;
    SafeFileWriter w;
    bool ok = how == How::Log ? w.OpenStreaming(path) : w.Open(path);
    if (ok) {
        w.Stream() << kNew;
        ok = w.Commit();
    }
    if (ok) std::_Exit(0);
    std::_Exit(w.Error() == path + ": Permission denied" ? 5 : 3);
}

class PlantedInTheWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "another user's files can be made by root only";
        dir = nimbrel::testing::MakeScratchFolder("nimbrel_race_");
        ::chmod(dir.c_str(), 0755);
        ::testing::FLAGS_gtest_death_test_style = "fast";
    }
    void TearDown() override {
        if (!dir.empty()) nimbrel::testing::RemoveScratchFolder(dir);
    }

    // A folder of the given mode, owned by root, emptied.
    fs::path Folder(const char* name, mode_t mode) {
        const fs::path folder = dir / name;
        fs::remove_all(folder);
        fs::create_directory(folder);
        ::chmod(folder.c_str(), mode);
        return folder;
    }

    // Makes the other user's plant, beside a hard link "keep" to it that
    // outlasts a rename over it; its inode.
    ino_t MakePlant(Plant plant) {
        const fs::path stash = Folder("stash", 0777);
        const fs::path p = stash / "plant";
        switch (plant) {
        case Plant::File:
            WriteFile(p.string(), kPlanted);
            ::chmod(p.c_str(), 0666);
            break;
        case Plant::Fifo:
            ::mkfifo(p.c_str(), 0666);
            ::chmod(p.c_str(), 0666);
            break;
        case Plant::Link:
            fs::create_symlink(dir / "victim", p);
            break;
        }
        EXPECT_EQ(::lchown(p.c_str(), kOther, kOther), 0);
        EXPECT_EQ(::link(p.c_str(), (stash / "keep").c_str()), 0);
        g_planted = p.string();
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_ino;
    }

    fs::path dir;
};

// Nothing planted is ever written into: where the name was new (a shared
// sticky folder) or held the saver's own file that the log would write in
// place, the save is refused and the plant stays as it was; where the
// saver's own file is replaced by a rename (a folder without the sticky
// bit), the plant is replaced, never written.
TEST_F(PlantedInTheWindow, NothingPlantedIsTakenOverOrWaitedOn) {
    struct Case {
        const char* folder;
        mode_t mode;
        bool ownFileThere;  // the saver's own file is under the name at the check
        How how;
        bool refused;
    } cases[] = {
        {"shared", 01777, false, How::Named, true},
        {"shared", 01777, false, How::Unnamed, true},
        {"shared", 01777, false, How::Log, true},
        {"open", 0777, true, How::Named, false},
        {"open", 0777, true, How::Unnamed, false},
        {"open", 0777, true, How::Log, true},
    };
    for (const Case& c : cases)
        for (const Plant plant : {Plant::File, Plant::Fifo, Plant::Link}) {
            SCOPED_TRACE(std::string(c.folder) + ", " + Name(c.how) + ", " + Name(plant));
            WriteFile((dir / "victim").string(), "victim");
            const fs::path folder = Folder(c.folder, c.mode);
            const std::string path = (folder / "race1").string();
            if (c.ownFileThere) {
                WriteFile(path, "own old text\n");
                ASSERT_EQ(::chown(path.c_str(), kSaver, kSaver), 0);
            }
            const ino_t planted = MakePlant(plant);

            EXPECT_EXIT(SaveAsAnotherUser(path, c.how), ::testing::ExitedWithCode(c.refused ? 5 : 0), "");

            struct stat now {};
            ASSERT_EQ(::lstat(path.c_str(), &now), 0);
            EXPECT_EQ(now.st_ino == planted, c.refused);
            if (!c.refused) {
                EXPECT_EQ(ReadFile(path), kNew);
                EXPECT_EQ(now.st_uid, kSaver);
            }
            // The plant, under whatever name it still has, is as it was made.
            const fs::path keep = dir / "stash" / "keep";
            struct stat kept {};
            ASSERT_EQ(::lstat(keep.c_str(), &kept), 0);
            EXPECT_EQ(kept.st_uid, kOther);
            if (plant == Plant::File) {
                EXPECT_EQ(ReadFile(keep.string()), kPlanted);
                EXPECT_EQ(kept.st_mode, S_IFREG | 0666);
            }
            EXPECT_EQ(ReadFile((dir / "victim").string()), "victim");
            // Nothing else is left in the folder: no temporary file.
            std::vector<std::string> entries;
            for (const auto& e : fs::directory_iterator(folder)) entries.push_back(e.path().filename().string());
            EXPECT_EQ(entries, std::vector<std::string>{"race1"});
        }
}

} // namespace
