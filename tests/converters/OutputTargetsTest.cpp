// A converter's output name reaches what it names: through a symbolic link to
// its target, and into a device in place.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include "converters/ConverterTestUtil.h"

using namespace nimbrel;
using namespace nimbrel::testing;
namespace fs = std::filesystem;

namespace {

class ConverterOutputTest : public ConverterTest {};

TEST_F(ConverterOutputTest, OrrinWritesThroughALinkAndIntoADevice) {
    const std::string in = Write("in.flat", "1 2 3\n4 5 6\n");
    fs::create_directory(Dir() / "real");
    Write("real/out.zelk", "old");
    ::chmod(Path("real/out.zelk").c_str(), 0600);
    fs::create_symlink("real/out.zelk", Dir() / "link.zelk");

    RunResult r = Run("Orrin", {in, Path("link.zelk"), "2", "2", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(Dir() / "link.zelk"));
    EXPECT_EQ(ReadSet(Path("real/out.zelk"))->RowsHeld(), 2);
    EXPECT_EQ(fs::status(Path("real/out.zelk")).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    r = Run("Orrin", {in, Dir().string(), "2", "2", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(fs::is_directory(Dir()));

    // A null device made here, never one of the system's.
    if (::geteuid() != 0 || ::mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device can be made here";
    if (::access(Path("null").c_str(), W_OK) != 0) GTEST_SKIP() << "devices do not work in this folder";
    r = Run("Orrin", {in, Path("null"), "2", "2", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_character_file(Path("null")));
}

} // namespace
