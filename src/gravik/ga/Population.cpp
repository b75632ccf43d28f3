/*
 * Manages an owned, ordered list of individuals addressed from 1, together with a private copy of
 * their chromosome definition. Calls on one individual look it up with At and pass the work on;
 * calls on the list move or copy individuals between populations. Growth is checked against the
 * gene limit first, and code that moves several individuals reserves space beforehand so that it
 * cannot fail halfway. Each change of membership ends in MembersLeft or MembersGrew, which drop
 * cached data that no longer fits the list.
 */
#include "gravik/ga/Population.h"

#include <algorithm>

#include "gravik/ga/GaSupport.h"

namespace nimbrel {

namespace {
// generation x count + i, wrapping like 32-bit arithmetic instead of overflowing.
int32_t IdOf(int32_t generation, int32_t count, int32_t i) {
    // Positions start at 1, so with 50 individuals generation 2 gets the ids 101..150 and
    // generation 3 gets 151..200, without overlap.
    return static_cast<int32_t>(static_cast<int64_t>(generation) * count + i);
}
} // namespace

Population::Population(int32_t generation, int32_t count, int32_t length, const MetaChrom* definition)
    : MbrNdxGeneration(generation) {
    // The population holds its own copy, so the caller may change or destroy its definition
    // afterwards. It is made before the count check, so that an empty population has one too.
    if (definition) MbrPtrMchChromDefinition = std::make_unique<MetaChrom>(*definition);
    if (count <= 0) return;
    // The product is taken in 64 bits. A length of 0 counts as 1, which also bounds the number of
    // empty individuals. A million individuals of 200 genes make 200000000, above the limit of
    // 134217728.
    if (static_cast<int64_t>(count) * std::max<int64_t>(length, 1) > GA_MAX_TOTAL_GENES) throw std::bad_alloc();
    MbrIndividuals.reserve(static_cast<size_t>(count));
    for (int32_t i = 1; i <= count; ++i) {
        auto individual = std::make_unique<Individual>(length, MbrPtrMchChromDefinition.get());
        individual->SetId(IdOf(generation, count, i));
        MbrIndividuals.push_back(std::move(individual));
    }
}

// Null covers every failure of the constructor, not just lack of memory.
std::unique_ptr<Population> Population::Create(int32_t generation, int32_t count, int32_t length,
                                               const MetaChrom* definition) noexcept {
    return gaguard::Ptr([&] { return std::make_unique<Population>(generation, count, length, definition); });
}

Population::~Population() = default;

// Gives an empty population with a copy of the same definition. It can throw, so the noexcept
// callers run it inside gaguard::Ptr.
std::unique_ptr<Population> Population::Sibling(int32_t generation) const {
    auto p = std::make_unique<Population>();
    p->MbrNdxGeneration = generation;
    if (MbrPtrMchChromDefinition) p->MbrPtrMchChromDefinition = std::make_unique<MetaChrom>(*MbrPtrMchChromDefinition);
    return p;
}

Individual* Population::At(int32_t i) noexcept {
    return i >= 1 && i <= Count() ? MbrIndividuals[static_cast<size_t>(i - 1)].get() : nullptr;
}

const Individual* Population::At(int32_t i) const noexcept {
    return i >= 1 && i <= Count() ? MbrIndividuals[static_cast<size_t>(i - 1)].get() : nullptr;
}

// For changes that take an individual out or exchange it: both the wheel and the statistics are
// dropped. It must follow every such change.
void Population::MembersLeft() noexcept {
    MbrWheel.clear();
    MbrBytStatsValid = 0;
}

// Additions invalidate only the statistics; MbrWheel is left as it is.
void Population::MembersGrew() noexcept { MbrBytStatsValid = 0; }

// One length stands for all individuals: that of the definition, else that of the first member,
// else 0, which counts as 1. With 1000 genes each, 134217 individuals fit and one more does not.
bool Population::RoomFor(int64_t more) const noexcept {
    int64_t length = MbrPtrMchChromDefinition ? MbrPtrMchChromDefinition->Count()
                     : Count() > 0            ? MbrIndividuals.front()->TheChromosome().Length()
                                              : 0;
    return (Count() + more) * std::max<int64_t>(length, 1) <= GA_MAX_TOTAL_GENES;
}

// Ownership passes with the call: when the append is refused, the individual is destroyed with the
// argument.
int Population::Append(std::unique_ptr<Individual> individual) noexcept {
    if (!individual) return GA_POP_MISSING;
    return gaguard::Code([&] {
        if (!RoomFor(1)) return GA_NO_MEMORY;
        MbrIndividuals.push_back(std::move(individual));
        MembersGrew();
        return GA_SUCCESS;
    });
}

int Population::Insert(std::unique_ptr<Individual> individual, int32_t i) noexcept {
    if (!individual) return GA_POP_MISSING;
    // The position must already be occupied, so Insert cannot add at the end and an empty
    // population refuses every position. The individual at i and those after it move up by one.
    if (!At(i)) return GA_POP_BAD_POSITION;
    return gaguard::Code([&] {
        if (!RoomFor(1)) return GA_NO_MEMORY;
        MbrIndividuals.insert(MbrIndividuals.begin() + (i - 1), std::move(individual));
        MembersGrew();
        return GA_SUCCESS;
    });
}

int Population::Replace(std::unique_ptr<Individual> individual, int32_t i) noexcept {
    if (!individual) return GA_POP_MISSING;
    if (!At(i)) return GA_POP_BAD_POSITION;
    // The assignment destroys the previous individual. Nothing is allocated, so no exception guard
    // is needed.
    MbrIndividuals[static_cast<size_t>(i - 1)] = std::move(individual);
    MembersLeft();
    return GA_SUCCESS;
}

int Population::Remove(int32_t i) noexcept {
    if (!At(i)) return GA_POP_BAD_POSITION;
    MbrIndividuals.erase(MbrIndividuals.begin() + (i - 1));
    MembersLeft();
    return GA_SUCCESS;
}

std::unique_ptr<Individual> Population::Detach(int32_t i) noexcept {
    if (!At(i)) return nullptr;
    // Moved out before the erase, which would otherwise destroy the individual along with its
    // slot.
    std::unique_ptr<Individual> out = std::move(MbrIndividuals[static_cast<size_t>(i - 1)]);
    MbrIndividuals.erase(MbrIndividuals.begin() + (i - 1));
    MembersLeft();
    return out;
}

std::unique_ptr<Individual> Population::CloneIndividual(int32_t i) const noexcept {
    const Individual* individual = At(i);
    return individual ? individual->Clone() : nullptr;
}

int Population::AppendClones(const Population* other) noexcept {
    if (!other) return GA_POP_MISSING;
    return gaguard::Code([&] {
        if (!RoomFor(other->Count())) return GA_NO_MEMORY;
        // Copy first: other may be this population.
        std::vector<std::unique_ptr<Individual>> copies;
        copies.reserve(other->MbrIndividuals.size());
        for (const auto& individual : other->MbrIndividuals)
            copies.push_back(std::make_unique<Individual>(*individual));
        // With the copies made and the space reserved, the loop below cannot throw, so either all
        // clones are added or none. Appending a population of 3 to itself gives 6.
        MbrIndividuals.reserve(MbrIndividuals.size() + copies.size());
        for (auto& copy : copies) MbrIndividuals.push_back(std::move(copy));
        MembersGrew();
        return GA_SUCCESS;
    });
}

int Population::AppendMove(Population* other) noexcept {
    if (!other) return GA_POP_MISSING;
    // Moving a population into itself would end with the clear below emptying it.
    if (other == this) return GA_BAD_ARGUMENT;
    return gaguard::Code([&] {
        if (!RoomFor(other->Count())) return GA_NO_MEMORY;
        // Must come before the first move: a failed allocation then leaves both populations
        // complete.
        MbrIndividuals.reserve(MbrIndividuals.size() + other->MbrIndividuals.size());
        for (auto& individual : other->MbrIndividuals) MbrIndividuals.push_back(std::move(individual));
        // The slots hold null after the moves, so they must go before anyone uses other again.
        other->MbrIndividuals.clear();
        other->MembersLeft();
        MembersGrew();
        return GA_SUCCESS;
    });
}

std::unique_ptr<Population> Population::ClonesRange(int32_t first, int32_t last) const noexcept {
    // Neither bound may exceed the count, even for a reversed range. With 5 individuals, 4..2
    // gives an empty population and 4..6 gives null.
    if (first > Count() || last > Count()) return nullptr;
    if (first <= last && first < 1) return nullptr;
    return gaguard::Ptr([&] {
        auto part = Sibling(0);
        for (int32_t i = first; i <= last; ++i)
            part->MbrIndividuals.push_back(std::make_unique<Individual>(*At(i)));
        return part;
    });
}

std::unique_ptr<Population> Population::CutRange(int32_t first, int32_t last) noexcept {
    if (first > Count() || last > Count()) return nullptr;
    if (first <= last && first < 1) return nullptr;
    // Everything that can fail for lack of memory happens here, before this population is touched;
    // after a null result it still has all its individuals.
    auto part = gaguard::Ptr([&] {
        auto p = Sibling(0);
        p->MbrIndividuals.reserve(first <= last ? static_cast<size_t>(last - first + 1) : 0);
        return p;
    });
    if (!part || first > last) return part;
    // For the range 2..3 the iterators cover indexes 1 and 2, the end being exclusive.
    auto begin = MbrIndividuals.begin() + (first - 1);
    auto end = MbrIndividuals.begin() + last;
    for (auto it = begin; it != end; ++it) part->MbrIndividuals.push_back(std::move(*it));
    // Removes the slots emptied by the loop, so no null individual stays in the list.
    MbrIndividuals.erase(begin, end);
    MembersLeft();
    return part;
}

int Population::ReplaceFront(Population* other) noexcept {
    if (!other) return GA_POP_MISSING;
    if (other == this) return GA_BAD_ARGUMENT;
    if (other->Count() > Count()) return GA_POP_BAD_POSITION;
    // With equal counts everyone is replaced and the order does not matter. Otherwise Sort decides
    // who stands in front: with 10 against 4, positions 1..4 after sorting are replaced and 5..10
    // stay. A sorting error returns before anything has moved.
    if (Count() > other->Count())
        if (int rc = Sort()) return rc;
    // Each assignment destroys the old individual and leaves null in other, hence the clear that
    // follows.
    for (size_t k = 0; k < other->MbrIndividuals.size(); ++k) MbrIndividuals[k] = std::move(other->MbrIndividuals[k]);
    other->MbrIndividuals.clear();
    other->MembersLeft();
    MembersLeft();
    return GA_SUCCESS;
}

int Population::SetFitness(int32_t i, float f) noexcept {
    Individual* individual = At(i);
    return individual ? individual->SetFitness(f) : GA_POP_BAD_POSITION;
}

int Population::GetFitness(int32_t i, float& f) const noexcept {
    const Individual* individual = At(i);
    if (!individual) return GA_POP_BAD_POSITION;
    f = individual->GetFitness();
    return GA_SUCCESS;
}

// Ids are not compared with those of other members, so keeping them unique is up to the caller.
int Population::SetId(int32_t i, int32_t id) noexcept {
    Individual* individual = At(i);
    if (!individual) return GA_POP_BAD_POSITION;
    individual->SetId(id);
    return GA_SUCCESS;
}

int Population::GetId(int32_t i, int32_t& id) const noexcept {
    const Individual* individual = At(i);
    if (!individual) return GA_POP_BAD_POSITION;
    id = individual->GetId();
    return GA_SUCCESS;
}

int Population::SetParents(int32_t i, int32_t first, int32_t second) noexcept {
    Individual* individual = At(i);
    if (!individual) return GA_POP_BAD_POSITION;
    individual->SetParents(first, second);
    return GA_SUCCESS;
}

int Population::GetParents(int32_t i, int32_t& first, int32_t& second) const noexcept {
    const Individual* individual = At(i);
    if (!individual) return GA_POP_BAD_POSITION;
    first = individual->GetParent1();
    second = individual->GetParent2();
    return GA_SUCCESS;
}

int Population::RandomiseIndividual(int32_t i) noexcept {
    Individual* individual = At(i);
    return individual ? individual->TheChromosome().Randomise() : GA_POP_BAD_POSITION;
}

int Population::MutateIndividual(int32_t i, float rate) noexcept {
    Individual* individual = At(i);
    return individual ? individual->TheChromosome().Mutate(rate) : GA_POP_BAD_POSITION;
}

// The child belongs to the caller and is not added to the population. Its id is 0 until SetId is
// called; i and j may be equal.
std::unique_ptr<Individual> Population::MateIndividuals(int32_t i, int32_t j, int32_t points) const noexcept {
    const Individual* a = At(i);
    const Individual* b = At(j);
    return a && b ? a->Mate(b, points) : nullptr;
}

std::unique_ptr<Gene> Population::CloneGene(int32_t i, int32_t g) const noexcept {
    const Individual* individual = At(i);
    return individual ? individual->TheChromosome().CloneGene(g) : nullptr;
}

// With a bad individual position the gene is not passed on and is destroyed with the argument.
int Population::ReplaceGene(int32_t i, int32_t g, std::unique_ptr<Gene> gene) noexcept {
    Individual* individual = At(i);
    return individual ? individual->TheChromosome().Replace(std::move(gene), g) : GA_POP_BAD_POSITION;
}

// Expects a parameter named i in the enclosing method. Because of auto*, the pointer is const in
// const methods and plain in the others, so one macro serves getters and setters alike. The
// arguments in expr are evaluated only when the individual exists.
#define NB_INDIVIDUAL_CALL(expr)                                                \
    do {                                                                        \
        auto* individual = At(i);                                               \
        return individual ? individual->TheChromosome().expr : GA_POP_BAD_POSITION; \
    } while (0)

// In this group i selects the individual and g the gene within it. GA_POP_BAD_POSITION speaks of i
// alone; any other code comes from the chromosome.
int Population::SetIntRange(int32_t i, int32_t g, int32_t max, int32_t min) noexcept { NB_INDIVIDUAL_CALL(SetIntRange(g, max, min)); }
int Population::SetRealRange(int32_t i, int32_t g, float max, float min) noexcept { NB_INDIVIDUAL_CALL(SetRealRange(g, max, min)); }
int Population::SetBoolProbability(int32_t i, int32_t g, float p) noexcept { NB_INDIVIDUAL_CALL(SetBoolProbability(g, p)); }
int Population::GetIntRange(int32_t i, int32_t g, int32_t& max, int32_t& min) const noexcept { NB_INDIVIDUAL_CALL(GetIntRange(g, max, min)); }
int Population::GetRealRange(int32_t i, int32_t g, float& max, float& min) const noexcept { NB_INDIVIDUAL_CALL(GetRealRange(g, max, min)); }
int Population::GetBoolProbability(int32_t i, int32_t g, float& p) const noexcept { NB_INDIVIDUAL_CALL(GetBoolProbability(g, p)); }
int Population::GetIntValue(int32_t i, int32_t g, int32_t& v) const noexcept { NB_INDIVIDUAL_CALL(GetIntValue(g, v)); }
int Population::GetRealValue(int32_t i, int32_t g, float& v) const noexcept { NB_INDIVIDUAL_CALL(GetRealValue(g, v)); }
int Population::GetBoolValue(int32_t i, int32_t g, uint8_t& v) const noexcept { NB_INDIVIDUAL_CALL(GetBoolValue(g, v)); }
int Population::SetIntValue(int32_t i, int32_t g, int32_t v) noexcept { NB_INDIVIDUAL_CALL(SetIntValue(g, v)); }
int Population::SetRealValue(int32_t i, int32_t g, float v) noexcept { NB_INDIVIDUAL_CALL(SetRealValue(g, v)); }
int Population::SetBoolValue(int32_t i, int32_t g, uint8_t v) noexcept { NB_INDIVIDUAL_CALL(SetBoolValue(g, v)); }

#undef NB_INDIVIDUAL_CALL

// Stops at the first error: individuals before the failing one keep their new values and later
// ones are untouched. An empty population succeeds.
int Population::Randomise() noexcept {
    for (auto& individual : MbrIndividuals)
        if (int rc = individual->TheChromosome().Randomise()) return rc;
    return GA_SUCCESS;
}

int Population::Mutate(float rate) noexcept {
    // A rate of zero, a negative one or a NaN counts as nothing to do and returns success.
    if (!(rate > 0.0f)) return GA_SUCCESS;
    for (auto& individual : MbrIndividuals)
        if (int rc = individual->TheChromosome().Mutate(rate)) return rc;
    return GA_SUCCESS;
}

std::unique_ptr<Population> Population::Clone() const noexcept {
    return gaguard::Ptr([&] {
        // The copy starts at generation 1 whatever the generation of this population, while its
        // individuals keep their ids, parents and fitness. The wheel is not copied.
        auto copy = Sibling(1);
        copy->MbrIndividuals.reserve(MbrIndividuals.size());
        for (const auto& individual : MbrIndividuals)
            copy->MbrIndividuals.push_back(std::make_unique<Individual>(*individual));
        return copy;
    });
}

} // namespace nimbrel
