#pragma once
// A chromosome definition: the type and range of every position (1-based).
#include <cstdint>
#include <memory>
#include <vector>

#include "gravik/ga/Gene.h"

namespace nimbrel {

class MetaChrom {
public:
    MetaChrom() noexcept = default;
    // n meta-genes of undefined type (none when n <= 0); throws std::bad_alloc only.
    explicit MetaChrom(int32_t n);

    int32_t Count() const noexcept { return static_cast<int32_t>(MbrGenes.size()); }
    // Position i (1-based), or null.
    const MetaGene* At(int32_t i) const noexcept;

    int Append(std::unique_ptr<MetaGene> gene) noexcept;  // -2 for none
    int Remove(int32_t i) noexcept;                       // -1 for a bad position

    int SetType(int32_t i, int32_t type) noexcept;
    int GetType(int32_t i, int32_t& type) const noexcept;
    int SetIntRange(int32_t i, int32_t max, int32_t min) noexcept;
    int SetRealRange(int32_t i, float max, float min) noexcept;
    int SetBoolProbability(int32_t i, float p) noexcept;
    int GetIntRange(int32_t i, int32_t& max, int32_t& min) const noexcept;
    int GetRealRange(int32_t i, float& max, float& min) const noexcept;
    int GetBoolProbability(int32_t i, float& p) const noexcept;

    std::unique_ptr<MetaChrom> Clone() const noexcept;  // null when out of memory

private:
    MetaGene* Slot(int32_t i) noexcept;

    std::vector<MetaGene> MbrGenes;
};

} // namespace nimbrel
