// The network commands through TInterpreter::ExecuteCommand.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "interp/CommandFixtures.h"
#include "interp/TestFiles.h"
#include "interp/core/Tokeniser.h"
#include "nbcore/base/Random.h"
#include "nbcore/data/Data.h"
#include "nbcore/filehandler/NetworkFiler.h"
#include "nbcore/kohonen/KohonenNetwork.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/neuralnets/MLPNetwork.h"

using namespace nimbrel;
using nimbrel::testing::ReadFile;
using nimbrel::testing::ScratchDir;
using nimbrel::testing::WriteFile;

namespace {

// NIMBREL_SOURCE_DIR has to be defined by the build, so that the files are found whatever the
// working directory is.
std::string Golden(const char* name) { return std::string(NIMBREL_SOURCE_DIR) + "/tests/data/netfile/" + name; }

// Replies are compared as one text: the return code and, after a colon, the result or the error,
// as in "1: MLP" or "-1: alias tag not found". A success without a result is "0" alone.
class NetworkCommands : public nimbrel::testing::CommandReplies {
protected:
    // Every failing case leaves the registry as it was.
    void Expect(const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            // Taken anew for each case, so a refused line that registers or removes a name is
            // caught at that line.
            const auto before = interp.Names();
            EXPECT_EQ(Run(c.line), c.reply) << c.line;
            // The expected reply decides, not the one received, so the names are compared even
            // when a line that should fail succeeds.
            if (c.reply != "0") {
                EXPECT_EQ(interp.Names(), before) << c.line;
            }
        }
    }
    void Load(const std::string& alias, const char* golden) {
        // File names are given in parentheses. The word MLP does not limit what is loaded, so this
        // helper also serves for the Nerix and Kohonen files.
        Ok("load MLP alias " + alias + " filename (" + Golden(golden) + ")");
    }
    // A data set of 2 inputs holding the rows given.
    void MakeData(const std::string& alias, const std::vector<std::string>& rows, int inputs = 2) {
        // At least one row of room is asked for, even when no rows are given. An empty list thus
        // makes a valid set with rows 1 and no data in it.
        Ok("create Data alias " + alias + " inputs " + std::to_string(inputs) + " outputs 0 rows " +
           std::to_string(std::max<size_t>(rows.size(), 1)) + " labels off");
        // Each row is already written as a list in braces, such as {0.3, 0.9}, and goes into the
        // command line unchanged.
        for (const auto& r : rows) Ok("append alias " + alias + " inputs " + r);
    }
    template <class T>
    std::shared_ptr<T> Object(const std::string& alias) {
        // The pointer is shared with the registry, so a write through it changes the network that
        // later commands use.
        return interp.Find(alias)->Get<T>();
    }

    // Files written here are separate from the golden ones, which the tests only read.
    ScratchDir dir;
};

