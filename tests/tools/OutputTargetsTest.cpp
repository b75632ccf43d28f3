// The tools' outputs reach what they name (through a link, into a device), and
// a tool whose standard output is lost ends with status 1.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include "nbcore/base/Random.h"
#include "nbcore/kohonen/KohonenNetwork.h"
#include "nbcore/nerix/Nerix.h"
#include "tools/ToolTestUtil.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

class ToolOutputTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        TKohonenNetwork map(2, 2, {2, 2});
        WriteNetwork(Path("k.wgt"), map);
        Data set(1, 2, 0, true);
        const double row[2] = {0.1, 0.1};
        TLabelList labels("low", 1.0);
        set.AddRow(row, nullptr, &labels);
        WriteSet(Path("l.dat"), set);
    }

    // A small Nerix network n.wgt and a data set d.dat it recalls.
    void WriteNerixJob() const {
        const int mf[] = {2}, omf[] = {2};
        TNerix net(1, mf, 2, omf, 1);
        SRand(3);
        net.Initialise(-1.0, 1.0);
        WriteNetwork(Path("n.wgt"), net);
        WriteSet(Path("d.dat"), *MakeSet(1, 1, {{0.2, 0.4}, {0.7, 0.1}}));
    }

    // Runs the program in the scratch folder with its standard output going to
    // a file that cannot grow (so every write to it fails); its status and
    // what it wrote on the standard error stream.
    PipeResult RunWithLostOutput(const std::string& program, const std::string& args) const {
        const std::string cmd = "cd " + ShellQuote(Dir().string()) + " && ( trap '' XFSZ; ulimit -f 0; exec " +
                                ShellQuote(std::string(NIMBREL_BINARY_DIR) + "/bin/" + program) + " " + args +
                                " >lost.txt </dev/null ) 2>&1";
        return ReadCommand(cmd);
    }
};

TEST_F(ToolOutputTest, LumbraWritesThroughALinkAndIntoADevice) {
    fs::create_directory(Dir() / "real");
    fs::create_symlink("real/m.dat", Dir() / "m.dat");  // dangling until the tool writes
    RunResult r = Run("Lumbra", {"k.wgt", "l.dat", "m.dat"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(Dir() / "m.dat"));
    EXPECT_EQ(ReadSet(Path("real/m.dat"))->RowsHeld(), 4);

    fs::create_directory(Dir() / "folder");
    r = Run("Lumbra", {"k.wgt", "l.dat", "folder"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cannot save to data file folder: Is a directory\n");
    EXPECT_TRUE(fs::is_empty(Dir() / "folder"));

    // A null device made here, never one of the system's.
    if (::geteuid() != 0 || ::mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device can be made here";
    if (::access(Path("null").c_str(), W_OK) != 0) GTEST_SKIP() << "devices do not work in this folder";
    r = Run("Lumbra", {"k.wgt", "l.dat", "null"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_character_file(Path("null")));
}

TEST_F(ToolOutputTest, LostStandardOutputEndsWithStatusOne) {
    WriteNerixJob();

    PipeResult r = RunWithLostOutput("Jorvel", "n.wgt d.dat");
    ASSERT_TRUE(r.started);
    EXPECT_EQ(ExitCode(r.raw), 1);
    EXPECT_EQ(r.output.rfind("Error writing standard output", 0), 0u) << r.output;
    // the same job with its output kept succeeds
    RunResult kept = Run("Jorvel", {"n.wgt", "d.dat"});
    EXPECT_EQ(kept.status, 0) << kept.err;
}

// Standard output that nobody reads (as "Gallix p.txt | head -c 10"): the
// tool is not killed, does all its work (the network is still written) and
// ends with status 1 and its message.
TEST_F(ToolOutputTest, BrokenStandardOutputStillFinishesTheJob) {
    WriteNerixJob();
    Write("p.txt", "WeightFile = n.wgt TrainingFile = d.dat Epochs = 400 DestinationFile = out.wgt");
    struct Case {
        const char* program;
        std::vector<std::string> args;
        const char* written;  // the file the job writes, or empty
    } cases[] = {{"Gallix", {"p.txt"}, "out.wgt"}, {"Dovel", {"p.txt"}, "out.wgt"}, {"Jorvel", {"n.wgt", "d.dat"}, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        fs::remove(Dir() / "out.wgt");
        const BrokenOutputRun r = RunWithBrokenOutput(Dir(), c.program, c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, "Error writing standard output: Broken pipe\n");
        if (*c.written) {
            EXPECT_EQ(ReadNetwork(Path(c.written))->GetNetworkType(), std::string("Nerix"));
        }
    }
}

} // namespace
} // namespace nimbrel::testing
