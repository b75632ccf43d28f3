/*
 * Checks the column statistics that TDataStats derives from a Data set: extremes, the rows they
 * sit in, and averages. The helpers build small sets with known values. The tests then query a
 * TDataStats, change or destroy the set behind it, and query again, so they pin down when results
 * are recomputed as well as what they are. Failures are expected as TException with exact texts.
 * The last test covers averages whose plain sum would overflow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/data/TDataStats.h"

using namespace nimbrel;

namespace {

// Two inputs (v, -v) and one output (2v) per row.
void Add(Data& d, double v) {
    // The mirrored second column swaps the rows of the extremes, so mixing up columns, or minimum
    // and maximum, shows in the results: with 3, 7, 7, 1 input 1 peaks at -1 in row 3, where input
    // 0 is lowest.
    const double in[] = {v, -v}, out[] = {2 * v};
    d.AddRow(in, out, nullptr);
}

// The tests that reset the returned pointer rely on TDataStats not keeping the set alive.
std::shared_ptr<Data> Set(int32_t capacity, std::vector<double> values) {
    auto d = std::make_shared<Data>(capacity, 2, 1, false);
    for (double v : values) Add(*d, v);
    return d;
}

} // namespace

TEST(DataStatsTest, ExtremesAveragesAndTheirRows) {
    auto d = Set(10, {3, 7, 7, 1});
    TDataStats s(d);
    EXPECT_EQ(s.GetMaxInput(0), 7);
    EXPECT_EQ(s.GetMaxInputRow(0), 1); // ties keep the earliest row
    EXPECT_EQ(s.GetMinInput(0), 1);
    EXPECT_EQ(s.GetMinInputRow(0), 3);
    // The sum is 18 over 4 rows; the outputs are 6, 14, 14, 2, which average 36 / 4 = 9.
    EXPECT_EQ(s.GetAverageInput(0), 4.5);
    EXPECT_EQ(s.GetMaxInput(1), -1);
    EXPECT_EQ(s.GetMaxInputRow(1), 3);
    // Minima break ties the same way: -7 stands in rows 1 and 2, and row 1 is reported.
    EXPECT_EQ(s.GetMinInputRow(1), 1);
    EXPECT_EQ(s.GetMaxOutput(0), 14);
    EXPECT_EQ(s.GetMinOutputRow(0), 3);
    EXPECT_EQ(s.GetAverageOutput(0), 9);
    std::vector<double> in, out;
    // Each column contributes its own minimum, so the result need not be a row of the set: 1 comes
    // from row 3 and -7 from row 1.
    s.GetMin(in, out);
    EXPECT_EQ(in, (std::vector<double>{1, -7}));
    EXPECT_EQ(out, (std::vector<double>{2}));
    s.GetAverage(in, out);
    EXPECT_EQ(in, (std::vector<double>{4.5, -4.5}));
    EXPECT_EQ(s.GetMaxInputs(), (std::vector<double>{7, -1}));
    EXPECT_EQ(s.GetAverageOutputs(), (std::vector<double>{9}));

    auto one = Set(3, {5});
    TDataStats t(one);
    EXPECT_EQ(t.GetMaxInput(0), 5);
    EXPECT_EQ(t.GetMinInput(0), 5);
    EXPECT_EQ(t.GetAverageInput(0), 5);
    EXPECT_EQ(t.GetMaxInputRow(0), 0);
    EXPECT_EQ(t.GetMinOutputRow(0), 0);
}

TEST(DataStatsTest, FollowsTheDataSetAsItChangesAndSlides) {
    auto d = Set(3, {1, 2, 3});
    TDataStats s(d);
    EXPECT_EQ(s.GetMaxInput(0), 3);
    Add(*d, 0.5); // overwrites the 1 in slot 0
    EXPECT_EQ(s.GetMinInput(0), 0.5);
    // Row results are slot numbers, not ages: 0.5 is the newest row but sits in slot 0.
    EXPECT_EQ(s.GetMinInputRow(0), 0);
    EXPECT_EQ(s.GetAverageInput(0), (2 + 3 + 0.5) / 3);
    Add(*d, 9); // overwrites the 2 in slot 1
    EXPECT_EQ(s.GetMaxInput(0), 9);
    EXPECT_EQ(s.GetMaxInputRow(0), 1);
    // Editing a datum in place must refresh the statistics just as adding a row does; the output
    // of slot 2 was 6 until here.
    d->SetOutputDatum(2, 0, -100);
    EXPECT_EQ(s.GetMinOutput(0), -100);
    EXPECT_EQ(s.GetMinOutputRow(0), 2);
}

TEST(DataStatsTest, ComputingLeavesTheCursorOnTheNewestRowAndSelectionsAlone) {
    auto d = Set(5, {4, 8, 6});
    const int32_t sel[] = {1};
    d->SetInputSelection(sel);
    TDataStats s(d);
    // No statistic has been asked for yet, so the constructor itself has already computed and
    // moved the cursor.
    EXPECT_EQ(d->Cursor(), d->Last());
    EXPECT_TRUE(d->HasInputSelection());
    EXPECT_EQ(s.GetMaxInput(0), 8); // all columns counted despite the selection
    // Steps from the last row round to the first, so a recomputation would be visible as a cursor
    // back on Last.
    d->GetNextRow(nullptr, nullptr, nullptr);
    EXPECT_NE(d->Cursor(), d->Last());
    s.GetMaxInput(0); // no change since: no recomputation, cursor stays
    EXPECT_NE(d->Cursor(), d->Last());
    // The new row makes the next query recompute, which takes the cursor to the new Last.
    Add(*d, 1);
    s.GetMaxInputs();
    EXPECT_EQ(d->Cursor(), d->Last());
}

TEST(DataStatsTest, ColumnChecksComeFirstWithTheirOwnTexts) {
    auto d = Set(2, {1});
    TDataStats s(d);
    // The texts are compared in full, so each must match as spelled here; GetMaxInput, for
    // instance, reports TDataStats::GetMaxInputs.
    struct Case {
        std::function<void()> call;
        const char* detail;
        const char* where;
    } cases[] = {
        {[&] { s.GetMaxInput(2); }, "Invalid Input Data Column", "TDataStats::GetMaxInputs"},
        {[&] { s.GetMaxInput(-1); }, "Invalid Input Data Column", "TDataStats::GetMaxInputs"},
        {[&] { s.GetMinInput(2); }, "Invalid Input Data Column", "TDataStats::GetMinInput"},
        {[&] { s.GetMaxInputRow(2); }, "Invalid Input Data Column", "TDataStats::GetMaxInputRow"},
        {[&] { s.GetMinInputRow(-1); }, "Invalid Input Data Column", "TDataStats::GetMinInputRow"},
        {[&] { s.GetAverageInput(2); }, "Invalid Input Data Column", "TDataStats::GetAverageInput"},
        {[&] { s.GetMaxOutput(1); }, "Invalid Output Data Column", "TDataStats:GetMaxOutput"},
        {[&] { s.GetMinOutput(1); }, "Invalid Output Data Column", "TDataStats::GetMinOutput"},
        {[&] { s.GetMaxOutputRow(-1); }, "Invalid Output Data Column", "TDataStats::GetMaxOutputRow"},
        {[&] { s.GetMinOutputRow(1); }, "Invalid Data Output Column", "TDataStats::GetMinOutputRow"},
        {[&] { s.GetAverageOutput(1); }, "Invalid Output Data Column", "TDataStats::GetAverageOutput"},
    };
    // The first pass runs with the set alive, the second after it is destroyed; both must give the
    // same column errors.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& c : cases) {
            try {
                c.call();
                ADD_FAILURE() << c.where;
            } catch (const TException& e) {
                EXPECT_EQ(e.detail, c.detail);
                EXPECT_EQ(e.kind, "Bad Parameter");
                EXPECT_EQ(e.where, c.where);
            }
        }
        d.reset(); // a bad column is reported even after the data set is gone
    }
}

TEST(DataStatsTest, RefusesGoneAndEmptyDataSets) {
    // Construction fails for a set with room but no rows, for one with no room, and for a null
    // pointer.
    EXPECT_THROW(TDataStats(std::make_shared<Data>(3, 1, 1, false)), TException);
    EXPECT_THROW(TDataStats(std::make_shared<Data>(0, 1, 1, false)), TException);
    EXPECT_THROW(TDataStats(std::shared_ptr<Data>()), TException);

    auto d = Set(3, {1, 2});
    TDataStats s(d);
    // Values computed before the purge must not be served afterwards.
    d->PurgeData();
    EXPECT_THROW(s.GetMaxInputs(), TException);
    // With a valid column, the missing set is now what gets reported, under the name of the method
    // called.
    d.reset();
    try {
        s.GetMinInput(0);
        ADD_FAILURE();
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, "Data set of the statistics no longer exists");
        EXPECT_EQ(e.where, "TDataStats::GetMinInput");
    }
    std::vector<double> in, out;
    EXPECT_THROW(s.GetMax(in, out), TException);
}

// A finite column has a finite average, even where its plain sum leaves the
// double range; ordinary columns keep the plain sum / n to the last bit.
TEST(DataStatsTest, AveragesOfFiniteColumnsStayFinite) {
    constexpr double kMax = std::numeric_limits<double>::max();
    // Two values of 1e308 add up to 2e308, beyond the largest double of about 1.8e308, so a plain
    // sum would be infinite although the average is representable.
    struct Case {
        std::vector<double> column;
        double average;
        bool exact;  // else within a few units in the last place
    } cases[] = {
        {{1e308, 1e308}, 1e308, true},
        {{kMax, kMax, kMax}, kMax, true},
        {{-kMax, -kMax}, -kMax, true},
        {{1e308, 1e308, -1e308}, 1e308 / 3, false},
        {{1e308, 1e308, 1.0, 0.0}, 5e307, true},
        {{0.1, 0.2, 0.3}, (0.1 + 0.2 + 0.3) / 3, true},
        {{1e300, -3.5, 7.25}, (1e300 + -3.5 + 7.25) / 3, true},
    };
    for (const Case& c : cases) {
        auto d = std::make_shared<Data>(8, 1, 0, false);
        for (double v : c.column) d->AddRow(&v, nullptr, nullptr);
        TDataStats s(d);
        const double average = s.GetAverageInput(0);
        EXPECT_TRUE(std::isfinite(average)) << c.column[0];
        if (c.exact)
            EXPECT_EQ(average, c.average) << c.column[0];
        else
            EXPECT_DOUBLE_EQ(average, c.average) << c.column[0];
        // Rounding must not push an average outside the column's own range; with three copies of
        // kMax there is no room above at all.
        EXPECT_LE(average, s.GetMaxInput(0));
        EXPECT_GE(average, s.GetMinInput(0));
    }
}