TEST_F(NetworkCommands, CreateMLP) {
    // The number of layers counts the input and output layers, so the hidden list needs two
    // entries fewer: one for 3 layers, none for 2 and three for 5.
    Ok("create MLP alias m inputs 4 layers 3 hidden {5} outputs 2 bias on");
    EXPECT_EQ(Run("query classof m"), "1: MLP");
    EXPECT_EQ(Structure("m"), "1: layers 3 inputs 4 hidden {5} outputs 2 bias on");
    // Without hidden layers the list is empty.
    Ok("create MLP alias flat inputs 2 layers 2 hidden {} outputs 1 bias off");
    EXPECT_EQ(Structure("flat"), "1: layers 2 inputs 2 hidden {} outputs 1 bias off");
    Ok("create MLP alias deep inputs 3 layers 5 hidden {4, 3, 2} outputs 1 bias true");
    EXPECT_EQ(Structure("deep"), "1: layers 5 inputs 3 hidden {4, 3, 2} outputs 1 bias on");
    // M against the existing m shows that aliases ignore case, and an alias tag without a value
    // counts as missing. Four layers with {3} fail because two hidden sizes are needed. The sizes
    // 0 and -2 pass the command's own checks and are refused by the network's constructor, whose
    // reply therefore ends with the kind of error and the place.
    Expect({
        {"create MLP inputs 2 layers 2 hidden {} outputs 1 bias on", "-1: alias tag not found"},
        {"create MLP alias", "-1: alias tag not found"},
        {"create MLP alias rows inputs 2 layers 2 hidden {} outputs 1 bias on", "-1: rows is a reserved word"},
        {"create MLP alias M inputs 2 layers 2 hidden {} outputs 1 bias on", "-1: alias already exists"},
        {"create MLP alias n layers 2 hidden {} outputs 1 bias on", "-1: number of inputs not specified"},
        {"create MLP alias n inputs 2 hidden {} outputs 1 bias on", "-1: number of layers not specified"},
        {"create MLP alias n inputs 2 layers 4 hidden {3} outputs 1 bias on",
         "-1: number of hidden nodes not specified or bad format"},
        {"create MLP alias n inputs 2 layers 3 outputs 1 bias on", "-1: number of hidden nodes not specified or bad format"},
        {"create MLP alias n inputs 2 layers 3 hidden 5 outputs 1 bias on",
         "-1: number of hidden nodes not specified or bad format"},
        {"create MLP alias n inputs 2 layers 3 hidden {5} bias on", "-1: number of outputs not specified"},
        {"create MLP alias n inputs 2 layers 3 hidden {5} outputs 1", "-1: tag bias not found"},
        {"create MLP alias n inputs 2 layers 3 hidden {5} outputs 1 bias perhaps", "-1: bad argument to tag bias"},
        {"create MLP alias n inputs 2 layers 3 hidden {0} outputs 1 bias on",
         "-1: Invalid layer size: 0 Bad Parameter TMLPNetwork::TMLPNetwork"},
        {"create MLP alias n inputs -2 layers 2 hidden {} outputs 1 bias on",
         "-1: Invalid layer size: -2 Bad Parameter TMLPNetwork::TMLPNetwork"},
    });
}

// Finds the seed by trying each second in which the command can have run and rebuilding the
// network from it.
TEST_F(NetworkCommands, CreateMLPSeedsFromTheClock) {
    using namespace std::chrono;
    const auto seconds = [] { return duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count(); };
    // The clock is read on both sides of the command, because a second may turn while it runs.
    // With readings of 100 and 101 both seeds are tried; one reading alone could miss the right
    // one.
    const auto before = seconds();
    Ok("create MLP alias m inputs 2 layers 3 hidden {3} outputs 1 bias on");
    const auto after = seconds();
    auto net = Object<TMLPNetwork>("m");
    // Sized from the network itself, since the reading call fills the buffer without being told
    // its length.
    std::vector<double> weights(static_cast<size_t>(net->GetNumWeights(1)));
    net->GetWeights(weights.data(), 1);
    bool matched = false;
    for (auto t = before; t <= after && !matched; ++t) {
        TMLPNetwork expected(3, {2, 3, 1}, true);
        // Seeding comes directly before the weights are drawn, so that the sequence starts with
        // the first weight. The cast gives the seed its 32-bit width.
        SRand(static_cast<uint32_t>(t));
        expected.RandomizeWeights(-1.0, 1.0);
        std::vector<double> w(weights.size());
        expected.GetWeights(w.data(), 1);
        // Exact comparison is right here: the same seed and the same order of draws give identical
        // doubles.
        matched = w == weights;
    }
    EXPECT_TRUE(matched);
    for (double w : weights) {
        EXPECT_GE(w, -1.0);
        // The upper end is excluded, unlike the lower one.
        EXPECT_LT(w, 1.0);
    }
}

