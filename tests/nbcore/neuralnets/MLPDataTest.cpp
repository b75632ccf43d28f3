/*
 * Checks running a whole data set through a small network, either to collect its outputs or to add
 * up an error. The network computes sigmoid(x0 - x1) and each row carries its number in x0, so an
 * output tells which row it came from. Recall returns a new data set, while Test adds to an error
 * object owned by the caller. Sizes must agree before any row is run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/ErrorObj.h"
#include "nbcore/neuralnets/MLPNetwork.h"

using namespace nimbrel;

namespace {

// A 2-1 MLP with bias whose output is sigmoid(x0 - x1).
TMLPNetwork Difference() {
    TMLPNetwork net(2, {2, 1}, true);
    const double w[] = {0.0, 1.0, -1.0};  // bias->out, x0->out, x1->out
    net.SetWeights(w, 1);
    return net;
}

double Sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// Rows (r, 0) with target 0.5 for r = 1, 2, ...
std::unique_ptr<Data> Rows(int capacity, int filled, int inputs = 2, int outputs = 1) {
    auto d = std::make_unique<Data>(capacity, inputs, outputs, false);
    for (int r = 1; r <= filled; ++r) {
        std::vector<double> in(static_cast<size_t>(inputs), 0.0);
        in[0] = r;
        std::vector<double> out(static_cast<size_t>(outputs), 0.5);
        d->AddRow(in.data(), out.data(), nullptr);
    }
    return d;
}

} // namespace

TEST(MLPData, RecallOutputOnlyStartsAtTheFirstRowAndKeepsRowCount) {
    TMLPNetwork net = Difference();
    auto data = Rows(5, 3);
    data->StepCursor();  // the cursor in the middle changes nothing
    auto result = net.RecallOutputOnly(data.get());
    // The result is sized by the three rows held, not by the source's capacity of five.
    ASSERT_EQ(result->Capacity(), 3);
    EXPECT_EQ(result->RowsHeld(), 3);
    EXPECT_EQ(result->InputCount(), 0);
    EXPECT_EQ(result->OutputCount(), 1);
    EXPECT_FALSE(result->IsLabelled());
    // Row index 0 holds input 1, hence r + 1. Starting at the moved cursor would shift these
    // values.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(result->GetOutputDatum(r, 0), Sigmoid(r + 1.0));

    auto full = net.Recall(data.get());
    ASSERT_EQ(full->InputCount(), 2);
    EXPECT_EQ(full->GetInputDatum(2, 0), 3.0);
    EXPECT_EQ(full->GetOutputDatum(2, 0), Sigmoid(3.0));
}

TEST(MLPData, RecallReadsAWrappedSetOldestFirst) {
    TMLPNetwork net = Difference();
    auto data = Rows(3, 4);  // rows 2, 3, 4 remain, row 4 in slot 0
    auto result = net.RecallOutputOnly(data.get());
    ASSERT_EQ(result->RowsHeld(), 3);
    // The oldest remaining row is 2. Reading in slot order would put row 4 first.
    EXPECT_EQ(result->GetOutputDatum(0, 0), Sigmoid(2.0));
    EXPECT_EQ(result->GetOutputDatum(2, 0), Sigmoid(4.0));
}

TEST(MLPData, TestAddsEveryRowToTheCallersErrorObject) {
    TMLPNetwork net = Difference();
    auto data = Rows(4, 2);
    TErrorRMSObj err(1);
    const double e = net.Test(data.get(), &err);
    // Each target is 0.5, so these are the output errors of the two rows.
    const double s1 = Sigmoid(1.0) - 0.5, s2 = Sigmoid(2.0) - 0.5;
    EXPECT_DOUBLE_EQ(e, std::sqrt((s1 * s1 + s2 * s2) / 2.0));
    EXPECT_EQ(err.GetPatterns(), 2);
    // A second run adds two more patterns; a caller who wants a fresh figure must reset the error
    // object.
    net.Test(data.get(), &err);  // not reset by Test
    EXPECT_EQ(err.GetPatterns(), 4);
}

TEST(MLPData, RefusesMissingEmptyAndMisfittingData) {
    TMLPNetwork net = Difference();
    try {
        net.RecallOutputOnly(nullptr);
        // Reached only if nothing was thrown; without it a missing exception would pass unnoticed.
        FAIL();
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, "Null data pointer");
        EXPECT_EQ(e.kind, "Null Pointer Parameter");
        EXPECT_EQ(e.where, "TNerix::RecallOutputOnly");
    }
    TErrorRMSObj err(1);
    EXPECT_THROW(net.Test(nullptr, &err), TException);
    // The temporary data set lives until the end of the full expression, so the raw pointer stays
    // valid during the call.
    EXPECT_THROW(net.Test(Rows(2, 2).get(), nullptr), TException);
    EXPECT_THROW(net.RecallOutputOnly(Rows(4, 0).get()), TException);
    EXPECT_THROW(net.RecallOutputOnly(Rows(4, 2, 3).get()), TException);
    EXPECT_THROW(net.Test(Rows(4, 2, 2, 2).get(), &err), TException);
    TErrorRMSObj wide(2);
    // Here the data fits, but the error object expects two outputs where the network has one.
    EXPECT_THROW(net.Test(Rows(4, 2).get(), &wide), TException);
    // The refused calls added no pattern, so a failed test leaves the caller's totals as they
    // were.
    EXPECT_EQ(err.GetPatterns(), 0);
    // A set that selects two of its three inputs fits.
    auto three = Rows(2, 2, 3);
    const int32_t sel[] = {0, 2};
    three->SetInputSelection(sel);
    auto result = net.RecallOutputOnly(three.get());
    // The second row is (2, 0, 0). Columns 0 and 2 give 2 - 0, hence sigmoid(2).
    EXPECT_EQ(result->GetOutputDatum(1, 0), Sigmoid(2.0));
}
