// The engine client's command texts against a recording fake, and its reading
// of replies.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>

#include "quillon/client/NB3Lib.h"
#include "quillon/client/NumberText.h"
#include "support/FakeEngine.h"

namespace quillon {
namespace {

using test::FakeEngine;

// Checks NB3Lib without an engine: FakeEngine records the commands it is sent and answers with
// scripted replies. A test scripts a reply for an exact command text, calls the client, then looks
// at the returned code, the parsed structure and the recorded commands. Together the tests fix the
// wording of commands, the line between returned codes and thrown ClientErrors, and the refusal of
// input that no command can carry. Structures are often reused between queries in a test, so
// values left over from an earlier reply would show.
struct CommandCase {
    const char* name;
    // Wraps the call with its arguments bound, so methods with different signatures fit in one
    // table.
    std::function<int(NB3Lib&)> call;
    const char* command;
};

// Compares whole command strings, so keyword order, blanks, braces and number format are all
// fixed. Changing any of these in the client means changing the row here, and the engine must
// understand the new text as well.
TEST(NB3Lib, CommandTexts) {
    // The calls take minima before maxima, but the commands write maxima first; the different
    // values make a swap visible. 1e-05 checks that a small real keeps its exponent form.
    const std::vector<double> mins{0, 0.5}, maxs{10, 1e-05};
    const std::vector<double> omins{-1}, omaxs{1};
    // Several rows pin a mapping that the call does not show. The MLP sizes {3, 4, 2, 1} split
    // into inputs 3, hidden {4, 2} and outputs 1. CreateGATrainer takes the population before the
    // weights but writes it last. For TrainGA, selection 1 becomes Tournament, while 0 and 2 both
    // become Roulette. The lambdas that use the vectors above capture them by reference, so those
    // vectors must outlive this table.
    const CommandCase cases[] = {
        {"copy", [](NB3Lib& c) { return c.CopyObject("T", "SourceData"); }, "copy source T destination SourceData"},
        {"destroy", [](NB3Lib& c) { return c.DestroyAlias("TheNerix"); }, "destroy TheNerix"},
        {"create MLP", [](NB3Lib& c) { return c.CreateMLPNetwork("TheMLP", 3, {2, 5, 1}, true); },
         "create MLP alias TheMLP layers 3 inputs 2 hidden {5} outputs 1 bias on"},
        {"create MLP two hidden", [](NB3Lib& c) { return c.CreateMLPNetwork("M", 4, {3, 4, 2, 1}, false); },
         "create MLP alias M layers 4 inputs 3 hidden {4, 2} outputs 1 bias off"},
        {"create MLP no hidden", [](NB3Lib& c) { return c.CreateMLPNetwork("M", 2, {3, 1}, false); },
         "create MLP alias M layers 2 inputs 3 hidden {} outputs 1 bias off"},
        {"save MLP", [](NB3Lib& c) { return c.SaveMLPNetwork("TheMLP", "my net.wgt"); },
         "save MLP alias TheMLP filename (my net.wgt)"},
        {"load MLP", [](NB3Lib& c) { return c.LoadMLPNetwork("TheMLP", "/tmp/a b/x.wgt"); },
         "load MLP alias TheMLP filename (/tmp/a b/x.wgt)"},
        {"train MLP", [](NB3Lib& c) { return c.TrainMLPBP("T", "D", 1, 0.3, 0.8, 0.001, false); },
         "train alias T data D epochs 1 LearningRate 0.3 Momentum 0.8 terminating 0.001 mode pattern"},
        {"create Nerix", [](NB3Lib& c) { return c.CreateNerixNetwork("TheNerix", 2, {3, 3}, 10, {2}, 1); },
         "create Nerix alias TheNerix inputs 2 condition {3, 3} rules 10 action {2} outputs 1"},
        {"save Nerix", [](NB3Lib& c) { return c.SaveNerixNetwork("N", "n.wgt"); }, "save Nerix alias N filename (n.wgt)"},
        {"load Nerix", [](NB3Lib& c) { return c.LoadNerixNetwork("N", "n.wgt"); }, "load Nerix alias N filename (n.wgt)"},
        {"create LWF", [](NB3Lib& c) { return c.CreateLWFTrainer("TheLWFTrainer", "TheNerix"); },
         "create LWFTrainer alias TheLWFTrainer network TheNerix"},
        {"labelnerix", [](NB3Lib& c) { return c.LabelNerixNetwork("TheNerix", "NerixLabelData"); },
         "labelnerix network TheNerix labels NerixLabelData"},
        {"save labels", [](NB3Lib& c) { return c.SaveNerixLabels("L", "l.lab"); },
         "save NerixLabels alias L filename (l.lab)"},
        {"load labels", [](NB3Lib& c) { return c.LoadNerixLabels("L", "l.lab"); },
         "load NerixLabels alias L filename (l.lab)"},
        {"renerix", [](NB3Lib& c) { return c.ExtractRules("N", "L", "R", 0.5, 0.25); },
         "renerix network N labels L rules R ThresholdIn 0.5 ThresholdOut 0.25"},
        {"rinerix", [](NB3Lib& c) { return c.InsertRules("R", "N"); }, "rinerix rules R network N"},
        {"save rules", [](NB3Lib& c) { return c.SaveFuzzyRules("R", "r.rul"); }, "save FuzzyRules alias R filename (r.rul)"},
        {"load rules", [](NB3Lib& c) { return c.LoadFuzzyRules("R", "r.rul"); }, "load FuzzyRules alias R filename (r.rul)"},
        {"create Kohonen", [](NB3Lib& c) { return c.CreateKohonenNetwork("K", 3, 2, {10, 8}); },
         "create Kohonen alias K inputs 3 dimensions 2 mapdim {10, 8}"},
        {"create Kohonen trainer", [](NB3Lib& c) { return c.CreateKohonenTrainer("KT", "K"); },
         "create KohonenTrainer alias KT network K"},
        {"train Kohonen", [](NB3Lib& c) { return c.TrainKohonen("KT", "D", 5, 0.5, {3, 3}); },
         "train alias KT data D epochs 5 LearningRate 0.5 neighbourhood {3, 3}"},
        {"map", [](NB3Lib& c) { return c.MapNetwork("K", "D", "M"); }, "map network K input D output M"},
        {"label", [](NB3Lib& c) { return c.LabelKohonenNetwork("K", "M", "C", "O"); },
         "label network K map M coord C output O"},
        {"save Kohonen", [](NB3Lib& c) { return c.SaveKohonenNetwork("K", "k.wgt"); }, "save Kohonen alias K filename (k.wgt)"},
        {"load Kohonen", [](NB3Lib& c) { return c.LoadKohonenNetwork("K", "k.wgt"); }, "load Kohonen alias K filename (k.wgt)"},
        {"create BP", [](NB3Lib& c) { return c.CreateBPTrainer("T", "N"); }, "create BPTrainer alias T network N"},
        {"create GA", [](NB3Lib& c) { return c.CreateGATrainer("G", "N", 20, -1, 1.5); },
         "create GATrainer alias G network N minweight -1 maxweight 1.5 population 20"},
        {"train BP batch", [](NB3Lib& c) { return c.TrainBP("TheBPTrainer", "TrainingData", 1, 0.3, 0.8, 0.001, true); },
         "train alias TheBPTrainer data TrainingData epochs 1 LearningRate 0.3 Momentum 0.8 terminating 0.001 mode batch"},
        {"train BP decay", [](NB3Lib& c) { return c.TrainBPDecay("T", "D", 2, 0.1, 0.9, 0.01, false, 0.0001); },
         "train alias T data D epochs 2 LearningRate 0.1 Momentum 0.9 decay 0.0001 terminating 0.01 mode pattern"},
        {"train GA tournament", [](NB3Lib& c) { return c.TrainGA("G", "D", 10, 0.01, 1, 1, true, false, 0.001); },
         "train alias G data D generations 10 mutation 0.01 selection Tournament crossover 1 elitism on "
         "normalisation off terminating 0.001"},
        {"train GA roulette", [](NB3Lib& c) { return c.TrainGA("G", "D", 3, 0.5, 2, 0, false, true, 0); },
         "train alias G data D generations 3 mutation 0.5 selection Roulette crossover 0 elitism off "
         "normalisation on terminating 0"},
        {"train GA other selection", [](NB3Lib& c) { return c.TrainGA("G", "D", 3, 0.5, 0, 2, false, true, 0); },
         "train alias G data D generations 3 mutation 0.5 selection Roulette crossover 2 elitism off "
         "normalisation on terminating 0"},
        {"recall", [](NB3Lib& c) { return c.RecallNetwork("N", "R", "OutputDataSet"); },
         "recall network N input R output OutputDataSet"},
        {"gettrained", [](NB3Lib& c) { return c.GetTrainedNetwork("G", "N"); }, "gettrained source G destination N"},
        {"resetdata", [](NB3Lib& c) { return c.ResetDataSet("D"); }, "resetdata alias D"},
        {"save data", [](NB3Lib& c) { return c.SaveDataSet("D", ""); }, "save Data alias D filename ()"},
        {"load data", [](NB3Lib& c) { return c.LoadDataSet("SourceData", "x y.trn"); },
         "load Data alias SourceData filename (x y.trn)"},
        {"shuffle", [](NB3Lib& c) { return c.ShuffleDataSet("SourceData", "LocalShuffledDataAlias"); },
         "shuffle source SourceData destination LocalShuffledDataAlias"},
        {"normalise inputs", [&](NB3Lib& c) { return c.NormaliseInputs("S", "D", mins, maxs); },
         "normalise method linear source S destination D inputcmaxs {10, 1e-05} inputcmins {0, 0.5}"},
        {"normalise outputs", [&](NB3Lib& c) { return c.NormaliseOutputs("S", "D", omins, omaxs); },
         "normalise method linear source S destination D outputcmaxs {1} outputcmins {-1}"},
        {"normalise both", [&](NB3Lib& c) { return c.NormaliseData("S", "D", mins, maxs, omins, omaxs); },
         "normalise method linear source S destination D inputcmaxs {10, 1e-05} inputcmins {0, 0.5} "
         "outputcmaxs {1} outputcmins {-1}"},
        {"denormalise inputs", [&](NB3Lib& c) { return c.DenormaliseInputs("S", "D", mins, maxs); },
         "denormalise method linear source S destination D inputcmaxs {10, 1e-05} inputcmins {0, 0.5}"},
        {"denormalise outputs", [&](NB3Lib& c) { return c.DenormaliseOutputs("S", "D", omins, omaxs); },
         "denormalise method linear source S destination D outputcmaxs {1} outputcmins {-1}"},
        {"denormalise both", [&](NB3Lib& c) { return c.DenormaliseData("S", "D", mins, maxs, omins, omaxs); },
         "denormalise method linear source S destination D inputcmaxs {10, 1e-05} inputcmins {0, 0.5} "
         "outputcmaxs {1} outputcmins {-1}"},
        {"create stats", [](NB3Lib& c) { return c.CreateDataStats("StatsAlias", "SourceData"); },
         "create DataStats alias StatsAlias source SourceData"},
    };
    for (const CommandCase& c : cases) {
        // A fresh fake for each row keeps the count of recorded commands at one.
        FakeEngine fake;
        // No reply is scripted for these commands, so the fake answers with its default code.
        fake.defaultReply.code = 0;
        NB3Lib client(fake.Api());
        EXPECT_EQ(c.call(client), 0) << c.name;
        // Must be fatal, because the next line reads commands[0], which an empty list does not
        // have. It also catches a call that sends an extra command.
        ASSERT_EQ(fake.commands.size(), 1u) << c.name;
        EXPECT_EQ(fake.commands[0], c.command) << c.name;
    }
}

TEST(NB3Lib, ResultsPassThroughUnchanged) {
    // Covers failure, plain success and success with a text. A client that folded these into true
    // and false, or into 0 and -1, would lose the difference callers rely on.
    for (int code : {-81, -1, 0, 1, 7}) {
        FakeEngine fake;
        fake.defaultReply.code = code;
        NB3Lib client(fake.Api());
        EXPECT_EQ(client.SaveDataSet("D", "f"), code);
    }
}

TEST(NB3Lib, TextsAreCopiedAndNullReadsAsEmpty) {
    FakeEngine fake;
    NB3Lib client(fake.Api());
    EXPECT_EQ(client.FetchErrorText(), "");
    EXPECT_EQ(client.FetchResultText(), "");
    // With a negative code the scripted text arrives as the error text; with a positive code it
    // arrives as the result text.
    fake.Reply("destroy x", -1, "x does not exist");
    EXPECT_EQ(client.DestroyAlias("x"), -1);
    const std::string error = client.FetchErrorText();
    // Overwrites the fake's own buffer after the fetch. The string taken before must keep its
    // text, because the client returns a copy and not a view of engine memory.
    fake.error = "changed";
    EXPECT_EQ(error, "x does not exist");
}

// Only a reply that succeeds and reads exactly "true" counts. C fails on upper case, and D fails
// on its negative code although its text would match.
TEST(NB3Lib, AliasExists) {
    FakeEngine fake;
    NB3Lib client(fake.Api());
    fake.Reply("query aliasexists A", 1, "true");
    fake.Reply("query aliasexists B", 1, "false");
    fake.Reply("query aliasexists C", 1, "TRUE");
    fake.Reply("query aliasexists D", -1, "true");
    EXPECT_TRUE(client.AliasExists("A"));
    EXPECT_FALSE(client.AliasExists("B"));
    EXPECT_FALSE(client.AliasExists("C"));
    EXPECT_FALSE(client.AliasExists("D"));

    // Drops the four queries above, so that the list compared below holds only what
    // DestroyIfExists sends.
    fake.commands.clear();
    client.DestroyIfExists("A");
    client.DestroyIfExists("B");
    // A exists, so its query is followed by a destroy; B does not, so its query stands alone.
    EXPECT_EQ(fake.commands, (std::vector<std::string>{"query aliasexists A", "destroy A", "query aliasexists B"}));
}

// The MLP query goes in two steps: classof must answer "MLP" before structureof is sent and its
// text is parsed.
TEST(NB3Lib, MLPStructure) {
    FakeEngine fake;
    NB3Lib client(fake.Api());
    fake.Reply("query classof M", 1, "MLP");
    fake.Reply("query structureof M", 1, "layers 4 inputs 4 hidden {5, 3} outputs 2 bias on");
    MLPStructure s;
    ASSERT_EQ(client.QueryMLPStructure("M", s), SUCCESS);
    // The layer count includes input and output: two hidden layers plus those two make 4.
    EXPECT_EQ(s.layers, 4);
    EXPECT_EQ(s.inputs, 4);
    EXPECT_EQ(s.hidden, (std::vector<int>{5, 3}));
    EXPECT_EQ(s.outputs, 2);
    EXPECT_TRUE(s.bias);

    // Without hidden layers the engine writes an empty list.
    fake.Reply("query structureof M", 1, "layers 2 inputs 4 hidden {} outputs 2 bias off");
    ASSERT_EQ(client.QueryMLPStructure("M", s), SUCCESS);
    // s held {5, 3} from the first query, so the list must be replaced and not added to.
    EXPECT_TRUE(s.hidden.empty());
    EXPECT_FALSE(s.bias);

    // Another kind: no structure query is sent.
    fake.Reply("query classof N", 1, "Nerix");
    fake.commands.clear();
    EXPECT_EQ(client.QueryMLPStructure("N", s), WRONG_OBJECT_CLASS);
    EXPECT_EQ(fake.commands, std::vector<std::string>{"query classof N"});

    // A failing classof is returned as it is.
    fake.Reply("query classof X", -1, "X does not exist");
    EXPECT_EQ(client.QueryMLPStructure("X", s), -1);

    // A classof that sets no text never reads an older one.
    fake.Reply("query classof T", 0);
    // Plants a well-formed "MLP" left over from an earlier command. Code 0 says that this command
    // produced no text, so the client must go by the code; reading the leftover would let the
    // class check pass.
    fake.result = "MLP";
    EXPECT_EQ(client.QueryMLPStructure("T", s), WRONG_OBJECT_CLASS);

    fake.Reply("query structureof M", 1, "layers 3 inputs 4 outputs 2 bias on");
    // The hidden list is missing. Once the class is known to be right, an incomplete structure is
    // a broken reply and throws, instead of coming back as a code.
    EXPECT_THROW(client.QueryMLPStructure("M", s), ClientError);
    fake.Reply("query structureof M", 1, "layers 3 inputs 4 hidden {5} outputs 2 bias maybe");
    // "maybe" is neither "on" nor "off", and it must not quietly read as off.
    EXPECT_THROW(client.QueryMLPStructure("M", s), ClientError);
    // The reply with "maybe" is still scripted, so this repeats the same failure just to read the
    // message. The line above has already required the throw, which is why the try block needs no
    // failure of its own.
    try {
        client.QueryMLPStructure("M", s);
    } catch (const ClientError& e) {
        EXPECT_STREQ(e.what(), "Internal parsing error");
    }
}

// Follows the same two steps as the MLP query, with lists for both condition and action.
TEST(NB3Lib, NerixStructure) {
    FakeEngine fake;
    NB3Lib client(fake.Api());
    fake.Reply("query classof N", 1, "Nerix");
    fake.Reply("query structureof N", 1, "inputs 2 condition {3, 4} rules 5 action {3} outputs 1");
    NerixStructure s;
    ASSERT_EQ(client.QueryNerixStructure("N", s), SUCCESS);
    EXPECT_EQ(s.inputs, 2);
    EXPECT_EQ(s.condition, (std::vector<int>{3, 4}));
    EXPECT_EQ(s.rules, 5);
    EXPECT_EQ(s.action, std::vector<int>{3});
    EXPECT_EQ(s.outputs, 1);
    // Fixes the order as well: the class is asked for before the structure.
    EXPECT_EQ(fake.commands, (std::vector<std::string>{"query classof N", "query structureof N"}));

    fake.Reply("query classof M", 1, "MLP");
    EXPECT_EQ(client.QueryNerixStructure("M", s), WRONG_OBJECT_CLASS);
    fake.Reply("query structureof N", -1, "N does not exist");
    // Here classof succeeds and only the second command fails; its code must come back too, and
    // its text must not be parsed.
    EXPECT_EQ(client.QueryNerixStructure("N", s), -1);
}

// Unlike the MLP and Nerix queries, this one sends no classof, so the parse of the structure is
// what catches a reply of the wrong form.
TEST(NB3Lib, KohonenStructure) {
    FakeEngine fake;
    NB3Lib client(fake.Api());
    fake.Reply("query structureof K", 1, "inputs 3 dimensions 2 mapdim {10, 10}");
    KohonenStructure s;
    ASSERT_EQ(client.QueryKohonenStructure("K", s), SUCCESS);
    EXPECT_EQ(fake.commands, std::vector<std::string>{"query structureof K"});
    EXPECT_EQ(s.inputs, 3);
    EXPECT_EQ(s.dimensions, 2);
    EXPECT_EQ(s.mapdim, (std::vector<int>{10, 10}));

    fake.Reply("query structureof K", 1, "inputs 3 dimensions 2 mapdim {10, 10, 10}");
    // The number of map sizes must equal dimensions: three sizes against 2 is refused.
    EXPECT_THROW(client.QueryKohonenStructure("K", s), ClientError);
    // A trainer answers with no text: an older text is not read as its structure.
    fake.Reply("query structureof T", 0);
    // This text would parse without complaint, one size for dimensions 1, so only the code 0 can
    // tell the client not to use it.
    fake.result = "inputs 3 dimensions 1 mapdim {4}";
    EXPECT_THROW(client.QueryKohonenStructure("T", s), ClientError);
}

// Sends structureof alone and judges the kind from the reply. A reply that describes something
// else, or that has no text, gives WRONG_OBJECT_CLASS; a data set reply with a field missing
// throws.
TEST(NB3Lib, DataStructure) {
    FakeEngine fake;
    NB3Lib client(fake.Api());
    fake.Reply("query structureof D", 1, "inputs 3 outputs 1 rows 100 datarows 42 labels off");
    DataStructure s;
    ASSERT_EQ(client.QueryDataStructure("D", s), SUCCESS);
    EXPECT_EQ(s.inputs, 3);
    EXPECT_EQ(s.outputs, 1);
    EXPECT_EQ(s.rows, 100);
    EXPECT_EQ(s.datarows, 42);
    EXPECT_FALSE(s.labels);

    fake.Reply("query structureof N", 1, "inputs 2 condition {3, 3} rules 5 action {3} outputs 1");
    // The Nerix reply also starts with "inputs 2" and ends with "outputs 1", so finding those two
    // keys is not enough to call it a data set.
    EXPECT_EQ(client.QueryDataStructure("N", s), WRONG_OBJECT_CLASS);
    fake.Reply("query structureof T", 0);
    EXPECT_EQ(client.QueryDataStructure("T", s), WRONG_OBJECT_CLASS);
    fake.Reply("query structureof D", 1, "inputs 3 outputs 1 datarows 42 labels off");
    // "rows" is missing but "datarows 42" is there. A plain substring search would find "rows 42"
    // inside it and accept the reply; keys have to match as whole words.
    EXPECT_THROW(client.QueryDataStructure("D", s), ClientError);
}

// A row may come with or without inputs, outputs and labels. A part that the reply leaves out must
// end up empty, even when the same DataRow held values before.
TEST(NB3Lib, NextRow) {
    FakeEngine fake;
    NB3Lib client(fake.Api());
    DataRow row;
    fake.Reply("query getnextrow D", 1, "inputs {1, 2.5} outputs {0}");
    ASSERT_EQ(client.QueryNextRow("D", row), SUCCESS);
    EXPECT_EQ(row.inputs, (std::vector<double>{1, 2.5}));
    EXPECT_EQ(row.outputs, std::vector<double>{0});
    EXPECT_EQ(row.labelCount, 0);
    EXPECT_TRUE(row.labels.empty());

    fake.Reply("query getnextrow D", 1, "inputs {1, 2} labels {a, b} labelweights {1, 0.5}");
    ASSERT_EQ(client.QueryNextRow("D", row), SUCCESS);
    // The row before left {0} here, so an empty list shows that it was cleared.
    EXPECT_TRUE(row.outputs.empty());
    // Labels are split at the comma only, so the blank after it stays part of " b". Numbers in
    // lists are read past that blank.
    EXPECT_EQ(row.labels, (std::vector<std::string>{"a", " b"}));
    EXPECT_EQ(row.labelweights, (std::vector<double>{1, 0.5}));
    EXPECT_EQ(row.labelCount, 2);

    // A set without inputs begins with the blank before outputs.
    fake.Reply("query getnextrow D", 1, " outputs {4}");
    ASSERT_EQ(client.QueryNextRow("D", row), SUCCESS);
    EXPECT_TRUE(row.inputs.empty());
    EXPECT_EQ(row.outputs, std::vector<double>{4});

    fake.Reply("query getnextrow D", 1, "inputs 3");
    // A number without braces is not a list, so the reply is malformed and throws.
    EXPECT_THROW(client.QueryNextRow("D", row), ClientError);
    fake.Reply("query getnextrow D", -1, "D does not exist");
    EXPECT_EQ(client.QueryNextRow("D", row), -1);
}

// Checks the six getters, which differ in the statistic they ask for and in the side, inputs or
// outputs, that they switch on.
TEST(NB3Lib, Statistics) {
    FakeEngine fake;
    NB3Lib client(fake.Api());
    const struct {
        std::function<int(NB3Lib&, std::vector<double>&)> call;
        const char* command;
    } cases[] = {
        {[](NB3Lib& c, std::vector<double>& v) { return c.GetInputMaxima("S", v); },
         "query getstats max alias S inputs true outputs false"},
        {[](NB3Lib& c, std::vector<double>& v) { return c.GetOutputMaxima("S", v); },
         "query getstats max alias S inputs false outputs true"},
        {[](NB3Lib& c, std::vector<double>& v) { return c.GetInputMinima("S", v); },
         "query getstats min alias S inputs true outputs false"},
        {[](NB3Lib& c, std::vector<double>& v) { return c.GetOutputMinima("S", v); },
         "query getstats min alias S inputs false outputs true"},
        {[](NB3Lib& c, std::vector<double>& v) { return c.GetInputAverages("S", v); },
         "query getstats average alias S inputs true outputs false"},
        {[](NB3Lib& c, std::vector<double>& v) { return c.GetOutputAverages("S", v); },
         "query getstats average alias S inputs false outputs true"},
    };
    for (const auto& c : cases) {
        // One fake serves all rows of this table, so the commands of the row before must go first.
        fake.commands.clear();
        // The side is read from the expected command, which then decides the key and values of the
        // scripted reply. An output row gets "outputs {7}", and "inputs {1}" as its wrong key.
        const bool inputs = std::string(c.command).find("inputs true") != std::string::npos;
        fake.Reply(c.command, 1, inputs ? "inputs {0.93, 12.5}" : "outputs {7}");
        std::vector<double> values;
        ASSERT_EQ(c.call(client, values), SUCCESS) << c.command;
        EXPECT_EQ(fake.commands, std::vector<std::string>{c.command});
        EXPECT_EQ(values, inputs ? (std::vector<double>{0.93, 12.5}) : std::vector<double>{7});
        // The wrong key in the reply: not found, no exception.
        fake.Reply(c.command, 1, inputs ? "outputs {1}" : "inputs {1}");
        // Callers must check this code: here a missing key is returned, where the structure
        // queries throw for a missing field.
        EXPECT_EQ(c.call(client, values), PARSE_NOT_FOUND);
        fake.Reply(c.command, -1, "S does not exist");
        EXPECT_EQ(c.call(client, values), -1);
    }
}

// The first size is the input and the last is the output, so a list with fewer than two entries
// cannot describe a network. The layer counts given match the lists, which leaves the short list
// as the reason for the throw.
TEST(NB3Lib, MLPNeedsInputAndOutputSizes) {
    FakeEngine fake;
    NB3Lib client(fake.Api());
    EXPECT_THROW(client.CreateMLPNetwork("M", 1, {3}, true), ClientError);
    EXPECT_THROW(client.CreateMLPNetwork("M", 0, {}, true), ClientError);
    // The throw must come before anything is sent, so the engine is left untouched.
    EXPECT_TRUE(fake.commands.empty());
}

// The engine reads a file name up to its first ")" and a command up to a line
// break: such a name is refused before any command goes, by every file command.
TEST(NB3Lib, FileNamesNoCommandCanCarryAreNotSent) {
    using FileCommand = int (NB3Lib::*)(const std::string&, const std::string&);
    // One pointer type fits because these twelve methods share the signature (alias, file name).
    // The list is kept by hand: a new file command is covered only once it is added here.
    const FileCommand commands[] = {
        &NB3Lib::SaveMLPNetwork,     &NB3Lib::LoadMLPNetwork,     &NB3Lib::SaveNerixNetwork, &NB3Lib::LoadNerixNetwork,
        &NB3Lib::SaveNerixLabels,    &NB3Lib::LoadNerixLabels,    &NB3Lib::SaveFuzzyRules,   &NB3Lib::LoadFuzzyRules,
        &NB3Lib::SaveKohonenNetwork, &NB3Lib::LoadKohonenNetwork, &NB3Lib::SaveDataSet,      &NB3Lib::LoadDataSet};
    // The position of the bad character varies: ")" in the middle and alone, a line feed inside
    // and a carriage return at the end, which a check of one place or one kind of break would
    // miss.
    const struct {
        const char* name;
        const char* reason;
    } names[] = {{"x) y.wgt", "File names with ')' cannot be used"},
                 {")", "File names with ')' cannot be used"},
                 {"x\ny.wgt", "File names with a line break cannot be used"},
                 {"x.wgt\r", "File names with a line break cannot be used"}};
    for (const auto& name : names) {
        // The check can be asked without a client and returns the reason, or an empty string for a
        // usable name. The commands below must throw with this same text.
        EXPECT_EQ(NB3Lib::UnusableFileName(name.name), name.reason) << name.name;
        for (const FileCommand command : commands) {
            FakeEngine fake;
            NB3Lib client(fake.Api());
            try {
                (client.*command)("A", name.name);
                // Reached only if the call did not throw. It reports the command that slipped
                // through, and guards against reading the front of an empty list.
                ADD_FAILURE() << "sent " << (fake.commands.empty() ? "" : fake.commands.front());
            } catch (const ClientError& e) {
                EXPECT_STREQ(e.what(), name.reason);
            }
            // Holds on both paths, so a command that is sent first and refused afterwards still
            // fails.
            EXPECT_TRUE(fake.commands.empty());
        }
    }
    // Blanks, "(" and other bytes stay ordinary characters of a name.
    for (const char* name : {"my net.wgt", "a(b.wgt", "/tmp/a b/\xc3\xa9.wgt"})
        EXPECT_EQ(NB3Lib::UnusableFileName(name), "") << name;
}

TEST(NB3Lib, RealsIgnoreTheLocale) {
    // A locale with a decimal comma, when the system has one.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the string that the returned
    // pointer refers to.
    const std::string saved = previous ? previous : "C";
    bool comma = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            // Stops at the first locale the system accepts, which stays in force for the calls
            // below.
            comma = true;
            break;
        }
    FakeEngine fake;
    NB3Lib client(fake.Api());
    // The return code does not matter here; the command text is what is checked. With a decimal
    // comma 0.1 would become "0,1", and commas already separate the entries of lists in commands.
    client.TrainBP("T", "D", 1, 0.1, 0.8, 0.001, true);
    double read = 0;
    // Checks the reading direction: a parser that follows the locale would stop at the point and
    // read 0.
    const bool parsed = TryParseReal("0.25", read);
    // Restored before the first expectation, because the locale belongs to the whole process and
    // would otherwise reach later tests. This is also why the parse result is kept in a variable.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(fake.commands[0], "train alias T data D epochs 1 LearningRate 0.1 Momentum 0.8 terminating 0.001 mode batch");
    EXPECT_TRUE(parsed);
    EXPECT_EQ(read, 0.25);
    // Without such a locale the checks above pass even for code that depends on the locale, so the
    // log says that the run proved less.
    if (!comma) GTEST_LOG_(INFO) << "no decimal-comma locale installed; checked in the C locale only";
}

} // namespace
} // namespace quillon