TEST_F(NetworkCommands, CreateNerix) {
    // The condition list has one entry for each input and the action list one for each output, so
    // their lengths must be 2 and 1 here.
    Ok("create Nerix alias f inputs 2 condition {3, 3} rules 5 outputs 1 action {3}");
    EXPECT_EQ(Run("query classof f"), "1: Nerix");
    EXPECT_EQ(Structure("f"), "1: inputs 2 condition {3, 3} rules 5 action {3} outputs 1");
    // Random rule weights within the bounds, default centres.
    auto net = Object<TNerix>("f");
    for (double w : net->GetWeightLayer(2)) EXPECT_TRUE(w >= -1.0 && w <= 1.0);
    // The three centres of the output are spread evenly from 0 to 1 and are not random, so they
    // can be compared exactly.
    EXPECT_EQ(net->GetWeightLayer(4), (std::vector<double>{0.0, 0.5, 1.0}));
    // The tags are missed one at a time, and a list of the wrong length is refused by the command.
    // Lists of the right length with an entry of 1, and a negative number of rules, get as far as
    // the constructor and bring back its text.
    Expect({
        {"create Nerix inputs 2 condition {3, 3} rules 5 outputs 1 action {3}", "-1: tag alias not found"},
        {"create Nerix alias rules inputs 2 condition {3, 3} rules 5 outputs 1 action {3}", "-1: rules is a reserved word"},
        {"create Nerix alias F inputs 2 condition {3, 3} rules 5 outputs 1 action {3}", "-1: F already exists"},
        {"create Nerix alias g condition {3, 3} rules 5 outputs 1 action {3}", "-1: tag inputs not found"},
        {"create Nerix alias g inputs 2 rules 5 outputs 1 action {3}", "-1: tag condition not found"},
        {"create Nerix alias g inputs 2 condition {3} rules 5 outputs 1 action {3}",
         "-1: number of inputs does not match number of condition elements"},
        {"create Nerix alias g inputs 2 condition {3, 3} outputs 1 action {3}", "-1: tag rules not found"},
        {"create Nerix alias g inputs 2 condition {3, 3} rules 5 action {3}", "-1: tag outputs not found"},
        {"create Nerix alias g inputs 2 condition {3, 3} rules 5 outputs 1", "-1: unable to find tag action"},
        {"create Nerix alias g inputs 2 condition {3, 3} rules 5 outputs 1 action {3, 3}",
         "-1: number of outputs does not match number of action elements"},
        {"create Nerix alias g inputs 2 condition {1, 3} rules 5 outputs 1 action {3}",
         "-1: Must be >= 2 MF per input Bad Parameter TNerix::TNerix"},
        {"create Nerix alias g inputs 2 condition {3, 3} rules 5 outputs 1 action {1}",
         "-1: Must be >= 2 MF per output Bad Parameter TNerix::TNerix"},
        {"create Nerix alias g inputs 2 condition {3, 3} rules -1 outputs 1 action {3}",
         "-1: Invalid number of rules: -1 Bad Parameter TNerix::TNerix"},
    });
}

TEST_F(NetworkCommands, CreateKohonen) {
    // The map has as many sizes as dimensions. They are given separately and must agree.
    Ok("create Kohonen alias k inputs 3 dimensions 2 mapdim {10, 10}");
    EXPECT_EQ(Run("query classof k"), "1: Kohonen");
    EXPECT_EQ(Structure("k"), "1: inputs 3 dimensions 2 mapdim {10, 10}");
    // Three dimensions with two sizes fail in the command, while a size of 0 agrees in number and
    // is refused by the constructor.
    Expect({
        {"create Kohonen inputs 3 dimensions 2 mapdim {10, 10}", "-1: tag alias not found"},
        {"create Kohonen alias map inputs 3 dimensions 2 mapdim {10, 10}", "-1: map is a reserved word"},
        {"create Kohonen alias K inputs 3 dimensions 2 mapdim {10, 10}", "-1: K already exists"},
        {"create Kohonen alias j dimensions 2 mapdim {10, 10}", "-1: tag inputs not found"},
        {"create Kohonen alias j inputs 3 mapdim {10, 10}", "-1: tag dimensions not found"},
        {"create Kohonen alias j inputs 3 dimensions 2", "-1: tag mapdim not found"},
        {"create Kohonen alias j inputs 3 dimensions 3 mapdim {10, 10}",
         "-1: Number of dimensions does not match number of array elements"},
        {"create Kohonen alias j inputs 3 dimensions 2 mapdim {10, 0}",
         "-1: Invalid map size: 0 Bad Parameter TKohonenNetwork::TKohonenNetwork"},
    });
}

