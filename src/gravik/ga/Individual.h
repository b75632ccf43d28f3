#pragma once
// An individual: a chromosome with an identity, its parents' identities and a fitness.
#include <cstdint>
#include <memory>

#include "gravik/ga/Chromosome.h"

namespace nimbrel {

class MetaChrom;

class Individual {
public:
    // A chromosome of `length` genes made from the definition (see Chromosome);
    // throws TInternalError for a definition that does not fit, std::bad_alloc.
    explicit Individual(int32_t length = 0, const MetaChrom* definition = nullptr);
    static std::unique_ptr<Individual> Create(int32_t length, const MetaChrom* definition) noexcept;
    Individual(const Individual& other);
    Individual& operator=(const Individual&) = delete;

    int32_t GetId() const noexcept { return MbrNdxId; }
    void SetId(int32_t id) noexcept { MbrNdxId = id; }
    int32_t GetParent1() const noexcept { return MbrNdxParent1; }
    int32_t GetParent2() const noexcept { return MbrNdxParent2; }
    void SetParents(int32_t first, int32_t second) noexcept {
        MbrNdxParent1 = first;
        MbrNdxParent2 = second;
    }
    float GetFitness() const noexcept { return MbrFltFitness; }
    // A fitness must be a finite number >= 0: anything else gives -41 and
    // leaves the fitness as it was.
    int SetFitness(float f) noexcept;

    Chromosome& TheChromosome() noexcept { return *MbrPtrChmTheChromosome; }
    const Chromosome& TheChromosome() const noexcept { return *MbrPtrChmTheChromosome; }

    // The child of this individual and the mate: one-point crossover for
    // points = 1, n-point for 0 <= points < length - 1, uniform otherwise.
    // Null when the mate is missing or of another length, or out of memory.
    std::unique_ptr<Individual> Mate(const Individual* mate, int32_t points) const noexcept;

    std::unique_ptr<Individual> Clone() const noexcept;

private:
    int32_t MbrNdxId = 0;
    int32_t MbrNdxParent1 = 0;
    int32_t MbrNdxParent2 = 0;
    float MbrFltFitness = 0.0f;
    std::unique_ptr<Chromosome> MbrPtrChmTheChromosome;  // never null
};

} // namespace nimbrel
