// The converters' input that is not a regular file: a pipe is read to its
// end like any file, a folder is a file that cannot be opened.
#include "converters/ConverterTestUtil.h"

using namespace nimbrel;
using namespace nimbrel::testing;

namespace {

class OldFileInputs : public ConverterTest {
protected:
    // Runs "cat source | program /dev/stdin out args..."; its status and stderr.
    RunResult RunFromPipe(const std::string& program, const std::string& source, const std::string& out,
                          const std::vector<std::string>& args) {
        std::string cmd = "cat " + ShellQuote(source) + " | " +
                          ShellQuote(std::string(NIMBREL_BINARY_DIR) + "/bin/" + program) + " /dev/stdin " +
                          ShellQuote(out);
        for (const auto& a : args) cmd += " " + ShellQuote(a);
        const std::string err = Path("pipe.err");
        PipeResult p = ReadCommand(cmd + " 2>" + ShellQuote(err));
        RunResult r;
        r.status = p.started ? ExitCode(p.raw) : -1;
        r.out = p.output;
        r.err = Read(err);
        return r;
    }
};

struct Program {
    const char* name;
    std::string text;              // an old file it converts
    std::vector<std::string> args; // after the two file names
    std::string folderError;       // its refusal of a folder as the old file
};

const std::vector<Program>& Programs() {
    static const std::vector<Program> programs = {
        {"Mirrel", "TITLE: t\nINPUTS: 2\nOUTPUTS: 1\n1 2 3\n4 5 6\n", {}, "Unable to open file\n"},
        {"Nattle", "INPUTS: 2\n0.1 0.2 alpha\n0.3 0.4 beta\n", {}, "Unable to open file\n"},
        {"Orrin", "1 2 3\n4 5 6\n", {"2", "2", "1"},
         "Unable to open file for input\nFile Error\nTFlatFiler::LoadData\n"},
    };
    return programs;
}

TEST_F(OldFileInputs, APipeConvertsAsTheSameFileDoes) {
    for (const Program& p : Programs()) {
        SCOPED_TRACE(p.name);
        const std::string old = Write("old.txt", p.text);
        std::vector<std::string> args{old, Path("from-file.dat")};
        args.insert(args.end(), p.args.begin(), p.args.end());
        RunResult fromFile = Run(p.name, args);
        ASSERT_EQ(fromFile.status, 0) << fromFile.err;

        RunResult fromPipe = RunFromPipe(p.name, old, Path("from-pipe.dat"), p.args);
        EXPECT_EQ(fromPipe.status, 0) << fromPipe.err;
        EXPECT_EQ(fromPipe.err, "");
        EXPECT_EQ(Read(Path("from-pipe.dat")), Read(Path("from-file.dat")));
    }
}

TEST_F(OldFileInputs, APipeLongerThanTheReadBufferIsReadWhole) {
    // Several times the reader's buffer of 1 MiB.
    const int rows = 500000;
    std::string text;
    for (int r = 0; r < rows; ++r) text += std::to_string(r) + " 0.5 -1\n";
    const std::string flat = Write("big.flat", text);
    RunResult r = RunFromPipe("Orrin", flat, Path("big.dat"), {std::to_string(rows), "2", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto set = ReadSet(Path("big.dat"));
    ASSERT_TRUE(set);
    ASSERT_EQ(set->RowsHeld(), rows);
    const auto all = Rows(*set);
    EXPECT_EQ(all.back(), (std::vector<double>{rows - 1.0, 0.5, -1}));
}

TEST_F(OldFileInputs, AFolderIsAFileThatCannotBeOpened) {
    std::filesystem::create_directory(Path("folder"));
    for (const Program& p : Programs()) {
        SCOPED_TRACE(p.name);
        std::vector<std::string> args{Path("folder"), Path("new.dat")};
        args.insert(args.end(), p.args.begin(), p.args.end());
        RunResult r = Run(p.name, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, p.folderError);
        EXPECT_FALSE(Exists(Path("new.dat")));
    }
}

} // namespace