TEST_F(NetworkCommands, SaveAndLoadEveryKind) {
    for (const char* file : {"mlp.wgt", "nerix.wgt", "kohonen.wgt"}) {
        // The first letter of the file name keeps the aliases apart: n_m, n_n and n_k.
        const std::string alias = std::string("n_") + file[0];
        // The kind comes from the file, not from the command word.
        Ok("load Kohonen alias " + alias + " filename ( " + Golden(file) + " )");
        // The kind word of save is just as free as that of load: all three networks are saved as
        // Nerix here, and each file must still match its own golden one.
        Ok("save Nerix alias " + alias + " filename (" + dir.File(file) + ")");
        // The whole text is compared, so a change in number format, spacing or order of the
        // sections shows up, not just a changed weight.
        EXPECT_EQ(ReadFile(dir.File(file)), ReadFile(Golden(file))) << file;
    }
    // Asked for after the loop, to show that the three networks stand side by side in the
    // registry, each with the type its file gave.
    EXPECT_EQ(Run("query classof n_m"), "1: MLP");
    EXPECT_EQ(Run("query classof n_n"), "1: Nerix");
    EXPECT_EQ(Run("query classof n_k"), "1: Kohonen");
    EXPECT_EQ(Structure("n_m"), "1: layers 3 inputs 2 hidden {3} outputs 1 bias on");
    EXPECT_EQ(Structure("n_n"), "1: inputs 2 condition {3, 2} rules 2 action {2} outputs 1");
    EXPECT_EQ(Structure("n_k"), "1: inputs 2 dimensions 2 mapdim {3, 1}");

    // Created networks come back as they were saved.
    Ok("create Nerix alias f inputs 3 condition {2, 3, 4} rules 6 outputs 2 action {3, 2}");
    // A bare name is taken from the working directory and not from dir, which is why the two files
    // are removed by hand below.
    Ok("save Nerix alias f filename (f.wgt)");
    Ok("create Kohonen alias k inputs 3 dimensions 3 mapdim {2, 3, 4}");
    Ok("save Kohonen alias k filename (" + dir.File("k.wgt") + ")");
    Ok("load Nerix alias f2 filename (f.wgt)");
    Ok("save Nerix alias f2 filename (f2.wgt)");
    // f has random weights, so equal files mean that loading and saving again loses nothing of
    // what the first save wrote.
    EXPECT_EQ(ReadFile("f2.wgt"), ReadFile("f.wgt"));
    // Nothing else clears the working directory. The file has to stay until f2 has been loaded and
    // the two texts compared.
    std::filesystem::remove("f.wgt");
    std::filesystem::remove("f2.wgt");
    Ok("load Kohonen alias k2 filename (" + dir.File("k.wgt") + ")");
    // Three different sizes would show a change in their order, which equal ones would hide.
    EXPECT_EQ(Structure("k2"), "1: inputs 3 dimensions 3 mapdim {2, 3, 4}");
}

TEST_F(NetworkCommands, SaveRefusals) {
    Load("m", "mlp.wgt");
    // An existing object of another kind, for the line that must fail by type and not because the
    // alias is unknown.
    MakeData("d", {});
    const std::string path = dir.File("m.wgt");
    // A good save comes first, so there is a file whose text can be checked again after the
    // refusals.
    Ok("save MLP alias m filename (" + path + ")");
    // A file name without parentheses counts as no file name at all. The last line has a valid
    // network and a well-formed name, but the folder is absent, and the reply includes the
    // system's own reason.
    Expect({
        {"save MLP filename (x.wgt)", "-1: alias tag not found"},
        {"save MLP alias nobody filename (x.wgt)", "-1: object not found"},
        {"save MLP alias m", "-1: filename tag not found"},
        {"save MLP alias m filename x.wgt", "-1: filename tag not found"},
        {"save MLP alias d filename (x.wgt)", "-1: object not an ANN type"},
        // A file that cannot be written is reported, not answered with success.
        {"save MLP alias m filename (" + dir.File("no/such/folder.wgt") + ")",
         "-1: Cannot create file " + dir.File("no/such/folder.wgt") + ": No such file or directory  NetworkFiler::SaveNetwork"},
    });
    // The refused saves must leave the earlier file whole.
    EXPECT_EQ(ReadFile(path), ReadFile(Golden("mlp.wgt")));
}

