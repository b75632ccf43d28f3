// A converter's output name reaches what it names: through a symbolic link to
// its target, and into a device in place.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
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

// A name for the standard output is written through the descriptor the shell
// opened: ">>" keeps what the file held, a pipe nobody reads is an error with
// its reason, never the end of the program.
TEST_F(ConverterOutputTest, OrrinToStandardOutputWritesWhereTheShellPointsIt) {
    const std::string in = Write("in.flat", "1 2 3\n4 5 6\n");
    ASSERT_EQ(Run("Orrin", {in, Path("plain.zelk"), "2", "2", "1"}).status, 0);
    const std::string plain = Read(Path("plain.zelk"));
    for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        SCOPED_TRACE(name);
        Write("all.dat", "KEEP\n");
        const std::string cmd = ShellQuote(std::string(NIMBREL_BINARY_DIR) + "/bin/Orrin") + " " + ShellQuote(in) +
                                " " + name + " 2 2 1 >>" + ShellQuote(Path("all.dat"));
        EXPECT_EQ(ExitCode(std::system(cmd.c_str())), 0);
        EXPECT_EQ(Read(Path("all.dat")), "KEEP\n" + plain);

        const BrokenOutputRun r = RunWithBrokenOutput(Dir(), "Orrin", {in, name, "2", "2", "1"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("Unable to write file ") + name + ": Broken pipe\n");
    }
    EXPECT_FALSE(fs::exists(Dir() / "all.dat (deleted)"));
}

} // namespace
