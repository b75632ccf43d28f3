// Population statistics, normalisation, selection, breeding, sorting and elitism.
#include <algorithm>
#include <cmath>

#include "gravik/ga/GaSupport.h"
#include "gravik/ga/Population.h"
#include "nbcore/base/Random.h"

namespace nimbrel {

// One pass over the members. Strict comparisons keep the earliest position among equals: fitness
// 2, 5, 5, 1 gives best 5 at position 2, worst 1 at position 4, total 13 and average 3.25.
int Population::ComputeStatistics() noexcept {
    // Set even for an empty population, whose zeros are valid statistics, so the getters do not
    // compute them again.
    MbrBytStatsValid = 1;
    if (MbrIndividuals.empty()) {
        MbrFltBest = MbrFltWorst = MbrFltTotal = MbrFltAverage = 0.0f;
        MbrNdxBest = MbrNdxWorst = 0;
        return GA_BAD_ARGUMENT;
    }
    float best = MbrIndividuals[0]->GetFitness();
    float worst = best;
    float total = best;
    int32_t bestPos = 1;
    int32_t worstPos = 1;
    for (int32_t i = 2; i <= Count(); ++i) {
        float f = MbrIndividuals[static_cast<size_t>(i - 1)]->GetFitness();
        if (f > best) {
            best = f;
            bestPos = i;
        } else if (f < worst) {
            worst = f;
            worstPos = i;
        }
        total += f;
    }
    MbrFltBest = best;
    MbrFltWorst = worst;
    MbrFltTotal = total;
    MbrFltAverage = total / static_cast<float>(Count());
    MbrNdxBest = bestPos;
    MbrNdxWorst = worstPos;
    return GA_SUCCESS;
}

float Population::GetBest(int32_t& position) noexcept {
    if (!MbrBytStatsValid) ComputeStatistics();
    position = MbrNdxBest;
    return MbrFltBest;
}

float Population::GetWorst(int32_t& position) noexcept {
    if (!MbrBytStatsValid) ComputeStatistics();
    position = MbrNdxWorst;
    return MbrFltWorst;
}

float Population::GetBest() noexcept {
    int32_t unused;
    return GetBest(unused);
}

float Population::GetAverage() noexcept {
    if (!MbrBytStatsValid) ComputeStatistics();
    return MbrFltAverage;
}

float Population::GetTotal() noexcept {
    if (!MbrBytStatsValid) ComputeStatistics();
    return MbrFltTotal;
}

// Rescales each fitness to (f - worst) / range. For example 2, 4, 6 has range 4 and becomes 0,
// 0.5, 1, with total 1.5 and average 0.5. An empty population returns with the code of
// ComputeStatistics, so the average never divides by 0.
int Population::NormaliseFitness(int32_t method) noexcept {
    if (method != NORMALISE_LINEAR) return GA_BAD_NORMALISATION;
    // Fresh statistics: fitness set since the last computation would otherwise
    // be mapped outside [0, 1].
    if (int rc = ComputeStatistics()) return rc;
    const float range = MbrFltBest - MbrFltWorst;
    const float worst = MbrFltWorst;
    float total = 0.0f;
    for (auto& individual : MbrIndividuals) {
        float f = range == 0.0f ? 0.5f : (individual->GetFitness() - worst) / range;
        individual->SetFitness(f);
        total += individual->GetFitness();
    }
    // The extremes follow from the formula: the best maps to range / range = 1 and the worst to 0.
    // Their positions stay right because no individual moves.
    MbrFltBest = range == 0.0f ? 0.5f : 1.0f;
    MbrFltWorst = range == 0.0f ? 0.5f : 0.0f;
    MbrFltTotal = total;
    MbrFltAverage = total / static_cast<float>(Count());
    return GA_SUCCESS;
}

// Puts each member on the wheel as often as its share of the total fitness earns, so that a
// uniform draw from the wheel is a draw weighted by fitness.
int Population::BuildWheel() noexcept {
    MbrWheel.clear();
    if (MbrIndividuals.empty()) return GA_BAD_ARGUMENT;
    return gaguard::Code([&] {
        const int64_t room = int64_t{10} * Count();
        MbrWheel.reserve(static_cast<size_t>(room));
        // The share f / total x (10 x count) is taken as f x (10 x count) / total
        // in double: exact whenever the share is a whole number, so that equal
        // fitness values give exactly 10 references each at any population size.
        double total = GetTotal();
        if (!std::isfinite(total)) {  // the single-precision sum overflowed
            total = 0.0;
            for (auto& individual : MbrIndividuals) total += individual->GetFitness();
        }
        for (auto& individual : MbrIndividuals) {
            const float f = individual->GetFitness();
            // Written as a negation so that NaN is skipped along with zero and negative fitness.
            if (!(f > 0.0f)) continue;
            // Fitness 1 and 3 in a population of 2 give room 20, total 4 and shares 5 and 15.
            // Truncation can leave the wheel short: 1 and 6 give 2 and 17 references. Negative
            // fitness shrinks the total, so 3 and -2 would earn 60 and is capped at 20; a negative
            // total turns the shares negative, which count as 0.
            const double share = static_cast<double>(f) * static_cast<double>(room) / total;
            // Truncated; a stale or rounded total must not flood the wheel.
            const int64_t k = share >= static_cast<double>(room) ? room : share > 0.0 ? static_cast<int64_t>(share) : 0;
            MbrWheel.insert(MbrWheel.end(), static_cast<size_t>(k), individual.get());
        }
        // Nobody with a positive share (all fitness 0): everyone equally.
        if (MbrWheel.empty())
            for (auto& individual : MbrIndividuals) MbrWheel.insert(MbrWheel.end(), 10, individual.get());
        return GA_SUCCESS;
    });
}

// Does not build the wheel, so every index gives null while it is empty.
const Individual* Population::WheelAt(int32_t k) const noexcept {
    return k >= 0 && k < WheelSize() ? MbrWheel[static_cast<size_t>(k)] : nullptr;
}

// Draws two entries from the fitness-weighted wheel, not from the plain list, and returns the
// fitter one. Both draws may hit the same individual, and on a tie the second draw wins.
Individual* Population::TournamentSelect() noexcept {
    // The wheel is built only when it is empty; later selections reuse it.
    if (MbrWheel.empty() && BuildWheel() != GA_SUCCESS) return nullptr;
    const int32_t size = WheelSize();
    Individual* PtrIdvOne = MbrWheel[static_cast<size_t>(gaguard::RandBelow(size))];
    Individual* PtrIdvTwo = MbrWheel[static_cast<size_t>(gaguard::RandBelow(size))];
    return PtrIdvOne->GetFitness() > PtrIdvTwo->GetFitness() ? PtrIdvOne : PtrIdvTwo;
}

// Whatever is not a tournament is treated as roulette, so callers must reject unknown methods
// first.
Individual* Population::Select(int32_t method) noexcept {
    if (method == SELECT_TOURNAMENT) return TournamentSelect();
    if (MbrWheel.empty() && BuildWheel() != GA_SUCCESS) return nullptr;
    return MbrWheel[static_cast<size_t>(gaguard::RandBelow(WheelSize()))];
}

std::unique_ptr<Population> Population::SelectClones(int32_t n, int32_t method) noexcept {
    return gaguard::Ptr([&]() -> std::unique_ptr<Population> {
        auto chosen = Sibling(0);
        if (method != SELECT_ROULETTE && method != SELECT_TOURNAMENT) return chosen;
        // The result holds n individuals instead of the present Count(), hence the difference. The
        // test comes before any copying.
        if (n > 0 && !RoomFor(n - Count())) return nullptr;
        for (int32_t i = 1; i <= n; ++i) {
            Individual* pick = Select(method);
            if (!pick) return nullptr;
            chosen->MbrIndividuals.push_back(std::make_unique<Individual>(*pick));
        }
        return chosen;
    });
}

std::unique_ptr<Population> Population::Breed(int32_t n, int32_t points, int32_t method) noexcept {
    return gaguard::Ptr([&]() -> std::unique_ptr<Population> {
        // Adding in unsigned arithmetic avoids signed overflow at the largest generation number.
        auto next = Sibling(static_cast<int32_t>(static_cast<uint32_t>(MbrNdxGeneration) + 1u));
        if (method != SELECT_ROULETTE && method != SELECT_TOURNAMENT) return next;
        if (n > 0 && !RoomFor(n - Count())) return nullptr;
        if (n > 0) next->MbrIndividuals.reserve(static_cast<size_t>(n));
        for (int32_t i = 1; i <= n; ++i) {
            Individual* first = Select(method);
            // An independent second draw, so one individual can be picked as both parents.
            Individual* second = Select(method);
            if (!first || !second) return nullptr;
            auto child = first->Mate(second, points);
            if (!child) return nullptr;
            // The id uses the generation and count of this population, not of the next: generation
            // 2 with 50 members gives its first child 101. The product is taken in 64 bits so that
            // it cannot overflow before it is narrowed.
            child->SetId(static_cast<int32_t>(static_cast<int64_t>(MbrNdxGeneration) * Count() + i));
            next->MbrIndividuals.push_back(std::move(child));
        }
        return next;
    });
}

// An insertion sort in place: each individual is taken out once and put before the first one that
// is not less fit. Whatever stands ahead of a placed individual is therefore never fitter than it,
// which holds to the end and leaves the list ascending. The time grows with the square of the
// count.
int Population::Sort() noexcept {
    return gaguard::Code([&] {
        // Individuals are noted by identity, not by id: ids may repeat
        // (elites keep theirs), which must not stop the sort from sorting.
        std::vector<Individual*> noted;
        // The starting order is noted because the list itself is rearranged during the loop.
        noted.reserve(MbrIndividuals.size());
        for (auto& individual : MbrIndividuals) noted.push_back(individual.get());
        for (Individual* p : noted) {
            auto at = std::find_if(MbrIndividuals.begin(), MbrIndividuals.end(),
                                   [p](const std::unique_ptr<Individual>& q) { return q.get() == p; });
            // Ownership leaves the slot before the erase, which would otherwise destroy the
            // individual. Erasing the emptied slot also keeps the next search from reaching a null
            // pointer.
            std::unique_ptr<Individual> taken = std::move(*at);
            MbrIndividuals.erase(at);
            const float f = taken->GetFitness();
            // With >= an equal individual goes in front of those already placed: a, b, c of the
            // same fitness end up as c, b, a.
            auto before = std::find_if(MbrIndividuals.begin(), MbrIndividuals.end(),
                                       [f](const std::unique_ptr<Individual>& q) { return q->GetFitness() >= f; });
            MbrIndividuals.insert(before, std::move(taken));  // capacity is unchanged: no throw
        }
        // Reordering changes the positions but not the best, worst, total or average, so only the
        // positions are rewritten and the valid flag stays as it was.
        MbrNdxBest = Count();
        MbrNdxWorst = Count() > 0 ? 1 : 0;
        return GA_SUCCESS;
    });
}

int Population::AddElites(int32_t n, Population* old) noexcept {
    if (!old) return GA_POP_MISSING;
    if (old == this) return GA_BAD_ARGUMENT;
    if (n < 1 || n > old->Count()) return GA_POP_BAD_POSITION;
    if (!RoomFor(n)) return GA_NO_MEMORY;
    return gaguard::Code([&] {
        // Room first, so that an elite once taken out of old is never lost.
        MbrIndividuals.reserve(MbrIndividuals.size() + static_cast<size_t>(n));
        // A single elite is found through the statistics, which spares old the sort and keeps the
        // order of its remaining members.
        if (n == 1) {
            int32_t best = 0;
            old->GetBest(best);
            auto elite = old->Detach(best);
            if (!elite) return GA_INTERNAL;
            MbrIndividuals.push_back(std::move(elite));
            MembersGrew();
            return GA_SUCCESS;
        }
        if (int rc = old->Sort()) return rc;
        // After the ascending sort the n best are the tail: with 10 members and n = 3 positions 8
        // to 10 are cut, and they are appended here in that order.
        auto elites = old->CutRange(old->Count() - n + 1, old->Count());
        if (!elites) return GA_NO_MEMORY;
        for (auto& elite : elites->MbrIndividuals) MbrIndividuals.push_back(std::move(elite));
        MembersGrew();
        return GA_SUCCESS;
    });
}

} // namespace nimbrel
