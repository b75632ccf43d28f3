// Paths near the system's length limit, and long chains of links: every path
// that a shell redirection can write is saved (the temporary file never
// makes it too long, the link texts followed are not added up), and one that
// it cannot write fails with the system's reason for the path named.
#include "nbcore/filehandler/SafeFileWriter.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Programs.h"
#include "nbcore/filehandler/LockedFolder.h"

namespace {

namespace fs = std::filesystem;
using nimbrel::SafeFileWriter;
using nimbrel::testing::ReadFile;
using nimbrel::testing::WriteFile;

const std::string kNew = "new text\n";

// Makes folders below base until the deepest one's path is length characters
// long; that path.
std::string FolderOfLength(const fs::path& base, size_t length) {
    std::string path = base.string();
    char letter = 'a';
    while (path.size() < length) {
        size_t n = std::min<size_t>(200, length - path.size() - 1);
        if (length - path.size() - 1 - n == 1) --n;  // no room would be left for "/" and a name
        path += "/" + std::string(n, letter++);
        if (::mkdir(path.c_str(), 0755) != 0) return "";
    }
    return path;
}

// What the system says when the path is opened for writing as "> path" opens
// it; empty when that works (the file it makes is removed again).
std::string SystemsReason(const std::string& path) {
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
    return "";
}

mode_t Umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

class LongPath : public ::testing::Test {
protected:
    void SetUp() override { dir = nimbrel::testing::MakeScratchFolder("nimbrel_long_"); }
    void TearDown() override {
        SafeFileWriter::AllowUnnamedTemporaries(true);
        if (!locked_.empty()) nimbrel::testing::UnlockFolder(locked_);
        nimbrel::testing::RemoveScratchFolder(dir);
    }
    fs::path dir;
    fs::path locked_;
};

TEST_F(LongPath, WhatTheShellWritesIsSavedAndTheRestFailsWithItsReason) {
    // A folder whose path leaves room for "/x.dat" and no more.
    const std::string deep = FolderOfLength(dir, PATH_MAX - 2 - std::strlen("/x.dat"));
    ASSERT_FALSE(deep.empty());
    const std::string path = deep + "/x.dat";
    ASSERT_EQ(path.size(), static_cast<size_t>(PATH_MAX - 2));
    ASSERT_EQ(SystemsReason(path), "") << "the shell could not write it either";

    struct Case {
        const char* name;
        bool oldFile;
        bool log;
    } cases[] = {{"NewFile", false, false}, {"OldFile", true, false}, {"Log", false, true}};
    for (const bool unnamed : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (unnamed ? " unnamed" : " named"));
            SafeFileWriter::AllowUnnamedTemporaries(unnamed);
            ::unlink(path.c_str());
            if (c.oldFile) {
                WriteFile(path, "old");
                ::chmod(path.c_str(), 0640);
            }
            SafeFileWriter w;
            ASSERT_TRUE(c.log ? w.OpenStreaming(path) : w.Open(path)) << w.Error();
            w.Stream() << kNew;
            ASSERT_TRUE(w.Commit()) << w.Error();
            EXPECT_EQ(ReadFile(path), kNew);
            struct stat st {};
            ::stat(path.c_str(), &st);
            if (c.oldFile) {
                EXPECT_EQ(st.st_mode & 07777, 0640u);
            }
            EXPECT_EQ(Entries(deep), std::vector<std::string>{"x.dat"});
        }

    // The system's own reason, for the path named: one character too many,
    // and a folder in which no file can be made.
    const std::string tooLong = deep + "/xy.dat";
    ASSERT_TRUE(nimbrel::testing::LockFolder(deep));
    locked_ = deep;
    const std::string inLocked = deep + "/y.dat";
    for (const std::string& refused : {tooLong, inLocked}) {
        SCOPED_TRACE(refused.size());
        const std::string reason = SystemsReason(refused);
        ASSERT_NE(reason, "");
        for (const bool unnamed : {true, false}) {
            SafeFileWriter::AllowUnnamedTemporaries(unnamed);
            SafeFileWriter w;
            bool ok = w.Open(refused);
            if (ok) {
                w.Stream() << kNew;
                ok = w.Commit();
            }
            EXPECT_FALSE(ok);
            EXPECT_EQ(w.Error(), refused + ": " + reason);
        }
    }
}

