#include "gravik/gentrain/TGenTrain.h"

#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "gravik/ga/GaCodes.h"
#include "nbcore/base/NumText.h"
#include "nbcore/base/Random.h"
#include "nbcore/base/TException.h"
#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/training/TrainingError.h"

namespace nimbrel {

namespace {

const char* const kBad = "Bad Parameter";

// Largest number of genes one population may hold: far beyond any useful
// training, and small enough that the driver's populations fit in memory.
constexpr int64_t kMaxPopulationGenes = int64_t{1} << 24;

// A failure code of the library as a TException; the evaluator's own
// exception when it was the evaluator that failed.
[[noreturn]] void ThrowGa(int code, const DeathCap* driver, const char* where) {
    if (code == GA_EVALUATOR && driver && driver->LastFailure()) std::rethrow_exception(driver->LastFailure());
    throw TException(std::string("Genetic algorithm failure: ") + GaCodeText(code), "Genetic Algorithm", where,
                     nullptr);
}

// Clears the evaluator's borrowed data sets however a run ends.
class DataSetsInUse {
public:
    DataSetsInUse(TGenTrainEval& eval, std::span<Data* const> sets) : eval_(eval) { eval_.SetDataSets(sets); }
    ~DataSetsInUse() { eval_.SetDataSets({}); }
    DataSetsInUse(const DataSetsInUse&) = delete;
    DataSetsInUse& operator=(const DataSetsInUse&) = delete;

private:
    TGenTrainEval& eval_;
};

bool FitsSinglePrecision(double v) {
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

} // namespace

TGenTrain::TGenTrain() : MbrPtrRptReporter(std::make_unique<TGenTrainReport>()) {}

TGenTrain::~TGenTrain() = default;

void TGenTrain::SetEvaluator(std::unique_ptr<TGenTrainEval> evaluator) {
    NB_CHECK(evaluator != nullptr);
    MbrPtrDtcTrainer.reset();
    MbrPtrNetNetwork.reset();
    MbrPtrNetBest.reset();
    MbrPtrEvaluator = std::move(evaluator);
}

void TGenTrain::Reset() {
    MbrPtrDtcTrainer.reset();
    MbrPtrNetBest.reset();
    MbrPtrNetNetwork.reset();
    if (MbrPtrEvaluator) MbrPtrEvaluator->ResetNetwork();
}

void TGenTrain::SetNetwork(const TBasicNetwork& network) {
    const char* where = "TGenTrain::SetNetwork";
    NB_CHECK(MbrPtrEvaluator != nullptr);
    if (MbrPtrNetNetwork) Reset();
    TGenTrainEval& eval = *MbrPtrEvaluator;
    auto own = eval.CopyNetwork(network);
    eval.SetNetwork(*own);
    // Widen the genes' range so that the network's present weights lie inside it.
    double lo = eval.MinWeight();
    double hi = eval.MaxWeight();
    double wmin = 0.0, wmax = 0.0;
    eval.GetGeneWeightRange(*own, wmin, wmax);
    if (wmin < lo) lo = wmin;
    if (wmax > hi) hi = wmax;
    if (!FitsSinglePrecision(lo) || !FitsSinglePrecision(hi)) {
        eval.ResetNetwork();
        throw TException("Weight range [" + FormatG(lo, 8) + ", " + FormatG(hi, 8) +
                             "] is beyond single precision",
                         kBad, where, nullptr);
    }
    eval.SetWeightRange(lo, hi);
    eval.BuildGeneDefinition();
    // Every weight of the network must be a valid gene value, so that the
    // population can be seeded with it (a frozen weight, say, lies outside
    // the range that the trainable ones give).
    const RecordSet seed = eval.SeedFromNetwork(*own, 1);
    for (int32_t g = 0; g < eval.GeneCount(); ++g) {
        const float v = seed[0].values[g].Real();
        const GeneRecord& gene = eval.GeneRecords()[g];
        if (!(v >= gene.min.Real() && v <= gene.max.Real())) {
            eval.ResetNetwork();
            throw TException("Network weight " + std::to_string(g) + " (" + FormatG(v, 8) +
                                 ") lies outside the range of its gene",
                             kBad, where, nullptr);
        }
    }
    MbrPtrNetBest = eval.CopyNetwork(*own);
    MbrPtrNetNetwork = std::move(own);
}

void TGenTrain::InitPopulation(int32_t size) {
    const char* where = "TGenTrain::InitPopulation";
    if (!MbrPtrNetNetwork) throw TException("No network to train", kBad, where, nullptr);
    if (size < 2)
        throw TException("Population must be at least 2, not " + std::to_string(size), kBad, where, nullptr);
    TGenTrainEval& eval = *MbrPtrEvaluator;
    if (static_cast<int64_t>(size) * eval.GeneCount() > kMaxPopulationGenes)
        throw TException("Population of " + std::to_string(size) + " is too large for " +
                             std::to_string(eval.GeneCount()) + " weights",
                         kBad, where, nullptr);
    auto driver = std::make_unique<DeathCap>(&eval, MbrPtrRptReporter.get());
    if (int rc = driver->Init(eval.GeneCount(), eval.GeneRecords(), size - 1)) ThrowGa(rc, driver.get(), where);
    SeedRandFromClock();
    if (int rc = driver->Current()->Randomise()) ThrowGa(rc, driver.get(), where);
    // The network's own weights are the last individual, so the first
    // generation is never worse than the network.
    RecordSet seed = eval.SeedFromNetwork(*MbrPtrNetNetwork, size);
    if (int rc = driver->AddSeeds(seed)) ThrowGa(rc, driver.get(), where);
    MbrPtrDtcTrainer = std::move(driver);
}

float TGenTrain::TargetFitness(double terminatingError) noexcept {
    const double f = FitnessOfError(terminatingError);
    // A huge terminating error still asks for one evaluation: a target of 0
    // would end the run before anything is scored.
    const float target = static_cast<float>(f);
    return target > 0.0f ? target : std::numeric_limits<float>::denorm_min();
}

double TGenTrain::Run(std::span<Data* const> sets, double terminatingError, int32_t generations, int32_t elitism,
                      int32_t crossoverPoints, float mutationRate, int32_t selectionMethod, bool normalise) {
    const char* where = "TGenTrain::Run";
    if (!MbrPtrDtcTrainer || !MbrPtrDtcTrainer->Current())
        throw TException("Trainer has no population", kBad, where, nullptr);
    if (generations < 1)
        throw TException("Generations must be at least 1, not " + std::to_string(generations), kBad, where,
                         nullptr);
    if (!(terminatingError >= 0.0) || std::isinf(terminatingError))
        throw TException("Terminating error must not be negative", kBad, where, nullptr);
    if (elitism < 0 || elitism > PopulationSize())
        throw TException("Elitism must lie between 0 and the population size", kBad, where, nullptr);
    if (selectionMethod != SELECT_ROULETTE && selectionMethod != SELECT_TOURNAMENT)
        throw TException("Unknown selection method " + std::to_string(selectionMethod), kBad, where, nullptr);
    if (sets.empty()) throw TException("No data set to train on", kBad, where, nullptr);
    TGenTrainEval& eval = *MbrPtrEvaluator;
    for (Data* set : sets) eval.CheckDataSet(set, where);

    DataSetsInUse inUse(eval, sets);
    DeathCap& driver = *MbrPtrDtcTrainer;
    if (int rc = driver.Run(generations, TargetFitness(terminatingError), elitism, crossoverPoints, mutationRate,
                            selectionMethod, normalise))
        ThrowGa(rc, &driver, where);
    if (int rc = driver.PromoteWorking()) ThrowGa(rc, &driver, where);

    // The best network is the individual whose error is reported: a tie in
    // single-precision fitness must not hand out another one.
    RecordSet record;
    const int32_t lowest = MbrPtrRptReporter->LowestIndex();
    Population* current = driver.Current();
    if (lowest >= 0 && lowest < current->Count()) {
        auto one = current->ClonesRange(lowest + 1, lowest + 1);
        if (!one) ThrowGa(GA_NO_MEMORY, &driver, where);
        if (int rc = PopulationToRecords(one.get(), record)) ThrowGa(rc, &driver, where);
    } else if (int rc = BestIndividuals(current, 1, record)) {
        ThrowGa(rc, &driver, where);
    }
    eval.Repair(record[0]);
    eval.DecodeIntoNetwork(*MbrPtrNetBest, record[0]);
    // When no individual of the last evaluation had a usable error, the
    // reporter's stand-in value is no error reached.
    const double error = lowest >= 0 ? MbrPtrRptReporter->LowestError() : std::numeric_limits<double>::quiet_NaN();
    return CheckTrainingError(error, nullptr, where);
}

std::unique_ptr<TBasicNetwork> TGenTrain::GetTrained() const {
    if (!MbrPtrNetBest)
        throw TException("Trainer has no network", kBad, "TGenTrain::GetTrained", nullptr);
    return MbrPtrEvaluator->CopyNetwork(*MbrPtrNetBest);
}

} // namespace nimbrel
