#pragma once
// A chromosome: an ordered list of genes (positions 1-based), stored contiguously.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gravik/ga/Gene.h"

namespace nimbrel {

class MetaChrom;

class Chromosome {
public:
    Chromosome() noexcept = default;
    // length genes (none for length <= 0) of undefined type or, with a definition,
    // shaped by it. The definition must have `length` positions and a range for
    // every typed one: throws TInternalError otherwise, std::bad_alloc when too large.
    explicit Chromosome(int32_t length, const MetaChrom* definition = nullptr);
    // The same, never throwing: null on a definition that does not fit or no memory.
    static std::unique_ptr<Chromosome> Create(int32_t length, const MetaChrom* definition) noexcept;

    int32_t Length() const noexcept { return static_cast<int32_t>(MbrGenes.size()); }
    // Position i (1-based), or null.
    const Gene* At(int32_t i) const noexcept;
    Gene* At(int32_t i) noexcept;
    std::span<const Gene> Genes() const noexcept { return MbrGenes; }

    int Append(std::unique_ptr<Gene> gene) noexcept;
    int Insert(std::unique_ptr<Gene> gene, int32_t i) noexcept;  // before position i, 1 <= i <= length
    int Replace(std::unique_ptr<Gene> gene, int32_t i) noexcept;
    int Remove(int32_t i) noexcept;
    std::unique_ptr<Gene> Detach(int32_t i) noexcept;           // null for a bad position
    std::unique_ptr<Gene> CloneGene(int32_t i) const noexcept;  // null for a bad position
    int AppendCopies(const Chromosome* other) noexcept;
    int AppendMove(Chromosome* other) noexcept;  // other is left empty
    // Genes first..last as a new chromosome; null unless 1 <= first <= last <= length.
    std::unique_ptr<Chromosome> CopyRange(int32_t first, int32_t last) const noexcept;
    std::unique_ptr<Chromosome> CutRange(int32_t first, int32_t last) noexcept;

    int SetGeneType(int32_t i, int32_t type) noexcept;
    int GetGeneType(int32_t i, int32_t& type) const noexcept;
    int SetIntRange(int32_t i, int32_t max, int32_t min) noexcept;
    int SetRealRange(int32_t i, float max, float min) noexcept;
    int SetBoolProbability(int32_t i, float p) noexcept;
    int GetIntRange(int32_t i, int32_t& max, int32_t& min) const noexcept;
    int GetRealRange(int32_t i, float& max, float& min) const noexcept;
    int GetBoolProbability(int32_t i, float& p) const noexcept;
    int GetIntValue(int32_t i, int32_t& v) const noexcept;
    int GetRealValue(int32_t i, float& v) const noexcept;
    int GetBoolValue(int32_t i, uint8_t& v) const noexcept;
    int SetIntValue(int32_t i, int32_t v) noexcept;
    int SetRealValue(int32_t i, float v) noexcept;
    int SetBoolValue(int32_t i, uint8_t v) noexcept;

    int RandomiseGene(int32_t i) noexcept;
    // Genes 1, 2, ... in order; stops at the first failure and returns its code.
    int Randomise() noexcept;
    // One draw of 0..1000 per visited gene; a gene is re-randomised when
    // (int)(rate x 1000) >= the draw. Stops at the first failure.
    int Mutate(float rate) noexcept;

    std::unique_ptr<Chromosome> Clone() const noexcept;

private:
    friend class Individual;
    bool Valid(int32_t i) const noexcept { return i >= 1 && i <= Length(); }
    bool RoomFor(int64_t more) const noexcept { return Length() + more <= GA_MAX_TOTAL_GENES; }

    std::vector<Gene> MbrGenes;
};

} // namespace nimbrel
