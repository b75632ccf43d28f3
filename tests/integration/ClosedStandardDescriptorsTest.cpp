// Programs started with standard descriptors closed (as "NB3 >&-"): no file
// they open takes the place of 0, 1 or 2, so what goes to the standard output
// (a save to /dev/stdout, the program's own reports) never lands in a file
// such as the command log or an input file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "integration/IntegrationUtil.h"

namespace nimbrel::integration {
namespace {

// Runs the program in the folder with the given redirections; its exit code,
// or -1 when it did not exit.
int RunWith(const Scratch& dir, const std::string& program, const std::string& args, const std::string& redirections) {
    // The scratch folder's name and the build's path hold no quote.
    const std::string cmd = "cd '" + dir.Dir().string() + "' && '" NIMBREL_BINARY_DIR "/bin/" + program + "' " + args +
                            " " + redirections;
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

const char* const kClosings[] = {">&- 2>err.txt", ">&- 2>&-", "<&- >&- 2>&-"};

// The console's log would take descriptor 1, and the data set saved to
// /dev/stdout would land in the middle of the log.
TEST(ClosedStandardDescriptors, ConsoleLogGetsOnlyTheCommands) {
    for (const char* closing : kClosings) {
        SCOPED_TRACE(closing);
        Scratch dir;
        const std::string commands =
            "log start filename (x.log)\n"
            "create Data alias d inputs 1 outputs 1 rows 2 labels off\n"
            "append alias d inputs {1} outputs {2}\n"
            "save Data alias d filename (/dev/stdout)\n"
            "log stop\n";
        dir.Write("in.txt", commands);
        const std::string input = std::string(closing).starts_with("<&-") ? "" : "<in.txt ";
        if (input.empty()) {
            // Without a standard input the console reads nothing and ends.
            EXPECT_EQ(RunWith(dir, "NB3", "", closing), 0);
            continue;
        }
        EXPECT_EQ(RunWith(dir, "NB3", "", input + closing), 0);
        EXPECT_EQ(dir.Read("x.log"),
                  "create Data alias d inputs 1 outputs 1 rows 2 labels off\n"
                  "append alias d inputs {1} outputs {2}\n"
                  "save Data alias d filename (/dev/stdout)\n");
        if (dir.Exists("err.txt")) {
            EXPECT_EQ(dir.Read("err.txt"), "");
        }
    }
}

// A converter's input file would take descriptor 1 (read only), and its
// output named /dev/stdout would be refused; a tool's output likewise.
TEST(ClosedStandardDescriptors, ConvertersAndToolsWriteTheirStandardOutputToNothing) {
    struct Case {
        const char* program;
        std::string args;
        const char* input;  // the file the program reads, which must stay as it was
        std::string text;
    } cases[] = {
        {"Orrin", "in.flat /dev/stdout 2 2 1", "in.flat", "1 2 3\n4 5 6\n"},
        {"Brask", "rules.rul /dev/stdout", "rules.rul", ""},
    };
    for (Case& c : cases) {
        if (c.text.empty()) {
            std::ifstream rules(std::string(NIMBREL_SOURCE_DIR) + "/tests/tools/data/brask.rul");
            c.text.assign(std::istreambuf_iterator<char>(rules), std::istreambuf_iterator<char>());
            ASSERT_FALSE(c.text.empty());
        }
        for (const char* closing : kClosings) {
            SCOPED_TRACE(std::string(c.program) + " " + closing);
            Scratch dir;
            dir.Write(c.input, c.text);
            EXPECT_EQ(RunWith(dir, c.program, c.args, closing), 0);
            EXPECT_EQ(dir.Read(c.input), c.text);
            if (dir.Exists("err.txt")) {
                EXPECT_EQ(dir.Read("err.txt"), "");
            }
        }
    }
}

} // namespace
} // namespace nimbrel::integration
