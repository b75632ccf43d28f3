// The data-set commands through TInterpreter::ExecuteCommand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "interp/CommandFixtures.h"
#include "interp/TestFiles.h"
#include "nbcore/data/Data.h"

using namespace nimbrel;
using nimbrel::testing::ReadFile;
using nimbrel::testing::ScratchDir;
using nimbrel::testing::WriteFile;

namespace {

// Replies are compared as one string here: the code, a colon and the text, as in "1: Data" or "-1:
// x does not exist". A command that succeeds without a text gives just "0".
class DataCommands : public nimbrel::testing::CommandReplies {
protected:
    // Moves the set's read cursor on, so repeated calls walk through the rows and the order of
    // calls in a test matters.
    std::string Next(const std::string& alias) { return Run("query getnextrow " + alias); }
    // An object of another kind, for the kind tests.
    void RegisterTrainer(const std::string& alias) { interp.Register(alias, std::make_shared<int>(0), TYPE_BP); }

    // Runs the lines in order against the same interpreter, so an accepted line affects those
    // after it. The line is printed on failure to identify the case.
    void Expect(const std::vector<Case>& cases) {
        for (const auto& c : cases) EXPECT_EQ(Run(c.line), c.reply) << c.line;
    }

    ScratchDir dir;
};

TEST_F(DataCommands, CreateData) {
    Ok("create Data alias d inputs 2 outputs 1 rows 3 labels on");
    EXPECT_EQ(Structure("d"), "1: inputs 2 outputs 1 rows 3 datarows 0 labels on");
    // Keywords and switch values are accepted in either case, and the alias stored as Plain is
    // found as plain.
    Ok("CREATE data alias Plain inputs 0 outputs 4 rows 100 labels FALSE");
    EXPECT_EQ(Structure("plain"), "1: inputs 0 outputs 4 rows 100 datarows 0 labels off");
    EXPECT_EQ(Run("query classof d"), "1: Data");
    // A tag without a value, as in the second line, counts as missing, and so does a labels switch
    // that is neither on nor off. In the last line each count fits 32 bits by itself, but 4e9
    // columns times 2e9 rows of doubles need about 6.4e19 bytes, more than 64 bits can count.
    Expect({
        {"create Data inputs 2 outputs 1 rows 3 labels on", "-1: tag alias not found"},
        {"create Data alias", "-1: tag alias not found"},
        {"create Data alias data inputs 2 outputs 1 rows 3 labels on", "-1: data is a reserved word"},
        {"create Data alias D inputs 2 outputs 1 rows 3 labels on", "-1: alias D already exists"},
        {"create Data alias e outputs 1 rows 3 labels on", "-1: tag inputs not found"},
        {"create Data alias e inputs 2 rows 3 labels on", "-1: tag outputs not found"},
        {"create Data alias e inputs 2 outputs 1 labels on", "-1: tag rows not found"},
        {"create Data alias e inputs 2 outputs 1 rows 3", "-1: tag labels not found"},
        {"create Data alias e inputs 2 outputs 1 rows 3 labels maybe", "-1: tag labels not found"},
        // a set that could hold nothing, or counts below zero, are refused
        {"create Data alias e inputs -2 outputs 1 rows 3 labels off", "-1: inputs must not be negative"},
        {"create Data alias e inputs 2 outputs -1 rows 3 labels off", "-1: outputs must not be negative"},
        {"create Data alias e inputs 2 outputs 1 rows 0 labels off", "-1: rows must be at least 1"},
        {"create Data alias e inputs 2 outputs 1 rows -5 labels off", "-1: rows must be at least 1"},
        {"create Data alias e inputs 2 outputs 1 rows 99999999999 labels off",
         "-1: value 99999999999 of tag rows is out of range"},
        {"create Data alias e inputs 2000000000 outputs 2000000000 rows 2000000000 labels off",
         "-1: Data set too large Bad Parameter Data::Data"},
    });
    // The alias e was used by most of the refused lines, so this shows that they registered
    // nothing.
    EXPECT_EQ(Run("query aliasexists e"), "1: false");
}

TEST_F(DataCommands, AppendBuildsRowsWithLabels) {
    Ok("create Data alias d inputs 2 outputs 1 rows 5 labels on");
    // No weights are given, so each label gets weight 1.
    Ok("append alias d inputs {1, 2} outputs {3} labels {a, b}");
    // Blanks around a name are dropped: " a " is stored as a.
    Ok("append alias d inputs {4, 5} outputs {6} labels { a , b } labelweights {0.5, 2}");
    // A repeated name is merged into one label whose weight is the sum, 1 + 2 = 3.
    Ok("append alias d inputs {7, 8} outputs {9} labels {a, a} labelweights {1, 2}");
    Ok("append alias d inputs {1.5, -2e0} outputs {1e-20}");
    // Puts the cursor back so that the next read gives the oldest row.
    Ok("resetdata alias d");
    EXPECT_EQ(Next("d"), "1: inputs {1, 2} outputs {3} labels {a, b} labelweights {1, 1}");
    EXPECT_EQ(Next("d"), "1: inputs {4, 5} outputs {6} labels {a, b} labelweights {0.5, 2}");
    EXPECT_EQ(Next("d"), "1: inputs {7, 8} outputs {9} labels {a} labelweights {3}");
    // A row stored without labels answers without the two label parts, although the set is
    // labelled.
    EXPECT_EQ(Next("d"), "1: inputs {1.5, -2} outputs {1e-20}");
    // Four of five slots are filled, and the fifth read returns to the first row: the cursor wraps
    // at the rows held, not at the slots.
    EXPECT_EQ(Next("d"), "1: inputs {1, 2} outputs {3} labels {a, b} labelweights {1, 1}");

    // a part not given keeps the slot's values: zeros in a set never full
    Ok("create Data alias o inputs 2 outputs 1 rows 3 labels off");
    Ok("append alias o outputs {1}");
    Ok("append alias o inputs {0.1, 0.2}");
    Ok("resetdata alias o");
    EXPECT_EQ(Next("o"), "1: inputs {0, 0} outputs {1}");
    EXPECT_EQ(Next("o"), "1: inputs {0.1, 0.2} outputs {0}");

    // a set without inputs begins its reply with the blank before "outputs"
    Ok("create Data alias n inputs 0 outputs 2 rows 1 labels off");
    Ok("append alias n outputs {0.333333333333333, 2}");
    // Replies carry 12 significant digits, so the 15 digits given come back shortened. No reset is
    // needed, as there is just one row to read.
    EXPECT_EQ(Next("n"), "1:  outputs {0.333333333333, 2}");
}

TEST_F(DataCommands, AppendRefusalsChangeNothing) {
    Ok("create Data alias d inputs 2 outputs 1 rows 3 labels on");
    // One good row goes in first, so the checks at the end can tell an unchanged set from an empty
    // one.
    Ok("append alias d inputs {1, 2} outputs {3} labels {a}");
    RegisterTrainer("trainer");
    // The refused lines include some whose inputs are right and whose outputs or labels are not,
    // so a row must be judged as a whole before it counts. The label literal with \x01 is split in
    // two because the b after it would otherwise be read as a further hex digit. The value 1e999
    // is written correctly but exceeds the range of a double.
    Expect({
        {"append inputs {1, 2}", "-1: tag alias not found"},
        {"append alias rows inputs {1, 2}", "-1: rows is a reserved word"},
        {"append alias x inputs {1, 2}", "-1: object x does not exist"},
        {"append alias trainer inputs {1, 2}", "-1: trainer is not of type Data"},
        {"append alias d inputs 1, 2", "-1: bad array format"},
        {"append alias d inputs {1, 2} outputs 3", "-1: bad array format"},
        {"append alias d inputs {1, 2} labels a", "-1: bad array format"},
        {"append alias d inputs {1, 2} labels {a} labelweights 2", "-1: bad array format"},
        {"append alias d inputs {1, 2", "-1: bad array format"},
        // lists of another length than the set's counts, weights not one per label
        {"append alias d inputs {1}", "-1: too few values in inputs (2 needed)"},
        {"append alias d inputs {1, 2} outputs {}", "-1: too few values in outputs (1 needed)"},
        {"append alias d labels {a, b} labelweights {1}", "-1: too few values in labelweights (2 needed)"},
        {"append alias d inputs {4, 5, 6} outputs {7}", "-1: too many values in inputs (2 needed)"},
        {"append alias d inputs {4, 5} outputs {7, 8}", "-1: too many values in outputs (1 needed)"},
        // names the data-set file could not hold as one word
        {"append alias d inputs {1, 2} labels {a b}", "-1: Invalid label name Bad Parameter TLabelList::AppendLabel"},
        {"append alias d inputs {1, 2} labels {a, }", "-1: Invalid label name Bad Parameter TLabelList::AppendLabel"},
        {"append alias d inputs {1, 2} labels {x=1}", "-1: Invalid label name Bad Parameter TLabelList::AppendLabel"},
        {"append alias d inputs {1, 2} labels {a\x01" "b}", "-1: Invalid label name Bad Parameter TLabelList::AppendLabel"},
        // a reply's "{a, b}" list ends at the first "}": a name cannot hold one
        {"append alias d inputs {1, 2} labels {ok, b{x}}", "-1: bad array format"},
        {"append alias d inputs {1, 2} labels {ok, b}x}", "-1: bad array format"},
        {"append alias d inputs {1, 1e999}", "-1: value 1e999 of tag inputs is out of range"},
    });
    // Still one row held: no refused append took a slot.
    EXPECT_EQ(Structure("d"), "1: inputs 2 outputs 1 rows 3 datarows 1 labels on");
    Ok("resetdata alias d");
    EXPECT_EQ(Next("d"), "1: inputs {1, 2} outputs {3} labels {a} labelweights {1}");
}

// A label list ends at its first "}" when a blank, a comma or the end of the
// line follows it, as the lists of a reply do; a "{" inside is a name's own.
TEST_F(DataCommands, LabelListsEndAtTheirFirstBrace) {
    // With a single slot each accepted append replaces the row before it, so the row read back
    // belongs to the case just run.
    Ok("create Data alias d inputs 1 outputs 0 rows 1 labels on");
    // The labels part of an "append", and the row it stores or the refusal.
    const std::vector<Case> cases = {
        {"labels {a, b}, labelweights {1, 2}", "1: inputs {1} labels {a, b} labelweights {1, 2}"},
        {"labels {c},", "1: inputs {1} labels {c} labelweights {1}"},
        {"labels {c}, labelweights {0.5},", "1: inputs {1} labels {c} labelweights {0.5}"},
        {"labels {b{x}", "1: inputs {1} labels {b{x} labelweights {1}"},
        {"labels {b{x}, labelweights {2}", "1: inputs {1} labels {b{x} labelweights {2}"},
        {"labels {a}\t", "1: inputs {1} labels {a} labelweights {1}"},
        {"labels {a}x, b", "-1: bad array format"},
        {"labels {a};", "-1: bad array format"},
        {"labels {a}}, b", "-1: bad array format"},
    };
    for (const Case& c : cases) {
        std::string reply = Run("append alias d inputs {1} " + c.line);
        // A plain "0" means the row was stored, so the row is fetched for the comparison; a
        // refusal is compared as it stands.
        if (reply == "0") {
            Ok("resetdata alias d");
            reply = Next("d");
        }
        EXPECT_EQ(reply, c.reply) << c.line;
    }
}

TEST_F(DataCommands, RingOfRowsResetAndPurge) {
    Ok("create Data alias d inputs 1 outputs 0 rows 3 labels off");
    // Four rows go into three slots, so the fourth overwrites the first and the oldest row left is
    // 2.
    for (int i = 1; i <= 4; ++i) Ok("append alias d inputs {" + std::to_string(i) + "}");
    EXPECT_EQ(Structure("d"), "1: inputs 1 outputs 0 rows 3 datarows 3 labels off");
    Ok("resetdata alias d");
    EXPECT_EQ(Next("d"), "1: inputs {2}");
    EXPECT_EQ(Next("d"), "1: inputs {3}");
    EXPECT_EQ(Next("d"), "1: inputs {4}");
    // After the newest row the cursor returns to the oldest one held.
    EXPECT_EQ(Next("d"), "1: inputs {2}");

    // Drops the rows but keeps the shape and the three slots, so the set can be filled again
    // below.
    Ok("purgedata alias d");
    EXPECT_EQ(Structure("d"), "1: inputs 1 outputs 0 rows 3 datarows 0 labels off");
    // Reading an empty set is an error, not an empty reply.
    EXPECT_EQ(Next("d"), "-1: Data set holds no rows Bad Parameter Data::GetNextRow");
    Ok("append alias d inputs {9}");
    Ok("resetdata alias d");
    EXPECT_EQ(Next("d"), "1: inputs {9}");

    RegisterTrainer("trainer");
    // Both commands must give the same texts. The first case is the bare command word, which lacks
    // its alias tag.
    for (const char* cmd : {"resetdata", "purgedata"}) {
        const std::string c = cmd;
        Expect({
            {c, "-1: tag alias not found"},
            {c + " alias Kohonen", "-1: Kohonen is a reserved word"},
            {c + " alias x", "-1: x does not exist"},
            {c + " alias trainer", "-1: trainer is not of type Data"},
        });
    }
    // For an object that is not a data set, structureof answers "0" without a text, whereas
    // getnextrow refuses it.
    Expect({
        {"query getnextrow rows", "-1: rows is a reserved word"},
        {"query getnextrow x", "-1: x does not exist"},
        {"query getnextrow trainer", "-1: trainer is not of type Data"},
        {"query structureof trainer", "0"},
    });
}

TEST_F(DataCommands, SaveAndLoadRoundTrip) {
    Ok("create Data alias d inputs 2 outputs 0 rows 3 labels on");
    // The fourth row overwrites the first, so the ring's oldest row no longer sits in its first
    // slot when the set is saved.
    for (const char* row : {"{1, 2} labels {a}", "{3, 4} labels {b, c} labelweights {0.5, 0.25}", "{5, 6}",
                            "{7, 8} labels {z}"})
        Ok(std::string("append alias d inputs ") + row);
    const std::string file = dir.File("d.dat");
    // The blanks inside the parentheses are not part of the path: the file is then read under the
    // plain name.
    Ok("save Data alias d filename ( " + file + " )");
    // The text must match to the character. Rows are written from oldest to newest, starting with
    // 3 4. A label of weight 1 is written as its name alone, other weights get nine decimals, and
    // a row without labels still gets an empty pair of brackets.
    EXPECT_EQ(ReadFile(file),
              "[FormatVersion = 1.0]\n\n[DataSet]\n[Rows = 3]\n[Inputs = 2]\n[ExpectedOutputs = Labels]\n"
              "[GeneratedOutputs = 0]\n[Error = 0]\n\n[Data]\n"
              "3 4   [b=0.500000000 c=0.250000000 ] \n5 6   [] \n7 8   [z ] \n"
              "[~Data]\n\n[~DataSet]\n");
    Ok("load Data alias e filename (" + file + ")");
    EXPECT_EQ(Structure("e"), "1: inputs 2 outputs 0 rows 3 datarows 3 labels on");
    Ok("resetdata alias d");
    Ok("resetdata alias e");
    // Both sets were reset, so equal replies row by row show that values, labels, weights and
    // order survived the file.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Next("e"), Next("d"));

    // the loaded set's cursor is on slot 0: the first read gives the second row
    Ok("load Data alias f filename (" + file + ")");
    EXPECT_EQ(Next("f"), "1: inputs {5, 6}");
}

TEST_F(DataCommands, SaveRefusals) {
    Ok("create Data alias d inputs 1 outputs 1 rows 2 labels off");
    Ok("create Data alias lab inputs 1 outputs 1 rows 2 labels on");
    RegisterTrainer("trainer");
    const std::string old = dir.File("old.dat");
    // Known contents, so that a refused save which had already truncated or rewritten the file
    // would show up below.
    WriteFile(old, "keep me");
    // Faults in the command itself answer -1, while a failed save passes on a code of its own,
    // such as -81 or -83. The error text repeats the name as it stood between the parentheses,
    // which is why the directory case has a blank on either side of the path.
    Expect({
        {"save Data filename (x.dat)", "-1: tag alias not found"},
        {"save Data alias save filename (x.dat)", "-1: save is a reserved word"},
        {"save Data alias x filename (x.dat)", "-1: object not found"},
        {"save Data alias trainer filename (x.dat)", "-1: object not type data"},
        {"save Data alias d", "-1: cannot find tag filename or bad format"},
        {"save Data alias d filename x.dat", "-1: cannot find tag filename or bad format"},
        {"save Data alias d filename (x.dat", "-1: cannot find tag filename or bad format"},
        // the file cannot be created: the writer's code, the name as written
        // and the reason
        {"save Data alias d filename (" + dir.File("no/out.dat") + ")",
         "-81: cannot save to file " + dir.File("no/out.dat") + ": No such file or directory"},
        {"save Data alias d filename ( " + dir.Path().string() + " )",
         "-81: cannot save to file  " + dir.Path().string() + " : Is a directory"},
        // a labelled set with outputs has no place for them in the file
        {"save Data alias lab filename (" + old + ")", "-83: cannot save to file " + old},
    });
    EXPECT_EQ(ReadFile(old), "keep me");

    // A value that is not finite could not be read back: the refusal says so.
    for (const double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        // The first row is finite and the second is not, so the fault lies beyond the first row.
        // The refusal must still leave the old file as it was.
        auto set = std::make_shared<Data>(2, 1, 1, false);
        const double in[] = {1.0}, out[] = {bad};
        set->AddRow(in, in, nullptr);
        set->AddRow(in, out, nullptr);
        // Frees the alias for the second pass, which registers a new set under the same name.
        interp.Remove("odd");
        interp.Register("odd", set, TYPE_DATA);
        Expect({{"save Data alias odd filename (" + old + ")",
                 "-83: cannot save to file " + old + ": the data set holds a value that is not a finite number"}});
    }
    EXPECT_EQ(ReadFile(old), "keep me");
}

TEST_F(DataCommands, LoadRefusals) {
    Ok("create Data alias d inputs 1 outputs 1 rows 2 labels off");
    const std::string bad = dir.File("bad.dat");
    WriteFile(bad, "[Data]");
    const std::string labelsIn = dir.File("labin.dat");
    // Declares the inputs to be labels, which the reader refuses while still in the header.
    WriteFile(labelsIn, "[DataSet][Rows=1][Inputs=Labels][Data]");
    const std::string twoSets = dir.File("two.dat");
    // This file exists, yet the reply is the same text as for a file that cannot be opened.
    WriteFile(twoSets, "[DataSet][Rows=1][Inputs=1][ExpectedOutputs=0][GeneratedOutputs=0][Error=1][Data]1 2 "
                       "[~Data][~DataSet]");
    const std::string future = dir.File("future.dat");
    // The save command writes version 1.0; a file that states 2.0 is refused by its version.
    WriteFile(future, "[FormatVersion = 2.0]\n[DataSet]");
    // This file is never created. The reply gives its path without the surrounding blanks, unlike
    // the text of a failed save.
    const std::string missing = dir.File("in.dat");
    Expect({
        {"load Data filename (" + bad + ")", "-1: cannot find tag alias"},
        {"load Data alias load filename (" + bad + ")", "-1: load is a reserved word"},
        {"load Data alias D filename (" + bad + ")", "-1: alias already exists"},
        {"load Data alias e", "-1: tag filename not found"},
        {"load Data alias e filename ( " + missing + " )", "-1: Unable to open data file " + missing},
        {"load Data alias e filename (" + twoSets + ")", "-1: Unable to open data file " + twoSets},
        // reader faults: the tokenizer's message, or the exception's three texts
        {"load Data alias e filename (" + bad + ")", "-1: [DATASET] expected"},
        {"load Data alias e filename (" + future + ")", "-1: Illegal Format Version"},
        {"load Data alias e filename (" + labelsIn + ")", "-1: No labels in inputs  Filer::ReadHeader"},
    });
    // Neither a failed open nor a fault found while reading leaves an object under the alias.
    EXPECT_EQ(Run("query aliasexists e"), "1: false");
}

TEST_F(DataCommands, EmptyFileSetOfHugeWidthIsReadSafely) {
    const std::string wide = dir.File("wide.dat");
    // A file may declare no rows, which create refuses. With 0 rows the set needs no room for
    // values, however wide a row would be, so loading must not reserve space by the width alone.
    WriteFile(wide, "[DataSet][Rows=0][Inputs=2000000000][ExpectedOutputs=2000000000][Data][~Data][~DataSet]");
    Ok("load Data alias w filename (" + wide + ")");
    EXPECT_EQ(Structure("w"), "1: inputs 2000000000 outputs 2000000000 rows 0 datarows 0 labels off");
    EXPECT_EQ(Next("w"), "-1: Data set holds no rows Bad Parameter Data::GetNextRow");
    // The count is compared with the width before anything is stored; the empty list falls short
    // of 2000000000 values.
    EXPECT_EQ(Run("append alias w outputs {}"), "-1: too few values in outputs (2000000000 needed)");
    Ok("resetdata alias w");
    Ok("purgedata alias w");
    // Writes over the file the set was loaded from; a set without rows can be saved.
    Ok("save Data alias w filename (" + wide + ")");
}

TEST_F(DataCommands, CopyMakesAnIndependentSet) {
    Ok("create Data alias d inputs 1 outputs 0 rows 4 labels on");
    Ok("append alias d inputs {1} labels {a}");
    Ok("copy source d destination e");
    EXPECT_EQ(Run("query classof e"), "1: Data");
    // Goes to the copy alone, so the counts below must differ: 1 row in d and 2 in e, both with 4
    // slots.
    Ok("append alias e inputs {2} labels {b}");
    EXPECT_EQ(Structure("d"), "1: inputs 1 outputs 0 rows 4 datarows 1 labels on");
    EXPECT_EQ(Structure("e"), "1: inputs 1 outputs 0 rows 4 datarows 2 labels on");
    // The source is destroyed before the copy is read, so the copy must hold its own values and
    // labels.
    Ok("destroy d");
    Ok("resetdata alias e");
    EXPECT_EQ(Next("e"), "1: inputs {1} labels {a} labelweights {1}");
    // Aliases are compared without regard to case, so E collides with the source itself, and the
    // text repeats the name as typed.
    EXPECT_EQ(Run("copy source e destination E"), "-1: E already exists");
}

} // namespace
