/*
 * Checks individuals and the populations that hold them: crossover, editing by position,
 * statistics, roulette wheel, selection, breeding, sorting and elites. Helpers build individuals
 * whose gene values reveal their origin, and read results back as plain vectors of ids, fitness or
 * genes. Fitness feeds the statistics and the wheel, selection draws from the wheel, and breeding
 * mates the selected parents. Wheel entries are pointers to members, which is why changes of
 * membership matter to it. Random steps run under a ScriptedRand, so a list of draws must match
 * the order in which the code consumes them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gravik/ga/Population.h"
#include "ScriptedRand.h"

using namespace nimbrel;
using nimbrel::testing::ScriptedRand;

namespace {

// Integer genes in [0, 1000000]: length L, values base + 1 .. base + L.
std::unique_ptr<Individual> Marked(int32_t id, int32_t length, int32_t base) {
    auto ind = std::make_unique<Individual>(length);
    ind->SetId(id);
    Chromosome& c = ind->TheChromosome();
    for (int32_t i = 1; i <= length; ++i) {
        EXPECT_EQ(c.SetGeneType(i, GENE_INT), GA_SUCCESS);
        EXPECT_EQ(c.SetIntRange(i, 1000000, 0), GA_SUCCESS);
        EXPECT_EQ(c.SetIntValue(i, base + i), GA_SUCCESS);
    }
    return ind;
}

// One individual per fitness value, ids 1, 2, ... and one marked gene each.
std::unique_ptr<Population> WithFitness(const std::vector<float>& fitness, int32_t generation = 0) {
    auto pop = std::make_unique<Population>();
    for (size_t k = 0; k < fitness.size(); ++k) {
        // The gene of individual k + 1 holds 10k + 1, so id 4 carries 31; the breeding test relies
        // on this to tell parents apart.
        auto ind = Marked(static_cast<int32_t>(k + 1), 1, static_cast<int32_t>(k) * 10);
        EXPECT_EQ(ind->SetFitness(fitness[k]), GA_SUCCESS);
        EXPECT_EQ(pop->Append(std::move(ind)), GA_SUCCESS);
    }
    if (generation != 0) {
        // The default population has generation 0. For another one, an empty population is built
        // with that number and takes over the individuals, which leaves pop empty.
        auto shaped = std::make_unique<Population>(generation, 0, 1, nullptr);
        EXPECT_EQ(shaped->AppendMove(pop.get()), GA_SUCCESS);
        return shaped;
    }
    return pop;
}

std::vector<int32_t> Ids(const Population& pop) {
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= pop.Count(); ++i) ids.push_back(pop.At(i)->GetId());
    return ids;
}

std::vector<float> Fitness(const Population& pop) {
    std::vector<float> out;
    for (int32_t i = 1; i <= pop.Count(); ++i) out.push_back(pop.At(i)->GetFitness());
    return out;
}

std::vector<int32_t> Genes(const Individual& ind) {
    std::vector<int32_t> out;
    for (const Gene& g : ind.TheChromosome().Genes()) out.push_back(g.Value().Int());
    return out;
}

// How many wheel entries refer to each position.
std::vector<int> WheelShares(const Population& pop) {
    // Entries are matched by pointer and not by id, so the count stays right when ids repeat.
    // WheelAt counts from 0, At from 1.
    std::vector<int> shares(static_cast<size_t>(pop.Count()), 0);
    for (int32_t k = 0; k < pop.WheelSize(); ++k)
        for (int32_t i = 1; i <= pop.Count(); ++i)
            if (pop.WheelAt(k) == pop.At(i)) ++shares[static_cast<size_t>(i - 1)];
    return shares;
}

} // namespace

TEST(IndividualTest, FitnessMustBeAFiniteNonNegativeNumber) {
    Individual ind;
    EXPECT_EQ(ind.SetFitness(0.0f), GA_SUCCESS);
    EXPECT_EQ(ind.SetFitness(2.5f), GA_SUCCESS);
    for (float bad : {-0.001f, NAN, std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(ind.SetFitness(bad), GA_BAD_FITNESS) << bad;
        EXPECT_EQ(ind.GetFitness(), 2.5f);
    }
}

TEST(IndividualMate, CrossoverTable) {
    // "this" carries 101.., the mate 201..; A/B swap on the first draw.
    struct Case {
        const char* what;
        int32_t length;
        int32_t points;
        std::vector<int> draws;
        std::vector<int32_t> child;
    };
    // A draw r swaps A and B when r % 1001 exceeds 500. Uniform crossover then takes one draw per
    // gene by the same limit: up to 500 gives A's gene, above it B's, so 1001 counts as 0 and
    // picks A. With one point the cut is 1 + draw % L; genes before it come from A, the rest from
    // B: draw 3 on length 5 cuts at 4, giving 101, 102, 103, 204, 205.
    const Case cases[] = {
        {"0 points: copy of B", 5, 0, {0}, {201, 202, 203, 204, 205}},
        {"0 points, swapped", 5, 0, {501}, {101, 102, 103, 104, 105}},
        {"1 point, c = 1: copy of B", 5, 1, {500, 0}, {201, 202, 203, 204, 205}},
        {"1 point, c = 4", 5, 1, {0, 3}, {101, 102, 103, 204, 205}},
        {"1 point, c = 5 swapped", 5, 1, {1000, 9}, {201, 202, 203, 204, 105}},
        {"L - 1 points: uniform", 5, 4, {0, 0, 501, 500, 1000, 1001}, {101, 202, 103, 204, 101 + 4}},
        {"negative points: uniform", 3, -1, {0, 600, 0, 600}, {201, 102, 203}},
        {"length 1, 0 points: uniform", 1, 0, {0, 700}, {201}},
        {"2 points on 6: cuts 2, 6", 6, 2, {0, 3, 0}, {201, 102, 103, 104, 105, 206}},
        {"2 points on 6: cuts 5, 6", 6, 2, {0, 3, 7}, {201, 202, 203, 204, 105, 206}},
        {"2 points on 6: cuts 2, 3", 6, 2, {0, 0, 0}, {201, 102, 203, 204, 205, 206}},
        {"3 points on 6", 6, 3, {0, 2, 0, 1}, {201, 102, 103, 204, 205, 106}},
    };
    // With 2 or 3 points the first segment comes from B and the sides alternate at each cut. The
    // rows fit this rule: reduce each draw modulo L - points, sort, then add 2 + the rank from 0.
    // For 3 points on 6, draws 2, 0, 1 sort to 0, 1, 2 and give cuts 2, 4, 6; for 2 points, 3 and
    // 7 both become 3 and give 5, 6. Adding the rank keeps the cuts distinct.
    for (const Case& c : cases) {
        auto self = Marked(7, c.length, 100);
        auto mate = Marked(9, c.length, 200);
        ASSERT_EQ(self->SetFitness(3.0f), GA_SUCCESS);
        ScriptedRand script(c.draws);
        auto child = self->Mate(mate.get(), c.points);
        ASSERT_TRUE(child) << c.what;
        EXPECT_EQ(Genes(*child), c.child) << c.what;
        // A leftover draw would mean that another crossover path ran, for example a plain copy
        // instead of the uniform one.
        EXPECT_EQ(script.Left(), 0u) << c.what;
        EXPECT_EQ(child->GetId(), 0);
        // Parent 1 is the individual whose Mate was called, even when the swap made the other one
        // A. Fitness is not inherited: the parent's 3 becomes 0 in the child.
        EXPECT_EQ(child->GetParent1(), 7);
        EXPECT_EQ(child->GetParent2(), 9);
        EXPECT_EQ(child->GetFitness(), 0.0f);
    }
}

TEST(IndividualMate, CutsReachPast32767OnLongChromosomes) {
    const int32_t L = 40000;
    Individual a(L), b(L);
    for (int32_t i = 1; i <= L; ++i) {
        ASSERT_EQ(a.TheChromosome().SetGeneType(i, GENE_BOOL), GA_SUCCESS);
        ASSERT_EQ(a.TheChromosome().SetBoolProbability(i, 1.0f), GA_SUCCESS);
        ASSERT_EQ(a.TheChromosome().SetBoolValue(i, 1), GA_SUCCESS);
        ASSERT_EQ(b.TheChromosome().SetGeneType(i, GENE_BOOL), GA_SUCCESS);
        ASSERT_EQ(b.TheChromosome().SetBoolProbability(i, 1.0f), GA_SUCCESS);
        ASSERT_EQ(b.TheChromosome().SetBoolValue(i, 0), GA_SUCCESS);
    }
    // One 15-bit draw cannot reach 40000 positions, so the cut is made of two. It falls on gene
    // 32769, and gene 32768 is the last to come from a.
    ScriptedRand script({0, 1, 0});  // A = a; cut at 1 + (1 x 32768 + 0)
    auto child = a.Mate(&b, 1);
    ASSERT_TRUE(child);
    const auto genes = child->TheChromosome().Genes();
    EXPECT_EQ(genes[32767].Value().Bool(), 1);  // gene 32768
    EXPECT_EQ(genes[32768].Value().Bool(), 0);  // gene 32769 onwards from B
    EXPECT_EQ(genes[L - 1].Value().Bool(), 0);
}

TEST(IndividualMate, RefusesAMissingOrMismatchedMate) {
    auto self = Marked(1, 3, 0);
    auto shorter = Marked(2, 2, 0);
    EXPECT_EQ(self->Mate(nullptr, 1), nullptr);
    EXPECT_EQ(self->Mate(shorter.get(), 1), nullptr);
    Individual empty;
    ScriptedRand script({0});
    auto child = empty.Mate(&empty, 1);  // no genes: no cut point to draw
    ASSERT_TRUE(child);
    EXPECT_EQ(child->TheChromosome().Length(), 0);
}

TEST(PopulationMake, NumbersIndividualsByGeneration) {
    Population pop(3, 4, 2, nullptr);
    EXPECT_EQ(pop.Generation(), 3);
    // Ids start at generation x size + 1, here 3 x 4 + 1 = 13, so generations built this way with
    // a constant size do not overlap.
    EXPECT_EQ(Ids(pop), (std::vector<int32_t>{13, 14, 15, 16}));
    EXPECT_EQ(pop.At(1)->TheChromosome().Length(), 2);
    EXPECT_EQ(pop.At(0), nullptr);
    EXPECT_EQ(pop.At(5), nullptr);
    EXPECT_EQ(Population::Create(0, 1 << 20, 1 << 20, nullptr), nullptr);  // absurd: refused
}

TEST(PopulationList, EditsByPosition) {
    auto pop = WithFitness({1, 2, 3, 4});
    EXPECT_EQ(pop->Append(nullptr), GA_POP_MISSING);
    EXPECT_EQ(pop->Insert(Marked(50, 1, 0), 5), GA_POP_BAD_POSITION);
    ASSERT_EQ(pop->Insert(Marked(50, 1, 0), 2), GA_SUCCESS);
    ASSERT_EQ(pop->Replace(Marked(60, 1, 0), 5), GA_SUCCESS);
    EXPECT_EQ(Ids(*pop), (std::vector<int32_t>{1, 50, 2, 3, 60}));
    // From here the ids run 1, 50, 3, 60 and then, with the first detached, 50, 3, 60. Each
    // removal shifts the later positions, so the numbers in the following calls refer to the
    // current list.
    ASSERT_EQ(pop->Remove(3), GA_SUCCESS);
    EXPECT_EQ(pop->Remove(5), GA_POP_BAD_POSITION);
    auto detached = pop->Detach(1);
    ASSERT_TRUE(detached);
    EXPECT_EQ(detached->GetId(), 1);
    EXPECT_EQ(pop->Detach(4), nullptr);
    EXPECT_EQ(pop->CloneIndividual(1)->GetId(), 50);
    EXPECT_EQ(Ids(*pop), (std::vector<int32_t>{50, 3, 60}));
    int32_t a = 0, b = 0;
    ASSERT_EQ(pop->SetParents(2, 8, 9), GA_SUCCESS);
    ASSERT_EQ(pop->GetParents(2, a, b), GA_SUCCESS);
    EXPECT_EQ(a, 8);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(pop->SetId(4, 1), GA_POP_BAD_POSITION);
    EXPECT_EQ(pop->SetFitness(1, -1.0f), GA_BAD_FITNESS);
    float f = 0;
    EXPECT_EQ(pop->GetFitness(0, f), GA_POP_BAD_POSITION);
    int32_t v = 0;
    EXPECT_EQ(pop->GetIntValue(9, 1, v), GA_POP_BAD_POSITION);
    EXPECT_EQ(pop->GetIntValue(1, 2, v), GA_CHROM_BAD_POSITION);
    ASSERT_EQ(pop->SetIntValue(1, 1, 77), GA_SUCCESS);
    EXPECT_EQ(pop->CloneGene(1, 1)->Value().Int(), 77);
    EXPECT_EQ(pop->ReplaceGene(1, 1, nullptr), GA_CHROM_MISSING);
}

TEST(PopulationList, RangesAndWholeMoves) {
    auto pop = WithFitness({1, 2, 3, 4}, 5);
    // A range whose start is one past its end is empty and yields a population of none, whereas a
    // start or end outside 1 to 4 yields null.
    auto empty = pop->ClonesRange(3, 2);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_EQ(pop->ClonesRange(5, 5), nullptr);
    EXPECT_EQ(pop->ClonesRange(2, 5), nullptr);
    EXPECT_EQ(pop->ClonesRange(0, 2), nullptr);
    auto copies = pop->ClonesRange(2, 3);
    ASSERT_TRUE(copies);
    EXPECT_EQ(copies->Generation(), 0);
    EXPECT_EQ(Ids(*copies), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(pop->Count(), 4);

    auto cut = pop->CutRange(2, 3);
    ASSERT_TRUE(cut);
    EXPECT_EQ(Ids(*cut), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(Ids(*pop), (std::vector<int32_t>{1, 4}));

    // Appending a population to itself works only if the number of clones is fixed before the
    // first is added; otherwise the list would grow ahead of the loop. Moving to itself is refused
    // instead.
    ASSERT_EQ(pop->AppendClones(pop.get()), GA_SUCCESS);
    EXPECT_EQ(Ids(*pop), (std::vector<int32_t>{1, 4, 1, 4}));
    ASSERT_EQ(pop->AppendMove(cut.get()), GA_SUCCESS);
    EXPECT_EQ(cut->Count(), 0);
    EXPECT_EQ(pop->AppendMove(pop.get()), GA_BAD_ARGUMENT);

    auto clone = pop->Clone();
    ASSERT_TRUE(clone);
    // A clone reports generation 1 although the source was built with 5. It also starts without
    // statistics or wheel; wheel entries of the source point at the source's own individuals.
    EXPECT_EQ(clone->Generation(), 1);
    EXPECT_EQ(Ids(*clone), Ids(*pop));
    EXPECT_EQ(Fitness(*clone), Fitness(*pop));
    EXPECT_FALSE(clone->StatisticsValid());
    EXPECT_EQ(clone->WheelSize(), 0);
}

TEST(PopulationList, ReplaceFrontSortsTheLargerFirst) {
    auto pop = WithFitness({4, 1, 3});
    auto front = std::make_unique<Population>();
    ASSERT_EQ(front->Append(Marked(100, 1, 0)), GA_SUCCESS);
    ASSERT_EQ(front->Append(Marked(101, 1, 0)), GA_SUCCESS);
    ASSERT_EQ(pop->ReplaceFront(front.get()), GA_SUCCESS);
    // Sorting first brings the order to ids 2, 3, 1 with fitness 1, 3, 4, and the two incoming
    // individuals take the first two places.
    EXPECT_EQ(Ids(*pop), (std::vector<int32_t>{100, 101, 1}));  // the 1 and the 3 made way
    EXPECT_EQ(front->Count(), 0);
    auto larger = WithFitness({1, 1, 1, 1});
    EXPECT_EQ(pop->ReplaceFront(larger.get()), GA_POP_BAD_POSITION);
    EXPECT_EQ(larger->Count(), 4);
}

TEST(PopulationStats, BestWorstTotalAverage) {
    auto pop = WithFitness({2, 5, 5, 1});
    ASSERT_EQ(pop->ComputeStatistics(), GA_SUCCESS);
    int32_t best = 0, worst = 0;
    EXPECT_EQ(pop->GetBest(best), 5.0f);
    EXPECT_EQ(best, 2);
    EXPECT_EQ(pop->GetWorst(worst), 1.0f);
    EXPECT_EQ(worst, 4);
    EXPECT_EQ(pop->GetTotal(), 13.0f);
    EXPECT_EQ(pop->GetAverage(), 3.25f);

    // Setting a fitness keeps the statistics; membership changes drop them.
    ASSERT_EQ(pop->SetFitness(1, 9.0f), GA_SUCCESS);
    EXPECT_EQ(pop->GetBest(best), 5.0f);
    ASSERT_EQ(pop->Remove(4), GA_SUCCESS);
    // Dropped statistics are computed again on demand, so the 9 set earlier is seen only now. With
    // 9, 5, 5 left, the worst is the earlier 5.
    EXPECT_EQ(pop->GetBest(best), 9.0f);
    EXPECT_EQ(best, 1);
    EXPECT_EQ(pop->GetWorst(worst), 5.0f);
    EXPECT_EQ(worst, 2);

    Population empty;
    EXPECT_EQ(empty.ComputeStatistics(), GA_BAD_ARGUMENT);
    EXPECT_EQ(empty.GetBest(best), 0.0f);
    EXPECT_EQ(best, 0);
}

TEST(PopulationStats, LinearNormalisation) {
    auto pop = WithFitness({3, 1, 5});
    EXPECT_EQ(pop->NormaliseFitness(32), GA_BAD_NORMALISATION);
    ASSERT_EQ(pop->NormaliseFitness(NORMALISE_LINEAR), GA_SUCCESS);
    // Each fitness becomes (f - min) / (max - min): (3 - 1) / (5 - 1) = 0.5. The statistics below
    // already describe the new numbers.
    EXPECT_EQ(Fitness(*pop), (std::vector<float>{0.5f, 0.0f, 1.0f}));
    int32_t best = 0, worst = 0;
    EXPECT_EQ(pop->GetBest(best), 1.0f);
    EXPECT_EQ(best, 3);
    EXPECT_EQ(pop->GetWorst(worst), 0.0f);
    EXPECT_EQ(worst, 2);
    EXPECT_EQ(pop->GetTotal(), 1.5f);
    EXPECT_EQ(pop->GetAverage(), 0.5f);

    auto equal = WithFitness({7, 7, 7});
    ASSERT_EQ(equal->NormaliseFitness(NORMALISE_LINEAR), GA_SUCCESS);
    // With equal values max - min is zero, so each gets 0.5 rather than the result of 0 / 0.
    EXPECT_EQ(Fitness(*equal), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(equal->GetBest(), 0.5f);
}

TEST(PopulationWheel, SharesFollowFitness) {
    auto pop = WithFitness({1, 3, 5});
    ASSERT_EQ(pop->NormaliseFitness(NORMALISE_LINEAR), GA_SUCCESS);
    ASSERT_EQ(pop->BuildWheel(), GA_SUCCESS);
    // An individual gets fitness / total x 10 x count references, rounded down. Normalised to 0,
    // 0.5 and 1 with total 1.5, the shares of 30 are 0, 10 and 20.
    EXPECT_EQ(WheelShares(*pop), (std::vector<int>{0, 10, 20}));  // the worst gets none

    auto small = WithFitness({1, 100});  // 1/101 x 20 < 1: no reference
    ASSERT_EQ(small->BuildWheel(), GA_SUCCESS);
    // 100 / 101 x 20 is 19.8, cut to 19, so the wheel holds 19 entries and not 20; draws have to
    // use its actual size.
    EXPECT_EQ(WheelShares(*small), (std::vector<int>{0, 19}));

    auto zero = WithFitness({0, 0, 0});  // nobody positive: everyone alike
    ASSERT_EQ(zero->BuildWheel(), GA_SUCCESS);
    EXPECT_EQ(WheelShares(*zero), (std::vector<int>{10, 10, 10}));

    Population empty;
    EXPECT_EQ(empty.BuildWheel(), GA_BAD_ARGUMENT);
    EXPECT_EQ(empty.TournamentSelect(), nullptr);
}

TEST(PopulationWheel, EqualFitnessGivesTenReferencesEach) {
    // Exactly 10 is expected for each n, and rounding down would turn a 9.9999 into 9. Trying a
    // thousand sizes exposes a quotient that lands just below the whole number.
    for (int n = 1; n <= 1000; ++n) {
        auto pop = WithFitness(std::vector<float>(static_cast<size_t>(n), 3.0f));
        ASSERT_EQ(pop->NormaliseFitness(NORMALISE_LINEAR), GA_SUCCESS);
        ASSERT_EQ(pop->BuildWheel(), GA_SUCCESS);
        ASSERT_EQ(pop->WheelSize(), 10 * n) << n;
        EXPECT_EQ(pop->WheelAt(10 * n - 1), pop->At(n));
    }
}

TEST(PopulationWheel, DroppedWhenAnIndividualLeaves) {
    auto pop = WithFitness({1, 1});
    ASSERT_EQ(pop->BuildWheel(), GA_SUCCESS);
    ASSERT_EQ(pop->Append(Marked(9, 1, 0)), GA_SUCCESS);
    EXPECT_EQ(pop->WheelSize(), 20);  // growing keeps it
    auto gone = pop->Detach(1);
    EXPECT_EQ(pop->WheelSize(), 0);
    // The individual is destroyed here, so an old wheel entry would dangle. In the rebuilt wheel
    // entry 0 belongs to id 2, now first in the list.
    gone.reset();
    ScriptedRand script({0, 0});
    Individual* pick = pop->TournamentSelect();  // rebuilt over the members
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->GetId(), 2);
}

TEST(PopulationSelect, TournamentTable) {
    // Fitness 1, 2, 2 over 30 references: positions 0-5, 6-17, 18-29.
    struct Case {
        int one, two;
        int32_t winner;
    };
    // The first draw wins only when it is strictly fitter. In the last row 30 and 35 modulo 30 are
    // 0 and 5, both in the first individual's part.
    const Case cases[] = {
        {0, 29, 3},   // the fitter second draw
        {17, 0, 2},   // the fitter first draw
        {6, 18, 3},   // equal: the second draw
        {18, 6, 2},   // equal: the second draw
        {7, 8, 2},    // one individual twice
        {30, 35, 1},  // draws are taken modulo the wheel size
    };
    auto pop = WithFitness({1, 2, 2});
    ASSERT_EQ(pop->BuildWheel(), GA_SUCCESS);
    ASSERT_EQ(WheelShares(*pop), (std::vector<int>{6, 12, 12}));
    for (const Case& c : cases) {
        ScriptedRand script({c.one, c.two});
        Individual* winner = pop->TournamentSelect();
        ASSERT_NE(winner, nullptr);
        EXPECT_EQ(winner->GetId(), c.winner) << c.one << ", " << c.two;
    }
}

TEST(PopulationSelect, SelectClonesCopiesTheChosen) {
    auto pop = WithFitness({1, 1, 1});
    // With ten references each, 25, 0 and 12 fall on positions 3, 1 and 2, and the clones keep the
    // order of the draws. The test never calls BuildWheel; the selection sees to it.
    ScriptedRand script({25, 0, 12});
    auto chosen = pop->SelectClones(3, SELECT_ROULETTE);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(Ids(*chosen), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(chosen->Generation(), 0);
    EXPECT_EQ(pop->SelectClones(3, 99)->Count(), 0);
}

TEST(PopulationSelect, LargeWheelsAreReachedToTheEnd) {
    Population pop(0, 4000, 0, nullptr);
    for (int32_t i = 1; i <= pop.Count(); ++i) ASSERT_EQ(pop.SetFitness(i, 1.0f), GA_SUCCESS);
    ScriptedRand script({1, 7231});  // entry 32768 + 7231 = 39999 of 40000
    auto chosen = pop.SelectClones(1, SELECT_ROULETTE);
    ASSERT_TRUE(chosen);
    ASSERT_EQ(pop.WheelSize(), 40000);
    EXPECT_EQ(chosen->At(1)->GetId(), 4000);
}

TEST(PopulationBreed, ChildrenAreNumberedAndParented) {
    auto pop = WithFitness({1, 1, 1, 1}, 2);  // 40 references, 10 each
    // Per child: two wheel draws, then the crossover draw (0 points on length 1
    // is uniform: one swap draw and one gene draw).
    ScriptedRand script({0, 10, 0, 0, 35, 15, 600, 700, 39, 39, 0, 0});
    auto next = pop->Breed(3, 0, SELECT_ROULETTE);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Generation(), 3);
    // Counting starts at 9, not at the 3 x 3 + 1 = 10 that the constructor's rule would give for
    // three individuals of generation 3.
    EXPECT_EQ(Ids(*next), (std::vector<int32_t>{9, 10, 11}));
    int32_t a, b;
    ASSERT_EQ(next->GetParents(1, a, b), GA_SUCCESS);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    ASSERT_EQ(next->GetParents(2, a, b), GA_SUCCESS);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(Genes(*next->At(2)), std::vector<int32_t>{31});  // swapped: A is parent 2, gene from B = parent 1
    ASSERT_EQ(next->GetParents(3, a, b), GA_SUCCESS);
    // Both draws hit entry 39, so an individual may be mated with itself.
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(Fitness(*pop), (std::vector<float>{1, 1, 1, 1}));  // parents stay

    auto none = pop->Breed(0, 1, SELECT_ROULETTE);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 0);
    EXPECT_EQ(none->Generation(), 3);
    EXPECT_EQ(pop->Breed(2, 1, 23)->Count(), 0);
    Population empty;
    EXPECT_EQ(empty.Breed(1, 1, SELECT_ROULETTE), nullptr);
}

TEST(PopulationMutate, ZeroRateDrawsNothing) {
    Population pop(0, 3, 2, nullptr);
    ScriptedRand script({});
    EXPECT_EQ(pop.Mutate(0.0f), GA_SUCCESS);
    EXPECT_EQ(pop.Mutate(-1.0f), GA_SUCCESS);
    EXPECT_EQ(pop.Mutate(NAN), GA_SUCCESS);
    // The script is empty, so a rate of zero, a negative one and NaN must each return before the
    // first draw.
    EXPECT_EQ(script.Draws(), 0);
    EXPECT_EQ(pop.Randomise(), GA_TYPE_UNDEFINED);  // genes without a type
}

TEST(PopulationSort, AscendingWithLaterEqualsFirst) {
    auto pop = WithFitness({3, 1, 3, 2});  // ids a=1, b=2, c=3, d=4
    ASSERT_EQ(pop->ComputeStatistics(), GA_SUCCESS);
    ASSERT_EQ(pop->Sort(), GA_SUCCESS);
    EXPECT_EQ(Fitness(*pop), (std::vector<float>{1, 2, 3, 3}));
    // Putting later equals first leaves the earliest of the tied best at the very end, which is
    // where elites are taken from.
    EXPECT_EQ(Ids(*pop), (std::vector<int32_t>{2, 4, 3, 1}));
    int32_t best = 0, worst = 0;
    pop->GetBest(best);
    pop->GetWorst(worst);
    // The best position follows the individual through the sort: id 1 was the first of the tied
    // best and now stands at 4. A fresh computation would name 3, the first of the equals.
    EXPECT_EQ(best, 4);
    EXPECT_EQ(worst, 1);
}

TEST(PopulationSort, RepeatedIdsStillSort) {
    auto pop = WithFitness({5, 1, 4, 2, 3, 0});
    for (int32_t i = 1; i <= pop->Count(); ++i) ASSERT_EQ(pop->SetId(i, 7), GA_SUCCESS);
    ASSERT_EQ(pop->Sort(), GA_SUCCESS);
    EXPECT_EQ(Fitness(*pop), (std::vector<float>{0, 1, 2, 3, 4, 5}));
}

TEST(PopulationElites, BestMoveToTheEnd) {
    auto old = WithFitness({4, 9, 1, 7});
    auto next = WithFitness({0.5f});
    ASSERT_EQ(next->AddElites(2, old.get()), GA_SUCCESS);
    // The old population is sorted to 1, 4, 7, 9 and its last two move over in that order, so the
    // best comes last.
    EXPECT_EQ(Fitness(*next), (std::vector<float>{0.5f, 7, 9}));
    EXPECT_EQ(Ids(*next), (std::vector<int32_t>{1, 4, 2}));
    EXPECT_EQ(Fitness(*old), (std::vector<float>{1, 4}));

    auto tied = WithFitness({2, 8, 8});
    auto one = std::make_unique<Population>();
    ASSERT_EQ(one->AddElites(1, tied.get()), GA_SUCCESS);
    EXPECT_EQ(Ids(*one), (std::vector<int32_t>{2}));  // the first of the tied best
    EXPECT_EQ(Ids(*tied), (std::vector<int32_t>{1, 3}));

    EXPECT_EQ(one->AddElites(1, nullptr), GA_POP_MISSING);
    EXPECT_EQ(one->AddElites(0, tied.get()), GA_POP_BAD_POSITION);
    EXPECT_EQ(one->AddElites(3, tied.get()), GA_POP_BAD_POSITION);
    EXPECT_EQ(one->AddElites(1, one.get()), GA_BAD_ARGUMENT);
}
