// Transcripts of the real NB3 console: lines in on stdin, replies compared.
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"

using nimbrel::testing::ScratchDir;
using nimbrel::testing::WriteFile;

namespace {

// status stays -1 and output empty when the console could not be started, so a test that expects
// status 0 fails then instead of passing on no output.
struct Transcript {
    std::string output;
    int status = -1;
};

class InterpConsole : public ::testing::Test {
protected:
    // The console works in the scratch folder, so a script that a test writes there first can be
    // named without a path, as s.txt is below. Each call overwrites input.txt and starts a new
    // console: no alias, log or remembered line carries over from one Run to the next.
    Transcript Run(const std::string& input) {
        std::string in = dir.File("input.txt");
        WriteFile(in, input);
        nimbrel::testing::PipeResult r = nimbrel::testing::RunConsole(dir.Path(), in);
        Transcript t;
        if (!r.started) return t;
        t.output = r.output;
        t.status = nimbrel::testing::ExitCode(r.raw);
        return t;
    }
    ScratchDir dir;
};

TEST_F(InterpConsole, RepliesToCommands) {
    // "quitting" must be refused as a whole word, not taken for "quit" by its first letters. The
    // last prompt has no reply after it because quit ends the loop silently.
    Transcript t = Run("query aliasexists d\nfrobnicate\npurge\nquery classof d\nquitting\nquit\n");
    EXPECT_EQ(t.output,
              "NB3>>Result: false\n"
              "NB3>>Error: Unknown command\n"
              "NB3>>OK\n"
              "NB3>>Error: d does not exist\n"
              "NB3>>Error: Unknown command\n"
              "NB3>>");
    EXPECT_EQ(t.status, 0);
}

// A byte-order mark that an editor put before the first line is no part of its command.
TEST_F(InterpConsole, ByteOrderMarkBeforeTheFirstLineIsSkipped) {
    // On the second line the mark stays part of the word, so "purge" behind it is not recognised.
    Transcript t = Run("\xEF\xBB\xBFquery aliasexists d\n\xEF\xBB\xBFpurge\n");
    EXPECT_EQ(t.output, "NB3>>Result: false\nNB3>>Error: Unknown command\nNB3>>");
    // A first line holding nothing but the mark counts as blank: it gets no error, just the next
    // prompt.
    EXPECT_EQ(Run("\xEF\xBB\xBF\nquit\n").output, "NB3>>NB3>>");
}

TEST_F(InterpConsole, QuitAndExitInAnyCaseEndTheLoop) {
    // If the loop went on, frobnicate would add an error reply to the output.
    for (const char* word : {"QUIT", "Exit", "   quit   ", "exit"}) {
        Transcript t = Run(std::string("purge\n") + word + "\nfrobnicate\n");
        EXPECT_EQ(t.output, "NB3>>OK\nNB3>>") << word;
        EXPECT_EQ(t.status, 0);
    }
}

TEST_F(InterpConsole, EndOfInputEndsTheConsole) {
    // The last line has no line end and must still run. One more prompt then appears before the
    // console notices that its input is over.
    Transcript t = Run("purge");
    EXPECT_EQ(t.output, "NB3>>OK\nNB3>>");
    EXPECT_EQ(t.status, 0);
    t = Run("");
    EXPECT_EQ(t.output, "NB3>>");
    EXPECT_EQ(t.status, 0);
}

TEST_F(InterpConsole, BlankLinesOnlyPromptAgain) {
    // Three blank lines, one of them spaces and a carriage return, give three bare prompts; the
    // fourth prompt is answered by purge.
    Transcript t = Run("\n      \r\n\npurge\n");
    EXPECT_EQ(t.output, "NB3>>NB3>>NB3>>NB3>>OK\nNB3>>");
}

TEST_F(InterpConsole, RepeatLastGoodLine) {
    // Nothing remembered yet: skipped. After a failure: the last line that did not fail.
    Transcript t = Run("!!\nquery aliasexists d\nfrobnicate\n!!\n!!\n");
    // A repeat prints the remembered line before its reply. The second "!!" finds the query again,
    // so what is remembered is the line that was repeated and not "!!" itself.
    EXPECT_EQ(t.output,
              "NB3>>"
              "NB3>>Result: false\n"
              "NB3>>Error: Unknown command\n"
              "NB3>>query aliasexists d\nResult: false\n"
              "NB3>>query aliasexists d\nResult: false\n"
              "NB3>>");
}

TEST_F(InterpConsole, ShellEscapeRunsInOrderAndIsRemembered) {
    // The shell writes to the same output as the console. A prompt still held in the console's
    // buffer while the shell runs would come out after "hello", so this order fails if the flush
    // before the shell is lost.
    Transcript t = Run("@echo hello\npurge\n@ echo second\n!!\n");
    EXPECT_EQ(t.output,
              "NB3>>hello\n"
              "NB3>>OK\n"
              "NB3>>second\n"
              "NB3>>@ echo second\nsecond\n"
              "NB3>>");
}

TEST_F(InterpConsole, ShellEscapeIsNoCommandOfTheInterpreter) {
    Transcript t = Run("run filename (s.txt)\n");
    EXPECT_EQ(t.output, "NB3>>Error: cannot open file s.txt\nNB3>>");
    // The script now opens, so the error comes from its content: "@" means something to the
    // console's own lines only.
    WriteFile(dir.File("s.txt"), "@echo from script\n");
    t = Run("run filename (s.txt)\n");
    EXPECT_EQ(t.output, "NB3>>Error: line 1 of file s.txt Error: Unknown command\nNB3>>");
}

TEST_F(InterpConsole, LongLinesAreOneCommand) {
    std::string alias(300, 'a');
    // A reader with a fixed buffer would cut these lines and answer each piece. One reply per line
    // shows that 300 letters and 600 leading spaces each arrive whole.
    Transcript t = Run("query aliasexists " + alias + "\n" + std::string(600, ' ') + "purge\n");
    EXPECT_EQ(t.output,
              "NB3>>Error: value of tag aliasexists is longer than 80 characters\n"
              "NB3>>OK\n"
              "NB3>>");
}

TEST_F(InterpConsole, NulByteInALineIsAnErrorNotACutLine) {
    using namespace std::string_literals;
    // Alias a is created first so that a line cut at the NUL, "query classof a", would succeed and
    // be noticed. The s suffix keeps the bytes behind the NUL in the string.
    Transcript t = Run("create Data alias a inputs 1 outputs 1 rows 2 labels off\nquery classof a\0zz\n"s);
    EXPECT_EQ(t.output, "NB3>>OK\nNB3>>Error: NUL byte in command line\nNB3>>");
}

TEST_F(InterpConsole, CommandWordsInAnyCase) {
    Transcript t = Run("CREATE Data alias d inputs 2 outputs 1 rows 10 labels off\nQuery AliasExists d\n");
    EXPECT_EQ(t.output.find("Unknown command"), std::string::npos) << t.output;
    EXPECT_EQ(t.output.find("unknown argument"), std::string::npos) << t.output;
}

TEST_F(InterpConsole, LogAndRunFromTheConsole) {
    WriteFile(dir.File("s.txt"), "query aliasexists z\n");
    Transcript t = Run("log start filename (x.log)\nrun filename (s.txt)\nlog stop\nrun filename (x.log)\n");
    // The log is stopped before it is run, and the one reply at the end comes from the query in
    // it: the logged run line starts with "#" and is skipped.
    EXPECT_EQ(t.output, "NB3>>OK\nNB3>>Result: false\nNB3>>OK\nNB3>>Result: false\nNB3>>");
    EXPECT_EQ(nimbrel::testing::ReadFile(dir.File("x.log")),
              "query aliasexists z\n#Result: false\n# run filename (s.txt)\n#Result: false\n");
}

} // namespace
