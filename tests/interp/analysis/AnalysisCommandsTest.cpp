/*
 * Sends the statistics, shuffle and normalisation commands to an interpreter as text and checks
 * what comes back. Run yields 0 for a command that was carried out and 1 for a query whose answer
 * is then in Result; a refused command leaves its text in Error. The tests start from a small
 * labelled set that both the interpreter and the fixture own, so they can alter it directly and
 * see how later commands respond. Sets made by a command are fetched by alias and compared value
 * by value, while the refusal tables pair a command with its expected error text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "interp/CommandFixtures.h"
#include "nbcore/data/Data.h"

using namespace nimbrel;

namespace {

// The set under alias d has two owners, the interpreter and the member data. A test that needs the
// set to disappear must release both.
class AnalysisCommands : public nimbrel::testing::CommandCodes {
protected:
    // d: two inputs (v, 10 v) and one output (-v) for v = 1, 3, 2; labelled.
    void SetUp() override {
        // The arguments are row slots, inputs, outputs and whether rows carry labels. Three of the
        // five slots get filled, so a test can add a row without overwriting one of these.
        auto d = std::make_shared<Data>(5, 2, 1, true);
        for (double v : {1.0, 3.0, 2.0}) {
            const double in[] = {v, 10 * v}, out[] = {-v};
            // The label name is built from the first input, so v = 3 gives "c3". That lets a test
            // tell whether a label still belongs to its row after the rows were moved or rescaled.
            TLabelList l("c" + std::to_string(static_cast<int>(v)), 1.0);
            d->AddRow(in, out, &l);
        }
        // Must come before the move below, which hands the local pointer's ownership to Register.
        data = d;
        interp.Register("d", std::move(d), TYPE_DATA);
    }

    // The alias must be registered, because the result of Find is dereferenced at once.
    std::shared_ptr<Data> Get(const std::string& alias) { return interp.Find(alias)->Get<Data>(); }

    std::shared_ptr<Data> data;
};

// The same object s is queried before and after a row is added to d, so the figures must come from
// the rows held at the time of the query and not from a snapshot taken at creation.
TEST_F(AnalysisCommands, StatisticsFollowTheirDataSet) {
    ASSERT_EQ(Run("create DataStats alias s source d"), 0) << Error();
    EXPECT_EQ(Run("query classof s"), 1);
    EXPECT_EQ(Result(), "DataStats");
    EXPECT_EQ(Run("query getstats max alias s inputs on outputs off"), 1);
    EXPECT_EQ(Result(), "inputs {3, 30}");
    // The statistic's name is accepted in capitals, and true works as a switch value just like on.
    EXPECT_EQ(Run("query getstats MIN alias s inputs true outputs true"), 1);
    EXPECT_EQ(Result(), "inputs {1, 10} outputs {-3}");
    EXPECT_EQ(Run("query getstats average alias s inputs off outputs on"), 1);
    // The blank that separates the two parts stays when the inputs are left out. The value is (-1
    // - 3 - 2) / 3 = -2.
    EXPECT_EQ(Result(), " outputs {-2}");
    // Asking for neither part is no error: the query still answers 1, with an empty text.
    EXPECT_EQ(Run("query getstats max alias s inputs off outputs off"), 1);
    EXPECT_EQ(Result(), "");
    // Both inputs lie below the old minima of 1 and 10, while the output 4 lies above the old
    // minimum of -3. The next minimum query must therefore change its inputs and keep its output.
    const double in[] = {0.125, 7}, out[] = {4};
    data->AddRow(in, out, nullptr);
    EXPECT_EQ(Run("query getstats min alias s inputs on outputs on"), 1);
    EXPECT_EQ(Result(), "inputs {0.125, 7} outputs {-3}");
    EXPECT_EQ(Run("query getstats average alias s inputs on outputs off"), 1);
    // Four rows now count: (1 + 3 + 2 + 0.125) / 4 = 1.53125 and (10 + 30 + 20 + 7) / 4 = 16.75.
    EXPECT_EQ(Result(), "inputs {1.53125, 16.75}");
}

// The average of a column of huge finite values is finite, as the Part's
// formula gives it mathematically; the reply never says inf.
TEST_F(AnalysisCommands, AverageOfHugeValuesIsFinite) {
    // Adding the rows up first would overflow, as 1e308 + 1e308 is above the largest double of
    // about 1.8e308. In the second case the true sum is 1e308 again, but a running sum has already
    // passed through infinity; the right average is 1e308 / 3. The third case does the same on the
    // negative side and fills the four slots.
    struct Case { const char* rows; const char* reply; } cases[] = {
        {"{1e308}, {1e308}", "inputs {1e+308}"},
        {"{1e308}, {1e308}, {-1e308}", "inputs {3.33333333333e+307}"},
        {"{-1e308}, {-1e308}, {-1e308}, {-1e308}", "inputs {-1e+308}"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run("create Data alias h inputs 1 outputs 0 rows 4 labels off"), 0) << Error();
        std::string rows = c.rows;
        // Cuts the text into one append per brace pair. For "{1e308}, {1e308}" the first pass
        // takes positions 0 to 6, the search from the closing brace finds the next "{" at 9, and
        // after the last pair find returns npos, which ends the loop.
        for (size_t at = 0; at != std::string::npos;) {
            const size_t end = rows.find('}', at);
            ASSERT_EQ(Run("append alias h inputs " + rows.substr(at, end + 1 - at)), 0) << Error();
            at = rows.find('{', end);
        }
        ASSERT_EQ(Run("create DataStats alias hs source h"), 0) << Error();
        EXPECT_EQ(Run("query getstats average alias hs inputs on outputs off"), 1) << c.rows;
        EXPECT_EQ(Result(), c.reply) << c.rows;
        // Frees the aliases h and hs. Without it the next case's create would be refused because h
        // is taken.
        ASSERT_EQ(Run("purge"), 0);
    }
}

TEST_F(AnalysisCommands, StatisticsRefusals) {
    // The object is just an int; the type code it is registered with is what makes it another kind
    // than Data.
    interp.Register("net", std::make_shared<int>(0), TYPE_MLP);
    // The last three lines separate the ways a source can fail: the tag is missing, the alias is
    // unknown, or the alias names an object of another kind.
    ExpectRefusals({
        {"create DataStats source d", "tag alias not found"},
        {"create DataStats alias data source d", "data is a reserved word"},
        {"create DataStats alias d source d", "d already exists"},
        {"create DataStats alias s", "tag source not found"},
        {"create DataStats alias s source nothing", "nothing does not exist"},
        {"create DataStats alias s source net", "net is not type Data"},
    });
    // Succeeds under the alias s that the refused commands above tried to use, so none of them
    // left an object behind.
    ASSERT_EQ(Run("create DataStats alias s source d"), 0);
    // In "myinputs on" the tag is found inside the longer word, so the complaint is about its
    // argument and not about a missing tag. The digit 1 is not taken as a switch value, and an
    // unknown statistic is refused although its other tags are in order.
    ExpectRefusals({
        {"query getstats max inputs on outputs on", "tag alias not found"},
        {"query getstats max alias t inputs on outputs on", "t does not exist"},
        {"query getstats max alias d inputs on outputs on", "d is not of type DataStats"},
        {"query getstats max alias s outputs on", "tag inputs not found"},
        {"query getstats max alias s inputs maybe outputs on", "bad argument to tag inputs"},
        {"query getstats max alias s myinputs on outputs on", "bad argument to tag inputs"},
        {"query getstats max alias s inputs on", "tag outputs not found"},
        {"query getstats max alias s inputs on outputs 1", "bad argument to tag outputs"},
        {"query getstats median alias s inputs on outputs on", "unknown statistics type"},
    });
    // Statistics of a destroyed or emptied data set fail with a clear text.
    data->PurgeData();
    ExpectRefusals({{"query getstats max alias s inputs on outputs on",
                     "Data set holds no rows Bad Parameter TDataStats::GetMax"}});
    ASSERT_EQ(Run("destroy d"), 0);
    // Drops the last owner after destroy has dropped the interpreter's. With either one left the
    // set would live on and the query would report missing rows instead. The refusal also shows
    // that s itself does not keep its set alive.
    data.reset();
    ExpectRefusals({{"query getstats min alias s inputs on outputs off",
                     "Data set of the statistics no longer exists Null Pointer Parameter TDataStats::GetMinInputs"}});
}

TEST_F(AnalysisCommands, ShuffleRegistersAPermutation) {
    ASSERT_EQ(Run("shuffle source d destination e"), 0) << Error();
    auto e = Get("e");
    ASSERT_EQ(e->RowsHeld(), 3);
    // Collects the first inputs in their new order. That order is not known beforehand, so the
    // loop checks that rows stay whole and the sorted list is compared afterwards.
    std::vector<double> firsts;
    for (int32_t r = 0; r < 3; ++r) {
        firsts.push_back(e->GetInputDatum(r, 0));
        // Holds if inputs were moved as whole rows; shuffling each column by itself would break
        // the factor of ten.
        EXPECT_EQ(e->GetInputDatum(r, 1), 10 * e->GetInputDatum(r, 0));
        EXPECT_EQ(e->GetLabels(r)->Label(0).name, "c" + std::to_string(static_cast<int>(firsts.back())));
    }
    std::sort(firsts.begin(), firsts.end());
    // After sorting, each of the three values must appear exactly once, so no row was lost or
    // doubled.
    EXPECT_EQ(firsts, (std::vector<double>{1, 2, 3}));
    // Seeded from a clock of one-second resolution: twice in a row gives one
    // order (unless the second turns over between them).
    ASSERT_EQ(Run("shuffle source d destination f"), 0);
    ASSERT_EQ(Run("shuffle source d destination g"), 0);
    auto f = Get("f"), g = Get("g");
    bool same = true;
    for (int32_t r = 0; r < 3; ++r) same = same && f->GetInputDatum(r, 0) == g->GetInputDatum(r, 0);
    // The orders can differ if the clock moved to a new second between the two commands. A second
    // pair run straight afterwards should fall within one second, so here a difference counts as a
    // failure.
    if (!same) {
        ASSERT_EQ(Run("shuffle source d destination h"), 0);
        ASSERT_EQ(Run("shuffle source d destination i"), 0);
        for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(Get("h")->GetInputDatum(r, 0), Get("i")->GetInputDatum(r, 0));
    }

    interp.Register("net", std::make_shared<int>(0), TYPE_MLP);
    // Has four slots but no rows. The alias and the type are fine, so the refusal comes from the
    // shuffle itself.
    interp.Register("empty", std::make_shared<Data>(4, 1, 1, false), TYPE_DATA);
    ExpectRefusals({
        {"shuffle destination x", "tag source not found"},
        {"shuffle source alias destination x", "alias is a reserved word"},
        {"shuffle source nothing destination x", "nothing does not exist"},
        {"shuffle source d", "tag destination not found"},
        {"shuffle source d destination e", "e already exists"},
        {"shuffle source net destination x", "net is not of type Data"},
        {"shuffle source empty destination x", "Empty data source Bad Parameter TDataManip::Shuffle"},
    });
}

TEST_F(AnalysisCommands, NormaliseAndDenormaliseEachForm) {
    // Normalising maps a value to (value - min) / (max - min) and clips the result at 1. With
    // bounds 4 and 0 the first column 1, 3, 2 becomes 0.25, 0.75, 0.5, while 10, 30, 20 all become
    // 1. With column bounds {5, 40} and {1, 0}, 3 becomes (3 - 1) / 4 = 0.5 and 30 becomes 30 / 40
    // = 0.75. A part without bounds keeps its values.
    struct Case {
        const char* tags;
        std::vector<double> in0, in1, out;
    } cases[] = {
        {"inputgmax 4 inputgmin 0", {0.25, 0.75, 0.5}, {1, 1, 1}, {-1, -3, -2}},
        {"outputgmax 0 outputgmin -4", {1, 3, 2}, {10, 30, 20}, {0.75, 0.25, 0.5}},
        {"inputgmax 40 inputgmin 0 outputgmax 0 outputgmin -4", {0.025, 0.075, 0.05}, {0.25, 0.75, 0.5},
         {0.75, 0.25, 0.5}},
        {"inputcmaxs {5, 40} inputcmins {1, 0}", {0, 0.5, 0.25}, {0.25, 0.75, 0.5}, {-1, -3, -2}},
        {"outputcmaxs {-1} outputcmins {-3}", {1, 3, 2}, {10, 30, 20}, {1, 0, 0.5}},
        {"inputcmaxs {5, 40} inputcmins {1, 0} outputcmaxs {-1} outputcmins {-3}", {0, 0.5, 0.25},
         {0.25, 0.75, 0.5}, {1, 0, 0.5}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Gives each case its own alias, since a destination must not exist yet. The increment
        // happens here, so in the rest of the body n is one more than the index of the case.
        const std::string alias = "n" + std::to_string(n++);
        ASSERT_EQ(Run("normalise source d destination " + alias + " method LINEAR " + c.tags), 0)
            << c.tags << ": " << Error();
        auto r = Get(alias);
        ASSERT_EQ(r->RowsHeld(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(r->GetInputDatum(i, 0), c.in0[i]) << c.tags;
            EXPECT_DOUBLE_EQ(r->GetInputDatum(i, 1), c.in1[i]) << c.tags;
            EXPECT_DOUBLE_EQ(r->GetOutputDatum(i, 0), c.out[i]) << c.tags;
        }
        // Rows keep their order and labels: the third row was built from v = 2.
        EXPECT_EQ(r->GetLabels(2)->Label(0).name, "c2");
        // De-normalising with the same bounds restores every value not clipped.
        const std::string back = "b" + alias;
        ASSERT_EQ(Run("denormalise source " + alias + " destination " + back + " method linear " + c.tags), 0)
            << Error();
        if (n != 1) { // the first case clipped the second input column
            for (int32_t i = 0; i < 3; ++i) {
                // In the third case, for example, 0.75 goes back to 0 + 0.75 * 40 = 30, and the
                // output 0.75 goes back to -4 + 0.75 * 4 = -1.
                EXPECT_DOUBLE_EQ(Get(back)->GetInputDatum(i, 1), data->GetInputDatum(i, 1)) << c.tags;
                EXPECT_DOUBLE_EQ(Get(back)->GetOutputDatum(i, 0), data->GetOutputDatum(i, 0)) << c.tags;
            }
        }
    }
    EXPECT_EQ(data->GetInputDatum(1, 0), 3); // the source is untouched
}

// Bounds far apart give every value its true result; a result beyond the
// double range is an error that registers nothing.
TEST_F(AnalysisCommands, FarApartBoundsNormaliseAndDenormaliseToTrueValues) {
    auto wide = std::make_shared<Data>(3, 1, 0, false);
    for (double v : {1e308, 0.0, -1e308}) wide->AddRow(&v, nullptr, nullptr);
    interp.Register("w", wide, TYPE_DATA);
    // Reads the single input column from oldest to newest row. The pointer from Get is gone after
    // its line, but the reference stays valid because the interpreter still owns the set.
    auto column = [&](const std::string& alias) {
        std::vector<double> values;
        const Data& set = *Get(alias);
        set.ForEachRowOldestFirst([&](int32_t slot) { values.push_back(set.InputsOf(slot)[0]); });
        return values;
    };
    // The distance between the bounds is 2e308, which a double cannot hold. Computed directly, the
    // division by infinity would give 0 for the middle value instead of 0.5, and NaN for the
    // first.
    ASSERT_EQ(Run("normalise source w destination n method linear inputgmax 1e308 inputgmin -1e308"), 0) << Error();
    EXPECT_EQ(column("n"), (std::vector<double>{1.0, 0.5, 0.0}));
    ASSERT_EQ(Run("denormalise source n destination b method linear inputgmax 1e308 inputgmin -1e308"), 0) << Error();
    EXPECT_EQ(column("b"), (std::vector<double>{1e308, 0.0, -1e308}));
    // The same bounds given per column must restore the same values as the global form.
    ASSERT_EQ(Run("denormalise source n destination c method linear inputcmaxs {1e308} inputcmins {-1e308}"), 0)
        << Error();
    EXPECT_EQ(column("c"), (std::vector<double>{1e308, 0.0, -1e308}));

    auto two = std::make_shared<Data>(1, 1, 0, false);
    const double x = 2.0;
    two->AddRow(&x, nullptr, nullptr);
    interp.Register("two", two, TYPE_DATA);
    // The first line asks for 2 * 1e308. The second scales the stored 1e308 by a width of 2e308,
    // and the third needs 2 * 2e308 - 1e308 = 3e308. None of these fits a double, and the text
    // names the row and column, both counted from 0.
    ExpectRefusals({
        {"denormalise source two destination t method linear inputgmax 1e308 inputgmin 0",
         "Input of row 0, column 0 de-normalises beyond the range of a double Bad Parameter "
         "TDataManip::DenormaliseInputsGlobal"},
        {"denormalise source w destination t method linear inputgmax 1e308 inputgmin -1e308",
         "Input of row 0, column 0 de-normalises beyond the range of a double Bad Parameter "
         "TDataManip::DenormaliseInputsGlobal"},
        {"denormalise source two destination t method linear inputcmaxs {1e308} inputcmins {-1e308}",
         "Input of row 0, column 0 de-normalises beyond the range of a double Bad Parameter "
         "TDataManip::DenormaliseInputsColumns"},
    });
    // The query itself succeeds with 1 whatever the answer is; the answer false shows that the
    // refused commands left no set under t.
    EXPECT_EQ(Run("query aliasexists t"), 1);
    EXPECT_EQ(Result(), "false");
}

TEST_F(AnalysisCommands, NormaliseRefusals) {
    interp.Register("net", std::make_shared<int>(0), TYPE_MLP);
    // Ends in a blank so that bounds can be appended directly. On its own it is a command with no
    // bounds, which is refused with "nothing to do".
    const std::string head = "normalise source d destination n method linear ";
    // Global bounds for one side and column bounds for the other form no accepted combination and
    // count as nothing to do. One bound of a pair is enough to select a form, after which its
    // missing partner is named. A tag inside a longer word such as xinputgmax also selects the
    // form, but its value cannot then be read.
    ExpectRefusals({
        {"normalise destination n method linear inputgmax 1 inputgmin 0", "tag source not found"},
        {"normalise source nothing destination n", "nothing does not exist"},
        {"normalise source d method linear", "tag destination not found"},
        {"normalise source d destination d method linear", "d already exists"},
        {"normalise source d destination query method linear", "query is a reserved word"},
        {"normalise source d destination n inputgmax 1", "tag method not found"},
        {"normalise source d destination n method cubic inputgmax 1 inputgmin 0", "unknown normalisation method"},
        {head, "nothing to do"},
        {head + "inputgmax 1 inputgmin 0 outputcmaxs {1} outputcmins {0}", "nothing to do"},
        {head + "inputcmaxs 5 inputcmins {1, 0}", "error parsing array"},
        {head + "xinputcmaxs {5, 40} inputcmins {1, 0}", "error parsing array"},
        {head + "xinputgmax 1 inputgmin 0", "bad argument to tag inputgmax"},
        {"normalise source net destination n method linear inputgmax 1 inputgmin 0", "net is not of type Data"},
        {head + "inputgmax 1", "tag inputgmin not found"},
        {head + "outputgmin 1", "tag outputgmax not found"},
        {head + "inputcmaxs {5, 40}", "tag inputcmins not found"},
        {head + "inputcmaxs {5} inputcmins {1}",
         "Fewer bounds than input columns Bad Parameter TDataManip::NormaliseInputsColumns"},
        {head + "inputcmaxs {5, 40} inputcmins {1, 40}",
         "Input maximum equals minimum in column 1 Bad Parameter TDataManip::NormaliseInputsColumns"},
        {head + "inputgmax 2 inputgmin 2", "Input maximum equals minimum Bad Parameter TDataManip::NormaliseInputsGlobal"},
    });
    // An empty list parses without error; it is refused later because it holds no bound for the
    // single output column.
    ExpectRefusals({{"denormalise source d destination n method linear", "nothing to do"},
                    {"denormalise source d destination n method linear outputcmaxs {1, 2} outputcmins {}",
                     "Fewer bounds than output columns Bad Parameter TDataManip::DenormaliseOutputsColumns"}});
    // Equal bounds are fine for de-normalising.
    EXPECT_EQ(Run("denormalise source d destination n method linear outputgmax 2 outputgmin 2"), 0) << Error();
    // With no distance between the bounds the stored -1 becomes 2 + (-1) * 0 = 2.
    EXPECT_EQ(Get("n")->GetOutputDatum(0, 0), 2);
}

} // namespace
