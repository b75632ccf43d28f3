/*
 * Checks the trainer that moves a self-organising map's weights: single steps, epochs over a data
 * set, and training runs with a decaying rate and decaying radii. Small maps use values that are
 * exact in binary, so results can be worked out by hand and compared for equality. Larger ones are
 * compared bit for bit, either with single steps on a copied network or with a plain loop kept
 * here. The trainer changes the network it was given, so results are read back from that network,
 * which the caller must keep alive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "nbcore/kohonen/KohonenTestUtil.h"
#include "nbcore/base/Random.h"
#include "nbcore/base/TException.h"
#include "nbcore/kohonen/KohonenModule.h"
#include "nbcore/neuralnets/NetTestUtil.h"

using namespace nimbrel;
using nimbrel::testing::MapWithUnits;
using nimbrel::testing::RowsOf;
using nimbrel::testing::UnitWeights;

namespace {

// Joining message and place lets one comparison check both: Train and Epoch refuse an empty set
// with the same message and differ in the place alone.
std::string DetailOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const TException& e) {
        return e.detail + " | " + e.where;
    }
    return "<no exception>";
}

using Units = std::vector<std::vector<double>>;

// Collects the weights in new vectors, so a result taken before training still holds the old
// values afterwards.
Units AllUnits(TKohonenNetwork& net) {
    Units u;
    for (int i = 0; i < net.UnitCount(); ++i) u.push_back(UnitWeights(net, i));
    return u;
}

// The 3-unit map (0, 0), (1, 1), (2, 0); the input (1, 0.5) is won by unit 1.
class ThreeUnits : public ::testing::Test {
protected:
    std::shared_ptr<TKohonenNetwork> net = MapWithUnits({3}, {{0, 0}, {1, 1}, {2, 0}});
    // Members are initialised in the order declared, so net must stay above the trainer built from
    // it. The fixture also keeps net alive for the whole test, as the trainer refuses to work once
    // its network is gone.
    TKohonenModule trainer{net};
    const double x[2] = {1, 0.5};
};

TEST_F(ThreeUnits, StepWithoutRadiiMovesOnlyTheWinner) {
    // Unit 1 moves halfway from 1 to 0.5 in its second weight: 1 + 0.5 * (0.5 - 1) = 0.75. The
    // next step passes a radius of 0 and gives 0.75 - 0.125 = 0.625, so null radii and zero radii
    // both mean the winner alone.
    trainer.Step(x, 0.5, nullptr);
    EXPECT_EQ(AllUnits(*net), (Units{{0, 0}, {1, 0.75}, {2, 0}}));
    const int zero[] = {0};
    trainer.Step(x, 0.5, zero);
    EXPECT_EQ(AllUnits(*net), (Units{{0, 0}, {1, 0.625}, {2, 0}}));
}

TEST_F(ThreeUnits, StepWithARadiusMovesTheBoxByTheSameRate) {
    const int one[] = {1};
    // Neighbours move at the full rate, with no falloff by distance: unit 0 goes from (0, 0) to
    // (0.5, 0.25) and unit 2 from (2, 0) to (1.5, 0.25).
    trainer.Step(x, 0.5, one);
    EXPECT_EQ(AllUnits(*net), (Units{{0.5, 0.25}, {1, 0.75}, {1.5, 0.25}}));
}

TEST_F(ThreeUnits, NegativeRadiusMovesNothing) {
    // A radius below 0 leaves an empty box, so even the winner stays put, unlike with radius 0.
    const int minus[] = {-1};
    trainer.Step(x, 0.5, minus);
    EXPECT_EQ(AllUnits(*net), (Units{{0, 0}, {1, 1}, {2, 0}}));
}

TEST_F(ThreeUnits, TrainDecaysTheRateBeforeEachEpoch) {
    // Rates 0.25, 0.125, 0.0625: unit 1's second weight 1 -> 0.875 -> 0.828125 -> 0.8076171875.
    auto data = RowsOf({{1, 0.5}});
    std::ostringstream progress;
    trainer.SetProgressStream(&progress);
    // After the radii come the epoch count, the rate factor and the radius factor. The rate passed
    // in is not used as it stands: 0.5 becomes 0.25 first, and 1 + 0.25 * (0.5 - 1) = 0.875.
    trainer.Train(data.get(), 0.5, nullptr, 3, 0.5, 1.0);
    EXPECT_EQ(AllUnits(*net), (Units{{0, 0}, {1, 0.8076171875}, {2, 0}}));
    EXPECT_EQ(progress.str(), "");  // no radii, nothing written
}

TEST_F(ThreeUnits, EpochReadsEveryRowHeldOnceOldestFirst) {
    // Capacity 4 holding 2 rows: each is read once (the cursor would come round again).
    auto data = RowsOf({{1, 0.5}, {2, 0}}, {}, 4);
    // An epoch must neither depend on where the cursor stands nor leave it elsewhere.
    data->StepCursor();
    const int32_t cursor = data->Cursor();
    trainer.Epoch(data.get(), 0.5, nullptr);
    EXPECT_EQ(AllUnits(*net), (Units{{0, 0}, {1, 0.75}, {2, 0}}));  // (2, 0) is unit 2 itself
    EXPECT_EQ(data->Cursor(), cursor);

    // A wrapped set: the rows held, oldest first; the overwritten row is gone.
    auto ring = RowsOf({{100, 100}, {1, 0.5}, {0, 0}, {1, 0.5}}, {}, 3);
    // The fourth row has pushed out (100, 100), which would have dragged a unit far away. The rest
    // give unit 1 the second weights 0.625 and then 0.5625, while (0, 0) is unit 0 itself and
    // moves nothing.
    trainer.Epoch(ring.get(), 0.5, nullptr);
    EXPECT_EQ(AllUnits(*net), (Units{{0, 0}, {1, 0.5625}, {2, 0}}));
}

TEST(KohonenModule, RadiusScheduleDecaysInPlaceAndReportsEpochs) {
    // Seven units on a line at 0..6, the input 3: unit 3 always wins.
    // Radius 3.0 with factor 0.5 gives 2.0, 1.5, 1.25, used as 2, 1, 1.
    auto net = MapWithUnits({7}, {{0}, {1}, {2}, {3}, {4}, {5}, {6}});
    TKohonenModule trainer(net);
    auto data = RowsOf({{3}});
    std::vector<double> radii = {3.0};
    ::testing::internal::CaptureStderr();
    // Radii decay towards 1, not 0: 1 + (3 - 1) * 0.5 = 2, then 1.5 and 1.25, cut to whole steps
    // when used. At rate 0.5 unit 1 is reached by the first epoch alone and goes from 1 to 2,
    // while unit 2 is reached by all three: 2.5, 2.75, 2.875. Units 0 and 6 are three steps away
    // and stay, which shows that the starting radius 3 is not used itself.
    trainer.Train(data.get(), 0.5, &radii, 3, 1.0, 0.5);
    // With radii given, epoch numbers from 0 are written, to stderr unless SetProgressStream has
    // named another stream.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "0 1 2 ");
    // The radii are input and output at once: the vector is left at the last epoch's value, so a
    // second run with it would go on from 1.25.
    EXPECT_EQ(radii, (std::vector<double>{1.25}));
    EXPECT_EQ(AllUnits(*net), (Units{{0}, {2}, {2.875}, {3}, {3.125}, {4}, {6}}));
}

TEST(KohonenModule, BoxIsClippedAtTheEdgesOfTheGrid) {
    struct Case {
        int winner;
        int radius;
        std::set<int> moved;
    };
    // 5 x 5 map: (0, 0) with radii (1, 1); (4, 4) with (2, 2); (2, 1) with (0, 0).
    const std::vector<Case> cases = {
        {0, 1, {0, 1, 5, 6}},
        {24, 2, {12, 13, 14, 17, 18, 19, 22, 23, 24}},
        {11, 0, {11}},
    };
    // Unit u is at (u / 5, u % 5). Around unit 24 a radius of 2 asks for 2 to 6 on both dimensions
    // and is cut to 2 to 4, which gives nine units from 12 to 24. Without the cut at the low edge,
    // column -1 of row 1 would become index 4, a unit at the far side of the grid.
    for (const Case& c : cases) {
        // All units sit at 10 except the chosen one at 0, which the input 0 therefore picks.
        // Neighbours move to 10 + 0.5 * (0 - 10) = 5. The winner is already on the input and
        // cannot show a move, so it is added to the set by hand.
        Units units(25, std::vector<double>{10.0});
        units[c.winner] = {0.0};
        auto net = MapWithUnits({5, 5}, units);
        TKohonenModule trainer(net);
        const double x[] = {0.0};
        const int radii[] = {c.radius, c.radius};
        trainer.Step(x, 0.5, radii);
        std::set<int> moved;
        for (int u = 0; u < 25; ++u)
            if (u != c.winner && UnitWeights(*net, u)[0] != 10.0) moved.insert(u);
        moved.insert(c.winner);
        EXPECT_EQ(moved, c.moved) << c.winner;
        for (int u : c.moved) {
            if (u != c.winner) {
                EXPECT_EQ(UnitWeights(*net, u)[0], 5.0);
            }
        }
    }
}

TEST(KohonenModule, EpochsGiveExactlyTheWeightsOfSingleSteps) {
    // Epochs search the winner in a blocked copy of the weights; it must pick
    // the same units as the plain search, so the weights agree bit for bit.
    // 21 units leave a part-filled last block.
    SRand(7);
    auto a = std::make_shared<TKohonenNetwork>(3, 2, std::vector<int>{3, 7});
    a->RandomizeWeights(-1.0, 1.0);
    // Copied after the weights are drawn, so both trainers start from equal values held in
    // separate networks.
    auto b = std::make_shared<TKohonenNetwork>(*a);
    std::vector<std::vector<double>> rows;
    for (int r = 0; r < 200; ++r) rows.push_back({Rand() / 32767.0, Rand() / 32767.0, (r % 5) * 0.25});
    auto data = RowsOf(rows);
    TKohonenModule epochs(a), steps(b);
    // The weights are not reset between settings: both maps carry on from the previous one, so the
    // first mismatch reported belongs to the setting that caused it.
    for (const std::vector<int>& radii : std::vector<std::vector<int>>{{1, 2}, {0, 0}, {}}) {
        // data() of an empty vector need not be null, so the null that stands for the winner alone
        // is chosen explicitly.
        const int* r = radii.empty() ? nullptr : radii.data();
        epochs.Epoch(data.get(), 0.3, r);
        for (const auto& row : rows) steps.Step(row.data(), 0.3, r);
        EXPECT_EQ(AllUnits(*a), AllUnits(*b));
    }
}

// The textbook step on unit-by-unit weights (unit u's vector at u * nIn):
// the first unit of least squared distance wins, and every unit within the
// radii of it on each dimension (none: the winner alone) moves.
void TextbookStep(std::vector<double>& w, int nIn, const std::vector<int>& sizes, const double* x, double rate,
                  const std::vector<int>& radii) {
    const int units = static_cast<int>(w.size()) / nIn;
    const int dims = static_cast<int>(sizes.size());
    int winner = -1;
    double best = 1.0e30;
    for (int u = 0; u < units; ++u) {
        double d = 0;
        for (int i = 0; i < nIn; ++i) d += (x[i] - w[u * nIn + i]) * (x[i] - w[u * nIn + i]);
        // The strict comparison keeps the lower unit on a tie and passes over a NaN distance, so
        // winner can still be -1 after the loop.
        if (d < best) best = d, winner = u;
    }
    // A failed assertion returns from this function, not from the calling test, and keeps -1 from
    // reaching IndexToCoords.
    ASSERT_GE(winner, 0);
    std::vector<int> c(dims), cw(dims);
    TKohonenNetwork::IndexToCoords(dims, sizes.data(), winner, cw.data());
    for (int u = 0; u < units; ++u) {
        TKohonenNetwork::IndexToCoords(dims, sizes.data(), u, c.data());
        bool inBox = radii.empty() ? u == winner : true;
        for (int k = 0; k < dims && !radii.empty(); ++k) inBox = inBox && std::abs(c[k] - cw[k]) <= radii[k];
        // The update must keep this form. An algebraically equal one, such as (1 - rate) * w +
        // rate * x, can round differently and break the exact comparison.
        if (inBox)
            for (int i = 0; i < nIn; ++i) w[u * nIn + i] += rate * (x[i] - w[u * nIn + i]);
    }
}

TEST(KohonenModule, TrainingGivesTheTextbookWeightsBitForBit) {
    // Training runs on a copy of the weights laid out in blocks of units, and
    // moves the box in runs of consecutive units: each shape below must give
    // exactly the weights of the textbook loop. Shapes leave part-filled last
    // blocks, runs that start and end inside a block, boxes spanning whole
    // trailing dimensions, and (coarse values) many tied distances.
    struct Case {
        std::vector<int> sizes;
        int inputs;
        std::vector<int> radii;  // empty: the winner alone
        bool coarse;
    };
    // On the 10 x 10 map radii of 9 cover everything whichever unit wins. On 4 x 4 x 4, radii {1,
    // 9, 9} let the first dimension alone bound the box, which is then two or three whole slices
    // of 16 consecutive units.
    const std::vector<Case> cases = {
        {{10, 10}, 10, {9, 9}, false}, {{10, 10}, 10, {1, 2}, false}, {{13}, 3, {2}, false},
        {{2, 3, 5}, 17, {0, 1, 9}, false}, {{4, 4, 4}, 5, {1, 9, 9}, false}, {{3, 7}, 1, {}, false},
        {{9}, 2, {0}, true},           {{5, 6}, 2, {1, 1}, true},
    };
    nimbrel::testing::ForEachWideCopy([&](const char* copyName) {
        for (const Case& c : cases) {
            // Seeding again for each case gives it the same weights and rows whatever ran before
            // it, and again in the run for another copy.
            SRand(11);
            // Coarse values are multiples of 0.25, so many units are equally far from a row and
            // the choice among ties is put to the test.
            auto value = [&] { return c.coarse ? (Rand() % 5) * 0.25 : Rand() / 32767.0 - 0.5; };
            auto net = std::make_shared<TKohonenNetwork>(c.inputs, static_cast<int>(c.sizes.size()), c.sizes);
            std::vector<double> plain;
            // One assignment puts the same double into the network and the plain array. Inputs run
            // innermost, so unit u's vector starts at u * inputs, where TextbookStep looks for it.
            for (int u = 0; u < net->UnitCount(); ++u)
                for (int i = 0; i < c.inputs; ++i)
                    plain.push_back(*net->GetConnections(1, 2).GetWeight(i, u) = value());
            std::vector<std::vector<double>> rows(300, std::vector<double>(c.inputs));
            for (auto& row : rows)
                for (double& v : row) v = value();
            auto data = RowsOf(rows);

            TKohonenModule trainer(net);
            std::vector<double> radii(c.radii.begin(), c.radii.end());
            std::ostringstream progress;
            trainer.SetProgressStream(&progress);
            // Both factors are 1.0, so the rate stays 0.3 and the radii stay as given, and the
            // textbook loop below needs no schedule of its own.
            trainer.Train(data.get(), 0.3, c.radii.empty() ? nullptr : &radii, 3, 1.0, 1.0);
            for (int e = 0; e < 3; ++e)
                for (const auto& row : rows) TextbookStep(plain, c.inputs, c.sizes, row.data(), 0.3, c.radii);

            std::vector<double> trained;
            for (int u = 0; u < net->UnitCount(); ++u)
                for (int i = 0; i < c.inputs; ++i) trained.push_back(*net->GetConnections(1, 2).GetWeight(i, u));
            EXPECT_EQ(trained, plain) << ::testing::PrintToString(c.sizes) << " radii "
                                      << ::testing::PrintToString(c.radii) << ", " << copyName;
        }
    });
}

TEST(KohonenModule, RefusesDataBeforeAnythingChanges) {
    auto net = MapWithUnits({3}, {{0, 0}, {1, 1}, {2, 0}});
    TKohonenModule trainer(net);
    const Units before = AllUnits(*net);
    // If the schedule ran before the data were checked, this radius would already be 1 + (2 - 1) *
    // 0.5 = 1.5; finding 2.0 afterwards proves the order.
    std::vector<double> radii = {2.0};
    std::ostringstream progress;
    trainer.SetProgressStream(&progress);
    Data empty(4, 2, 0, false);
    auto narrow = RowsOf({{1}});
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { trainer.Train(&empty, 0.5, &radii, 2, 1, 0.5); }, "Empty data set | TKohonenModule::Train"},
        {[&] { trainer.Train(narrow.get(), 0.5, &radii, 2, 1, 0.5); },
         "Data set has 1 input columns but the network has 2 inputs | TKohonenModule::Train"},
        {[&] { trainer.Train(nullptr, 0.5, &radii, 2, 1, 0.5); }, "Null data pointer | TKohonenModule::Train"},
        {[&] { trainer.Epoch(&empty, 0.5, nullptr); }, "Empty data set | TKohonenModule::Epoch"},
    };
    for (const auto& [run, detail] : cases) EXPECT_EQ(DetailOf(run), detail);
    // Checked once after all the refusals, so a trace left by one of them in weights, radii or
    // progress text is enough to fail.
    EXPECT_EQ(AllUnits(*net), before);
    EXPECT_EQ(radii, (std::vector<double>{2.0}));
    EXPECT_EQ(progress.str(), "");
}

TEST(KohonenModule, RefusesUnusableScheduleValues) {
    auto net = MapWithUnits({2, 2}, {{0}, {1}, {2}, {3}});
    TKohonenModule trainer(net);
    auto data = RowsOf({{1}});
    // The map has two dimensions, so one radius is too few. The next vector has its NaN in second
    // place, where a check of the first radius alone would miss it.
    std::vector<double> one = {1.0};
    std::vector<double> nan = {1.0, std::nan("")};
    EXPECT_EQ(DetailOf([&] { trainer.Train(data.get(), 0.5, &one, 1, 1, 1); }),
              "Too few neighbourhood radii: 2 needed | TKohonenModule::Train");
    EXPECT_EQ(DetailOf([&] { trainer.Train(data.get(), 0.5, &nan, 1, 1, 1); }),
              "Neighbourhood radii must be numbers | TKohonenModule::Train");
    EXPECT_EQ(DetailOf([&] { trainer.Train(data.get(), std::nan(""), nullptr, 1, 1, 1); }),
              "Learning rate and schedule factors must be numbers | TKohonenModule::Train");
    EXPECT_EQ(AllUnits(*net), (Units{{0}, {1}, {2}, {3}}));
}

TEST(KohonenModule, HugeRadiiCoverTheWholeMap) {
    auto net = MapWithUnits({2, 3}, Units(6, std::vector<double>{4.0}));
    TKohonenModule trainer(net);
    auto data = RowsOf({{0}});
    // Both values are beyond a 32-bit int, so they must be limited before they become grid steps.
    // All units tie at 4, and the box covers all six: 4 + 0.5 * (0 - 4) = 2.
    std::vector<double> radii = {1.0e300, 3.0e9};
    trainer.Train(data.get(), 0.5, &radii, 1, 1.0, 1.0);
    EXPECT_EQ(AllUnits(*net), Units(6, std::vector<double>{2.0}));
}

TEST(KohonenModule, FailsClearlyOnceItsNetworkIsGone) {
    auto net = MapWithUnits({3}, {{0, 0}, {1, 1}, {2, 0}});
    TKohonenModule trainer(net);
    // Dropping this pointer ends the network, so the trainer must not hold an owning share. It has
    // to notice at the next call and throw instead of using freed memory.
    net.reset();
    auto data = RowsOf({{1, 0.5}});
    const double x[] = {1, 0.5};
    EXPECT_EQ(DetailOf([&] { trainer.Train(data.get(), 0.5, nullptr, 1, 1, 1); }),
              "The network of this trainer no longer exists | TKohonenModule::Train");
    EXPECT_EQ(DetailOf([&] { trainer.Step(x, 0.5, nullptr); }),
              "The network of this trainer no longer exists | TKohonenModule::Step");
}

TEST(KohonenModule, RefusesANetworkThatIsNotAWholeMap) {
    // A default-made network is not yet a finished map, and the trainer's constructor refuses it,
    // before a step or an epoch can be asked for.
    EXPECT_EQ(DetailOf([] { TKohonenModule t(std::make_shared<TKohonenNetwork>()); }),
              "A Kohonen map needs three layers, the input layer 1 and the map layer 2 | "
              "TKohonenModule::TKohonenModule");
    EXPECT_EQ(DetailOf([] { TKohonenModule t(nullptr); }), "Null network pointer | TKohonenModule::TKohonenModule");
}

} // namespace
