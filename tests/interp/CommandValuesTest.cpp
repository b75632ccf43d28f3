// Values, names and sizes that commands must refuse rather than take as 0,
// an empty alias or memory the machine does not have.
#include <cstdio>
#include <string>
#include <vector>

#include "CommandFixtures.h"

namespace nimbrel::testing {
namespace {

// Runs command lines through an interpreter and compares their replies, to pin down which values,
// lists, names and sizes are refused and how the accepted ones are read. Before a test body runs,
// the fixture builds small data sets, networks and trainers under short aliases that the cases
// then name. Refusals go through ExpectRefused, which checks the exact reply and that the command
// left no trace; accepted lines go through Ok or Run and are mostly read back with a query. Lines
// in a test share one interpreter, so their order matters: later ones use aliases, row positions
// and memory left by earlier ones.
class CommandValues : public CommandReplies {
protected:
    // The order matters: a trainer line names its network, so the network has to be made first.
    // The data set d has room for 5 rows and holds 2, which leaves space for the append cases to
    // be refused for their values and not for want of room.
    void SetUp() override {
        // Ok asserts inside a helper, so a failing line ends that Ok call and not this loop. The
        // failure still counts as fatal in SetUp, and GoogleTest then skips the test body.
        for (const char* line : {
                 "create Data alias d inputs 2 outputs 1 rows 5 labels on",
                 "append alias d inputs {0.1, 0.9} outputs {1} labels {a}",
                 "append alias d inputs {0.8, 0.2} outputs {0} labels {b}",
                 "create MLP alias m inputs 2 layers 3 hidden {2} outputs 1 bias on",
                 "create BPTrainer alias t network m",
                 "create Nerix alias f inputs 2 condition {2, 2} rules 2 outputs 1 action {2}",
                 "create LWFTrainer alias lw network f",
                 "create GATrainer alias g network m minweight -1 maxweight 1 population 4",
                 "create Kohonen alias k inputs 2 dimensions 2 mapdim {2, 2}",
                 "create KohonenTrainer alias kt network k",
             })
            Ok(line);
    }

