// The command log reaching its file after each command, logs onto devices and
// FIFOs, the log's file kept from saves under every name, and NUL bytes in
// command lines, scripts and the files commands load.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "CommandFixtures.h"
#include "TestFiles.h"
#include "nbcore/filehandler/SafeFileWriter.h"

using namespace nimbrel;
using namespace std::string_literals;
using nimbrel::testing::ReadFile;
using nimbrel::testing::ScratchDir;
using nimbrel::testing::WriteFile;

namespace {

class LogAndRun : public nimbrel::testing::InterpFixture {
protected:
    std::string Start(const std::string& path) { return "log start filename (" + path + ")"; }
    ScratchDir dir;
};

TEST_F(LogAndRun, EachCommandIsOnTheFileWhenItReturns) {
    const std::string log = dir.File("x.log");
    ASSERT_EQ(interp.ExecuteCommand(Start(log)), 0);
    ASSERT_EQ(interp.ExecuteCommand("query aliasexists d"), 1);
    EXPECT_EQ(ReadFile(log), "query aliasexists d\n#Result: false\n");
    ASSERT_EQ(interp.ExecuteCommand("destroy d"), -1);
    EXPECT_EQ(ReadFile(log), "query aliasexists d\n#Result: false\ndestroy d\nError: d does not exist\n");
}

// Stand-ins for the null and full devices, made in the scratch folder (root only).
TEST_F(LogAndRun, LogOntoACharacterDeviceIsWrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "making device nodes needs root";
    struct Case {
        const char* name;
        unsigned minor;
        int firstReply; // of the first command after "log start"
    };
    for (const Case& c : {Case{"null", 3, 1}, Case{"full", 7, -1}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, c.minor)), 0);
        TInterpreter interp;
        ASSERT_EQ(interp.ExecuteCommand(Start(path)), 0);
        EXPECT_EQ(interp.ExecuteCommand("query aliasexists d"), c.firstReply);
        if (c.firstReply < 0) {
            EXPECT_EQ(std::string(interp.GetErrorString()),
                      "cannot write log file " + path +
                          ": No space left on device; the command was carried out and logging has stopped");
            // Logging has ended: the next command answers as usual.
            EXPECT_EQ(interp.ExecuteCommand("create Data alias d inputs 1 outputs 1 rows 2 labels off"), 0);
            EXPECT_TRUE(interp.Seek("d"));
        }
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device was replaced";
    }
}

// A log that fails inside a script stops the logging, never the script: each
// command keeps its own outcome and the script goes on; the script's reply
// then says that the log stopped. Logs that fail: a full disk (a full device,
// root only) and a FIFO whose reader left.
TEST_F(LogAndRun, AFailingLogStopsTheLoggingButNotTheScript) {
    const std::string make = "create Data alias d inputs 1 outputs 1 rows 2 labels off\n";
    const std::string inner = dir.File("inner.txt");
    WriteFile(inner, make);
    struct Script {
        const char* name;
        std::string text;
        bool madeE;        // the script ran on to its last line
        std::string error; // the script's reply before the log failure
    } scripts[] = {
        {"AllLinesSucceed", make + "save Data alias d filename (" + dir.File("out.dat") + ")\n" +
                                "create Data alias e inputs 1 outputs 1 rows 2 labels off\n", true, ""},
        {"Nested", "run filename (" + inner + ")\ncreate Data alias e inputs 1 outputs 1 rows 2 labels off\n", true, ""},
        {"ALaterLineFails", make + "destroy nothing\ncreate Data alias e inputs 1 outputs 1 rows 2 labels off\n",
         false, "line 2 of file " + dir.File("s.txt") + " Error: nothing does not exist"},
    };
    struct Log {
        const char* name;
        std::string reason;
    } logs[] = {{"full", "No space left on device"}, {"log.fifo", "Broken pipe"}};
    for (const Log& l : logs) {
        const std::string path = dir.File(l.name);
        const bool fifo = l.reason == "Broken pipe";
        if (fifo) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else if (::geteuid() != 0 || ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
            continue;  // making device nodes needs root
        }
        for (const Script& s : scripts) {
            SCOPED_TRACE(std::string(l.name) + " " + s.name);
            const std::string script = dir.File("s.txt");
            WriteFile(script, s.text);
            TInterpreter nb;
            const int reader = fifo ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
            ASSERT_EQ(nb.ExecuteCommand(Start(path)), 0);
            if (reader >= 0) ::close(reader);
            EXPECT_EQ(nb.ExecuteCommand("run filename (" + script + ")"), -1);
            const std::string log = "cannot write log file " + path + ": " + l.reason;
            EXPECT_EQ(std::string(nb.GetErrorString()),
                      s.error.empty() ? log + "; the command was carried out and logging has stopped"
                                      : s.error + "; " + log + "; logging has stopped");
            EXPECT_TRUE(nb.Seek("d"));
            EXPECT_EQ(nb.Seek("e"), s.madeE);
            // Logging has stopped: the next command answers as usual.
            EXPECT_EQ(nb.ExecuteCommand("query aliasexists d"), 1);
        }
    }
    EXPECT_FALSE(ReadFile(dir.File("out.dat")).empty()) << "the save in the script was not done";
}

