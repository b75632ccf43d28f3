// A transcript of the NB3 console making, saving, loading and recalling networks.
#include <gtest/gtest.h>

#include <string>

#include "interp/TestFiles.h"
#include "interp/core/Tokeniser.h"
#include "nbcore/filehandler/NetworkFiler.h"
#include "nbcore/neuralnets/BasicNetwork.h"

using nimbrel::testing::ReadFile;
using nimbrel::testing::WriteFile;

namespace {

using NetworkConsole = nimbrel::testing::ConsoleTranscript;

// Runs one console session and compares the whole transcript, so a changed reply to a single
// command fails the test. Refused commands are mixed in, and the session carries on after them: g
// has only one function on its first input, o is already taken by the first recall, and d is Data
// rather than a network.
TEST_F(NetworkConsole, MakeSaveLoadAndRecall) {
    const std::string golden = NIMBREL_SOURCE_DIR "/tests/data/netfile/nerix.wgt";
    std::string out = Run(
        "create Nerix alias f inputs 2 condition {3, 3} rules 5 outputs 1 action {3}\n"
        "query structureof f\n"
        "create Nerix alias g inputs 2 condition {1, 3} rules 5 outputs 1 action {3}\n"
        "create MLP alias m inputs 2 layers 2 hidden {} outputs 1 bias off\n"
        "query structureof m\n"
        "save MLP alias m filename (m.wgt)\n"
        "load MLP alias back filename (m.wgt)\n"
        "query classof back\n"
        "load MLP alias n filename (" + golden + ")\n"
        "query classof n\n"
        "create Data alias d inputs 2 outputs 0 rows 2 labels off\n"
        "append alias d inputs {0.1, 0.2}\n"
        "append alias d inputs {0.9, 0.8}\n"
        "recall network n input d output o\n"
        "recall network n input d output o\n"
        "query structureof o\n"
        "resetdata alias o\n"
        "query getnextrow o\n"
        "save Nerix alias d filename (x.wgt)\n"
        "load Kohonen alias k filename (missing.wgt)\n"
        "quit\n");

    // The expected output value is computed, not written down: the library loads the same file and
    // recalls d's first row. The row here must match the first append, because getnextrow after
    // resetdata reports the result for 0.1, 0.2.
    auto nerix = nimbrel::NetworkFiler().LoadNetwork(golden);
    const double row[2] = {0.1, 0.2};
    double y = 0;
    nerix->Recall(row, &y);
    EXPECT_EQ(out,
              "NB3>>OK\n"
              "NB3>>Result: inputs 2 condition {3, 3} rules 5 action {3} outputs 1\n"
              "NB3>>Error: Must be >= 2 MF per input Bad Parameter TNerix::TNerix\n"
              "NB3>>OK\n"
              "NB3>>Result: layers 2 inputs 2 hidden {} outputs 1 bias off\n"
              "NB3>>OK\n"
              "NB3>>OK\n"
              "NB3>>Result: MLP\n"
              "NB3>>OK\n"
              "NB3>>Result: Nerix\n"
              "NB3>>OK\n"
              "NB3>>OK\n"
              "NB3>>OK\n"
              "NB3>>OK\n"
              "NB3>>Error: object o already exists\n"
              "NB3>>Result: inputs 0 outputs 1 rows 2 datarows 2 labels off\n"
              "NB3>>OK\n"
              "NB3>>Result:  outputs " + nimbrel::FormatRealList(&y, 1) + "\n"
              "NB3>>Error: object not an ANN type\n"
              "NB3>>Error: Error on file open\n"
              "NB3>>");
    // The saved MLP is an MLP file without hidden layers.
    const std::string saved = ReadFile(dir.File("m.wgt"));
    // The console saved under the bare name m.wgt, which lands in the scratch directory. The file
    // header counts 3 layers where query structureof m reports layers 2.
    EXPECT_NE(saved.find("[NetworkType = MLP]\n\n[NetworkInformation]\n[NumberOfLayers = 3]\n"), std::string::npos);
}

} // namespace