TEST_F(NetworkCommands, LoadRefusals) {
    // The broken files are made from the golden one with a single change each, so that nothing
    // else in them can cause the refusal.
    WriteFile(dir.File("outputs.wgt"), [] {
        std::string t = ReadFile(Golden("mlp.wgt"));
        // The 21 characters are the length of the text being replaced. If the golden file ever
        // lost that line, find would return npos and replace would throw, so the test could not go
        // on with an unchanged file.
        t.replace(t.find("[NumberOfOutputs = 1]"), 21, "[NumberOfOutputs = 2]");
        return t;
    }());
    // The network itself is complete here; the text after its end is what must be refused.
    WriteFile(dir.File("trailing.wgt"), ReadFile(Golden("mlp.wgt")) + "extra\n");
    WriteFile(dir.File("basic.wgt"), [] {
        std::string t = ReadFile(Golden("mlp.wgt"));
        // The new name is longer than the old one, which is fine: 19 is the length of the part
        // taken out, not of the part put in.
        t.replace(t.find("[NetworkType = MLP]"), 19, "[NetworkType = Basic]");
        return t;
    }());
    Load("m", "mlp.wgt");
    // The alias is checked before the file is opened, as the lines with x.wgt show by complaining
    // about the alias alone. A missing file, unlike a save that fails, is reported without its
    // name.
    Expect({
        {"load MLP filename (x.wgt)", "-1: cannot find alias tag"},
        {"load MLP alias", "-1: cannot find alias tag"},
        {"load MLP alias recall filename (x.wgt)", "-1: recall is a reserved word"},
        {"load MLP alias M filename (x.wgt)", "-1: alias already exists"},
        {"load MLP alias n", "-1: unable to find filename tag"},
        {"load MLP alias n filename (" + dir.File("absent.wgt") + ")", "-1: Error on file open"},
        // The reader's refusals are reported as their text alone.
        {"load MLP alias n filename (" + dir.File("outputs.wgt") + ")", "-1: wrong number outputs in header"},
        {"load MLP alias n filename (" + dir.File("trailing.wgt") + ")", "-1: End Tag expected"},
        // Only the three kinds the commands know are registered.
        {"load MLP alias n filename (" + dir.File("basic.wgt") + ")", "-1: unknown network type"},
    });
    // Six of the lines above tried to load n, and none of them may have left it registered.
    EXPECT_EQ(Run("query aliasexists n"), "1: false");
}

TEST_F(NetworkCommands, RecallOfEveryKind) {
    Load("m", "mlp.wgt");
    Load("f", "nerix.wgt");
    Load("k", "kohonen.wgt");
    // The same three rows as numbers and as command text. They must be kept in step, because the
    // networks are fed from the first and the commands from the second.
    const std::vector<std::vector<double>> rows{{0.3, 0.9}, {-1.0, 2.0}, {0.75, 0.25}};
    MakeData("d", {"{0.3, 0.9}", "{-1, 2}", "{0.75, 0.25}"});

    Ok("recall network m input d output om");
    // The recalled set has room for exactly the rows of the input set and does not carry the
    // inputs along.
    EXPECT_EQ(Structure("om"), "1: inputs 0 outputs 1 rows 3 datarows 3 labels off");
    Ok("recall network f input d output of");
    EXPECT_EQ(Structure("of"), "1: inputs 0 outputs 1 rows 3 datarows 3 labels off");
    Ok("recall network k input d output ok");
    // A map differs: the inputs are kept, and the two outputs are the coordinates of the winning
    // unit, one for each dimension.
    EXPECT_EQ(Structure("ok"), "1: inputs 2 outputs 2 rows 3 datarows 3 labels off");

    // The same numbers as the networks themselves give, row by row from the first.
    for (const char* out : {"om", "of", "ok"}) Ok(std::string("resetdata alias ") + out);
    // Loaded apart from the interpreter, so the expected values do not pass through the commands
    // under test.
    auto mlp = NetworkFiler().LoadNetwork(Golden("mlp.wgt"));
    auto nerix = NetworkFiler().LoadNetwork(Golden("nerix.wgt"));
    for (const auto& row : rows) {
        // One double each is enough, as both networks have a single output.
        double a = 0, b = 0;
        mlp->Recall(row.data(), &a);
        nerix->Recall(row.data(), &b);
        // There are two blanks after the colon, one from the reply and one that the row prints
        // before its outputs when it has no inputs. The values are compared as printed, through
        // the same formatting that a data row uses.
        EXPECT_EQ(Run("query getnextrow om"), "1:  outputs " + FormatRealList(&a, 1));
        EXPECT_EQ(Run("query getnextrow of"), "1:  outputs " + FormatRealList(&b, 1));
    }
    // The winner of (0.3, 0.9) on the 3-by-1 map is unit 1, (-0.5, 0.75): coordinates (1, 0).
    EXPECT_EQ(Run("query getnextrow ok"), "1: inputs {0.3, 0.9} outputs {1, 0}");
}

