/*
 * Runs the genetic search over two populations: the current one, set up by Init and extended by
 * AddSeeds, and a working one that Run clones from it and replaces generation by generation. Each
 * scoring pass turns the working population into records, lets the evaluator score them, writes
 * the fitness back, computes statistics and then reports. PromoteWorking makes the result the
 * start of a further run. Exceptions from the evaluator or reporter are kept in MbrLastFailure and
 * returned as GA_EVALUATOR.
 */
#include "gravik/ga/DeathCap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gravik/ga/GaSupport.h"

namespace nimbrel {

DeathCap::~DeathCap() = default;

int DeathCap::Init(int32_t geneCount, const GeneRecord* geneRecords, int32_t n) noexcept {
    if (geneCount < 0 || n < 0) return GA_BAD_ARGUMENT;
    std::unique_ptr<MetaChrom> definition;
    if (int rc = RecordsToMetaChrom(geneCount, geneRecords, definition)) return rc;
    // The product is taken in 64 bits, as two 32-bit counts can overflow. Zero genes count as one,
    // so the number of individuals stays bounded even then.
    if (static_cast<int64_t>(n) * std::max<int32_t>(geneCount, 1) > GA_MAX_TOTAL_GENES) return GA_NO_MEMORY;
    auto current = Population::Create(0, n, geneCount, definition.get());
    if (!current) return GA_NO_MEMORY;
    // Members change only from here on, so a failed Init leaves the earlier populations as they
    // were. The working population is dropped because it belonged to the old setup.
    MbrPtrPopCurrent = std::move(current);
    MbrPtrPopWorking.reset();
    MbrNdxPopSize = n;
    return GA_SUCCESS;
}

int DeathCap::AddSeeds(const RecordSet& seeds) noexcept {
    if (!MbrPtrPopCurrent) return GA_BAD_ARGUMENT;
    std::vector<GeneRecord> definition;
    // The seeds are built against the current population's own gene definition.
    if (int rc = DefinitionToRecords(MbrPtrPopCurrent->Definition(), definition)) return rc;
    std::unique_ptr<Population> seeded;
    if (int rc = RecordsToPopulation(seeds.GeneCount(), seeds.IndividualCount(), seeds.Records(),
                                     static_cast<int32_t>(definition.size()), definition.data(), seeded))
        return rc;
    if (int rc = MbrPtrPopCurrent->AppendMove(seeded.get())) return rc;
    // Run breeds to this size, so the seeds enlarge the later generations too: 50 individuals and
    // 5 seeds make 55.
    MbrNdxPopSize = MbrPtrPopCurrent->Count();
    return GA_SUCCESS;
}

int DeathCap::Evaluate(Eval* evaluator, Population* population, RecordSet& records) noexcept {
    if (!evaluator) return GA_BAD_ARGUMENT;
    if (!population) return GA_POP_MISSING;
    const int32_t count = population->Count();
    if (records.IndividualCount() != count) return GA_BAD_ARGUMENT;
    std::vector<float> fitness;
    try {
        fitness = evaluator->Evaluate(records.GeneCount(), count, records.Records());
    } catch (...) {
        MbrLastFailure = std::current_exception();
        return GA_EVALUATOR;
    }
    // Checked before anything is stored, since the loop reads one fitness per individual.
    if (fitness.size() != static_cast<size_t>(count)) return GA_EVALUATOR;
    for (int32_t i = 0; i < count; ++i) {
        // The test below is written as a negated comparison because NaN fails every comparison; f
        // < 0 would let it through.
        float f = fitness[static_cast<size_t>(i)];
        // An unusable fitness must neither end the run nor poison the statistics:
        // NaN and negative values count as the worst, +inf as the best expressible.
        if (!(f >= 0.0f)) f = GA_WORST_FITNESS;
        else if (std::isinf(f)) f = std::numeric_limits<float>::max();
        // Positions in the population start at 1, records at 0. The corrected value goes into
        // both, so the report shows the same fitness that the statistics use.
        if (int rc = population->SetFitness(i + 1, f)) return rc;
        records[i].fitness = f;
    }
    return GA_SUCCESS;
}

int DeathCap::Report(Population* population, const RecordSet& records) noexcept {
    if (!population) return GA_POP_MISSING;
    Reporter* reporter = MbrPtrRptReporter;
    // Running without a reporter is allowed and counts as success.
    if (!reporter) return GA_SUCCESS;
    if (reporter->MbrBytDefinition)
        if (int rc = DefinitionToRecords(population->Definition(), reporter->MbrDefinition)) return rc;
    if (reporter->MbrBytAll) {
        // The reporter gets its own copy, because Run refills the same records in the next
        // generation.
        RecordSet copy;
        if (int rc = copy.CopyFrom(records)) return rc;
        reporter->Store(std::move(copy));
    }
    if (reporter->MbrNdxNumBest > 0 && population->Count() > 0) {
        // More best than individuals asked for: all of them.
        RecordSet best;
        int32_t n = std::min(reporter->MbrNdxNumBest, population->Count());
        if (int rc = BestIndividuals(population, n, best)) return rc;
        reporter->Store(std::move(best));
    }
    if (reporter->MbrBytStatistics) PopulationStatistics(population, reporter->MbrStatistics);
    try {
        reporter->Report();
    } catch (...) {
        MbrLastFailure = std::current_exception();
        return GA_EVALUATOR;
    }
    return GA_SUCCESS;
}

// The order matters: Evaluate needs records that match the population, the statistics need the
// fitness it stores, and the report comes last.
int DeathCap::EvaluateWorking(RecordSet& records) noexcept {
    Population* working = MbrPtrPopWorking.get();
    if (int rc = PopulationToRecords(working, records)) return rc;
    if (int rc = Evaluate(MbrPtrEvaEvaluator, working, records)) return rc;
    if (int rc = working->ComputeStatistics()) return rc;
    return Report(working, records);
}

int DeathCap::Run(int32_t generations, float targetFitness, int32_t elitism, int32_t crossoverPoints,
                  float mutationRate, int32_t selectionMethod, bool normalise) noexcept {
    if (!MbrPtrEvaEvaluator || !MbrPtrPopCurrent || MbrPtrPopCurrent->Count() == 0) return GA_BAD_ARGUMENT;
    // Keeps the number to breed, population size less elitism, from going negative.
    if (elitism < 0 || elitism > MbrNdxPopSize) return GA_BAD_ARGUMENT;
    if (selectionMethod != SELECT_ROULETTE && selectionMethod != SELECT_TOURNAMENT) return GA_BAD_ARGUMENT;
    MbrLastFailure = nullptr;

    // Working on a clone leaves the current population untouched, so a run can be repeated from
    // the same start.
    MbrPtrPopWorking = MbrPtrPopCurrent->Clone();
    if (!MbrPtrPopWorking) return GA_NO_MEMORY;

    // One record set serves every generation: its storage is reused.
    RecordSet records;
    float best = 0.0f;
    int32_t g = 1;
    while (g < generations && best < targetFitness) {
        if (int rc = EvaluateWorking(records)) return rc;
        best = MbrPtrPopWorking->GetBest();
        if (best < targetFitness) {
            // Done after the best fitness was read and reported, so the target is compared with
            // the unscaled fitness and scaling affects breeding alone.
            if (normalise)
                if (int rc = MbrPtrPopWorking->NormaliseFitness(NORMALISE_LINEAR)) return rc;
            // Leaves room for the elites: a population of 100 with elitism 2 breeds 98 and then
            // adds 2.
            auto next = MbrPtrPopWorking->Breed(MbrNdxPopSize - elitism, crossoverPoints, selectionMethod);
            if (!next) return GA_NO_MEMORY;
            if (int rc = next->Mutate(mutationRate)) return rc;
            // Elites join after the mutation, which would otherwise alter them.
            if (elitism > 0)
                if (int rc = next->AddElites(elitism, MbrPtrPopWorking.get())) return rc;
            MbrPtrPopWorking = std::move(next);
        }
        ++g;
    }
    // The loop stops one short, leaving the last bred population unscored. With 3 generations and
    // the target not reached, passes 1 and 2 score and breed, and this call scores the third.
    if (g == generations)
        if (int rc = EvaluateWorking(records)) return rc;
    return GA_SUCCESS;
}

int DeathCap::PromoteWorking() noexcept {
    if (!MbrPtrPopWorking) return GA_BAD_ARGUMENT;
    // The move leaves no working population, so a second call without a new run gives
    // GA_BAD_ARGUMENT.
    MbrPtrPopCurrent = std::move(MbrPtrPopWorking);
    return GA_SUCCESS;
}

} // namespace nimbrel
