/*
 * Checks the training of network weights by a genetic algorithm, for MLP networks through
 * TMLPGAEval and for Nerix networks through TNerixGAEval. The helpers make seeded data and
 * networks, then set up a trainer in the order the code needs: evaluator, network, population,
 * run. Errors are measured again outside the trainer, on a copy of the network, and compared with
 * what Run returned, often with exact equality. That exactness rests on starting weights that
 * survive the trip through float genes. The generator is shared by the whole process, so the
 * helpers that make data and networks seed it themselves before drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "gravik/gentrain/TGenTrain.h"
#include "gravik/gentrain/TMLPGAEval.h"
#include "gravik/gentrain/TNerixGAEval.h"
#include "nbcore/base/Random.h"
#include "nbcore/base/TException.h"
#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/ErrorObj.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/nerix/Nerix.h"

using namespace nimbrel;

namespace {

// Rows of `inputs` values in [0, 1] whose single target is a smooth function of them.
std::unique_ptr<Data> MakeData(int rows, int inputs, int outputs = 1, uint32_t seed = 3) {
    auto data = std::make_unique<Data>(rows, inputs, outputs, false);
    // Seeding here makes the rows depend on the arguments alone, not on what was drawn before. It
    // also moves the shared generator, so swapping MakeData with another drawing call changes what
    // that call draws.
    SRand(seed);
    std::vector<double> in(static_cast<size_t>(inputs)), out(static_cast<size_t>(outputs));
    for (int r = 0; r < rows; ++r) {
        double sum = 0.0;
        for (double& x : in) sum += (x = Rand() / 32767.0);
        // The target is 0.2 plus 0.6 times the mean input, so it stays within 0.2 and 0.8. Inputs
        // 0.5, 0.5 and 0.2 sum to 1.2, their mean is 0.4 and the target is 0.44. With several
        // outputs, every column of a row gets the same value.
        for (double& y : out) y = 0.2 + 0.6 * sum / inputs;
        data->AddRow(in.data(), out.data(), nullptr);
    }
    return data;
}

// Genes are single precision, so the seed individual holds the network's
// weights rounded to float; test networks start with such weights, so that
// the seed's error is the network's error exactly.
std::unique_ptr<TMLPNetwork> MakeMLP(int inputs = 3, int hidden = 4, int outputs = 1, uint32_t seed = 11) {
    auto net = std::make_unique<TMLPNetwork>(3, std::vector<int>{inputs, hidden, outputs}, true);
    SRand(seed);
    net->RandomizeWeights(-1.0, 1.0);
    // The flag 1 counts frozen weights too, while 0 leaves them out. The count, the read and the
    // write back must use the same flag, or the buffer would not match the weights.
    std::vector<double> w(static_cast<size_t>(net->GetNumWeights(1)));
    net->GetWeights(w.data(), 1);
    for (double& x : w) x = static_cast<float>(x);
    net->SetWeights(w.data(), 1);
    return net;
}

// Two inputs with 3 and 2 membership functions, 4 rules and one output with 3 give weight layers
// of 5, 20, 12 and 3 values, 40 in all. The tests below count on these sizes. All four layers are
// rounded to float for the same reason as in MakeMLP.
std::unique_ptr<TNerix> MakeNerix(uint32_t seed = 5) {
    std::vector<int> in{3, 2}, out{3};
    auto net = std::make_unique<TNerix>(2, in, 4, out, 1);
    SRand(seed);
    net->Initialise(-1.0, 1.0);
    for (int layer = 1; layer <= 4; ++layer) {
        std::vector<double> w = net->GetWeightLayer(layer);
        for (double& x : w) x = static_cast<float>(x);
        net->SetWeightLayer(layer, w);
    }
    return net;
}

// Works on a copy, so measuring leaves the caller's network as it was, and a const network can be
// measured. The cast throws std::bad_cast if the network is of another kind.
double MLPError(const TBasicNetwork& net, Data& data) {
    TMLPNetwork copy(dynamic_cast<const TMLPNetwork&>(net));
    TErrorRMSObj err(copy.OutputCount());
    return copy.Test(&data, &err);
}

// The counterpart of MLPError for Nerix networks. The error comes back through the reference
// argument, not as the result of the recall.
double NerixError(const TBasicNetwork& net, Data& data) {
    TNerix copy(dynamic_cast<const TNerix&>(net));
    double e = 0.0;
    copy.RecallOutputOnly(&data, e);
    return e;
}

// The order matters: SetNetwork needs the evaluator to turn weights into genes, and InitPopulation
// needs a bound network. The evaluator is given the address of the trainer's reporter, and as the
// trainer lives on the heap, handing back the pointer does not move it. The range lo to hi is a
// request, which is widened where the network's weights lie outside it.
std::unique_ptr<TGenTrain> MLPTrainer(const TMLPNetwork& net, int population, double lo = -2.0, double hi = 2.0) {
    auto trainer = std::make_unique<TGenTrain>();
    trainer->SetEvaluator(std::make_unique<TMLPGAEval>(&trainer->Reporter(), lo, hi));
    trainer->SetNetwork(net);
    trainer->InitPopulation(population);
    return trainer;
}

// The range of -2 to 2 applies to the rule and action weights; the genes of the centres keep the
// range 0 to 1 whatever is passed here.
std::unique_ptr<TGenTrain> NerixTrainer(const TNerix& net, int population) {
    auto trainer = std::make_unique<TGenTrain>();
    trainer->SetEvaluator(std::make_unique<TNerixGAEval>(&trainer->Reporter(), -2.0, 2.0));
    trainer->SetNetwork(net);
    trainer->InitPopulation(population);
    return trainer;
}

// Runs with a low mutation rate of 0.001 and, by default, one elite individual. A terminating
// error of 0 asks for the highest fitness there is, so in these tests the number of generations
// ends the run.
double RunOnce(TGenTrain& t, Data& data, int generations, double terminating = 0.0, int elitism = 1,
               int selection = SELECT_ROULETTE) {
    Data* sets[] = {&data};
    return t.Run(sets, terminating, generations, elitism, 1, 0.001f, selection, true);
}

// Individuals and genes of a population are numbered from 1, unlike gene records and record sets,
// which start at 0. Mixing the two shifts every comparison by one.
std::vector<float> GeneValues(const Population& pop, int32_t i) {
    std::vector<float> v;
    const Individual* ind = pop.At(i);
    for (int32_t g = 1; g <= ind->TheChromosome().Length(); ++g) {
        float x = 0.0f;
        // A fatal ASSERT does not compile in a function that returns a value, so a failed read is
        // reported and the loop goes on.
        EXPECT_EQ(pop.GetRealValue(i, g, x), GA_SUCCESS);
        v.push_back(x);
    }
    return v;
}

// Gives the trainable weights without the frozen ones, in the order of an MLP's genes, so the
// result can be compared with GeneValues element by element.
std::vector<double> Weights(TBasicNetwork& net) {
    std::vector<double> w(static_cast<size_t>(net.GetNumWeights(0)));
    net.GetWeights(w.data(), 0);
    return w;
}

// Fitness is 1 / error, capped at 2147483648: 0.5 gives 2, while 1e-12 would give 1e12 and is cut
// to the cap. The inverse of 1e-320 overflows to infinity and is capped as well. Infinite, NaN and
// negative errors give 0, the worst fitness, so such an individual cannot look good to selection.
TEST(GenTrainFitness, InverseErrorWithinFiniteBounds) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double error, fitness;
    } cases[] = {{0.0, 2147483648.0}, {0.5, 2.0}, {0.001, 1000.0}, {1e-12, 2147483648.0},
                 {1e-320, 2147483648.0}, {inf, 0.0}, {nan, 0.0}, {-1.0, 0.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(FitnessOfError(c.error), c.fitness) << c.error;
    EXPECT_EQ(TGenTrain::TargetFitness(0.0), 2147483648.0f);
    EXPECT_EQ(TGenTrain::TargetFitness(0.001), 1000.0f);
    // A terminating error so large that its inverse is no single-precision
    // number still asks for an evaluation.
    EXPECT_GT(TGenTrain::TargetFitness(1e300), 0.0f);
}

TEST(GenTrainMLP, GenesAreTrainableWeightsInWidenedRange) {
    auto net = MakeMLP();
    struct Case {
        double lo, hi;     // the command's range
        double wantLo, wantHi;
    } cases[] = {
        {-5.0, 5.0, -5.0, 5.0},   // weights inside: unchanged
        {-0.1, 0.1, -1.0, 1.0},   // widened to the weights on both sides (approximately)
        {0.5, 7.0, -1.0, 7.0},    // only the low end
    };
    for (const Case& c : cases) {
        auto t = MLPTrainer(*net, 4, c.lo, c.hi);
        TGenTrainEval& eval = *t->Evaluator();
        ASSERT_EQ(eval.GeneCount(), net->GetNumWeights(0));
        double wmin = 0, wmax = 0;
        TGenTrainEval::GetWeightRange(*net, wmin, wmax);
        const double lo = std::min(c.lo, wmin), hi = std::max(c.hi, wmax);
        // The random weights come close to -1 and 1 without having to reach them, hence the
        // tolerance. The exact limits are those worked out from GetWeightRange, and the gene
        // records are held to these below.
        EXPECT_NEAR(lo, c.wantLo, 0.1);
        EXPECT_NEAR(hi, c.wantHi, 0.1);
        for (int32_t g = 0; g < eval.GeneCount(); ++g) {
            const GeneRecord& r = eval.GeneRecords()[g];
            EXPECT_EQ(r.type, GENE_REAL);
            // Gene limits are single precision, so the expected limit is cast the same way before
            // an exact comparison.
            EXPECT_EQ(r.min.Real(), static_cast<float>(lo));
            EXPECT_EQ(r.max.Real(), static_cast<float>(hi));
        }
    }
}

// InitPopulation puts the network's own weights into the last individual, number 10 here, and
// random genes into the others. Several tests below rely on this seed to bound the error of a
// first generation.
TEST(GenTrainMLP, PopulationEndsWithTheNetworksOwnWeights) {
    auto net = MakeMLP();
    auto t = MLPTrainer(*net, 10);
    Population& pop = *t->Driver()->Current();
    ASSERT_EQ(pop.Count(), 10);
    for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(pop.At(i)->GetId(), i);
    EXPECT_EQ(pop.At(10)->GetId(), 10);
    const std::vector<double> w = Weights(*net);
    const std::vector<float> seed = GeneValues(pop, 10);
    ASSERT_EQ(seed.size(), w.size());
    for (size_t g = 0; g < w.size(); ++g) EXPECT_EQ(seed[g], static_cast<float>(w[g]));
}

TEST(GenTrainMLP, FirstGenerationIsNeverWorseThanTheNetwork) {
    auto data = MakeData(60, 3);
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        auto net = MakeMLP(3, 4, 1, seed);
        // A range far from the network's weights: random individuals are poor.
        auto t = MLPTrainer(*net, 6, 40.0, 50.0);
        const double own = MLPError(*net, *data);
        const double error = RunOnce(*t, *data, 1);
        // One generation scores the starting population and breeds nothing, so the seed is among
        // those scored and the lowest error cannot exceed the network's own. If the seed were
        // missing, genes drawn from about -1 to 50 would very likely do worse.
        EXPECT_LE(error, own) << seed;
    }
}

// The reported error is the lowest of the last evaluated generation, and the
// best network (and every copy handed out) has exactly that error.
void ExpectReportedErrorIsBestOfPopulation(TGenTrain& t, Data& data, double error, bool nerix) {
    // Scores the population a second time by the trainer's own route: genes to records, repair,
    // decode into a network, then an error measured independently. Call it straight after Run,
    // while the current population is still the one the error was reported for.
    Population& pop = *t.Driver()->Current();
    TGenTrainEval& eval = *t.Evaluator();
    auto probe = eval.CopyNetwork(*t.BestNetwork());
    double lowest = std::numeric_limits<double>::infinity();
    RecordSet records;
    // A failed ASSERT leaves this helper but not the test that called it, which carries on with
    // its next statement.
    ASSERT_EQ(PopulationToRecords(&pop, records), GA_SUCCESS);
    for (int32_t k = 0; k < records.IndividualCount(); ++k) {
        // The repair works on the record and not on the individual's genes, so it has to be
        // repeated here. Without it a Nerix individual with unsorted centres would be decoded into
        // a different network from the one that was scored.
        eval.Repair(records[k]);
        eval.DecodeIntoNetwork(*probe, records[k]);
        lowest = std::min(lowest, nerix ? NerixError(*probe, data) : MLPError(*probe, data));
    }
    EXPECT_EQ(error, lowest);
    EXPECT_EQ(nerix ? NerixError(*t.BestNetwork(), data) : MLPError(*t.BestNetwork(), data), error);
    auto trained = t.GetTrained();
    EXPECT_EQ(nerix ? NerixError(*trained, data) : MLPError(*trained, data), error);
}

TEST(GenTrainMLP, ReportedErrorIsTheBestNetworksError) {
    auto data = MakeData(40, 3);
    auto net = MakeMLP();
    auto t = MLPTrainer(*net, 12);
    // The same trainer is used throughout, so each run goes on from the population the last one
    // left, and the agreement must hold after repeated runs too.
    for (int generations : {1, 2, 5}) {
        const double error = RunOnce(*t, *data, generations);
        ExpectReportedErrorIsBestOfPopulation(*t, *data, error, false);
    }
    // A set read through a column selection, and a full set that has wrapped.
    auto selected = MakeData(40, 5);
    // Picks three of the five columns, counted from 0 and out of order, so the set matches the
    // network's three inputs. Code that read the raw rows would take columns 0, 1 and 2 and get
    // another error.
    const int32_t columns[] = {4, 0, 2};
    selected->SetInputSelection(columns);
    auto wrapped = MakeData(25, 3);
    auto more = MakeData(10, 3, 1, 9);
    // The set has room for 25 rows and is already full, so these ten go over rows stored before.
    for (int r = 0; r < 10; ++r) wrapped->AddRow(more->InputsOf(r), more->OutputsOf(r), nullptr);
    for (Data* set : {selected.get(), wrapped.get()}) {
        const double error = RunOnce(*t, *set, 2);
        ExpectReportedErrorIsBestOfPopulation(*t, *set, error, false);
    }
}

TEST(GenTrainMLP, ElitismNeverLosesTheBest) {
    auto data = MakeData(40, 3);
    auto net = MakeMLP();
    auto t = MLPTrainer(*net, 8);
    double previous = RunOnce(*t, *data, 1);
    for (int run = 0; run < 8; ++run) {
        // A high mutation rate would lose the best without the elite.
        Data* sets[] = {data.get()};
        // Calls Run directly because RunOnce fixes the mutation rate at 0.001. With one elite
        // individual, the best of one generation passes unchanged into the next, and from one run
        // into the next, so the error may stay level but not rise.
        const double error = t->Run(sets, 0.0, 3, 1, 1, 0.5f, SELECT_TOURNAMENT, false);
        EXPECT_LE(error, previous);
        previous = error;
    }
}

TEST(GenTrainMLP, TrainingImprovesOnTheNetwork) {
    auto data = MakeData(80, 3);
    auto net = MakeMLP();
    auto t = MLPTrainer(*net, 30);
    const double own = MLPError(*net, *data);
    const double error = RunOnce(*t, *data, 30);
    // The seed by itself guarantees only an error no greater than the network's. The strict
    // comparison asks for real progress from breeding, and it can be relied on because the seeds
    // are fixed.
    EXPECT_LT(error, own);
}

TEST(GenTrainMLP, FrozenWeightsAreNotGenes) {
    auto data = MakeData(30, 3);
    auto net = MakeMLP();
    net->GetConnections(1, 2).FreezeAll();
    const int hiddenLinks = 3 * 4;
    auto t = MLPTrainer(*net, 6);
    // Freezing the 3 x 4 = 12 links between layers 1 and 2 removes exactly 12 genes from the full
    // count of weights.
    EXPECT_EQ(t->Evaluator()->GeneCount(), net->GetNumWeights(1) - hiddenLinks);
    RunOnce(*t, *data, 3);
    auto trained = t->GetTrained();
    // Both buffers are sized for the whole network, more than the 12 links need. The rest stays
    // zero in both, so comparing whole vectors still compares just the links.
    std::vector<double> before(static_cast<size_t>(net->GetNumWeights(1)));
    std::vector<double> after(before.size());
    net->GetConnections(1, 2).GetWeights(before.data(), 1);
    trained->GetConnections(1, 2).GetWeights(after.data(), 1);
    EXPECT_EQ(before, after);
}

TEST(GenTrainMLP, KeepsWorkingAfterTheNetworkIsGone) {
    auto data = MakeData(30, 3);
    auto net = MakeMLP();
    auto t = MLPTrainer(*net, 6);
    // The error must be taken before the network is destroyed. After that the trainer can depend
    // only on its own copies.
    const double own = MLPError(*net, *data);
    net.reset();
    const double error = RunOnce(*t, *data, 2);
    EXPECT_LE(error, own);
    EXPECT_EQ(MLPError(*t->GetTrained(), *data), error);
}

TEST(GenTrainMLP, TargetReachedEndsTheRun) {
    // Counts the individuals scored and leaves the scoring to the base class, so a run behaves as
    // it does with the plain evaluator.
    struct CountingEval : TMLPGAEval {
        using TMLPGAEval::TMLPGAEval;
        int scored = 0;
        double EvaluateIndividual(const IndividualRecord& r, double& e) override {
            ++scored;
            return TMLPGAEval::EvaluateIndividual(r, e);
        }
    };
    auto data = MakeData(20, 3);
    auto net = MakeMLP();
    struct Case {
        double terminating;
        int generations;
        int evaluations;
    } cases[] = {
        {0.0, 3, 3},      // never reached: generations 1, 2 and the final one
        {0.0, 1, 1},
        {100.0, 5, 1},    // every error is below 100: the first evaluation ends it
        {1e300, 4, 1},    // a target too small for single precision still scores once
    };
    for (const Case& c : cases) {
        TGenTrain t;
        auto eval = std::make_unique<CountingEval>(&t.Reporter(), -1.0, 1.0);
        // The pointer is taken before ownership moves to the trainer, and it stays valid while t
        // keeps this evaluator.
        CountingEval* counter = eval.get();
        t.SetEvaluator(std::move(eval));
        t.SetNetwork(*net);
        t.InitPopulation(5);
        const double error = RunOnce(t, *data, c.generations, c.terminating);
        // Each evaluation scores the whole population of 5, so three generations give 15 calls,
        // and a run ended by its first evaluation gives 5 however many generations were asked for.
        EXPECT_EQ(counter->scored, 5 * c.evaluations) << c.terminating << " " << c.generations;
        EXPECT_EQ(MLPError(*t.BestNetwork(), *data), error);
    }
}

TEST(GenTrainMLP, NonFiniteErrorsDoNotEndTheRunButGiveNoResult) {
    // Targets so large that every squared difference overflows: the
    // generations run, and the stand-in error is never handed out as a result.
    auto data = std::make_unique<Data>(4, 3, 1, false);
    const double in[3] = {0.1, 0.2, 0.3};
    // The square of 1e300 would be 1e600, far above the largest double of about 1.8e308, so the
    // squared error becomes infinite for every individual.
    const double huge = 1e300;
    for (int r = 0; r < 4; ++r) data->AddRow(in, &huge, nullptr);
    auto net = MakeMLP();
    auto t = MLPTrainer(*net, 5);
    // A try block is used in place of EXPECT_THROW because the fields of the exception are checked
    // as well.
    try {
        RunOnce(*t, *data, 3);
        ADD_FAILURE() << "a run without a finite error gave a result";
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, "Training diverged: the error is not a finite number");
        EXPECT_EQ(e.kind, "Training Diverged");
        EXPECT_EQ(e.where, "TGenTrain::Run");
    }
    EXPECT_EQ(t->Reporter().LowestError(), GENTRAIN_NO_ERROR);
    // Sound data afterwards trains normally.
    auto good = MakeData(20, 3);
    // The same trainer is used again, which shows that a diverged run leaves it usable.
    EXPECT_LT(RunOnce(*t, *good, 2), 1.0);
}

// Errors above the stand-in value are finite all the same: the run reports
// the lowest of them, the error of the best network, not the stand-in.
TEST(GenTrainMLP, FiniteErrorsAboveTheStandInAreResults) {
    auto data = std::make_unique<Data>(4, 3, 1, false);
    const double in[3] = {0.1, 0.2, 0.3};
    // The square of 1e12 is 1e24, well within the range of a double, so the error is about 1e12:
    // large but finite.
    const double target = 1e12;
    for (int r = 0; r < 4; ++r) data->AddRow(in, &target, nullptr);
    auto net = MakeMLP();
    auto t = MLPTrainer(*net, 5);
    const double error = RunOnce(*t, *data, 2);
    EXPECT_GT(error, GENTRAIN_NO_ERROR);
    EXPECT_EQ(error, MLPError(*t->BestNetwork(), *data));
}

TEST(GenTrainMLP, RunRefusesBadArgumentsAndChangesNothing) {
    auto data = MakeData(20, 3);
    // Has room for five rows but holds none, so a check on the allocated size alone would let it
    // through.
    auto empty = std::make_unique<Data>(5, 3, 1, false);
    auto wideIn = MakeData(20, 4);
    auto wideOut = MakeData(20, 3, 2);
    auto net = MakeMLP();
    auto t = MLPTrainer(*net, 6);
    // A successful run first, so there is a current population and a best network that a refused
    // call could disturb.
    RunOnce(*t, *data, 2);
    const Population* before = t->Driver()->Current();
    const std::vector<double> best = Weights(const_cast<TBasicNetwork&>(*t->BestNetwork()));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row spoils one argument of an otherwise valid call, so a refusal can be put down to
    // that argument. The elitism of 7 is one more than the population of 6.
    struct Case {
        const char* what;
        Data* data;
        double terminating;
        int generations, elitism, selection;
    } cases[] = {
        {"generations 0", data.get(), 0.0, 0, 1, SELECT_ROULETTE},
        {"generations -3", data.get(), 0.0, -3, 1, SELECT_ROULETTE},
        {"negative terminating error", data.get(), -0.01, 5, 1, SELECT_ROULETTE},
        {"NaN terminating error", data.get(), nan, 5, 1, SELECT_ROULETTE},
        {"negative elitism", data.get(), 0.0, 5, -1, SELECT_ROULETTE},
        {"elitism beyond the population", data.get(), 0.0, 5, 7, SELECT_ROULETTE},
        {"unknown selection", data.get(), 0.0, 5, 1, 23},
        {"no data set", nullptr, 0.0, 5, 1, SELECT_ROULETTE},
        {"empty data set", empty.get(), 0.0, 5, 1, SELECT_ROULETTE},
        {"wrong input columns", wideIn.get(), 0.0, 5, 1, SELECT_ROULETTE},
        {"wrong output columns", wideOut.get(), 0.0, 5, 1, SELECT_ROULETTE},
    };
    for (const Case& c : cases) {
        Data* sets[] = {c.data};
        // A missing data set is passed as an empty span, not as a span that holds a null pointer.
        std::span<Data* const> span = c.data ? std::span<Data* const>(sets) : std::span<Data* const>();
        EXPECT_THROW(t->Run(span, c.terminating, c.generations, c.elitism, 1, 0.001f, c.selection, true),
                     TException)
            << c.what;
        EXPECT_EQ(t->Driver()->Current(), before) << c.what;
        EXPECT_EQ(Weights(const_cast<TBasicNetwork&>(*t->BestNetwork())), best) << c.what;
    }
}

TEST(GenTrainMLP, SetupRefusesUntrainableNetworksAndBadPopulations) {
    auto frozen = MakeMLP();
    // Freezes the connections between every pair of layers, so no trainable weight is left to
    // become a gene.
    for (int from = 0; from < frozen->GetNumLayers(); ++from)
        for (int to = 0; to < frozen->GetNumLayers(); ++to) frozen->GetConnections(from, to).FreezeAll();
    TGenTrain t;
    t.SetEvaluator(std::make_unique<TMLPGAEval>(&t.Reporter(), -1.0, 1.0));
    EXPECT_THROW(t.SetNetwork(*frozen), TException);
    EXPECT_FALSE(t.HasNetwork());
    EXPECT_THROW(t.InitPopulation(10), TException);  // nothing bound

    auto nerix = MakeNerix();
    EXPECT_THROW(t.SetNetwork(*nerix), TException);  // wrong kind for the evaluator

    auto huge = MakeMLP();
    *huge->GetConnections(1, 2).GetWeight(0, 0) = 1e39;  // no single-precision gene holds it
    EXPECT_THROW(t.SetNetwork(*huge), TException);

    // The trainer that refused three networks must still accept a good one. A population needs at
    // least 2 individuals, and a size of 2147483647 is refused as well.
    auto net = MakeMLP();
    t.SetNetwork(*net);
    for (int size : {1, 0, -5, 2147483647}) EXPECT_THROW(t.InitPopulation(size), TException) << size;
    EXPECT_NO_THROW(t.InitPopulation(2));
    EXPECT_EQ(t.PopulationSize(), 2);

    // The low end must lie strictly below the high end; an equal pair is refused too.
    EXPECT_THROW(TMLPGAEval(&t.Reporter(), 1.0, 1.0), TException);
    EXPECT_THROW(TMLPGAEval(&t.Reporter(), 2.0, 1.0), TException);
}

TEST(GenTrainMLP, RebindingStartsAfresh) {
    auto small = MakeMLP(3, 4, 1);
    auto large = MakeMLP(5, 6, 2);
    auto data = MakeData(20, 5, 2);
    auto t = MLPTrainer(*small, 6);
    // Genes made for the small network do not fit the large one, so binding another network drops
    // the population, and a run is refused until InitPopulation is called again.
    t->SetNetwork(*large);
    EXPECT_EQ(t->Evaluator()->GeneCount(), large->GetNumWeights(0));
    EXPECT_THROW(RunOnce(*t, *data, 2), TException);  // no population until it is started
    t->InitPopulation(6);
    const double error = RunOnce(*t, *data, 2);
    EXPECT_LE(error, MLPError(*large, *data));
}

TEST(GenTrainNerix, GroupsFollowTheWeightLayers) {
    auto net = MakeNerix();
    auto t = NerixTrainer(*net, 4);
    auto& eval = static_cast<TNerixGAEval&>(*t->Evaluator());
    // 5 conditions, 4 rules, 3 actions.
    const std::vector<int32_t> sizes(eval.GroupSizes().begin(), eval.GroupSizes().end());
    EXPECT_EQ(sizes, (std::vector<int32_t>{5, 20, 12, 3}));
    EXPECT_EQ(eval.GeneCount(), 40);
    EXPECT_EQ(eval.MFsPerInput(), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(eval.MFsPerOutput(), (std::vector<int32_t>{3}));
    for (int32_t g = 0; g < eval.GeneCount(); ++g) {
        // The groups start at genes 0, 5, 25 and 37, so genes 0 to 4 are the input centres and 37
        // to 39 the output centres. Centres range over 0 to 1, the weights between them over the
        // evaluator's limits.
        const bool centre = g < 5 || g >= 37;
        const GeneRecord& r = eval.GeneRecords()[g];
        EXPECT_EQ(r.min.Real(), centre ? 0.0f : static_cast<float>(eval.MinWeight())) << g;
        EXPECT_EQ(r.max.Real(), centre ? 1.0f : static_cast<float>(eval.MaxWeight())) << g;
    }
    // The seed holds the four weight layers in order.
    const std::vector<float> seed = GeneValues(*t->Driver()->Current(), 4);
    std::vector<float> want;
    for (int layer = 1; layer <= 4; ++layer)
        for (double w : net->GetWeightLayer(layer)) want.push_back(static_cast<float>(w));
    EXPECT_EQ(seed, want);
}

TEST(GenTrainNerix, RepairSortsCentresOfTheRecordOnly) {
    std::vector<int> in{3}, out{2};
    TNerix net(1, in, 2, out, 1);
    net.Initialise(-1.0, 1.0);
    TGenTrain t;
    t.SetEvaluator(std::make_unique<TNerixGAEval>(&t.Reporter(), -1.0, 1.0));
    t.SetNetwork(net);
    TGenTrainEval& eval = *t.Evaluator();
    // 3 input centres, 3 x 2 rule weights, 2 x 2 action weights, 2 output centres.
    ASSERT_EQ(eval.GeneCount(), 15);
    RecordSet rs;
    ASSERT_EQ(rs.Allocate(15, 1), GA_SUCCESS);
    // Genes 0 to 2 and 13 to 14 are centres, out of order on purpose. Genes 3 to 8 and 9 to 12 are
    // weights, and the repair must leave those where they are.
    const float values[15] = {0.7f, 0.2f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f,
                              -0.1f, -0.2f, -0.3f, -0.4f, 1.0f, 0.0f};
    for (int g = 0; g < 15; ++g) rs[0].values[g] = GeneCell::FromReal(values[g]);
    EXPECT_TRUE(eval.Repair(rs[0]));
    auto probe = eval.CopyNetwork(net);
    eval.DecodeIntoNetwork(*probe, rs[0]);
    auto& p = static_cast<TNerix&>(*probe);
    // The network holds doubles, and 0.2f widened to double is not 0.2. Casting back to float
    // restores the gene values exactly.
    auto asFloat = [](const std::vector<double>& v) { return std::vector<float>(v.begin(), v.end()); };
    EXPECT_EQ(asFloat(p.GetWeightLayer(1)), (std::vector<float>{0.2f, 0.5f, 0.7f}));
    EXPECT_EQ(asFloat(p.GetWeightLayer(2)), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}));
    EXPECT_EQ(asFloat(p.GetWeightLayer(3)), (std::vector<float>{-0.1f, -0.2f, -0.3f, -0.4f}));
    EXPECT_EQ(asFloat(p.GetWeightLayer(4)), (std::vector<float>{0.0f, 1.0f}));

    // In a run, the individuals' own genes keep their order.
    t.InitPopulation(3);
    Population& pop = *t.Driver()->Current();
    for (int g = 1; g <= 15; ++g) ASSERT_EQ(pop.SetRealValue(1, g, values[g - 1]), GA_SUCCESS);
    auto data = MakeData(10, 1);
    Data* sets[] = {data.get()};
    // One generation without elitism or mutation scores the individuals and breeds none, so a
    // change in the genes of individual 1 could come only from a repair written back to it.
    t.Run(sets, 0.0, 1, 0, 1, 0.0f, SELECT_ROULETTE, true);
    EXPECT_EQ(GeneValues(*t.Driver()->Current(), 1), std::vector<float>(values, values + 15));
}

TEST(GenTrainNerix, RefusesCentresOutsideTheUnitInterval) {
    // Layers 1 and 4 hold the centres, whose genes cannot go beyond 0 to 1. One value below and
    // one above are tried in each, and a refusal must leave the trainer without a network.
    for (int layer : {1, 4}) {
        for (double bad : {-0.25, 1.5}) {
            auto net = MakeNerix();
            std::vector<double> centres = net->GetWeightLayer(layer);
            centres[1] = bad;
            net->SetWeightLayer(layer, centres);
            TGenTrain t;
            t.SetEvaluator(std::make_unique<TNerixGAEval>(&t.Reporter(), -1.0, 1.0));
            EXPECT_THROW(t.SetNetwork(*net), TException) << layer << " " << bad;
            EXPECT_FALSE(t.HasNetwork());
        }
    }
}

TEST(GenTrainNerix, RuleLinkGenesCoverFrozenAndMissingLinks) {
    auto net = MakeNerix();
    // Rule links in [0.5, 1], but one frozen at 3 and one removed (left at 0).
    for (int layer = 2; layer <= 3; ++layer) {
        std::vector<double> w = net->GetWeightLayer(layer);
        for (double& x : w) x = 0.75;
        net->SetWeightLayer(layer, w);
    }
    net->SetWeightValue(2, 0, 1, 3.0);
    // Weight layer 2 joins layers 2 and 3, so this freezes the very link just set to 3.
    net->GetConnections(2, 3).FreezeWeight(0, 1);
    net->SetWeightValue(3, 1, 0, 0.0);
    net->GetConnections(3, 4).RemoveWeight(1, 0);
    double trainableMin = 0.0, trainableMax = 0.0;
    TGenTrainEval::GetWeightRange(*net, trainableMin, trainableMax);
    EXPECT_LT(trainableMax, 3.0);  // the frozen link is no trainable weight
    TGenTrain t;
    t.SetEvaluator(std::make_unique<TNerixGAEval>(&t.Reporter(), 0.5, 1.0));
    t.SetNetwork(*net);
    // GetWeightRange passes over the frozen link, yet the evaluator's limits must take in both its
    // value 3 and the 0 of the removed link, although the range asked for was 0.5 to 1.
    EXPECT_LE(t.Evaluator()->MinWeight(), 0.0);
    EXPECT_GE(t.Evaluator()->MaxWeight(), 3.0);
    t.InitPopulation(4);
    auto data = MakeData(20, 2);
    EXPECT_LE(RunOnce(t, *data, 2), NerixError(*net, *data));
}

TEST(GenTrainNerix, TrainsFromTheNetworkAndReportsItsBest) {
    auto data = MakeData(40, 2);
    auto net = MakeNerix();
    const double own = NerixError(*net, *data);
    auto t = NerixTrainer(*net, 10);
    net.reset();  // the trainer works on its own copies
    const double first = RunOnce(*t, *data, 1);
    EXPECT_LE(first, own);
    ExpectReportedErrorIsBestOfPopulation(*t, *data, first, true);
    const double later = RunOnce(*t, *data, 5);
    // The second run starts from the population of the first and keeps one elite individual, so
    // its error cannot be higher.
    EXPECT_LE(later, first);
    ExpectReportedErrorIsBestOfPopulation(*t, *data, later, true);
    EXPECT_STREQ(t->GetTrained()->GetNetworkType(), "Nerix");
}

} // namespace