TEST_F(NetworkCommands, RecallRefusals) {
    Load("m", "mlp.wgt");
    MakeData("d", {"{0.3, 0.9}"});
    // Has room for one row but holds none, which must count as empty.
    MakeData("empty", {});
    // Holds a row, so it is refused for its three columns and not for being empty.
    MakeData("wide", {"{1, 2, 3}"}, 3);
    Ok("create Data alias taken inputs 1 outputs 0 rows 1 labels off");
    // An output tag without a name is treated like a missing tag. The last two lines name valid
    // objects and fail on the contents of the data; the check of the names in Expect makes sure
    // that no o is left behind.
    Expect({
        {"recall input d output o", "-1: cannot find tag network"},
        {"recall network train input d output o", "-1: train is a reserved word"},
        {"recall network nobody input d output o", "-1: nobody does not exist"},
        {"recall network d input d output o", "-1: d is not an ANN"},
        {"recall network m output o", "-1: cannot find tag input"},
        {"recall network m input rows output o", "-1: rows is a reserved word"},
        {"recall network m input nothing output o", "-1: nothing does not exist"},
        {"recall network m input m output o", "-1: m must be type data"},
        {"recall network m input d", "-1: cannot find tag output"},
        {"recall network m input d output", "-1: cannot find tag output"},
        {"recall network m input d output save", "-1: save is a reserved word"},
        {"recall network m input d output taken", "-1: object taken already exists"},
        // Data that cannot feed the network is refused before anything is made.
        {"recall network m input empty output o", "-1: Empty data set Bad Parameter TInterpreter::Recall"},
        {"recall network m input wide output o",
         "-1: Data set has 3 input columns but the network has 2 inputs Bad Parameter TInterpreter::Recall"},
    });
}

TEST_F(NetworkCommands, CopyOfNetworks) {
    Load("m", "mlp.wgt");
    Load("f", "nerix.wgt");
    Load("k", "kohonen.wgt");
    // The command does not say what kind of object is copied; it follows the source, as the class
    // queries below show.
    Ok("copy source m destination m2");
    Ok("copy source f destination f2");
    EXPECT_EQ(Run("query classof m2"), "1: MLP");
    EXPECT_EQ(Run("query classof f2"), "1: Nerix");
    // Independent copies: a change to the copy leaves the source alone.
    *Object<TMLPNetwork>("m2")->GetConnections(2, 3).GetWeight(0, 0) = 7.0;
    // 100 is the value from the golden file. A copy that shared its connections with the source
    // would show 7 here.
    EXPECT_EQ(*Object<TMLPNetwork>("m")->GetConnections(2, 3).GetWeight(0, 0), 100.0);
    // The Nerix copy keeps its frozen centre: it saves as the source did.
    Ok("save Nerix alias f2 filename (" + dir.File("f2.wgt") + ")");
    // Comparing saved files covers what the structure query does not show, such as weights and
    // frozen states.
    EXPECT_EQ(ReadFile(dir.File("f2.wgt")), ReadFile(Golden("nerix.wgt")));
    // A Kohonen network can be loaded and saved but not copied. A taken destination is refused
    // even though both objects are networks.
    Expect({
        {"copy source k destination k2", "-1: cannot copy this type of object"},
        {"copy source m destination f", "-1: f already exists"},
    });
}

} // namespace
