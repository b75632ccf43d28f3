// The sample session of examples/, run as scripts/demo.sh runs it, but on a
// copy of the folder: it ends, fails only where it means to, shows the rules
// and leaves no files behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>

#include "integration/IntegrationUtil.h"

namespace nimbrel::integration {
namespace {

// Runs a console session from a command file in a private copy of its folder and judges the
// captured text. The names in the copy are listed before the run and again at the end, so a file
// the session creates and does not remove breaks the last comparison. In between, the output is
// read to its end, the exit status is taken, and the text is searched first for error replies,
// then for the printed rules.
std::set<std::string> Files(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

TEST(DemoSession, RunsToTheEndShowsTheRulesAndLeavesNoFiles) {
    Scratch dir;
    const std::filesystem::path examples = std::filesystem::path(NIMBREL_SOURCE_DIR) / "examples";
    const std::filesystem::path copy = dir.Dir() / "examples";
    std::filesystem::create_directories(copy);
    // demo.log stays out of the copy; were the session to leave one there, it would count as a new
    // name in the last comparison.
    for (const auto& entry : std::filesystem::directory_iterator(examples))
        if (entry.is_regular_file() && entry.path().filename() != "demo.log")
            std::filesystem::copy_file(entry.path(), copy / entry.path().filename());
    const std::set<std::string> before = Files(copy);

    const auto start = std::chrono::steady_clock::now();
    // The shell changes folder first, so relative names in the commands resolve inside the copy,
    // and && keeps NB3 from starting anywhere else.
    std::string command = "cd '" + copy.string() + "' && '" NIMBREL_BINARY_DIR "/bin/NB3' < demo.commands 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int raw = ::pclose(pipe);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << output;
    EXPECT_LT(seconds, 10.0);

    std::vector<std::string> errors;
    // substr(5) cuts off the prompt NB3>>, which leaves "Error: Unknown command" and the like; the
    // two vectors must agree in order and number as well.
    for (const auto& line : Lines(output))
        if (line.rfind("NB3>>Error: ", 0) == 0) errors.push_back(line.substr(5));
    EXPECT_EQ(errors, (std::vector<std::string>{"Error: TheNerix does not exist", "Error: Unknown command",
                                                "Error: Unable to open data file no-such-file.dat",
                                                "Error: Missing does not exist", "Error: [NEURALNETWORK] expected"}))
        << output;

    const std::string job = output.substr(output.find("== the main job"));
    EXPECT_NE(job.find("[Name=Temperature Index=0"), std::string::npos) << job;
    EXPECT_NE(job.find("\nif <Temperature is "), std::string::npos) << job;
    EXPECT_TRUE(std::regex_search(job, std::regex(R"(Result: inputs 2 condition \{2, 2\} rules [1-9]\d* action \{3\} outputs 1)")))
        << job;
    EXPECT_EQ(Files(copy), before);
}

} // namespace
} // namespace nimbrel::integration
