/*
 * Checks the conversion between populations and plain record arrays in both directions, along with
 * the reports on statistics and best individuals. A definition and its individuals travel
 * separately: gene records describe type and bounds, while a RecordSet holds ids, parents, fitness
 * and value cells. Rebuilding a population needs both, and a bad record is answered with a status
 * code while the output pointer stays null.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gravik/ga/Population.h"
#include "gravik/ga/Records.h"
#include "ScriptedRand.h"

using namespace nimbrel;

namespace {

std::vector<GeneRecord> Mixed() {
    // A boolean gene keeps its probability as a real number in the max cell and leaves min unused.
    return {
        {GENE_INT, GeneCell::FromInt(50), GeneCell::FromInt(-50)},
        {GENE_REAL, GeneCell::FromReal(2.0f), GeneCell::FromReal(-2.0f)},
        {GENE_BOOL, GeneCell::FromReal(0.3f), GeneCell{}},
    };
}

} // namespace

TEST(Records, PopulationRoundTripKeepsEverything) {
    auto genes = Mixed();
    std::unique_ptr<MetaChrom> def;
    ASSERT_EQ(RecordsToMetaChrom(3, genes.data(), def), GA_SUCCESS);
    Population pop(4, 3, 3, def.get());
    // Nine draws, used gene by gene within one individual before the next: 7, 30000, 100 go to the
    // first. Its integer becomes -50 + 7 % 101 = -43, and its boolean compares 100 with 1000 x
    // 0.3.
    nimbrel::testing::ScriptedRand script({7, 30000, 100, 60, 0, 900, 99, 16384, 0});
    ASSERT_EQ(pop.Randomise(), GA_SUCCESS);
    ASSERT_EQ(pop.SetFitness(2, 1.25f), GA_SUCCESS);
    ASSERT_EQ(pop.SetParents(3, 17, 18), GA_SUCCESS);

    RecordSet records;
    ASSERT_EQ(PopulationToRecords(&pop, records), GA_SUCCESS);
    ASSERT_EQ(records.GeneCount(), 3);
    ASSERT_EQ(records.IndividualCount(), 3);
    EXPECT_EQ(records[0].id, 13);  // generation 4 x 3 + 1
    EXPECT_EQ(records[1].fitness, 1.25f);
    EXPECT_EQ(records[2].parent1, 17);
    EXPECT_EQ(records[2].parent2, 18);
    EXPECT_EQ(records[0].values[0].Int(), -50 + 7);
    EXPECT_EQ(records[0].values[2].Bool(), 1);  // 300 >= 100
    EXPECT_EQ(records[1].values[2].Bool(), 0);  // 300 < 900

    std::vector<GeneRecord> back;
    ASSERT_EQ(DefinitionToRecords(pop.Definition(), back), GA_SUCCESS);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].max.Int(), 50);
    EXPECT_EQ(back[1].min.Real(), -2.0f);
    EXPECT_EQ(back[2].max.Real(), 0.3f);

    std::unique_ptr<Population> copy;
    ASSERT_EQ(RecordsToPopulation(3, 3, records.Records(), 3, back.data(), copy), GA_SUCCESS);
    ASSERT_EQ(copy->Count(), 3);
    // The generation is not restored: the copy reports 0 although its ids still count from 13, the
    // mark of generation 4.
    EXPECT_EQ(copy->Generation(), 0);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(copy->At(i)->GetId(), pop.At(i)->GetId());
        EXPECT_EQ(copy->At(i)->GetParent1(), pop.At(i)->GetParent1());
        EXPECT_EQ(copy->At(i)->GetFitness(), pop.At(i)->GetFitness());
        for (int32_t g = 1; g <= 3; ++g) {
            EXPECT_EQ(copy->At(i)->TheChromosome().At(g)->Value(), pop.At(i)->TheChromosome().At(g)->Value());
            EXPECT_TRUE(copy->At(i)->TheChromosome().At(g)->ValueSet());
        }
    }

    RecordSet duplicate;
    ASSERT_EQ(duplicate.CopyFrom(records), GA_SUCCESS);
    records[0].values[1] = GeneCell::FromReal(9.0f);
    EXPECT_NE(duplicate[0].values[1].Real(), 9.0f);  // its own cells
    RecordSet moved(std::move(duplicate));
    // The moved-from set is read on purpose: the move has to leave it with a count of zero.
    EXPECT_EQ(duplicate.IndividualCount(), 0);
    EXPECT_EQ(moved[2].parent2, 18);
    FreeRecords(moved);
    EXPECT_EQ(moved.IndividualCount(), 0);
}

TEST(Records, BadRecordsAreRefused) {
    auto genes = Mixed();
    std::unique_ptr<MetaChrom> def;
    genes[0].type = 9;
    EXPECT_EQ(RecordsToMetaChrom(3, genes.data(), def), GA_BAD_TYPE);
    genes = Mixed();
    genes[2].max = GeneCell::FromReal(1.5f);
    EXPECT_EQ(RecordsToMetaChrom(3, genes.data(), def), GA_BAD_RANGE);
    EXPECT_EQ(def, nullptr);

    genes = Mixed();
    RecordSet one;
    ASSERT_EQ(one.Allocate(3, 1), GA_SUCCESS);
    one[0].values[0] = GeneCell::FromInt(51);
    std::unique_ptr<Population> pop;
    EXPECT_EQ(RecordsToPopulation(3, 1, one.Records(), 3, genes.data(), pop), GA_OUT_OF_RANGE);
    one[0].values[0] = GeneCell::FromInt(0);
    one[0].fitness = -1.0f;
    EXPECT_EQ(RecordsToPopulation(3, 1, one.Records(), 3, genes.data(), pop), GA_BAD_FITNESS);
    // The fitness is still -1 here, yet the mismatch of 2 and 3 genes is what gets reported, so
    // the counts are checked before the contents.
    EXPECT_EQ(RecordsToPopulation(2, 1, one.Records(), 3, genes.data(), pop), GA_BAD_ARGUMENT);
    EXPECT_EQ(pop, nullptr);

    RecordSet huge;
    // The request is for 2^40 cells, which is answered with a status code instead of an exception.
    EXPECT_EQ(huge.Allocate(1 << 20, 1 << 20), GA_NO_MEMORY);
    EXPECT_EQ(huge.Allocate(-1, 1), GA_BAD_ARGUMENT);
    EXPECT_EQ(PopulationToRecords(nullptr, huge), GA_POP_MISSING);
}

TEST(Records, BestIndividualsAndStatistics) {
    Population pop(2, 4, 0, nullptr);
    const float fitness[] = {4, 9, 1, 9};
    for (int32_t i = 1; i <= 4; ++i) ASSERT_EQ(pop.SetFitness(i, fitness[i - 1]), GA_SUCCESS);

    StatisticsRecord stats;
    ASSERT_EQ(PopulationStatistics(&pop, stats), GA_SUCCESS);
    EXPECT_EQ(stats.generation, 2);
    EXPECT_EQ(stats.best, 9.0f);
    EXPECT_EQ(stats.bestIndex, 1);  // 0-based
    EXPECT_EQ(stats.worstIndex, 2);
    EXPECT_EQ(stats.average, 5.75f);

    RecordSet best;
    ASSERT_EQ(BestIndividuals(&pop, 1, best), GA_SUCCESS);
    ASSERT_EQ(best.IndividualCount(), 1);
    EXPECT_EQ(best[0].id, 10);  // the first of the tied best; no reordering
    EXPECT_EQ(pop.At(1)->GetId(), 9);

    // For three, the population is sorted ascending to ids 11, 9, 12, 10 and its last three are
    // copied, so the best comes last and, of the two nines, the earlier one is at the end.
    ASSERT_EQ(BestIndividuals(&pop, 3, best), GA_SUCCESS);
    ASSERT_EQ(best.IndividualCount(), 3);
    EXPECT_EQ(best[0].fitness, 4.0f);
    EXPECT_EQ(best[1].id, 12);
    EXPECT_EQ(best[2].id, 10);
    EXPECT_EQ(pop.At(1)->GetId(), 11);  // sorted in place

    EXPECT_EQ(BestIndividuals(&pop, 0, best), GA_POP_BAD_POSITION);
    EXPECT_EQ(BestIndividuals(&pop, 5, best), GA_POP_BAD_POSITION);
    EXPECT_EQ(BestIndividuals(nullptr, 1, best), GA_POP_MISSING);
    Population empty;
    EXPECT_EQ(PopulationStatistics(&empty, stats), GA_BAD_ARGUMENT);
}
