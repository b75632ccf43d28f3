// The three tools that read parameter files, run as programs on files that
// a hostile or careless user may give them: NUL bytes and endless devices,
// a byte-order mark, comment words that hold "=".
#include <gtest/gtest.h>

#include "nbcore/base/Random.h"
#include "nbcore/nerix/Nerix.h"
#include "tools/ToolTestUtil.h"

namespace nimbrel::testing {
namespace {

struct Tool {
    const char* name;
    std::string entries;     // a file's worth of entries the tool runs on
    const char* written;     // the network it writes by default
    const char* fileKeyword; // the entry naming the network it writes
    const char* othersEntry; // another tool's entry, a comment here
};

const Tool kTools[] = {
    {"Hestle", "Inputs = 1 InputMF = 2 Rules = 2 Outputs = 1 OutputMF = 2 ", "new.wgt", "FileName",
     "LearningRate=0.5"},
    {"Dovel", "WeightFile = n.wgt TrainingFile = d.dat Epochs = 1 ", "trained.wgt", "DestinationFile",
     "LearningRate=0.5"},
    {"Gallix", "WeightFile = n.wgt TrainingFile = d.dat Epochs = 1 ", "trained.wgt", "DestinationFile",
     "ErrorFunction=MSE"},
};

class ParameterFileTools : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        const int mf[] = {2}, omf[] = {2};
        TNerix net(1, mf, 2, omf, 1);
        SRand(5);
        net.Initialise(-1.0, 1.0);
        WriteNetwork(Path("n.wgt"), net);
        WriteSet(Path("d.dat"), *MakeSet(1, 1, {{0.0, 0.2}, {0.5, 0.5}, {1.0, 0.8}}));
    }
};

// Refused at the first NUL byte, with the file's name: an endless device ends
// at once, and a NUL never cuts a value short.
TEST_F(ParameterFileTools, NulBytesAreRefusedWithTheFileName) {
    using namespace std::string_literals;
    const std::string kind = "\nBad Parameter File\nTParamFile::Read\n";
    for (const Tool& t : kTools) {
        SCOPED_TRACE(t.name);
        Write("nul.txt", t.entries + t.fileKeyword + " = h\0x.wgt\n"s);
        const struct {
            const char* file;
            std::string err;
        } cases[] = {
            {"/dev/zero", "NUL byte in file /dev/zero" + kind},
            {"/dev/urandom", "NUL byte in file /dev/urandom" + kind},
            {"nul.txt", "NUL byte in file nul.txt" + kind},
        };
        for (const auto& c : cases) {
            RunResult r = Run(t.name, {c.file});
            EXPECT_EQ(r.status, 1) << c.file;
            EXPECT_EQ(r.err, c.err) << c.file;
            EXPECT_EQ(r.out, "") << c.file;
            EXPECT_FALSE(Exists(Path("h"))) << c.file;
            EXPECT_FALSE(Exists(Path(t.written))) << c.file;
        }
    }
}

// A leading byte-order mark hides no entry, and words holding "=" that name
// none of the tool's keywords are comments.
TEST_F(ParameterFileTools, ByteOrderMarkAndCommentWordsLeaveTheEntries) {
    for (const Tool& t : kTools) {
        SCOPED_TRACE(t.name);
        const std::string texts[] = {
            "\xEF\xBB\xBF" + t.entries,
            "\xEF\xBB\xBF\r\n" + t.entries,
            "(see notes: a=b). " + t.entries + t.othersEntry + "\nInputs-=3 =\n",
        };
        for (const std::string& text : texts) {
            std::filesystem::remove(Path(t.written));
            Write("p.txt", text);
            RunResult r = Run(t.name, {"p.txt"});
            EXPECT_EQ(r.status, 0) << text << "\n" << r.err << r.out;
            EXPECT_EQ(r.err, "") << text;
            EXPECT_TRUE(Exists(Path(t.written))) << text;
        }
    }
}

} // namespace
} // namespace nimbrel::testing