// In a world-writable sticky folder (/tmp), a link another user planted leads
// neither the log nor a save to its target (root only: the link's owner is
// set with lchown).
TEST_F(LogAndRun, PlantedLinkInASharedFolderLeadsNowhere) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of another owner can be made by root only";
    const std::string victim = dir.File("precious");
    WriteFile(victim, "victim");
    const std::string shared = dir.File("tmp");
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string link = shared + "/x.log";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), 4321, 4321), 0);
    EXPECT_EQ(interp.ExecuteCommand(Start(link)), -1);
    EXPECT_EQ(Error(), "cannot create log file " + link + ": Permission denied");
    ASSERT_EQ(interp.ExecuteCommand("create Data alias d inputs 1 outputs 1 rows 2 labels off"), 0);
    EXPECT_LT(interp.ExecuteCommand("save Data alias d filename (" + link + ")"), 0);
    EXPECT_EQ(Error(), "cannot save to file " + link + ": Permission denied");
    EXPECT_EQ(ReadFile(victim), "victim");
}

// A save never replaces the file the log is writing, under any name of it:
// it is refused, and the log goes on.
TEST_F(LogAndRun, SaveOverTheLogsFileIsRefusedAndTheLogGoesOn) {
    const std::string log = dir.File("x.log");
    ASSERT_EQ(interp.ExecuteCommand(Start(log)), 0);
    const std::string make = "create Data alias d inputs 1 outputs 1 rows 2 labels off";
    ASSERT_EQ(interp.ExecuteCommand(make), 0);
    std::string expected = make + "\n";
    ASSERT_EQ(::symlink("x.log", dir.File("link.log").c_str()), 0);
    ASSERT_EQ(::link(log.c_str(), dir.File("hard.log").c_str()), 0);
    for (const std::string& name : {log, dir.File("link.log"), dir.File("hard.log")}) {
        SCOPED_TRACE(name);
        const std::string save = "save Data alias d filename (" + name + ")";
        EXPECT_LT(interp.ExecuteCommand(save), 0);
        const std::string error = "cannot save to file " + name + ": a log is being written to this file";
        EXPECT_EQ(Error(), error);
        expected += save + "\nError: " + error + "\n";
        EXPECT_EQ(ReadFile(log), expected);
    }
    ASSERT_EQ(interp.ExecuteCommand("create MLP alias m inputs 2 layers 3 hidden {2} outputs 1 bias on"), 0);
    EXPECT_EQ(interp.ExecuteCommand("save MLP alias m filename (" + log + ")"), -1);
    EXPECT_EQ(Error().rfind("Cannot create file " + log + ": a log is being written to this file", 0), 0u) << Error();
    ASSERT_EQ(interp.ExecuteCommand("query aliasexists d"), 1);
    ASSERT_EQ(interp.ExecuteCommand("log stop"), 0);
    EXPECT_EQ(ReadFile(log).substr(0, expected.size()), expected);
    EXPECT_TRUE(ReadFile(log).ends_with("query aliasexists d\n#Result: true\n"));
}

