// Transcripts of the NB3 console working with data sets and their files.
#include <gtest/gtest.h>

#include <string>

#include "interp/TestFiles.h"

using nimbrel::testing::ReadFile;
using nimbrel::testing::WriteFile;

namespace {

using DataConsole = nimbrel::testing::ConsoleTranscript;

// One console session runs the whole script, so later commands work on the sets and the file that
// earlier ones left. Every command before quit adds one reply after its prompt; quit adds none, so
// the transcript ends on a bare prompt.
TEST_F(DataConsole, CreateFillSaveLoadAndRead) {
    std::string out = Run(
        "create Data alias d inputs 2 outputs 1 rows 3 labels on\n"
        "query structureof d\n"
        "append alias d inputs {0.5, 1} outputs {0.25} labels {a, b} labelweights {1, 0.5}\n"
        "append alias d inputs {2, 3}\n"
        "save Data alias d filename (out.dat)\n"
        "purgedata alias d\n"
        "query structureof d\n"
        "create Data alias p inputs 2 outputs 1 rows 3 labels off\n"
        "append alias p inputs {0.5, 1} outputs {0.25}\n"
        "save Data alias p filename (out.dat)\n"
        "load Data alias e filename ( out.dat )\n"
        "query structureof e\n"
        "resetdata alias e\n"
        "query getnextrow e\n"
        "load Data alias f filename (in.dat)\n"
        "query getnextrow f\n"
        "quit\n");
    // Purging d takes its two rows away but keeps its size, so the second structure query says
    // rows 3 datarows 0 again. p also has room for 3 rows but holds one, and e comes back from p's
    // file with rows 1. A failed load registers nothing, hence the reply that f does not exist.
    EXPECT_EQ(out,
              "NB3>>OK\n"
              "NB3>>Result: inputs 2 outputs 1 rows 3 datarows 0 labels on\n"
              "NB3>>OK\n"
              "NB3>>OK\n"
              "NB3>>Error: cannot save to file out.dat\n"
              "NB3>>OK\n"
              "NB3>>Result: inputs 2 outputs 1 rows 3 datarows 0 labels on\n"
              "NB3>>OK\n"
              "NB3>>OK\n"
              "NB3>>OK\n"
              "NB3>>OK\n"
              "NB3>>Result: inputs 2 outputs 1 rows 1 datarows 1 labels off\n"
              "NB3>>OK\n"
              "NB3>>Result: inputs {0.5, 1} outputs {0.25}\n"
              "NB3>>Error: Unable to open data file in.dat\n"
              "NB3>>Error: f does not exist\n"
              "NB3>>");
    // The console was given a bare name, yet the file is found under dir. Its single row is p's,
    // since the save of d was refused.
    EXPECT_EQ(ReadFile(dir.File("out.dat")),
              "[FormatVersion = 1.0]\n\n[DataSet]\n[Rows = 1]\n[Inputs = 2]\n[ExpectedOutputs = 1]\n"
              "[GeneratedOutputs = 0]\n[Error = 0]\n\n[Data]\n0.5 1   0.25 \n[~Data]\n\n[~DataSet]\n");
}

TEST_F(DataConsole, LabelledFileWrittenElsewhereLoads) {
    // CRLF line ends, comments and keywords in any case, as another editor may leave them.
    WriteFile(dir.File("lab.dat"),
              "[DATASET]\r\n[rows = 2] [INPUTS = 1] [expectedoutputs = labels]\r\n/* rows follow */\r\n[data]\r\n"
              "1 [x y=0.5]\r\n2,[]\r\n[~data]\r\n[~dataset]\r\n");
    // Two rows are declared but one is given, so the reader meets [~Data] where it needs the next
    // number.
    WriteFile(dir.File("broken.dat"), "[DataSet][Rows=2][Inputs=1][Data]\n1\n[~Data][~DataSet]\n");
    std::string out = Run(
        "load Data alias l filename (lab.dat)\n"
        "resetdata alias l\n"
        "query getnextrow l\n"
        "query getnextrow l\n"
        "load Data alias b filename (broken.dat)\n"
        "query aliasexists b\n");
    // x has no weight in the file and gets 1, y keeps its 0.5, and the empty [] gives a row
    // without labels. The broken load must not leave b behind.
    EXPECT_EQ(out,
              "NB3>>OK\n"
              "NB3>>OK\n"
              "NB3>>Result: inputs {1} labels {x, y} labelweights {1, 0.5}\n"
              "NB3>>Result: inputs {2}\n"
              "NB3>>Error: Token (number) expected\n"
              "NB3>>Result: false\n"
              "NB3>>");
}

} // namespace
