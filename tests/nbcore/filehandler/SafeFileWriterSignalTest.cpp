// Signals during a save on a file system without unnamed temporary files:
// every signal sent to end the process removes the named temporary file, and
// a handler of the host program (one that loads the engine library) gets its
// signal without the save being broken under it.
#include "nbcore/filehandler/SafeFileWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/Programs.h"

namespace {

namespace fs = std::filesystem;
using nimbrel::SafeFileWriter;
using nimbrel::testing::ReadFile;
using nimbrel::testing::WriteFile;

const std::string kNew = "new text\n";

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Saves kNew twice over to path through a named temporary file, raising sig
// between the two. Exit status 0 when the save succeeded, 3 when it failed.
[[noreturn]] void SaveInterrupted(const std::string& path, int sig) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    SafeFileWriter::AllowUnnamedTemporaries(false);
    SafeFileWriter w;
    if (!w.Open(path)) std::_Exit(2);
    w.Stream() << kNew;
    ::raise(sig);
    w.Stream() << kNew;
    std::_Exit(w.Commit() ? 0 : 3);
}

class SaveSignals : public ::testing::Test {
protected:
    void SetUp() override { dir = nimbrel::testing::MakeScratchFolder("nimbrel_signal_"); }
    void TearDown() override { nimbrel::testing::RemoveScratchFolder(dir); }
    fs::path dir;
};

// Signals whose default action ends the process, sent from outside or by a
// timer. (Faults of the program itself, SIGSEGV and the like, are its own.)
TEST_F(SaveSignals, EverySignalThatEndsTheProcessRemovesTheTemporaryFile) {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    const int signals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1,  SIGUSR2,  SIGALRM, SIGVTALRM,
                           SIGPROF,   SIGPOLL, SIGPWR,  SIGXCPU, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
    const std::string path = (dir / "f.dat").string();
    for (const int sig : signals) {
        SCOPED_TRACE(sig);
        WriteFile(path, "old");
        EXPECT_EXIT(SaveInterrupted(path, sig), ::testing::KilledBySignal(sig), "");
        EXPECT_EQ(ReadFile(path), "old");
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"f.dat"});
    }
}

// ---- a host with handlers of its own ------------------------------------------------------------

volatile sig_atomic_t g_handled = 0;

void Returns(int) { g_handled = 1; }
void ReturnsWithInfo(int, siginfo_t*, void*) { g_handled = 1; }
void Exits(int) { std::exit(7); }
void RaisesWithTheDefault(int sig) {
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

struct HostCase {
    const char* name;
    std::function<void(int)> install;
    bool survives;        // the process lives on, and so does the save
    int exitCode;         // when it ends by exit()
};

std::vector<HostCase> HostCases() {
    const auto handler = [](void (*h)(int)) {
        return [h](int sig) {
            struct sigaction action {};
            action.sa_handler = h;
            sigemptyset(&action.sa_mask);
            ::sigaction(sig, &action, nullptr);
        };
    };
    return {
        {"HandlerThatReturns", handler(Returns), true, 0},
        {"InfoHandlerThatReturns",
         [](int sig) {
             struct sigaction action {};
             action.sa_sigaction = ReturnsWithInfo;
             action.sa_flags = SA_SIGINFO;
             sigemptyset(&action.sa_mask);
             ::sigaction(sig, &action, nullptr);
         },
         true, 0},
        {"HandlerThatExits", handler(Exits), false, 7},
        {"HandlerThatRaisesWithTheDefault", handler(RaisesWithTheDefault), false, -1},
    };
}

// The host installs its handler before its first save (as a C program with
// signal(SIGINT, h) or Python does), so each case runs in a fresh process.
// The folder is handed to that process through the environment, since it
// makes a scratch folder of its own.
TEST_F(SaveSignals, HostHandlerDecidesAndTheSaveFollows) {
    const std::string previousStyle = ::testing::FLAGS_gtest_death_test_style;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    ::setenv("NIMBREL_SIGNAL_TEST_DIR", dir.c_str(), 0);
    const fs::path folder = std::getenv("NIMBREL_SIGNAL_TEST_DIR");
    const std::string path = (folder / "f.dat").string();
    for (const int sig : {SIGINT, SIGTERM, SIGUSR1})
        for (const HostCase& c : HostCases()) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(sig));
            WriteFile(path, "old");
            const auto run = [&] {
                c.install(sig);
                SaveInterrupted(path, sig);
            };
            if (c.survives) {
                EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
                EXPECT_EQ(ReadFile(path), kNew + kNew);
            } else if (c.exitCode >= 0) {
                EXPECT_EXIT(run(), ::testing::ExitedWithCode(c.exitCode), "");
                EXPECT_EQ(ReadFile(path), "old");
            } else {
                EXPECT_EXIT(run(), ::testing::KilledBySignal(sig), "");
                EXPECT_EQ(ReadFile(path), "old");
            }
            EXPECT_EQ(Entries(folder), std::vector<std::string>{"f.dat"});
        }
    ::unsetenv("NIMBREL_SIGNAL_TEST_DIR");
    ::testing::FLAGS_gtest_death_test_style = previousStyle;
}

} // namespace
