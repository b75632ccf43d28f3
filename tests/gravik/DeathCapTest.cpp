/*
 * Runs the DeathCap driver against an evaluator and a reporter that record what reaches them and
 * can be told to fail. Init lays down the genes and individuals, Randomise gives them values, and
 * Run then evaluates, reports and breeds in a working population while the current one stays as it
 * was; PromoteWorking makes the result the next starting point. The tests read the outcome from
 * both populations, the evaluator's call count and the reporter's log. They share the global
 * random generator, so a test that needs a repeatable run seeds it before Randomise.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

#include "gravik/ga/DeathCap.h"
#include "nbcore/base/Random.h"
#include "ScriptedRand.h"

using namespace nimbrel;

namespace {

// Fitness 1 + the sum of the real genes, unless a test scores otherwise.
class TestEval : public Eval {
public:
    // Tests replace this to score by id or to return odd values. The gene count is passed along
    // because the record's values are read by index up to it.
    std::function<float(const IndividualRecord&, int32_t)> score = [](const IndividualRecord& r, int32_t genes) {
        float sum = 1.0f;
        for (int32_t g = 0; g < genes; ++g) sum += r.values[g].Real();
        return sum;
    };
    // Counts calls, not individuals: one call covers a whole generation. A call that throws is
    // counted as well.
    int calls = 0;
    bool throwOnCall = false;
    // With 1 here, ten records get eleven fitness values, which the driver must notice.
    int extra = 0;  // fitness values returned beyond the count

    std::vector<float> Evaluate(int32_t genes, int32_t count, IndividualRecord* records) override {
        ++calls;
        if (throwOnCall) throw std::runtime_error("evaluation exploded");
        std::vector<float> fitness;
        for (int32_t k = 0; k < count; ++k) {
            fitness.push_back(score(records[k], genes));
            // Overwritten only after scoring, so the fitness is right while the record is spoiled.
            // If the driver took genes back from these records, the elite test would find -42 in
            // the first gene.
            records[k].values[0] = GeneCell::FromReal(-42.0f);  // the evaluator's own copy
        }
        fitness.resize(fitness.size() + static_cast<size_t>(extra), 1.0f);
        return fitness;
    }
};

// Keeps a copy of the statistics from each report, so a test can look at the whole run afterwards
// and not just its last generation. A report that throws adds no entry.
class LogReporter : public Reporter {
public:
    using Reporter::Reporter;
    std::vector<StatisticsRecord> seen;
    bool throwOnReport = false;
    void Report() override {
        if (throwOnReport) throw std::runtime_error("report failed");
        seen.push_back(Statistics());
    }
};

// The maximum comes before the minimum in a gene record, so each gene spans [0, 1].
std::vector<GeneRecord> RealGenes(int32_t n) {
    return std::vector<GeneRecord>(static_cast<size_t>(n),
                                   GeneRecord{GENE_REAL, GeneCell::FromReal(1.0f), GeneCell::FromReal(0.0f)});
}

// A driver over `size` random individuals of three real genes in [0, 1].
struct Fixture {
    // The driver holds pointers to the two members above it, so they must stay declared first:
    // members are built in this order and destroyed in reverse.
    TestEval eval;
    LogReporter reporter{true, false, 0, false};
    DeathCap driver{&eval, &reporter};

    explicit Fixture(int32_t size = 10, uint32_t seed = 7) {
        // Seeding has to come before Randomise, or the starting values would depend on which tests
        // ran earlier.
        SRand(seed);
        auto genes = RealGenes(3);
        EXPECT_EQ(driver.Init(3, genes.data(), size), GA_SUCCESS);
        EXPECT_EQ(driver.Current()->Randomise(), GA_SUCCESS);
    }
};

// Reads ids in list order, so comparing two results checks the order of the individuals as well as
// who they are.
std::vector<int32_t> Ids(const Population& pop) {
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= pop.Count(); ++i) ids.push_back(pop.At(i)->GetId());
    return ids;
}

std::vector<float> Values(const Individual& ind) {
    std::vector<float> out;
    for (const Gene& g : ind.TheChromosome().Genes()) out.push_back(g.Value().Real());
    return out;
}

// Adds in the same order as the evaluator's default score, from 1 upward through the genes. Tests
// compare the two floats for exact equality, which another order of adding could break.
float Score(const Individual& ind) {
    float sum = 1.0f;
    for (float v : Values(ind)) sum += v;
    return sum;
}

// Out of reach for the default score, which is at most 4 with three genes and 7 with six, so such
// runs go on for all their generations.
constexpr float kNever = 1e30f;

} // namespace

TEST(DeathCapRun, EvaluationsAndBreedingsPerGenerationCount) {
    struct Case {
        int32_t generations;
        float target;
        int evaluations;
        int32_t breedings;
        std::vector<int32_t> reportedGenerations;
    };
    // With an unreachable target, N generations take N evaluations and N - 1 breedings, since the
    // last generation is scored but not bred from: 3 gives 3 and 2. Default scores are at least 1,
    // so the first evaluation already meets a target of 0.5.
    const Case cases[] = {
        {1, kNever, 1, 0, {1}},
        {2, kNever, 2, 1, {1, 2}},
        {3, kNever, 3, 2, {1, 2, 3}},
        {3, 0.5f, 1, 0, {1}},     // reached at once: no breeding, no final evaluation
        {2, 0.5f, 2, 0, {1, 1}},  // reached at once: the same population once more
        {0, kNever, 0, 0, {}},
        {-3, kNever, 0, 0, {}},
        {1, 0.0f, 1, 0, {1}},  // a target of 0 stops the loop before it starts
        {5, 0.0f, 0, 0, {}},
        {5, -1.0f, 0, 0, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        const std::vector<int32_t> before = Ids(*f.driver.Current());
        ASSERT_EQ(f.driver.Run(c.generations, c.target, 1, 1, 0.01f, SELECT_ROULETTE, true), GA_SUCCESS);
        SCOPED_TRACE(::testing::Message() << "generations " << c.generations << " target " << c.target);
        EXPECT_EQ(f.eval.calls, c.evaluations);
        // A working population is expected even where nothing was evaluated, as with 0 or -3
        // generations.
        ASSERT_NE(f.driver.Working(), nullptr);
        // The generation number starts at 1 and rises with each breeding, so one less is the
        // number of breedings.
        EXPECT_EQ(f.driver.Working()->Generation() - 1, c.breedings);
        EXPECT_EQ(f.driver.Working()->Count(), 10);
        std::vector<int32_t> reported;
        for (const auto& s : f.reporter.seen) reported.push_back(s.generation);
        EXPECT_EQ(reported, c.reportedGenerations);
        EXPECT_EQ(Ids(*f.driver.Current()), before);  // the current population is left alone
    }
}

TEST(DeathCapRun, StopsAtTheTargetOfTheBestIndividual) {
    Fixture f;
    // Only the individual with id 3 ever reaches the target.
    f.eval.score = [](const IndividualRecord& r, int32_t) { return r.id == 3 ? 100.0f : 1.0f; };
    ASSERT_EQ(f.driver.Run(50, 100.0f, 0, 1, 0.0f, SELECT_TOURNAMENT, false), GA_SUCCESS);
    EXPECT_EQ(f.eval.calls, 1);
    EXPECT_EQ(f.driver.Working()->GetBest(), 100.0f);
}

TEST(DeathCapRun, OneEliteFollowsTheChildrenUnmutated) {
    Fixture f;
    // This reference is read before the run only; the best individual is worked out here
    // independently of the driver.
    const Population& first = *f.driver.Current();
    int32_t bestId = 0;
    // Starts below the lowest possible score of 1, so the first individual is always taken.
    float bestScore = -1;
    std::vector<float> bestGenes;
    for (int32_t i = 1; i <= first.Count(); ++i)
        if (Score(*first.At(i)) > bestScore) {
            bestScore = Score(*first.At(i));
            bestId = first.At(i)->GetId();
            bestGenes = Values(*first.At(i));
        }
    // Every child is re-randomised (rate 1); the elite must not be.
    ASSERT_EQ(f.driver.Run(2, kNever, 1, 1, 1.0f, SELECT_ROULETTE, false), GA_SUCCESS);
    const Population& next = *f.driver.Working();
    // New ids go on from the ten already given: nine children get 11 to 19, and the elite keeps
    // its old id in the last place.
    EXPECT_EQ(Ids(next), (std::vector<int32_t>{11, 12, 13, 14, 15, 16, 17, 18, 19, bestId}));
    EXPECT_EQ(Values(*next.At(10)), bestGenes);  // the evaluator's scribbles did not reach it either
    EXPECT_EQ(next.At(10)->GetFitness(), bestScore);
}

TEST(DeathCapRun, SeveralElitesAscend) {
    Fixture f;
    std::vector<float> scores;
    // Scores are taken from the current population before the run, so they do not rely on the
    // driver's own ranking.
    for (int32_t i = 1; i <= 10; ++i) scores.push_back(Score(*f.driver.Current()->At(i)));
    std::sort(scores.begin(), scores.end());
    ASSERT_EQ(f.driver.Run(2, kNever, 3, 2, 0.0f, SELECT_TOURNAMENT, false), GA_SUCCESS);
    const Population& next = *f.driver.Working();
    ASSERT_EQ(next.Count(), 10);
    // Three elites leave room for seven children at positions 1 to 7. Positions 8, 9 and 10 then
    // hold the sorted scores at indices 7, 8 and 9, the best one last.
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(next.At(8 + k)->GetFitness(), scores[static_cast<size_t>(7 + k)]);
}

TEST(DeathCapRun, ElitismKeepsTheBestFromFallingAndTheSearchImproves) {
    SRand(99);
    TestEval eval;
    LogReporter reporter(true, false, 0, false);
    DeathCap driver(&eval, &reporter);
    auto genes = RealGenes(6);
    ASSERT_EQ(driver.Init(6, genes.data(), 20), GA_SUCCESS);
    ASSERT_EQ(driver.Current()->Randomise(), GA_SUCCESS);
    ASSERT_EQ(driver.Run(40, kNever, 1, 1, 0.02f, SELECT_TOURNAMENT, true), GA_SUCCESS);
    ASSERT_EQ(reporter.seen.size(), 40u);
    // One elite passes on unmutated and scores the same again, so the best can stay level but not
    // drop. Without elitism this would not hold from one generation to the next. Entry k belongs
    // to generation k + 1.
    for (size_t k = 1; k < reporter.seen.size(); ++k)
        EXPECT_GE(reporter.seen[k].best, reporter.seen[k - 1].best) << "generation " << k + 1;
    EXPECT_GT(reporter.seen.back().best, reporter.seen.front().best);
    // Six genes of at most 1 on top of the base of 1 give that maximum. The fixed seed makes this
    // bound repeatable.
    EXPECT_GT(reporter.seen.back().best, 6.0f);  // the maximum is 7
}

TEST(DeathCapRun, SameSeedSameRun) {
    std::vector<float> results;
    for (int run = 0; run < 2; ++run) {
        // A new fixture seeds again, so the second run starts from the same numbers and not where
        // the first one stopped.
        Fixture f(12, 1234);
        ASSERT_EQ(f.driver.Run(6, kNever, 1, 2, 0.05f, SELECT_ROULETTE, true), GA_SUCCESS);
        results.push_back(f.reporter.seen.back().best);
        results.push_back(f.reporter.seen.back().average);
    }
    // Each run stores its best and then its average, so indices 0 and 2 are the bests and 1 and 3
    // the averages.
    EXPECT_EQ(results[0], results[2]);
    EXPECT_EQ(results[1], results[3]);
}

TEST(DeathCapRun, UnusableFitnessIsMadeSafe) {
    Fixture f;
    // The ids tell which individual gets which value: Init numbers them from 1, so id 1 is also
    // position 1 in the population.
    f.eval.score = [](const IndividualRecord& r, int32_t) {
        switch (r.id) {
        case 1: return std::numeric_limits<float>::quiet_NaN();
        case 2: return std::numeric_limits<float>::infinity();
        case 3: return -1.0f;
        default: return 2.0f;
        }
    };
    // Asks for the whole generation in the records, so the corrected values can be checked on the
    // reporter's side too.
    LogReporter all(false, false, 0, true);
    DeathCap driver(&f.eval, &all);
    auto genes = RealGenes(3);
    ASSERT_EQ(driver.Init(3, genes.data(), 5), GA_SUCCESS);
    ASSERT_EQ(driver.Current()->Randomise(), GA_SUCCESS);
    ASSERT_EQ(driver.Run(1, kNever, 0, 1, 0.0f, SELECT_ROULETTE, true), GA_SUCCESS);
    const Population& w = *driver.Working();
    // NaN and negative fitness both become the worst value, and infinity becomes the largest
    // finite float; an ordinary 2 passes through unchanged.
    EXPECT_EQ(w.At(1)->GetFitness(), GA_WORST_FITNESS);
    EXPECT_EQ(w.At(2)->GetFitness(), std::numeric_limits<float>::max());
    EXPECT_EQ(w.At(3)->GetFitness(), GA_WORST_FITNESS);
    EXPECT_EQ(w.At(4)->GetFitness(), 2.0f);
    ASSERT_EQ(all.Records().IndividualCount(), 5);
    // The reporter sees the corrected fitness and not what the evaluator returned. Records count
    // from 0, so this one is the individual at position 1.
    EXPECT_EQ(all.Records()[0].fitness, GA_WORST_FITNESS);
    EXPECT_EQ(all.Records()[1].fitness, std::numeric_limits<float>::max());
    EXPECT_EQ(all.Records()[4].fitness, 2.0f);
    // And whole runs on such values go through, with or without normalisation.
    ASSERT_EQ(driver.Run(5, kNever, 1, 1, 0.1f, SELECT_ROULETTE, true), GA_SUCCESS);
    ASSERT_EQ(driver.Run(5, kNever, 1, 1, 0.1f, SELECT_TOURNAMENT, false), GA_SUCCESS);
    // Each run starts again from the untouched current population, where id 2 still scores
    // infinity, so the capped value is the best here.
    EXPECT_EQ(driver.Working()->GetBest(), std::numeric_limits<float>::max());
}

// An exception from either helper does not leave Run: it comes back as GA_EVALUATOR, and
// LastFailure keeps it for the caller. The reporter has no code of its own.
TEST(DeathCapRun, FailuresOfTheEvaluatorOrReporterAreCodes) {
    {
        Fixture f;
        f.eval.throwOnCall = true;
        EXPECT_EQ(f.driver.Run(3, kNever, 1, 1, 0.0f, SELECT_ROULETTE, false), GA_EVALUATOR);
        ASSERT_TRUE(f.driver.LastFailure());
        try {
            // Rethrowing shows that the original exception was kept, with its type and message.
            std::rethrow_exception(f.driver.LastFailure());
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "evaluation exploded");
        }
    }
    {
        Fixture f;
        f.eval.extra = 1;
        // A result of the wrong length is refused even though no exception was thrown.
        EXPECT_EQ(f.driver.Run(1, kNever, 0, 1, 0.0f, SELECT_ROULETTE, false), GA_EVALUATOR);
    }
    {
        Fixture f;
        f.reporter.throwOnReport = true;
        EXPECT_EQ(f.driver.Run(2, kNever, 0, 1, 0.0f, SELECT_ROULETTE, false), GA_EVALUATOR);
        EXPECT_TRUE(f.driver.LastFailure());
    }
}

TEST(DeathCapRun, RefusesWhatItCannotRun) {
    Fixture f;
    // More elites than individuals, a negative number of them and an unknown selection are each
    // refused. The call count below shows that this happens before any evaluation.
    EXPECT_EQ(f.driver.Run(2, kNever, 11, 1, 0.0f, SELECT_ROULETTE, false), GA_BAD_ARGUMENT);
    EXPECT_EQ(f.driver.Run(2, kNever, -1, 1, 0.0f, SELECT_ROULETTE, false), GA_BAD_ARGUMENT);
    EXPECT_EQ(f.driver.Run(2, kNever, 1, 1, 0.0f, 23, false), GA_BAD_ARGUMENT);
    EXPECT_EQ(f.eval.calls, 0);
    // Elitism equal to the size breeds no child at all: only the elites go on.
    EXPECT_EQ(f.driver.Run(3, kNever, 10, 1, 0.0f, SELECT_ROULETTE, false), GA_SUCCESS);
    EXPECT_EQ(f.driver.Working()->Count(), 10);

    TestEval eval;
    // From here on come drivers that are not ready: one without an evaluator, one before Init, and
    // one with no individuals.
    DeathCap unbound(nullptr, nullptr);
    EXPECT_EQ(unbound.Run(1, kNever, 0, 1, 0.0f, SELECT_ROULETTE, false), GA_BAD_ARGUMENT);
    DeathCap empty(&eval, nullptr);
    EXPECT_EQ(empty.Run(1, kNever, 0, 1, 0.0f, SELECT_ROULETTE, false), GA_BAD_ARGUMENT);
    auto genes = RealGenes(2);
    // Zero individuals are accepted by Init and refused only by Run, whereas a negative count
    // already fails in Init.
    ASSERT_EQ(empty.Init(2, genes.data(), 0), GA_SUCCESS);
    EXPECT_EQ(empty.Run(1, kNever, 0, 1, 0.0f, SELECT_ROULETTE, false), GA_BAD_ARGUMENT);
    EXPECT_EQ(empty.Init(2, genes.data(), -1), GA_BAD_ARGUMENT);
    EXPECT_EQ(empty.Init(2, genes.data(), 1 << 30), GA_NO_MEMORY);
    // The maximum of 0 lies below the minimum of 1, so the range is empty.
    std::vector<GeneRecord> bad{{GENE_REAL, GeneCell::FromReal(0.0f), GeneCell::FromReal(1.0f)}};
    EXPECT_EQ(empty.Init(1, bad.data(), 3), GA_BAD_RANGE);
    // No run has succeeded on this driver, so there is no working population to promote.
    EXPECT_EQ(empty.PromoteWorking(), GA_BAD_ARGUMENT);
}

TEST(DeathCapSeeds, JoinTheEndOfTheCurrentPopulation) {
    TestEval eval;
    DeathCap driver(&eval, nullptr);
    auto genes = RealGenes(3);
    ASSERT_EQ(driver.Init(3, genes.data(), 4), GA_SUCCESS);
    EXPECT_EQ(Ids(*driver.Current()), (std::vector<int32_t>{1, 2, 3, 4}));

    RecordSet seeds;
    // The gene count comes first and the number of individuals second: one seed of three genes.
    ASSERT_EQ(seeds.Allocate(3, 1), GA_SUCCESS);
    seeds[0].id = 5;
    const float values[] = {0.25f, 0.5f, 1.5f};
    for (int g = 0; g < 3; ++g) seeds[0].values[g] = GeneCell::FromReal(values[g]);
    EXPECT_EQ(driver.AddSeeds(seeds), GA_OUT_OF_RANGE);  // 1.5 is outside [0, 1]
    // A refused seed leaves the population as it was, so the corrected set can be added afterwards
    // without a duplicate.
    EXPECT_EQ(driver.Current()->Count(), 4);
    seeds[0].values[2] = GeneCell::FromReal(0.75f);
    ASSERT_EQ(driver.AddSeeds(seeds), GA_SUCCESS);
    EXPECT_EQ(driver.PopulationSize(), 5);
    EXPECT_EQ(Ids(*driver.Current()), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Values(*driver.Current()->At(5)), (std::vector<float>{0.25f, 0.5f, 0.75f}));

    RecordSet wrong;
    // Two genes per seed do not match the driver's three.
    ASSERT_EQ(wrong.Allocate(2, 1), GA_SUCCESS);
    EXPECT_EQ(driver.AddSeeds(wrong), GA_BAD_ARGUMENT);
}

TEST(DeathCapRun, ContinuesFromTheLastGeneration) {
    Fixture f;
    ASSERT_EQ(f.driver.Run(3, kNever, 1, 1, 0.0f, SELECT_ROULETTE, false), GA_SUCCESS);
    const std::vector<int32_t> last = Ids(*f.driver.Working());
    ASSERT_EQ(f.driver.PromoteWorking(), GA_SUCCESS);
    // Promotion hands the working population over and does not copy it, so none is left until the
    // next run.
    EXPECT_EQ(f.driver.Working(), nullptr);
    EXPECT_EQ(Ids(*f.driver.Current()), last);
    ASSERT_EQ(f.driver.Run(1, kNever, 1, 1, 0.0f, SELECT_ROULETTE, false), GA_SUCCESS);
    // A single generation is evaluated without breeding, so the ids must be those that were
    // promoted. That makes one evaluation on top of the first three, the 4 checked below.
    EXPECT_EQ(Ids(*f.driver.Working()), last);
    EXPECT_EQ(f.eval.calls, 4);
}

TEST(DeathCapReport, FillsWhatTheFlagsAskFor) {
    TestEval eval;
    // Asks for everything at once, including both the two best and the whole generation, to show
    // which of these wins.
    LogReporter reporter(true, true, 2, true);
    DeathCap driver(&eval, &reporter);
    SRand(5);
    auto genes = RealGenes(3);
    ASSERT_EQ(driver.Init(3, genes.data(), 6), GA_SUCCESS);
    ASSERT_EQ(driver.Current()->Randomise(), GA_SUCCESS);
    ASSERT_EQ(driver.Run(1, kNever, 0, 1, 0.0f, SELECT_ROULETTE, false), GA_SUCCESS);

    ASSERT_EQ(reporter.Definition().size(), 3u);
    EXPECT_EQ(reporter.Definition()[2].type, GENE_REAL);
    EXPECT_EQ(reporter.Definition()[2].max.Real(), 1.0f);
    // The two best replaced the whole generation, ascending.
    const RecordSet& best = reporter.Records();
    ASSERT_EQ(best.IndividualCount(), 2);
    EXPECT_LE(best[0].fitness, best[1].fitness);
    EXPECT_EQ(best[1].fitness, driver.Working()->GetBest());
    // Sorting for the best reordered the population: the best is last.
    EXPECT_EQ(reporter.Statistics().bestIndex, 5);
    EXPECT_EQ(reporter.Statistics().worstIndex, 0);
    EXPECT_EQ(reporter.Statistics().generation, 1);

    LogReporter many(false, false, 50, false);  // more best than individuals: all of them
    DeathCap second(&eval, &many);
    ASSERT_EQ(second.Init(3, genes.data(), 4), GA_SUCCESS);
    ASSERT_EQ(second.Current()->Randomise(), GA_SUCCESS);
    ASSERT_EQ(second.Run(1, kNever, 0, 1, 0.0f, SELECT_ROULETTE, false), GA_SUCCESS);
    EXPECT_EQ(many.Records().IndividualCount(), 4);
}
