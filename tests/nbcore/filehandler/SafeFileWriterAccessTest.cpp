// A save never lets more users at the text than the old file did: the
// temporary file is the owner's alone while it is written, and the new file
// gets the old one's mode, extended attributes (ACLs among them) and flags.
#include "nbcore/filehandler/SafeFileWriter.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/Programs.h"

namespace fs = std::filesystem;
using nimbrel::SafeFileWriter;
using nimbrel::testing::ReadFile;
using nimbrel::testing::WriteFile;

namespace {

const std::string kNew = "new text\n";

class SaveAccess : public ::testing::Test {
protected:
    void SetUp() override { dir = nimbrel::testing::MakeScratchFolder("nimbrel_access_"); }
    void TearDown() override {
        SafeFileWriter::AllowUnnamedTemporaries(true);
        nimbrel::testing::RemoveScratchFolder(dir);
    }
    std::string Put(const std::string& name, mode_t mode) {
        const std::string path = (dir / name).string();
        WriteFile(path, "old");
        ::chmod(path.c_str(), mode);
        return path;
    }
    fs::path dir;
};

// The status of the temporary file a pending save in dir is writing: named
// ones are in the folder, unnamed ones are open descriptors of this process.
std::optional<struct stat> PendingTemporary(const fs::path& dir) {
    struct stat st {};
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with(".nb") && ::stat(e.path().c_str(), &st) == 0) return st;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(e.path(), ec).string();
        if (!ec && target.starts_with(dir.string() + "/#") && ::stat(e.path().c_str(), &st) == 0) return st;
    }
    return std::nullopt;
}

TEST_F(SaveAccess, TemporaryFileIsTheOwnersAloneUntilItIsInPlace) {
    for (const bool unnamed : {true, false}) {
        for (const mode_t mode : {0600, 0640, 0644, 0604, 0400, 0666}) {
            SCOPED_TRACE(std::to_string(mode) + (unnamed ? " unnamed" : " named"));
            SafeFileWriter::AllowUnnamedTemporaries(unnamed);
            if (mode == 0400 && ::geteuid() != 0) continue;  // only root may write it
            const std::string path = Put("f.dat", mode);
            SafeFileWriter w;
            ASSERT_TRUE(w.Open(path)) << w.Error();
            w.Stream() << std::string(1 << 20, 'x');  // part of it is on the file already
            const std::optional<struct stat> temp = PendingTemporary(dir);
            ASSERT_TRUE(temp.has_value());
            EXPECT_EQ(temp->st_mode & 077 & ~mode, 0u) << std::oct << temp->st_mode;
            ASSERT_TRUE(w.Commit()) << w.Error();
            struct stat st {};
            ::stat(path.c_str(), &st);
            EXPECT_EQ(st.st_mode & 07777, mode);
        }
    }
}

// ---- extended attributes ------------------------------------------------------------------------

bool SetAttribute(const std::string& path, const char* name, const std::string& value) {
    return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

std::optional<std::string> Attribute(const std::string& path, const char* name) {
    char buffer[512];
    const ssize_t n = ::getxattr(path.c_str(), name, buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(n));
}

// A POSIX ACL in the kernel's attribute form: a version word, then one
// (tag, permissions, id) entry per line, in the kernel's order of tags.
struct AclEntry {
    uint16_t tag;
    uint16_t perm;
    uint32_t id;
};
constexpr uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xFFFFFFFF;

std::string AclValue(const std::vector<AclEntry>& entries) {
    std::string v(4, '\0');
    const uint32_t version = 2;
    std::memcpy(v.data(), &version, 4);
    for (const AclEntry& e : entries) {
        char raw[8];
        std::memcpy(raw, &e.tag, 2);
        std::memcpy(raw + 2, &e.perm, 2);
        std::memcpy(raw + 4, &e.id, 4);
        v.append(raw, 8);
    }
    return v;
}

// 0640 with the group's bits a mask: the owning group may read nothing, user
// 4321 may read.
const std::string kNamedUserAcl = AclValue(
    {{kUserObj, 6, kNoId}, {kUser, 4, 4321}, {kGroupObj, 0, kNoId}, {kMask, 4, kNoId}, {kOther, 0, kNoId}});

TEST_F(SaveAccess, NewFileGetsTheOldFilesAttributesAndAcl) {
    struct Case {
        const char* name;
        const char* attribute;
        std::string value;
        mode_t mode;  // the old file's, and the new file's
    } cases[] = {
        {"UserAttribute", "user.nimbrel.origin", "kept", 0600},
        {"AclWithANamedUser", "system.posix_acl_access", kNamedUserAcl, 0640},
    };
    for (const bool unnamed : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (unnamed ? " unnamed" : " named"));
            SafeFileWriter::AllowUnnamedTemporaries(unnamed);
            const std::string path = Put("f.dat", c.mode);
            if (!SetAttribute(path, c.attribute, c.value)) GTEST_SKIP() << c.attribute << " cannot be set here";
            struct stat before {};
            ::stat(path.c_str(), &before);
            SafeFileWriter w;
            ASSERT_TRUE(w.Open(path)) << w.Error();
            w.Stream() << kNew;
            ASSERT_TRUE(w.Commit()) << w.Error();
            EXPECT_EQ(ReadFile(path), kNew);
            EXPECT_EQ(Attribute(path, c.attribute), c.value);
            struct stat after {};
            ::stat(path.c_str(), &after);
            EXPECT_EQ(after.st_mode & 07777, c.mode);
            EXPECT_NE(after.st_ino, before.st_ino) << "the file was not replaced";
            fs::remove(path);
        }
}

// A default ACL of the folder gives a new file an ACL of its own: a file
// saved over one that had none must not get one.
TEST_F(SaveAccess, FolderDefaultAclGivesTheReplacedFileNothing) {
    const std::string defaultAcl = AclValue(
        {{kUserObj, 7, kNoId}, {kUser, 6, 4321}, {kGroupObj, 0, kNoId}, {kMask, 6, kNoId}, {kOther, 0, kNoId}});
    const std::string path = Put("f.dat", 0600);
    if (!SetAttribute(dir.string(), "system.posix_acl_default", defaultAcl))
        GTEST_SKIP() << "this file system has no ACLs";
    for (const bool unnamed : {true, false}) {
        SafeFileWriter::AllowUnnamedTemporaries(unnamed);
        SafeFileWriter w;
        ASSERT_TRUE(w.Open(path)) << w.Error();
        w.Stream() << kNew;
        ASSERT_TRUE(w.Commit()) << w.Error();
        EXPECT_FALSE(Attribute(path, "system.posix_acl_access").has_value()) << unnamed;
        struct stat st {};
        ::stat(path.c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << unnamed;
    }
}

TEST_F(SaveAccess, NoDumpFlagIsKept) {
    const std::string path = Put("f.dat", 0644);
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    const bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags |= FS_NODUMP_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    ::close(fd);
    if (!set) GTEST_SKIP() << "this file system keeps no file flags";
    SafeFileWriter w;
    ASSERT_TRUE(w.Open(path)) << w.Error();
    w.Stream() << kNew;
    ASSERT_TRUE(w.Commit()) << w.Error();
    const int again = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(again, 0);
    flags = 0;
    EXPECT_EQ(::ioctl(again, FS_IOC_GETFLAGS, &flags), 0);
    ::close(again);
    EXPECT_TRUE(flags & FS_NODUMP_FL);
    EXPECT_EQ(ReadFile(path), kNew);
}

} // namespace