    // Each line must be refused with that reply and leave the registry and
    // the rows of d as they were.
    void ExpectRefused(const std::vector<Case>& cases) {
        // The state is read afresh for each case, so a line that wrongly changes something is
        // reported once and does not make the cases after it fail too.
        for (const Case& c : cases) {
            const int32_t before = interp.Count();
            // The structure reply carries the datarows count, so a row appended before the bad
            // value was noticed would show as 3 rows where there were 2. The contents of the rows
            // are not compared.
            const std::string rowsBefore = Structure("d");
            EXPECT_EQ(Run(c.line), c.reply) << c.line;
            // Catches a command that registers its new object, such as e or n, and only then finds
            // the bad value.
            EXPECT_EQ(interp.Count(), before) << c.line;
            EXPECT_EQ(Structure("d"), rowsBefore) << c.line;
        }
    }
};

// Three kinds of bad number have their own text: a word that is no decimal number (abc, 0.5x, inf,
// 0x10), a decimal too large for a double (1e999), and a number that is not an integer where one
// is needed (1.9, 3e5). C's strtod would take inf and 0x10, and would read 0.5x as 0.5, so a bare
// call to it is not enough here. A tag that ends the line has a text of its own.
TEST_F(CommandValues, WordsThatAreNoNumberAreRefusedNamingTagAndWord) {
    ExpectRefused({
        {"train alias t data d epochs x", "-1: value x of tag epochs is not a number"},
        {"train alias t data d epochs", "-1: tag epochs has no value"},
        {"train alias t data d epochs 1 LearningRate abc", "-1: value abc of tag LearningRate is not a number"},
        {"train alias t data d epochs 1 Momentum 0.5x", "-1: value 0.5x of tag Momentum is not a number"},
        {"train alias t data d epochs 1 LearningRate inf", "-1: value inf of tag LearningRate is not a number"},
        {"train alias t data d epochs 1 LearningRate 1e999", "-1: value 1e999 of tag LearningRate is out of range"},
        {"train alias lw data d epochs 1 decay 0x10", "-1: value 0x10 of tag decay is not a number"},
        {"create Data alias e inputs abc outputs 1 rows 3 labels off", "-1: value abc of tag inputs is not a number"},
        {"create Data alias e inputs 1 outputs 1 rows 3e5 labels off", "-1: value 3e5 of tag rows is not an integer"},
        {"create Data alias e inputs 1 outputs 1.9 rows 3 labels off",
         "-1: value 1.9 of tag outputs is not an integer"},
        {"create MLP alias e inputs 2 layers 3 hidden {2.5} outputs 1 bias on",
         "-1: value 2.5 of tag hidden is not an integer"},
        {"create Kohonen alias e inputs 2 dimensions 1 mapdim {nan}", "-1: value nan of tag mapdim is not a number"},
        {"renerix network f rules r ThresholdIn abc", "-1: value abc of tag ThresholdIn is not a number"},
        {"renerix network f rules r ThresholdOut 2.0abc", "-1: value 2.0abc of tag ThresholdOut is not a number"},
        {"normalise source d destination n method linear inputgmax ten inputgmin 0",
         "-1: value ten of tag inputgmax is not a number"},
        {"create GATrainer alias e network m minweight abc maxweight 1 population 4",
         "-1: value abc of tag minweight is not a number"},
        {"create GATrainer alias e network m minweight -1 maxweight 1 population 4.5",
         "-1: value 4.5 of tag population is not an integer"},
        {"train alias g data d generations 1 crossover abc", "-1: value abc of tag crossover is not a number"},
        {"train alias g data d generations 1 mutation abc", "-1: value abc of tag mutation is not a number"},
        {"train alias g data d generations 1 terminating -", "-1: value - of tag terminating is not a number"},
        {"train alias kt data d epochs 1 LearningRate 0.1 neighbourhood {1, x}",
         "-1: value x of tag neighbourhood is not a number"},
    });
}

// The data lists of append must match the column counts of d, here 2 inputs and 1 output, and a
// label needs a weight if weights are given. The bound and radius lists are refused when too
// short, with a text that ends in the name of the routine. The exact texts are compared, so
// rewording one in the engine means changing it here.
TEST_F(CommandValues, ListsRefuseBadElementsAMissingBraceAndExtraData) {
    ExpectRefused({
        {"append alias d inputs {inf, nan} outputs {1}", "-1: value inf of tag inputs is not a number"},
        {"append alias d inputs {0x10, 1} outputs {1}", "-1: value 0x10 of tag inputs is not a number"},
        {"append alias d inputs {1, 2} outputs {1} labels {a} labelweights {2x}",
         "-1: value 2x of tag labelweights is not a number"},
        // The "}" of inputcmaxs is missing: inputcmins' is not taken for it.
        {"normalise source d destination n method linear inputcmaxs {10, 30 inputcmins {0, 0}",
         "-1: error parsing array"},
        {"append alias d inputs {1, 2 outputs {1}", "-1: bad array format"},
        {"append alias d inputs {1, 2, 3} outputs {1}", "-1: too many values in inputs (2 needed)"},
        {"append alias d inputs {1, 2} outputs {1, 0}", "-1: too many values in outputs (1 needed)"},
        {"append alias d inputs {1, 2} outputs {1} labels {a, b} labelweights {1}",
         "-1: too few values in labelweights (2 needed)"},
        {"normalise source d destination n method linear inputcmaxs {1} inputcmins {0, 0}",
         "-1: Fewer bounds than input columns Bad Parameter TDataManip::NormaliseInputsColumns"},
        {"train alias kt data d epochs 1 LearningRate 0.1 neighbourhood {1}",
         "-1: Too few neighbourhood radii: 2 needed Bad Parameter TKohonenModule::Train"},
        // a label list's "}" must end a word: a name cannot hold one
        {"append alias d inputs {1, 2} outputs {1} labels {a}x", "-1: bad array format"},
    });
}

// Lists of parameters need at least one value per place; the values beyond
// are unused (a 1-D map may be sent two radii). Only the data lists of
// "append" refuse extra values, which would be data dropped.
TEST_F(CommandValues, ParameterListsLongerThanNeededAreAccepted) {
    // This map has one dimension and so needs one radius; kt1 is given two below, while kt on the
    // two-dimensional k is given three.
    Ok("create Kohonen alias k1 inputs 2 dimensions 1 mapdim {3}");
    Ok("create KohonenTrainer alias kt1 network k1");
    // n3 is the yardstick: it is scaled with exactly one bound per input column, and n1 below gets
    // the same bounds plus a third pair that has no column.
    Ok("normalise source d destination n3 method linear inputcmaxs {1, 1} inputcmins {0, 0}");
    for (const char* line : {
             "train alias kt data d epochs 1 LearningRate 0.1 neighbourhood {1, 1, 1}",
             "train alias kt1 data d epochs 1 LearningRate 0.1 neighbourhood {2, 2}",
             "normalise source d destination n1 method linear inputcmaxs {1, 1, 1} inputcmins {0, 0, 5}",
             "denormalise source d destination n2 method linear outputcmaxs {2} outputcmins {0, 0}",
             "append alias d inputs {1, 2} outputs {1} labels {a} labelweights {0.5, 2}",
         })
        EXPECT_EQ(Run(line), "0") << line;
    // The unused values change nothing.
    Ok("resetdata alias n1");
    // getnextrow moves a read position on, so both sets go back to their first row before they are
    // compared row by row.
    Ok("resetdata alias n3");
    // Both sets were made while d held two rows, so the third pass compares the replies given once
    // the rows have run out.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(Run("query getnextrow n1"), Run("query getnextrow n3"));
    Ok("resetdata alias d");
    // These two reads step over the rows from SetUp; the next one returns the row appended in the
    // loop above.
    Run("query getnextrow d");
    Run("query getnextrow d");
    // The row was sent with one label and the weights 0.5 and 2. The first weight goes with label
    // a and the second is dropped, so the reply shows 0.5 alone.
    EXPECT_EQ(Run("query getnextrow d"), "1: inputs {1, 2} outputs {1} labels {a} labelweights {0.5}");
}

// A number list ends at its first "}", whatever follows it; a list whose tag
// stands in the line is never refused as a missing tag.
TEST_F(CommandValues, NumberListsEndAtTheirFirstBrace) {
    // Text that touches the closing brace, such as a comma, an x or a full stop, is passed over
    // for number lists. Label lists are stricter: {a}x is refused in the list test above, because
    // a label may itself contain braces.
    Ok("create Data alias e inputs 2 outputs 1 rows 3 labels off");
    Ok("append alias e inputs {1,2}, outputs {3}");
    Ok("append alias e inputs {4, 5}x outputs {6}.");
    Ok("resetdata alias e");
    EXPECT_EQ(Run("query getnextrow e"), "1: inputs {1, 2} outputs {3}");
    EXPECT_EQ(Run("query getnextrow e"), "1: inputs {4, 5} outputs {6}");
    Ok("create Kohonen alias k2 inputs 2 dimensions 2 mapdim {10, 10}.");
    EXPECT_EQ(Structure("k2"), "1: inputs 2 dimensions 2 mapdim {10, 10}");
    Ok("create Nerix alias f2 inputs 2 condition {2, 3}, rules 2 outputs 1 action {2};");
    // A tag that is present without a complete list gets "bad array format", whether the opening
    // or the closing brace is missing. Only a line without the tag is told that it was not found,
    // and Kohonen and Nerix word that differently.
    ExpectRefused({
        {"create Kohonen alias k3 inputs 2 dimensions 1 mapdim 10", "-1: bad array format for tag mapdim"},
        {"create Kohonen alias k3 inputs 2 dimensions 1 mapdim {10", "-1: bad array format for tag mapdim"},
        {"create Kohonen alias k3 inputs 2 dimensions 1", "-1: tag mapdim not found"},
        {"create Nerix alias f3 inputs 1 condition 2 rules 2 outputs 1 action {2}",
         "-1: bad array format for tag condition"},
        {"create Nerix alias f3 inputs 1 condition {2} rules 2 outputs 1 action 2",
         "-1: bad array format for tag action"},
        {"create Nerix alias f3 inputs 1 condition {2} rules 2 outputs 1", "-1: unable to find tag action"},
        {"train alias kt data d epochs 1 LearningRate 0.1 neighbourhood 2",
         "-1: bad array format for tag neighbourhood"},
    });
}

// A number whose value is whole is that integer; a fraction or an exponent is not.
TEST_F(CommandValues, WholeValuesWrittenWithAPointAreIntegers) {
    Ok("create Data alias e inputs 2.0 outputs 1. rows 3.000 labels off");
    // The structure is printed from the stored integers, so 2.0, 1. and 3.000 come back as 2, 1
    // and 3.
    EXPECT_EQ(Structure("e"), "1: inputs 2 outputs 1 rows 3 datarows 0 labels off");
    Ok("create Nerix alias f2 inputs 2 condition {3, 3.0} rules 2. outputs 1 action {2.00}");
    EXPECT_EQ(Structure("f2"), "1: inputs 2 condition {3, 3} rules 2 action {2} outputs 1");
    Ok("create GATrainer alias g2 network m minweight -1 maxweight 1 population 4.");
    // Only the code and separator are compared: 1 means that a result text follows, and the figure
    // in it depends on the network's random starting weights.
    EXPECT_EQ(Run("train alias t data d epochs 1.0").substr(0, 3), "1: ");
    ExpectRefused({
        {"create Data alias e2 inputs 2.5 outputs 1 rows 3 labels off", "-1: value 2.5 of tag inputs is not an integer"},
        {"create Data alias e2 inputs 2 outputs 1 rows 1e3 labels off", "-1: value 1e3 of tag rows is not an integer"},
        {"create Nerix alias f3 inputs 2 condition {3, 3.5} rules 2 outputs 1 action {2}",
         "-1: value 3.5 of tag condition is not an integer"},
    });
}

// Every byte below "!" is a blank around a value: a script line that ends in
// a tab gives the value before it.
TEST_F(CommandValues, ValuesFollowedByATabOrControlByteAreTaken) {
    // Here the tab follows a number in the middle of the line and a word at its very end, the two
    // places where it could stick to the value.
    Ok("create Data alias e inputs 2 outputs 1 rows 3\t labels on\t");
    EXPECT_EQ(Structure("e"), "1: inputs 2 outputs 1 rows 3 datarows 0 labels on");
    // Blanks are trimmed on both sides of an element, for numbers and for labels: the label sent
    // as tab, a, tab must come back as plain a in the row read below.
    Ok("append alias e inputs {1\t, 2\r} outputs {\t3} labels {\ta\t, b} labelweights {0.5\t, 1}");
    Ok("resetdata alias e");
    EXPECT_EQ(Run("query getnextrow e"), "1: inputs {1, 2} outputs {3} labels {a, b} labelweights {0.5, 1}");
    // Words too: a name or a mode followed by a tab is that name or mode.
    Ok("create Data alias e3\t inputs 2 outputs 1 rows 3 labels off");
    EXPECT_EQ(Run("query aliasexists e3"), "1: true");
    EXPECT_EQ(Run("train alias t\t data d\t epochs 1\t mode batch\t").substr(0, 3), "1: ");
    // Trimming stops at the ends of a value. With a tab between 2 and 3 the text stays one value,
    // is quoted whole in the error and is refused, not read as 2 with the rest ignored.
    ExpectRefused({{"create Data alias e2 inputs 2\t3 outputs 1 rows 3 labels off",
                    "-1: value 2\t3 of tag inputs is not a number"}});
}

// Bytes from 0x80 up belong to the word: a label of UTF-8 letters is one
// label everywhere, and a minus sign U+2212 makes a word that is no number.
TEST_F(CommandValues, BytesFrom0x80AreWordCharacters) {
    // Where char is signed, these three bytes compare as less than "!", so a plain char comparison
    // would drop them as blanks and read the value as 1. The sign is kept in a string of its own
    // because a digit written straight after \x92 in the same literal would become part of the
    // escape.
    const std::string minus = "\xe2\x88\x92";
    ExpectRefused({
        {"create Data alias e inputs " + minus + "1 outputs 1 rows 3 labels off",
         "-1: value " + minus + "1 of tag inputs is not a number"},
        {"append alias d inputs {" + minus + "1, 2} outputs {1}", "-1: value " + minus + "1 of tag inputs is not a number"},
        {"train alias t data d epochs 1 LearningRate " + minus + "0.5",
         "-1: value " + minus + "0.5 of tag LearningRate is not a number"},
    });
    Ok("create Data alias u inputs 2 outputs 0 rows 3 labels on");
    // The four weights show that this is read as four labels. The third, b{x, holds an opening
    // brace and two others hold parentheses; none of these may end the list or split a name.
    Ok("append alias u inputs {1, 2} labels {gr\xc3\xbcn, a(1), b{x, (e)} labelweights {1, 2, 3, 4}");
    Ok("resetdata alias u");
    const std::string row = "1: inputs {1, 2} labels {gr\xc3\xbcn, a(1), b{x, (e)} labelweights {1, 2, 3, 4}";
    EXPECT_EQ(Run("query getnextrow u"), row);
    // The data-set file carries them whole too.
    const std::string file = ::testing::TempDir() + "nimbrel_utf8_labels.dat";
    // The file name is given in parentheses, and the labels stored in the file contain parentheses
    // as well, so the round trip also covers those characters.
    Ok("save Data alias u filename (" + file + ")");
    Ok("load Data alias d2 filename (" + file + ")");
    // The file can go as soon as the load has answered; the row below is read from d2 in the
    // interpreter.
    std::remove(file.c_str());
    Ok("resetdata alias d2");
    EXPECT_EQ(Run("query getnextrow d2"), row);
}

TEST_F(CommandValues, NumbersStillReadAsBefore) {
    // An empty element between commas is 0; blanks around numbers and the
    // decimal forms stay as they were.
    Ok("purgedata alias d");
    // The first list has two elements, +1.5 and the empty one after the comma, and so reads as
    // {1.5, 0}. The next line has the empty element in front and gives {0, -2}. Purging d first
    // makes these its first two rows.
    Ok("append alias d inputs { +1.5 ,} outputs {1e0} labels {a} labelweights {.5}");
    Ok("append alias d inputs {,-2.} outputs {0 } ");
    Ok("resetdata alias d");
    EXPECT_EQ(Run("query getnextrow d"), "1: inputs {1.5, 0} outputs {1} labels {a} labelweights {0.5}");
    EXPECT_EQ(Run("query getnextrow d"), "1: inputs {0, -2} outputs {0}");
    // The lower bounds {-2,} count as two values, -2 and 0, so this is not refused for having
    // fewer bounds than columns.
    Ok("normalise source d destination n method linear inputcmaxs {2, 2} inputcmins {-2,}");
    // Leading zeros do not mean octal: 0012 is 12, where C's rule for such a literal would give
    // 10.
    Ok("create Data alias e inputs +1 outputs 0012 rows 3 labels off");
    EXPECT_EQ(Structure("e"), "1: inputs 1 outputs 12 rows 3 datarows 0 labels off");
    EXPECT_EQ(Run("train alias t data d epochs 2 LearningRate .5 Momentum 0 terminating 1E-3").substr(0, 3), "1: ");
}

// The checks cover values that parse well but make no sense for training. A bad mode is refused
// even with epochs 0, where nothing would be trained, and a mode followed by blanks alone counts
// as a bad mode, not as a missing one. Zero is a valid epochs or decay, but generations must be at
// least 1.
TEST_F(CommandValues, TrainingThatWouldNotTrainSoundlyIsRefused) {
    ExpectRefused({
        {"train alias t data d epochs -3 LearningRate 0.1", "-1: epochs must not be negative"},
        {"train alias lw data d epochs -1", "-1: epochs must not be negative"},
        {"train alias kt data d epochs -2 LearningRate 0.1 neighbourhood {1, 1}", "-1: epochs must not be negative"},
        {"train alias t data d epochs 0 mode bogus", "-1: mode must be batch or pattern"},
        {"train alias t data d epochs 1 decay -0.01", "-1: decay must not be negative"},
        {"train alias lw data d epochs 1 decay -0.01", "-1: decay must not be negative"},
        {"train alias t data d epochs 1 LearningRate -0.1", "-1: LearningRate must not be negative"},
        {"train alias lw data d epochs 1 LearningRate -1e-9", "-1: LearningRate must not be negative"},
        {"train alias t data d epochs 1 Momentum -0.5", "-1: Momentum must not be negative"},
        {"train alias lw data d epochs 1 Momentum -1", "-1: Momentum must not be negative"},
        {"train alias kt data d epochs 1 LearningRate -0.1 neighbourhood {1, 1}",
         "-1: LearningRate must not be negative"},
        {"train alias t data d epochs 1 mode bogus", "-1: mode must be batch or pattern"},
        {"train alias lw data d epochs 1 mode  ", "-1: mode must be batch or pattern"},
        {"train alias g data d generations 0", "-1: generations must be at least 1"},
    });
    // The mode word is matched without regard to case, and a decay of exactly 0 passes the check
    // for negative values.
    for (const char* line : {"train alias t data d epochs 1 mode BATCH", "train alias t data d epochs 1 mode Pattern",
                             "train alias lw data d epochs 1 decay 0 mode batch"}) {
        // The reply is kept because running the line again would train the network further; both
        // checks must look at the same run.
        const std::string reply = Run(line);
        EXPECT_EQ(reply.substr(0, 3), "1: ") << line;
        EXPECT_EQ(reply.find("nan"), std::string::npos) << line;
    }
}

// A training whose error is not a finite number gives no result: never
// "Result: nan", "inf" or the genetic trainer's stand-in error.
TEST_F(CommandValues, TrainingWhoseErrorIsNotFiniteGivesNoResult) {
    // 1e308 is still a finite double, the largest being about 1.8e308, so the append accepts it.
    // Squaring it in an error would give 1e616, which overflows to infinity. These rows go in a
    // set of their own, apart from d.
    Ok("create Data alias h inputs 2 outputs 1 rows 5 labels off");
    Ok("append alias h inputs {1e308, -1e308} outputs {1e308}");
    Ok("append alias h inputs {-1e308, 1e308} outputs {-1e308}");
    // Pattern and batch training get a network each, m2 and m3, so that weights spoiled by the
    // first run cannot be the reason why the second one diverges.
    for (const char* line : {"create MLP alias m2 inputs 2 layers 3 hidden {2} outputs 1 bias on",
                             "create MLP alias m3 inputs 2 layers 3 hidden {2} outputs 1 bias on",
                             "create BPTrainer alias t2 network m2", "create BPTrainer alias t3 network m3",
                             "create BPTrainer alias nb network f",
                             "create GATrainer alias g2 network f minweight -1 maxweight 1 population 4"})
        Ok(line);
    const std::string diverged = "-1: Training diverged: the error is not a finite number";
    // Whether an MLP's weights are still finite after rows of 1e308 depends on its random weights.
    for (const char* line : {"train alias t2 data h epochs 1", "train alias t3 data h epochs 1 mode batch"}) {
        // The middle of this reply may vary, so only its start and its end are compared: rfind
        // with position 0 matches at the very beginning or not at all.
        const std::string reply = Run(line);
        EXPECT_EQ(reply.rfind(diverged, 0), 0u) << line << ": " << reply;
        EXPECT_TRUE(reply.ends_with(" Training Diverged TBackpropModule::TrainEpoch")) << line << ": " << reply;
    }
    // These replies are compared whole. The lines for nb, lw and g2 work on the same network f,
    // one after the other, which needs its weights to stay finite from run to run.
    const std::vector<Case> cases = {
        // Nerix outputs stay within [0, 1]: the error overflows, the weights do not
        {"train alias nb data h epochs 1", diverged + " Training Diverged TNerixBP::TrainEpoch"},
        {"train alias lw data h epochs 1 decay 0.01", diverged + " Training Diverged TNerixBP::TrainEpoch"},
        {"train alias g data h generations 2", diverged + " Training Diverged TGenTrain::Run"},
        {"train alias g2 data h generations 2", diverged + " Training Diverged TGenTrain::Run"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.reply) << c.line;
}

// Zero epochs train nothing and answer a plain OK: no figure that could read
// as an error of 0.
TEST_F(CommandValues, ZeroEpochsTrainNothing) {
    // The outputs of m for the rows of d are recorded before and after, as a way to see its
    // weights from outside: an epoch that was run after all would shift them. The trainers of f
    // and k are held to the plain reply alone.
    Ok("recall network m input d output before");
    for (const char* line : {"train alias t data d epochs 0 LearningRate 0.5", "train alias lw data d epochs 0",
                             "train alias kt data d epochs 0 LearningRate 0.1 neighbourhood {1, 1}"})
        EXPECT_EQ(Run(line), "0") << line;
    Ok("recall network m input d output after");
    Ok("resetdata alias before");
    Ok("resetdata alias after");
    // Two passes, one for each row that SetUp put in d.
    for (int row = 0; row < 2; ++row) EXPECT_EQ(Run("query getnextrow after"), Run("query getnextrow before"));
}

TEST_F(CommandValues, ATagWithNoWordAfterItNamesNothing) {
    // These lines supply l and r before the refusals, so that the last case, which names r, lacks
    // nothing but its network.
    Ok("labelnerix network f labels l");
    Ok("renerix network f labels l rules r");
    // The tag is the last word of the line, in one case with a blank after it. Taking the missing
    // word as an empty name would register an object under an empty alias, which the count check
    // in ExpectRefused would show.
    ExpectRefused({
        {"copy source d destination", "-1: tag destination not found"},
        {"copy source d destination ", "-1: tag destination not found"},
        {"copy destination e source", "-1: tag source not found"},
        {"shuffle source d destination", "-1: tag destination not found"},
        {"normalise source d method linear inputgmax 1 inputgmin 0 destination", "-1: tag destination not found"},
        {"create DataStats source d alias", "-1: tag alias not found"},
        {"labelnerix network f labels", "-1: tag labels not found"},
        {"renerix network f rules", "-1: tag rules not found"},
        {"rinerix rules r network", "-1: tag network not found"},
    });
    // Asking about an empty name is not an error: the query answers with a result, false.
    EXPECT_EQ(Run("query aliasexists "), "1: false");
}

TEST_F(CommandValues, DataSetsBeyondTheMemoryAreRefusedBeforeTheyAreMade) {
    // The fixture's data sets would count towards the bytes held, so they are purged to let the
    // sums below start from 0.
    Ok("purge");
    interp.SetMemoryLimit(1000000);
    // A value takes 8 bytes, so 1000 columns by 126 rows make 1008000. That is over the limit by
    // itself, and the text therefore does not mention data sets already held.
    ExpectRefused({{"create Data alias big inputs 1000 outputs 0 rows 126 labels off",
                    "-1: data set of 1008000 bytes exceeds the memory of 1000000 bytes"}});
    Ok("create Data alias x1 inputs 1000 outputs 0 rows 50 labels off");  // 400000 bytes
    // Outputs count like inputs: 500 and 500 columns by 50 rows again make 400000 bytes, which
    // brings the total held to 800000.
    Ok("create Data alias x2 inputs 500 outputs 500 rows 50 labels off");
    // 400000 bytes would fit alone, but with 800000 held they come to 1200000. The copy is charged
    // for the 50 rows x1 has room for, although x1 is still empty.
    ExpectRefused({
        {"create Data alias x3 inputs 1000 outputs 0 rows 50 labels off",
         "-1: data set of 400000 bytes and the 800000 bytes of data sets held exceed the memory of 1000000 bytes"},
        {"copy source x1 destination x3",
         "-1: data set of 400000 bytes and the 800000 bytes of data sets held exceed the memory of 1000000 bytes"},
    });
    // A shuffled or scaled copy holds the source's rows.
    Ok("append alias x1 outputs {}");
    // Unlike copy, shuffle sizes its result by the rows in use: x1 has room for 50 but holds one,
    // so s1 takes 1000 values of 8 bytes. The total is now 808000.
    Ok("shuffle source x1 destination s1");                                 // 8000 bytes
    // 24 rows take 192000 bytes, which brings the total to exactly 1000000. Reaching the limit is
    // allowed; only going past it is refused.
    Ok("create Data alias x3 inputs 1000 outputs 0 rows 24 labels off");  // exactly the rest
    const std::string full = "-1: data set of 8000 bytes and the 1000000 bytes of data sets held exceed the memory "
                             "of 1000000 bytes";
    // With nothing left, even a single row of 8000 bytes is too much, for normalise as for
    // shuffle.
    ExpectRefused({{"normalise source x1 destination n method linear inputgmax 1 inputgmin 0", full},
                   {"shuffle source x1 destination s2", full}});
    // Destroying x1 gives back its 400000 bytes and frees its name, so a copy of x2, also 400000
    // bytes, fits exactly and can be called x1.
    Ok("destroy x1");
    Ok("copy source x2 destination x1");
    // The machine's memory is the limit unless a lower one is set.
    EXPECT_EQ(TInterpreter().MemoryLimit(), PhysicalMemoryBytes());
    // The comparison above would also hold if both figures were 0, so this asks for a plausible
    // size, more than 1048576 bytes.
    EXPECT_GT(PhysicalMemoryBytes(), int64_t{1} << 20);
}

} // namespace
} // namespace nimbrel::testing
