/*
 * Checks a chromosome as an ordered list of typed genes, from its making out of a definition
 * through edits by position to random values and mutation. Helpers build lists of integer genes
 * and read them back, so the list tests can compare whole lists after a chain of edits, each step
 * starting from what the last one left. The random tests keep a ScriptedRand in scope: it is not
 * handed to the chromosome, yet supplies its draws, which makes values and draw counts exact.
 * Refusals are expected as codes or null pointers, except from the constructor, which throws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gravik/ga/Chromosome.h"
#include "gravik/ga/MetaChrom.h"
#include "nbcore/base/TException.h"
#include "ScriptedRand.h"

using namespace nimbrel;
using nimbrel::testing::ScriptedRand;

namespace {

// A chromosome of integer genes in [0, 1000] holding the given values.
Chromosome Ints(const std::vector<int32_t>& values) {
    Chromosome c(static_cast<int32_t>(values.size()));
    // Gene positions start at 1 while the vector starts at 0, hence the i - 1 below. The range
    // setter takes the maximum before the minimum.
    for (int32_t i = 1; i <= c.Length(); ++i) {
        EXPECT_EQ(c.SetGeneType(i, GENE_INT), GA_SUCCESS);
        EXPECT_EQ(c.SetIntRange(i, 1000, 0), GA_SUCCESS);
        EXPECT_EQ(c.SetIntValue(i, values[static_cast<size_t>(i - 1)]), GA_SUCCESS);
    }
    return c;
}

std::vector<int32_t> Values(const Chromosome& c) {
    std::vector<int32_t> out;
    for (const Gene& g : c.Genes()) out.push_back(g.Value().Int());
    return out;
}

std::unique_ptr<Gene> IntGene(int32_t v) {
    auto g = std::make_unique<Gene>();
    EXPECT_EQ(g->SetType(GENE_INT), GA_SUCCESS);
    EXPECT_EQ(g->SetIntRange(1000, 0), GA_SUCCESS);
    EXPECT_EQ(g->SetIntValue(v), GA_SUCCESS);
    return g;
}

// Gives one position to each kind of gene: an integer in [3, 9], a real in [-1.5, 1.5] and a
// boolean with probability 0.75. Tests that use it depend on its length of four and on the
// undefined last position.
MetaChrom MixedDefinition() {
    MetaChrom def(4);
    EXPECT_EQ(def.SetType(1, GENE_INT), GA_SUCCESS);
    EXPECT_EQ(def.SetIntRange(1, 9, 3), GA_SUCCESS);
    EXPECT_EQ(def.SetType(2, GENE_REAL), GA_SUCCESS);
    EXPECT_EQ(def.SetRealRange(2, 1.5f, -1.5f), GA_SUCCESS);
    EXPECT_EQ(def.SetType(3, GENE_BOOL), GA_SUCCESS);
    EXPECT_EQ(def.SetBoolProbability(3, 0.75f), GA_SUCCESS);
    return def;  // position 4 stays undefined
}

} // namespace

TEST(ChromosomeMake, TakesTypesAndRangesFromTheDefinition) {
    MetaChrom def = MixedDefinition();
    Chromosome c(4, &def);
    int32_t type = 0, imax = 0, imin = 0;
    float rmax = 0, rmin = 0, p = 0;
    ASSERT_EQ(c.GetIntRange(1, imax, imin), GA_SUCCESS);
    EXPECT_EQ(imax, 9);
    EXPECT_EQ(imin, 3);
    ASSERT_EQ(c.GetRealRange(2, rmax, rmin), GA_SUCCESS);
    EXPECT_EQ(rmax, 1.5f);
    EXPECT_EQ(rmin, -1.5f);
    ASSERT_EQ(c.GetBoolProbability(3, p), GA_SUCCESS);
    EXPECT_EQ(p, 0.75f);
    ASSERT_EQ(c.GetGeneType(4, type), GA_SUCCESS);
    EXPECT_EQ(type, GENE_UNDEFINED);
    // A definition brings types and limits only; the genes have no value until one is set or
    // drawn.
    for (const Gene& g : c.Genes()) EXPECT_FALSE(g.ValueSet());
}

// The same misfit, three genes against a definition of four, throws from the constructor but gives
// null from Create. A type without a range is refused too, while a negative length counts as zero
// and yields an empty chromosome.
TEST(ChromosomeMake, DefinitionThatDoesNotFitIsRefused) {
    MetaChrom def = MixedDefinition();
    EXPECT_THROW(Chromosome(3, &def), TInternalError);
    EXPECT_EQ(Chromosome::Create(3, &def), nullptr);
    MetaChrom unranged(1);
    ASSERT_EQ(unranged.SetType(1, GENE_REAL), GA_SUCCESS);
    EXPECT_EQ(Chromosome::Create(1, &unranged), nullptr);
    EXPECT_NE(Chromosome::Create(4, &def), nullptr);
    EXPECT_EQ(Chromosome::Create(-2, nullptr)->Length(), 0);
    EXPECT_EQ(Chromosome::Create(int32_t{1} << 30, nullptr), nullptr);  // absurd: refused, not allocated
}

TEST(ChromosomeList, PositionsAreOneBasedAndChecked) {
    Chromosome c = Ints({10, 20, 30});
    EXPECT_EQ(c.Append(nullptr), GA_CHROM_MISSING);
    EXPECT_EQ(c.Insert(IntGene(5), 4), GA_CHROM_BAD_POSITION);  // appending is Append
    EXPECT_EQ(c.Insert(IntGene(5), 0), GA_CHROM_BAD_POSITION);
    ASSERT_EQ(c.Insert(IntGene(5), 1), GA_SUCCESS);
    // Insert puts the gene before the one now at that position: with 5, 10, 20, 30 in the list,
    // position 4 places 25 ahead of 30.
    ASSERT_EQ(c.Insert(IntGene(25), 4), GA_SUCCESS);
    ASSERT_EQ(c.Append(IntGene(40)), GA_SUCCESS);
    EXPECT_EQ(Values(c), (std::vector<int32_t>{5, 10, 20, 25, 30, 40}));
    ASSERT_EQ(c.Replace(IntGene(11), 2), GA_SUCCESS);
    EXPECT_EQ(c.Replace(IntGene(11), 7), GA_CHROM_BAD_POSITION);
    ASSERT_EQ(c.Remove(6), GA_SUCCESS);
    // The first removal took 40 and left five genes, so the same position is now past the end.
    EXPECT_EQ(c.Remove(6), GA_CHROM_BAD_POSITION);
    auto detached = c.Detach(1);
    ASSERT_TRUE(detached);
    EXPECT_EQ(detached->Value().Int(), 5);
    EXPECT_EQ(c.Detach(5), nullptr);
    EXPECT_EQ(c.CloneGene(0), nullptr);
    // Cloning leaves the gene in the list, unlike Detach above, which took the 5 out; the next
    // check still finds the 30.
    EXPECT_EQ(c.CloneGene(4)->Value().Int(), 30);
    EXPECT_EQ(Values(c), (std::vector<int32_t>{11, 20, 25, 30}));
    int32_t v;
    EXPECT_EQ(c.GetIntValue(5, v), GA_CHROM_BAD_POSITION);
    EXPECT_EQ(c.RandomiseGene(0), GA_CHROM_BAD_POSITION);
}

TEST(ChromosomeList, RangesCopiesAndMoves) {
    Chromosome c = Ints({1, 2, 3, 4});
    // Both ends of a range are included, so 2 to 3 takes two genes and closes the gap behind them.
    auto cut = c.CutRange(2, 3);
    ASSERT_TRUE(cut);
    EXPECT_EQ(Values(*cut), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(Values(c), (std::vector<int32_t>{1, 4}));

    // Only two genes are left, so these ranges fail for being reversed, for starting below 1 and
    // for running past the end.
    EXPECT_EQ(c.CopyRange(2, 1), nullptr);
    EXPECT_EQ(c.CopyRange(0, 1), nullptr);
    EXPECT_EQ(c.CopyRange(1, 3), nullptr);
    EXPECT_EQ(c.CutRange(2, 3), nullptr);
    EXPECT_EQ(Values(*c.CopyRange(2, 2)), (std::vector<int32_t>{4}));

    ASSERT_EQ(c.AppendCopies(cut.get()), GA_SUCCESS);
    EXPECT_EQ(Values(*cut), (std::vector<int32_t>{2, 3}));
    ASSERT_EQ(c.AppendCopies(&c), GA_SUCCESS);  // itself: doubled, not endless
    EXPECT_EQ(Values(c), (std::vector<int32_t>{1, 4, 2, 3, 1, 4, 2, 3}));
    // Moving empties the source, where copying left it whole: eight genes and the two from the cut
    // make ten. Moving a chromosome into itself is refused, although copying it into itself is
    // allowed.
    ASSERT_EQ(c.AppendMove(cut.get()), GA_SUCCESS);
    EXPECT_EQ(cut->Length(), 0);
    EXPECT_EQ(c.Length(), 10);
    EXPECT_EQ(c.AppendMove(&c), GA_BAD_ARGUMENT);
    EXPECT_EQ(c.AppendMove(nullptr), GA_CHROM_MISSING);
    EXPECT_EQ(c.AppendCopies(nullptr), GA_CHROM_MISSING);

    auto clone = c.Clone();
    EXPECT_EQ(Values(*clone), Values(c));
}

TEST(ChromosomeRandomise, StopsAtTheFirstFailure) {
    Chromosome d(3);
    ASSERT_EQ(d.SetGeneType(1, GENE_INT), GA_SUCCESS);
    ASSERT_EQ(d.SetIntRange(1, 100, 0), GA_SUCCESS);
    ASSERT_EQ(d.SetGeneType(3, GENE_INT), GA_SUCCESS);
    ASSERT_EQ(d.SetIntRange(3, 100, 0), GA_SUCCESS);
    // Two draws are ready but only the first is used: gene 1 becomes 42, gene 2 has no type and
    // ends the work, and gene 3 is never reached. Gene 1 keeps its new value despite the failure.
    ScriptedRand script({42, 43});
    EXPECT_EQ(d.Randomise(), GA_TYPE_UNDEFINED);  // gene 2
    EXPECT_EQ(d.At(1)->Value().Int(), 42);
    EXPECT_FALSE(d.At(3)->ValueSet());
    EXPECT_EQ(script.Draws(), 1);
}

TEST(ChromosomeMutate, OneDrawPerGeneAndTheRateThreshold) {
    struct Case {
        const char* what;
        float rate;
        std::vector<int> script;
        std::vector<int32_t> expected;
    };
    // The expected values fit a draw reduced modulo 1001 that mutates when it is at most the rate
    // times 1000. At rate 0.9, 1901 becomes 900 and mutates, while 901 does not. A negative or NaN
    // rate mutates nothing, not even on a draw of 0, but still uses one draw per gene.
    const Case cases[] = {
        // rate 0: a gene mutates only on a draw of 0 (then one more draw for its value).
        {"rate 0", 0.0f, {0, 7, 5, 1001, 8}, {7, 2, 8}},
        {"rate 1", 1.0f, {1000, 7, 999, 8, 0, 9}, {7, 8, 9}},
        // (int)(0.9 x 1000) taken in single precision is 900.
        {"rate 0.9", 0.9f, {900, 7, 901, 1901, 8}, {7, 2, 8}},
        {"rate 0.5", 0.5f, {501, 500, 6, 1502}, {1, 6, 3}},
        {"negative", -0.5f, {0, 0, 0}, {1, 2, 3}},
        {"NaN", NAN, {0, 0, 0}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        Chromosome ch = Ints({1, 2, 3});
        ScriptedRand script(c.script);
        EXPECT_EQ(ch.Mutate(c.rate), GA_SUCCESS) << c.what;
        EXPECT_EQ(Values(ch), c.expected) << c.what;
        // An empty script proves that no draw was skipped; a missing draw would shift the meaning
        // of those after it.
        EXPECT_EQ(script.Left(), 0u) << c.what;
    }
}
