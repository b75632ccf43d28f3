// Running the file that is being logged to: the script's own commands are
// appended to it while it runs, which must not keep the script going.
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "interp/core/TInterpreter.h"

using namespace nimbrel;
using nimbrel::testing::ReadFile;
using nimbrel::testing::ScratchDir;

namespace {

TEST(RunWhileLogging, RunsWhatWasLoggedOnceAndEnds) {
    ScratchDir dir;
    const std::string log = dir.File("x.log");
    TInterpreter interp;
    ASSERT_EQ(interp.ExecuteCommand("log start filename (" + log + ")"), 0);
    // Enough lines that the log reaches its file before "run" (it is also flushed by "run").
    std::string logged;
    for (int i = 0; i < 400; ++i) {
        const std::string line = "query aliasexists d" + std::to_string(i);
        ASSERT_EQ(interp.ExecuteCommand(line), 1);
        logged += line + "\n#Result: false\n";
    }
    EXPECT_EQ(interp.ExecuteCommand("run filename (" + log + ")"), 1);
    ASSERT_EQ(interp.ExecuteCommand("log stop"), 0);
    // The 400 commands, the same 400 run again, and the run line as a comment.
    EXPECT_EQ(ReadFile(log), logged + logged + "# run filename (" + log + ")\n#Result: false\n");
}

TEST(RunWhileLogging, AShortLogIsFlushedBeforeItRuns) {
    ScratchDir dir;
    const std::string log = dir.File("y.log");
    TInterpreter interp;
    ASSERT_EQ(interp.ExecuteCommand("log start filename (" + log + ")"), 0);
    ASSERT_EQ(interp.ExecuteCommand("create Data alias d inputs 1 outputs 1 rows 2 labels off"), 0);
    ASSERT_EQ(interp.ExecuteCommand("destroy d"), 0);
    // The log holds both commands, so running it makes d again and destroys it.
    EXPECT_EQ(interp.ExecuteCommand("run filename (" + log + ")"), 0);
    EXPECT_FALSE(interp.Seek("d"));
}

} // namespace
