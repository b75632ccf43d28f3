// The engine's saves reach what the user named (through a link, keeping the
// mode; never replacing a folder), and a console whose standard output is
// lost ends with status 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/BrokenOutput.h"
#include "integration/IntegrationUtil.h"

namespace nimbrel::integration {
namespace {

namespace fs = std::filesystem;

TEST(SaveTargets, ConsoleSavesThroughALinkKeepingTheMode) {
    Scratch dir;
    fs::create_directory(dir.Dir() / "real");
    dir.Write("real/d.dat", "old");
    fs::permissions(dir.Dir() / "real/d.dat", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real/d.dat", dir.Dir() / "link.dat");
    fs::create_directory(dir.Dir() / "folder");

    Console nb(dir);
    ASSERT_EQ(nb("create Data alias d inputs 2 outputs 0 rows 1 labels off"), "OK");
    ASSERT_EQ(nb("append alias d inputs {0.5, 1}"), "OK");
    ASSERT_EQ(nb("save Data alias d filename (link.dat)"), "OK");
    EXPECT_EQ(nb("save Data alias d filename (folder)"), "Error: cannot save to file folder: Is a directory");
    ASSERT_EQ(nb("load Data alias back filename (real/d.dat)"), "OK");
    EXPECT_EQ(nb.Result("query structureof back"), "inputs 2 outputs 0 rows 1 datarows 1 labels off");
    EXPECT_EQ(nb.Quit(), 0);

    EXPECT_TRUE(fs::is_symlink(dir.Dir() / "link.dat"));
    EXPECT_EQ(fs::status(dir.Dir() / "real/d.dat").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(fs::is_empty(dir.Dir() / "folder"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Dir() / "real"), fs::directory_iterator()), 1);
}

TEST(SaveTargets, LostStandardOutputEndsTheConsoleWithStatusOne) {
    Scratch dir;
    dir.Write("in.txt", "purge\nquit\n");
    // Standard output goes to a file that cannot grow, so every write to it
    // fails; the standard error stream comes back through the pipe.
    const std::string cmd = "cd '" + dir.Dir().string() + "' && ( trap '' XFSZ; ulimit -f 0; exec '" NIMBREL_BINARY_DIR
                            "/bin/NB3' <in.txt >lost.txt ) 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string err;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) err.append(buffer, n);
    const int raw = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_NE(err.find("error writing standard output"), std::string::npos) << err;
}

// Standard output that nobody reads (as "NB3 < script | head -c 10"): the
// console is not killed, runs the whole script (its save included) and ends
// with status 1 and its message.
TEST(SaveTargets, BrokenStandardOutputStillRunsTheWholeScript) {
    Scratch dir;
    std::string script = "create Data alias d inputs 2 outputs 0 rows 1 labels off\n";
    for (int i = 0; i < 2000; ++i) script += "query aliasexists d\n";
    script += "append alias d inputs {0.5, 1}\nsave Data alias d filename (out.dat)\nquit\n";
    dir.Write("in.txt", script);
    const testing::BrokenOutputRun r = testing::RunWithBrokenOutput(dir.Dir(), "NB3", {}, dir.Path("in.txt"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "NB3: error writing standard output: Broken pipe\n");
    EXPECT_NE(dir.Read("out.dat").find("0.5"), std::string::npos);
}

// "NB3 >> transcript.log" with a save to /dev/stdout: the data set is
// appended where the console's replies go, and the transcript keeps all it had.
TEST(SaveTargets, ConsoleSaveToStandardOutputAppendsToTheTranscript) {
    Scratch dir;
    dir.Write("transcript.log", "KEEP\n");
    dir.Write("in.txt", "create Data alias d inputs 1 outputs 0 rows 1 labels off\nappend alias d inputs {0.25}\n"
                        "save Data alias d filename (/dev/stdout)\nquit\n");
    const std::string cmd = "cd '" + dir.Dir().string() + "' && '" NIMBREL_BINARY_DIR
                            "/bin/NB3' <in.txt >>transcript.log";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    const std::string text = dir.Read("transcript.log");
    EXPECT_EQ(text.rfind("KEEP\nNB3>>OK\nNB3>>OK\nNB3>>[FormatVersion", 0), 0u) << text;
    EXPECT_NE(text.find("0.25"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("]\nOK\nNB3>>")) << text;
}

} // namespace
} // namespace nimbrel::integration
