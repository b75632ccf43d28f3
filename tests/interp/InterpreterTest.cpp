/*
 * Sends command lines to an interpreter inside the test process and checks the return code
 * together with the two texts it leaves: -1 for an error, 0 for success without a result, 1 for
 * success with a result text. Objects, texts and an open log live on in the fixture's interpreter
 * from one line to the next, so the order of the calls within a test matters. Where a test needs
 * just an alias that exists, it registers a shared int under a type code instead of creating a
 * real object. The log and run fixtures add a scratch folder and build the command lines that name
 * files in it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "CommandFixtures.h"
#include "TestFiles.h"
#include "interp/core/CommandError.h"
#include "interp/core/TInterpreter.h"
#include "nbcore/base/TKQstructure.h"
#include "nbcore/filehandler/FileTools.h"

using namespace nimbrel;
using nimbrel::testing::ReadFile;
using nimbrel::testing::ScratchDir;
using nimbrel::testing::WriteFile;

namespace {

using InterpCore = nimbrel::testing::InterpFixture;

// Error and result are kept apart, and a call replaces at most one of them. A caller has to look
// at the return code first: after a 0 or a 1 the error text may still be that of a much earlier
// command.
TEST_F(InterpCore, TextsLiveUntilTheSameKindIsSetAgain) {
    EXPECT_EQ(interp.GetErrorString(), nullptr);
    EXPECT_EQ(interp.GetResultString(), nullptr);
    EXPECT_EQ(interp.ExecuteCommand("frobnicate"), -1);
    EXPECT_EQ(Error(), "Unknown command");
    EXPECT_EQ(interp.GetResultString(), nullptr);
    EXPECT_EQ(interp.ExecuteCommand("purge"), 0);
    EXPECT_EQ(Error(), "Unknown command"); // a 0 leaves both texts
    EXPECT_EQ(interp.ExecuteCommand("query aliasexists x"), 1);
    EXPECT_EQ(Result(), "false");
    EXPECT_EQ(Error(), "Unknown command");
    EXPECT_EQ(interp.ExecuteCommand("destroy x"), -1);
    EXPECT_EQ(Result(), "false");
    EXPECT_EQ(Error(), "x does not exist");
}

// A file name followed at once by more text ("(a(b).dat)") held a ")" of its
// own: every command with a file name refuses it as a bad file name, and
// nothing is written under the cut name.
TEST_F(InterpCore, FileNameGluedToMoreTextIsABadFileName) {
    ScratchDir dir;
    // The first ")" would end the name at "a(b", with ".dat)" following without a space; that is
    // the form each command below has to refuse.
    const std::string name = dir.File("a(b).dat");
    // The save lines need objects that exist, so that a missing alias cannot be the reason for
    // their refusal. The labels l are made from network f, and the rules r from f and l, hence the
    // order.
    ASSERT_EQ(interp.ExecuteCommand("create Data alias d inputs 1 outputs 1 rows 2 labels off"), 0);
    ASSERT_EQ(interp.ExecuteCommand("create MLP alias m inputs 1 layers 2 hidden {} outputs 1 bias on"), 0);
    ASSERT_EQ(interp.ExecuteCommand("create Nerix alias f inputs 1 condition {2} rules 2 outputs 1 action {2}"), 0);
    ASSERT_EQ(interp.ExecuteCommand("labelnerix network f labels l"), 0);
    ASSERT_EQ(interp.ExecuteCommand("renerix network f labels l rules r"), 0);
    // The wording for this one failure differs from command to command and is compared in full, so
    // sharing one message between the handlers would break these cases.
    struct Case { std::string line, error; } cases[] = {
        {"save Data alias d filename (" + name + ")", "cannot find tag filename or bad format"},
        {"save MLP alias m filename (" + name + ")", "filename tag not found"},
        {"save NerixLabels alias l filename (" + name + ")", "cannot find tag filename or bad format"},
        {"save FuzzyRules alias r filename (" + name + ")", "cannot find tag filename or bad format"},
        {"load Data alias x filename (" + name + ")", "tag filename not found"},
        {"load MLP alias x filename (" + name + ")", "unable to find filename tag"},
        {"load NerixLabels alias x filename (" + name + ")", "tag filename not found"},
        {"load FuzzyRules alias x filename (" + name + ")", "tag filename not found"},
        {"log start filename (" + name + ")", "filename not spcified or bad format"},
        {"run filename (" + name + ")", "tag filename not found"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(interp.ExecuteCommand(c.line), -1) << c.line;
        EXPECT_EQ(Error(), c.error) << c.line;
    }
    // An empty folder rules out both names, the full one and the cut "a(b".
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    EXPECT_FALSE(interp.Seek("x"));
}

TEST_F(InterpCore, UnknownCommands) {
    // Leading spaces are skipped, as the next test shows, but a leading tab is not. "quit" is
    // unknown here because the console handles it before the interpreter sees it, and "createx"
    // must not match "create".
    for (const char* line : {"", "   ", "frobnicate", "quitting", "quit", "createx Data", "\tcreate Data"}) {
        EXPECT_EQ(interp.ExecuteCommand(line), -1) << line;
        EXPECT_EQ(Error(), "Unknown command") << line;
    }
}

// Every command word reaches a handler, in any case, and a handler that is
// given no tags never answers with success (purge aside).
TEST_F(InterpCore, EveryCommandWordIsDispatched) {
    // purge is left out since it needs no tags and succeeds; it is checked on its own after the
    // loop.
    const char* words[] = {"recall", "map", "label", "train", "gettrained", "destroy", "copy", "log", "run",
                           "append", "resetdata", "purgedata", "shuffle", "normalise", "denormalise",
                           "labelnerix", "renerix", "rinerix"};
    for (const char* word : words) {
        for (std::string line : {std::string(word), "  " + std::string(word)}) {
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values, which a plain char can hold.
            for (char& ch : line) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(interp.ExecuteCommand(line), -1) << line;
            // The handler's own complaint about missing tags is the proof that it was reached.
            EXPECT_NE(Error(), "Unknown command") << line;
        }
    }
    EXPECT_EQ(interp.ExecuteCommand("PURGE"), 0);
    EXPECT_EQ(interp.Count(), 0);
}

TEST_F(InterpCore, SecondWordDispatch) {
    // Rows with fewer than nine words are filled up with null pointers, where the loop below
    // stops. The create row uses all nine places and has no null, so a tenth word needs a larger
    // array.
    struct Case { const char* command; const char* words[9]; const char* noMatch; };
    const Case cases[] = {
        {"create", {"MLP", "Nerix", "Kohonen", "BPTrainer", "LWFTrainer", "GATrainer", "KohonenTrainer",
                    "Data", "DataStats"}, "unknown argument to create"},
        {"save", {"MLP", "Nerix", "Kohonen", "Data", "NerixLabels", "FuzzyRules"}, "unknown object type"},
        {"load", {"MLP", "Nerix", "Kohonen", "Data", "NerixLabels", "FuzzyRules"}, "unknown object type"},
        {"query", {"getnextrow", "getstats"}, "unknown query"},
    };
    for (const Case& c : cases) {
        for (const char* word : c.words) {
            if (!word) break;
            std::string line = std::string(c.command) + " " + word;
            // The first pass sends the line as written and upper-cases it at its end, so the
            // second pass sends "CREATE MLP" for "create MLP".
            for (int pass = 0; pass < 2; ++pass) {
                EXPECT_EQ(interp.ExecuteCommand(line), -1) << line;
                EXPECT_NE(Error(), c.noMatch) << line;
                EXPECT_NE(Error(), "Unknown command") << line;
                // The same in another case.
                for (char& ch : line) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            }
        }
        // No second word, an unknown one, and one that merely begins with a known word: "Datas"
        // must not be taken for "Data".
        for (std::string tail : {"", " Foo", " Datas alias x"}) {
            std::string line = std::string(c.command) + tail;
            EXPECT_EQ(interp.ExecuteCommand(line), -1) << line;
            EXPECT_EQ(Error(), c.noMatch) << line;
        }
    }
    EXPECT_EQ(interp.Count(), 0);
}

TEST_F(InterpCore, ResultFormats) {
    // SetResultFixed prints eight digits after the point, whatever the size of the value: 2
    // becomes 2.00000000.
    interp.SetResultFixed(0.123456789f);
    EXPECT_EQ(Result(), "0.12345679");
    interp.SetResultFixed(static_cast<float>(1.0 / 3.0)); // single precision shows in the digits
    EXPECT_EQ(Result(), "0.33333334");
    interp.SetResultFixed(2.0f);
    EXPECT_EQ(Result(), "2.00000000");
    // SetResultReal keeps eight significant digits instead, drops to an exponent for large values,
    // and takes a double: 1/3 ends in 33 here, while the float above ends in 34.
    interp.SetResultReal(1.0 / 3.0);
    EXPECT_EQ(Result(), "0.33333333");
    interp.SetResultReal(1234567890.0);
    EXPECT_EQ(Result(), "1.2345679e+09");
    interp.SetResultBool(true);
    EXPECT_EQ(Result(), "true");
    interp.SetResultBool(false);
    EXPECT_EQ(Result(), "false");
}

TEST_F(InterpCore, ExceptionsBecomeErrorTexts) {
    struct Case { std::exception_ptr error; const char* text; };
    // A TException's three parts are joined by single spaces even when empty, so "Null data
    // pointer" with two empty parts ends in two spaces. The inner error "x" is not part of the
    // text. The thrown 42 has no message to add, so its text stops at "unexpected failure".
    const Case cases[] = {
        {std::make_exception_ptr(TException("Invalid Data Row", "Bad Parameter", "Data::GetInputDatum",
                                            MakeError("x").release())),
         "Invalid Data Row Bad Parameter Data::GetInputDatum"},
        {std::make_exception_ptr(TException("Null data pointer", "")), "Null data pointer  "},
        {std::make_exception_ptr(FileTools::Error("Bad header", nullptr)), "Bad header"},
        {std::make_exception_ptr(TCommandError("exact text")), "exact text"},
        {std::make_exception_ptr(TInternalError("internal error: x failed at f:1")),
         "internal error: x failed at f:1"},
        {std::make_exception_ptr(std::bad_alloc()), "out of memory"},
        {std::make_exception_ptr(std::runtime_error("boom")), "unexpected failure: boom"},
        {std::make_exception_ptr(42), "unexpected failure"},
    };
    for (const Case& c : cases) {
        // ReportException returns the -1 that a failed command returns, so a handler's failure can
        // be passed on as it is.
        EXPECT_EQ(interp.ReportException(c.error), -1);
        EXPECT_EQ(Error(), c.text);
    }
}

TEST_F(InterpCore, AliasChecks) {
    // The three checks return true when the command has to stop, and have set the error text by
    // then. Aliases match in any case, so NET finds net, while the message repeats the alias as
    // the caller typed it.
    interp.Register("net", std::make_shared<int>(1), TYPE_MLP);
    EXPECT_TRUE(interp.RefuseReserved("Inputs"));
    EXPECT_EQ(Error(), "Inputs is a reserved word");
    EXPECT_FALSE(interp.RefuseReserved("net2"));
    EXPECT_TRUE(interp.RefuseMissing("net2"));
    EXPECT_EQ(Error(), "net2 does not exist");
    EXPECT_FALSE(interp.RefuseMissing("NET"));
    EXPECT_TRUE(interp.RefuseExisting("NET"));
    EXPECT_EQ(Error(), "NET already exists");
    EXPECT_FALSE(interp.RefuseExisting("net2"));
}

// ---- log ----

class InterpLog : public InterpCore {
protected:
    // The space before the bracket is required: "filename(x.log)" is refused in the Errors test
    // below.
    std::string Start(const std::string& name) { return "log start filename (" + dir.File(name) + ")"; }
    ScratchDir dir;
};

TEST_F(InterpLog, WritesCommandsAndRepliesButNotLogLines) {
    EXPECT_EQ(interp.ExecuteCommand(Start("x.log")), 0);
    EXPECT_EQ(interp.ExecuteCommand("query aliasexists d"), 1);
    EXPECT_EQ(interp.ExecuteCommand("frobnicate now"), -1);
    EXPECT_EQ(interp.ExecuteCommand("purge"), 0);
    EXPECT_EQ(interp.ExecuteCommand("LOG stop"), 0);
    EXPECT_EQ(interp.ExecuteCommand("purge"), 0); // after stop: not written
    // A result is written behind "#" so that running the log as a script skips it. An error line
    // has no "#", but a replay stops at the failing command above it. purge returned 0 and leaves
    // no reply line.
    EXPECT_EQ(ReadFile(dir.File("x.log")),
              "query aliasexists d\n#Result: false\nfrobnicate now\nError: Unknown command\npurge\n");
}

TEST_F(InterpLog, Errors) {
    struct Case { const char* line; const char* text; };
    for (Case c : {Case{"log", "must specify start or stop"}, {"log halt", "must specify start or stop"},
                   {"log start", "filename not spcified or bad format"},
                   {"log start filename x.log", "filename not spcified or bad format"},
                   {"log start filename(x.log)", "filename not spcified or bad format"}}) {
        EXPECT_EQ(interp.ExecuteCommand(c.line), -1) << c.line;
        EXPECT_EQ(Error(), c.text) << c.line;
    }
    EXPECT_EQ(interp.ExecuteCommand("log stop"), 0); // stopping when off is fine
}

TEST_F(InterpLog, ALogThatCannotBeCreatedIsRefusedAndTheOldOneGoesOn) {
    EXPECT_EQ(interp.ExecuteCommand(Start("a.log")), 0);
    std::string bad = dir.File("no/such/dir/b.log");
    // The new file has to be open before the old log is given up, or this failure would end
    // logging. The spaces inside the brackets are not part of the name, as the error text shows.
    EXPECT_EQ(interp.ExecuteCommand("log start filename ( " + bad + " )"), -1);
    EXPECT_EQ(Error(), "cannot create log file " + bad + ": No such file or directory");
    EXPECT_EQ(interp.ExecuteCommand("purge"), 0);
    // An empty name is accepted as a name and fails only when the file is opened, with the
    // system's own reason.
    EXPECT_EQ(interp.ExecuteCommand("log start filename ()"), -1);
    EXPECT_EQ(Error(), "cannot create log file : No such file or directory");
    EXPECT_EQ(interp.ExecuteCommand("log stop"), 0);
    // Neither refused "log start" line is in the log: log commands stay out of it even when they
    // fail.
    EXPECT_EQ(ReadFile(dir.File("a.log")), "purge\n");
}

TEST_F(InterpLog, SecondStartReplacesTheLog) {
    // Earlier contents must be gone after the start; the log does not append.
    WriteFile(dir.File("b.log"), "old contents\n");
    EXPECT_EQ(interp.ExecuteCommand(Start("a.log")), 0);
    EXPECT_EQ(interp.ExecuteCommand("purge"), 0);
    EXPECT_EQ(interp.ExecuteCommand(Start("b.log")), 0);
    EXPECT_EQ(interp.ExecuteCommand("destroy q"), -1);
    EXPECT_EQ(interp.ExecuteCommand("log stop"), 0);
    EXPECT_EQ(ReadFile(dir.File("a.log")), "purge\n");
    EXPECT_EQ(ReadFile(dir.File("b.log")), "destroy q\nError: q does not exist\n");

    // Starting the same log again empties it cleanly.
    EXPECT_EQ(interp.ExecuteCommand(Start("c.log")), 0);
    // Seventy letters stay under the limit of 80, so the query succeeds and makes the first log
    // much longer than the "purge" that follows. Leftover or late-written text of the first log
    // would show behind it.
    EXPECT_EQ(interp.ExecuteCommand("query aliasexists " + std::string(70, 'q')), 1);
    EXPECT_EQ(interp.ExecuteCommand(Start("c.log")), 0);
    EXPECT_EQ(interp.ExecuteCommand("purge"), 0);
    EXPECT_EQ(interp.ExecuteCommand("log stop"), 0);
    EXPECT_EQ(ReadFile(dir.File("c.log")), "purge\n");
}

// ---- run ----

class InterpRun : public InterpCore {
protected:
    // Returns the full path because error texts repeat the path as it was given to run.
    std::string Script(const std::string& name, const std::string& text) {
        WriteFile(dir.File(name), text);
        return dir.File(name);
    }
    int Run(const std::string& path) { return interp.ExecuteCommand("run filename (" + path + ")"); }
    ScratchDir dir;
};

TEST_F(InterpRun, ReportsTheFailingLineAndStopsThere) {
    interp.Register("a", std::make_shared<int>(1), TYPE_DATA);
    interp.Register("b", std::make_shared<int>(2), TYPE_DATA);
    std::string s = Script("s.txt", "destroy a\n\nfrobnicate\ndestroy b\n");
    EXPECT_EQ(Run(s), -1);
    EXPECT_EQ(Error(), "line 3 of file " + s + " Error: Unknown command");
    EXPECT_FALSE(interp.Seek("a")); // effects before the failure stay
    EXPECT_TRUE(interp.Seek("b"));  // nothing after it runs
}

TEST_F(InterpRun, CommentsBlanksAndResults) {
    EXPECT_EQ(Run(Script("empty.txt", "")), 0);
    // With no command to run the script answers 0 and leaves the result text unset; "#Result: x"
    // is a comment like the others.
    EXPECT_EQ(Run(Script("comments.txt", "# a comment\n\n     \n   # indented comment\n#Result: x\n")), 0);
    EXPECT_EQ(interp.GetResultString(), nullptr);
    // The last command's code is the script's; its result text stays.
    EXPECT_EQ(Run(Script("r.txt", "  purge  \nquery aliasexists x\n# trailing comment\n")), 1);
    EXPECT_EQ(Result(), "false");
    // The query has set a result text, but the script's code comes from purge, its last command.
    EXPECT_EQ(Run(Script("z.txt", "query aliasexists x\npurge\n")), 0);
}

TEST_F(InterpRun, Errors) {
    EXPECT_EQ(interp.ExecuteCommand("run"), -1);
    EXPECT_EQ(Error(), "tag filename not found");
    EXPECT_EQ(interp.ExecuteCommand("run filename x.txt"), -1);
    EXPECT_EQ(Error(), "tag filename not found");
    std::string missing = dir.File("missing.txt");
    EXPECT_EQ(interp.ExecuteCommand("run filename (  " + missing + " )"), -1);
    EXPECT_EQ(Error(), "cannot open file " + missing);
    // On Linux a folder can be opened for reading and fails only at the first read, so checking
    // the open alone would not give this error.
    EXPECT_EQ(Run(dir.Path().string()), -1);
    EXPECT_EQ(Error(), "cannot open file " + dir.Path().string());
}

TEST_F(InterpRun, NestedFailureHoldsTheInnerText) {
    std::string b = Script("b.txt", "purge\npurge\n#\n\ndestroy gone\n");
    std::string a = Script("a.txt", "purge\nrun filename (" + b + ")\npurge\n");
    EXPECT_EQ(Run(a), -1);
    EXPECT_EQ(Error(), "line 2 of file " + a + " Error: line 5 of file " + b + " Error: gone does not exist");
}

TEST_F(InterpRun, WholeLinesOfAnyLengthAndCrlf) {
    // A long comment is skipped as a whole, never cut into commands.
    std::string longComment = "#" + std::string(5000, 'x') + " purge destroy zz\n";
    interp.Register("k", std::make_shared<int>(1), TYPE_DATA);
    // A piece cut from the long comment would run as an unknown command and stop the script. The
    // carriage return has to go as well, or "destroy k" would look for an alias with that byte at
    // its end.
    EXPECT_EQ(Run(Script("long.txt", longComment + "destroy k\r\nquery aliasexists k\r\n")), 1);
    EXPECT_EQ(Result(), "false");
    // A long command is one command.
    std::string s = Script("longcmd.txt", "query aliasexists " + std::string(3000, 'a') + "\n");
    EXPECT_EQ(Run(s), -1);
    EXPECT_EQ(Error(), "line 1 of file " + s + " Error: value of tag aliasexists is longer than 80 characters");
}

TEST_F(InterpRun, NestingIsLimitedTo64Levels) {
    // s1 runs s2 ... runs sN; sN answers a query.
    auto chain = [&](int levels) {
        // Script i runs script i+1, and the last one holds the query. The chain's length is in
        // each file name, so the chains of 64 and 65 do not share files.
        for (int i = levels; i >= 1; --i) {
            std::string name = "c" + std::to_string(levels) + "_" + std::to_string(i) + ".txt";
            std::string next = dir.File("c" + std::to_string(levels) + "_" + std::to_string(i + 1) + ".txt");
            Script(name, i == levels ? "query aliasexists x\n" : "run filename (" + next + ")\n");
        }
        return dir.File("c" + std::to_string(levels) + "_1.txt");
    };
    EXPECT_EQ(Run(chain(64)), 1);
    EXPECT_EQ(Result(), "false");
    // The first script counts as level 1, so in the longer chain c65_65.txt is the one refused,
    // before its query runs.
    EXPECT_EQ(Run(chain(65)), -1);
    std::string error = Error();
    // The refusal stands behind the prefixes of the levels above it, so it is searched for and not
    // compared as a whole.
    EXPECT_NE(error.find("Error: scripts nested deeper than 64 levels: cannot run " + dir.File("c65_65.txt")),
              std::string::npos)
        << error;

    // A script that runs itself would recurse until the stack is used up if there were no limit.
    std::string self = dir.File("self.txt");
    Script("self.txt", "run filename (" + self + ")\n");
    EXPECT_EQ(Run(self), -1);
    error = Error();
    size_t count = 0;
    for (size_t pos = error.find("line 1 of file"); pos != std::string::npos; pos = error.find("line 1 of file", pos + 1))
        ++count;
    // Levels 1 to 64 each add one prefix. The refused 65th run has read no line, so it adds none.
    EXPECT_EQ(count, 64u);
    // The depth is given back: a plain script runs again afterwards.
    EXPECT_EQ(Run(Script("plain.txt", "purge\n")), 0);
}

TEST_F(InterpRun, ALogReplaysEachCommandOnce) {
    interp.Register("a", std::make_shared<int>(1), TYPE_DATA);
    std::string script = Script("s.txt", "destroy a\nquery aliasexists a\n");
    std::string log = dir.File("replay.log");
    EXPECT_EQ(interp.ExecuteCommand("log start filename (" + log + ")"), 0);
    EXPECT_EQ(Run(script), 1);
    EXPECT_EQ(interp.ExecuteCommand("log stop"), 0);
    // The commands inside the script are logged as they finish, and the run line follows when the
    // script ends. It is written behind "# " because its commands are already in the log; left
    // active, it would carry them out a second time.
    EXPECT_EQ(ReadFile(log), "destroy a\nquery aliasexists a\n#Result: false\n# run filename (" + script +
                                 ")\n#Result: false\n");
    // Replaying destroys a once; running the script again would fail.
    interp.Register("a", std::make_shared<int>(1), TYPE_DATA);
    // The alias is registered again first, since the logged destroy needs it. The query is the
    // log's last active line and gives the 1.
    EXPECT_EQ(Run(log), 1);
    EXPECT_FALSE(interp.Seek("a"));
}

} // namespace