// The log's file is known by what its descriptor writes to, whatever name
// opened it: a log on /dev/fd/N keeps the file behind N from saves.
TEST_F(LogAndRun, LogByADescriptorNameKeepsItsFileFromSaves) {
    const std::string five = dir.File("five.txt");
    const int fd = ::open(five.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(interp.ExecuteCommand(Start("/dev/fd/" + std::to_string(fd))), 0);
    const std::string make = "create Data alias d inputs 1 outputs 1 rows 2 labels off";
    ASSERT_EQ(interp.ExecuteCommand(make), 0);
    const std::string save = "save Data alias d filename (" + five + ")";
    EXPECT_LT(interp.ExecuteCommand(save), 0);
    const std::string error = "cannot save to file " + five + ": a log is being written to this file";
    EXPECT_EQ(Error(), error);
    ASSERT_EQ(interp.ExecuteCommand("query aliasexists d"), 1);
    ASSERT_EQ(interp.ExecuteCommand("log stop"), 0);
    ::close(fd);
    EXPECT_EQ(ReadFile(five), make + "\n" + save + "\nError: " + error + "\nquery aliasexists d\n#Result: true\n");
}

// A FIFO made under the log's name after the name was looked at never holds
// the console: the log is refused at once and the FIFO stays.
TEST_F(LogAndRun, FifoMadeWhileTheLogOpensIsRefusedAtOnce) {
    const std::string log = dir.File("x.log");
    nimbrel::detail::g_saveStep = [](nimbrel::detail::SaveStep step, const std::string& path) {
        if (step == nimbrel::detail::SaveStep::LastStep) ::mkfifo(path.c_str(), 0666);
    };
    const int reply = interp.ExecuteCommand(Start(log));
    nimbrel::detail::g_saveStep = nullptr;
    EXPECT_EQ(reply, -1);
    EXPECT_EQ(Error(), "cannot create log file " + log + ": Permission denied");
    struct stat st {};
    ASSERT_EQ(::lstat(log.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(interp.ExecuteCommand("query aliasexists d"), 1);
}

TEST_F(LogAndRun, LogOntoAFifoIsWrittenInPlace) {
    const std::string fifo = dir.File("log.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader first, so that opening the FIFO for writing does not wait.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(interp.ExecuteCommand(Start(fifo)), 0);
    ASSERT_EQ(interp.ExecuteCommand("query aliasexists d"), 1);
    // Flushed after the command: the line is in the FIFO already.
    char buffer[256];
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), "query aliasexists d\n#Result: false\n");
    EXPECT_EQ(interp.ExecuteCommand("log stop"), 0);
    ::close(reader);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

// A log opens and fails as a save does: a FIFO nobody reads is refused at
// once, a reader that leaves is an error with its reason (never the end of
// the program), and the reply says what became of the command.
TEST_F(LogAndRun, LogFifoFailsWithoutHangingOrEndingTheProgram) {
    const std::string fifo = dir.File("log.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(interp.ExecuteCommand(Start(fifo)), -1);
    EXPECT_EQ(Error(), "cannot create log file " + fifo + ": no process is reading this FIFO");

    struct Case {
        const char* command;
        std::string reply;
    } cases[] = {
        {"create Data alias d inputs 1 outputs 1 rows 2 labels off",
         "cannot write log file " + fifo + ": Broken pipe; the command was carried out and logging has stopped"},
        {"destroy nothing",
         "nothing does not exist; cannot write log file " + fifo + ": Broken pipe; logging has stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        ASSERT_EQ(interp.ExecuteCommand(Start(fifo)), 0);
        ::close(reader);
        EXPECT_EQ(interp.ExecuteCommand(c.command), -1);
        EXPECT_EQ(Error(), c.reply);
        // Logging has stopped: the next command answers as usual.
        EXPECT_EQ(interp.ExecuteCommand("query aliasexists d"), 1);
    }
    EXPECT_TRUE(interp.Seek("d"));
}

// A log that reaches the file-size limit keeps its whole entries only.
TEST_F(LogAndRun, LogPastTheFileSizeLimitEndsAfterItsLastWholeEntry) {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    const std::string log = dir.File("x.log");
    const std::string first = "query aliasexists abc\n#Result: false\n";
    const auto run = [&] {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = first.size() + 10;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TInterpreter nb;
        if (nb.ExecuteCommand(Start(log)) != 0) std::_Exit(2);
        if (nb.ExecuteCommand("query aliasexists abc") != 1) std::_Exit(3);
        if (nb.ExecuteCommand("query aliasexists abcdefghij") != -1) std::_Exit(4);
        const std::string error = nb.GetErrorString();
        std::_Exit(error.find(": File too large; the command was carried out") != std::string::npos ? 0 : 5);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFile(log), first);
}

TEST_F(LogAndRun, NulByteInACommandLineIsRefusedAndNotLogged) {
    const std::string log = dir.File("x.log");
    ASSERT_EQ(interp.ExecuteCommand(Start(log)), 0);
    ASSERT_EQ(interp.ExecuteCommand("create Data alias a inputs 1 outputs 1 rows 2 labels off"), 0);
    for (const std::string& line : {"query classof a\0zz"s, "\0"s, "purge\0"s}) {
        EXPECT_EQ(interp.ExecuteCommand(line), -1);
        EXPECT_EQ(Error(), "NUL byte in command line");
    }
    EXPECT_TRUE(interp.Seek("a")); // "purge" did not run
    EXPECT_EQ(ReadFile(log), "create Data alias a inputs 1 outputs 1 rows 2 labels off\n");
}

TEST_F(LogAndRun, NulByteInAScriptIsFoundBeforeItsFirstCommandRuns) {
    const std::string script = dir.File("s.txt");
    WriteFile(script, "create Data alias a inputs 1 outputs 1 rows 2 labels off\n\n# comment\nquery a\0b\n"s);
    EXPECT_EQ(interp.ExecuteCommand("run filename (" + script + ")"), -1);
    EXPECT_EQ(Error(), "line 4 of file " + script + " Error: NUL byte in command line");
    EXPECT_FALSE(interp.Seek("a"));
}

TEST_F(LogAndRun, ByteOrderMarkAtTheStartOfAScriptIsSkipped) {
    const std::string script = dir.File("bom.txt");
    WriteFile(script, "\xEF\xBB\xBF" "create Data alias a inputs 1 outputs 1 rows 2 labels off\r\n"
                      "\xEF\xBB\xBF" "query aliasexists a\n");
    // Only the start of the file: elsewhere the bytes stay part of the line.
    EXPECT_EQ(interp.ExecuteCommand("run filename (" + script + ")"), -1);
    EXPECT_EQ(Error(), "line 2 of file " + script + " Error: Unknown command");
    EXPECT_TRUE(interp.Seek("a"));
}

// Endless input of NUL bytes: each command ends at once with an error.
TEST_F(LogAndRun, EndlessNulInputEndsEveryFileCommand) {
    struct Case {
        const char* line;
        const char* error;
    };
    for (const Case& c : {Case{"load Data alias x filename (/dev/zero)", "NUL byte in file /dev/zero"},
                          Case{"load MLP alias x filename (/dev/zero)", "NUL byte in file /dev/zero"},
                          Case{"load FuzzyRules alias x filename (/dev/zero)", "NUL byte in file /dev/zero"},
                          Case{"load NerixLabels alias x filename (/dev/zero)", "NUL byte in file /dev/zero"},
                          Case{"run filename (/dev/zero)", "line 1 of file /dev/zero Error: NUL byte in command line"}}) {
        EXPECT_EQ(interp.ExecuteCommand(c.line), -1) << c.line;
        EXPECT_EQ(Error(), c.error) << c.line;
        EXPECT_FALSE(interp.Seek("x"));
    }
}

} // namespace