// A chain of the user's own relative links, each text 203 characters long:
// the texts together are far longer than any path, but the system limits
// only the number of links followed (40), so 24 of them are saved through,
// as new file, old file and log, and 41 fail with the system's reason.
TEST_F(LongPath, LongChainOfOwnLinksIsSavedAsTheShellWritesIt) {
    struct Case {
        const char* name;
        int links;
        bool oldFile;
        bool log;
    } cases[] = {{"NewFile", 24, false, false}, {"OldFile", 24, true, false}, {"Log", 24, false, true},
                 {"TooManyLinks", 41, false, false}};
    for (const bool unnamed : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (unnamed ? " unnamed" : " named"));
            SafeFileWriter::AllowUnnamedTemporaries(unnamed);
            const fs::path chain = dir / "chain";
            fs::remove_all(chain);
            fs::create_directory(chain);
            // link00 -> ./././.../link01 -> ... -> ./././.../t.dat
            for (int i = 0; i < c.links; ++i) {
                const std::string next = i + 1 < c.links ? "link" + std::to_string(100 + i + 1) : "t.dat";
                std::string text;
                while (text.size() + next.size() < 203) text += "./";
                text = text.substr(0, 203 - next.size()) + next;
                ASSERT_EQ(text.size(), 203u);
                fs::create_symlink(text, chain / ("link" + std::to_string(100 + i)));
            }
            const std::string path = (chain / "link100").string();
            const fs::path target = chain / "t.dat";
            if (c.oldFile) {
                WriteFile(target.string(), "old");
                ::chmod(target.c_str(), 0640);
            }
            // What "> link100" says, the file it makes removed again.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0666);
            const std::string reason = fd < 0 ? std::strerror(errno) : "";
            if (fd >= 0) ::close(fd);
            if (!c.oldFile) fs::remove(target);
            ASSERT_EQ(reason == "", c.links <= 40) << reason;
            SafeFileWriter w;
            bool ok = c.log ? w.OpenStreaming(path) : w.Open(path);
            if (ok) {
                w.Stream() << kNew;
                ok = w.Commit();
            }
            if (reason.empty()) {
                EXPECT_TRUE(ok) << w.Error();
                EXPECT_EQ(ReadFile(target.string()), kNew);
                struct stat st {};
                ::stat(target.c_str(), &st);
                EXPECT_EQ(st.st_mode & 07777, c.oldFile ? 0640u : 0666u & ~Umask());
                EXPECT_EQ(Entries(chain.string()).size(), static_cast<size_t>(c.links) + 1);
            } else {
                EXPECT_FALSE(ok);
                EXPECT_EQ(w.Error(), path + ": " + reason);
                EXPECT_EQ(Entries(chain.string()).size(), static_cast<size_t>(c.links));
            }
            EXPECT_TRUE(fs::is_symlink(path));
        }
}

// A signal that ends the program removes a named temporary file there too.
TEST_F(LongPath, SignalRemovesTheTemporaryFileOfALongPath) {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    const std::string deep = FolderOfLength(dir, PATH_MAX - 2 - std::strlen("/x.dat"));
    ASSERT_FALSE(deep.empty());
    const std::string path = deep + "/x.dat";
    WriteFile(path, "old");
    const auto save = [&] {
        SafeFileWriter::AllowUnnamedTemporaries(false);
        SafeFileWriter w;
        if (!w.Open(path)) std::_Exit(2);
        w.Stream() << kNew;
        ::raise(SIGTERM);
        std::_Exit(3);
    };
    EXPECT_EXIT(save(), ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Entries(deep), std::vector<std::string>{"x.dat"});
}

} // namespace
