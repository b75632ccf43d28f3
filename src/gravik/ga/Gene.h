#pragma once
// Genes and meta-genes: one typed position of a chromosome (with its value)
// or of a chromosome definition (type and range only).
#include <bit>
#include <cstdint>
#include <memory>

#include "gravik/ga/GaCodes.h"

namespace nimbrel {

// One 32-bit cell: an integer, a single-precision real, or a boolean in the low byte.
struct GeneCell {
    uint32_t bits = 0;

    static GeneCell FromInt(int32_t v) noexcept { return {static_cast<uint32_t>(v)}; }
    static GeneCell FromReal(float v) noexcept { return {std::bit_cast<uint32_t>(v)}; }
    static GeneCell FromBool(uint8_t v) noexcept { return {v}; }
    int32_t Int() const noexcept { return static_cast<int32_t>(bits); }
    float Real() const noexcept { return std::bit_cast<float>(bits); }
    uint8_t Bool() const noexcept { return static_cast<uint8_t>(bits & 0xffu); }
    friend bool operator==(GeneCell a, GeneCell b) noexcept { return a.bits == b.bits; }
};

// Type and range shared by genes and meta-genes. Ranges are passed maximum
// first; a boolean keeps its probability of true in the maximum.
class GeneShape {
public:
    int32_t Type() const noexcept { return MbrNdxType; }
    bool RangeSet() const noexcept { return MbrBytRangeSet != 0; }
    GeneCell Max() const noexcept { return MbrMax; }
    GeneCell Min() const noexcept { return MbrMin; }

    int SetType(int32_t type) noexcept;  // flags, range and value stay
    int SetIntRange(int32_t max, int32_t min) noexcept;
    int SetRealRange(float max, float min) noexcept;  // non-finite bounds are refused
    int SetBoolProbability(float p) noexcept;
    int GetIntRange(int32_t& max, int32_t& min) const noexcept;
    int GetRealRange(float& max, float& min) const noexcept;
    int GetBoolProbability(float& p) const noexcept;

protected:
    // -12 for an undefined type, -14 for another type, else 0.
    int CheckType(int32_t wanted) const noexcept;

    uint8_t MbrBytRangeSet = 0;
    int32_t MbrNdxType = GENE_UNDEFINED;
    GeneCell MbrMax;
    GeneCell MbrMin;
};

// One position of a chromosome definition.
class MetaGene : public GeneShape {
public:
    std::unique_ptr<MetaGene> Clone() const;  // throws std::bad_alloc only
};

// One position of one chromosome.
class Gene : public GeneShape {
public:
    Gene() noexcept = default;
    // A gene shaped by a meta-gene: its type and, when set, its range; no value.
    explicit Gene(const GeneShape& shape) noexcept : GeneShape(shape) {}

    bool ValueSet() const noexcept { return MbrBytValueSet != 0; }
    GeneCell Value() const noexcept { return MbrValue; }

    int GetIntValue(int32_t& v) const noexcept;
    int GetRealValue(float& v) const noexcept;
    int GetBoolValue(uint8_t& v) const noexcept;
    int SetIntValue(int32_t v) noexcept;
    int SetRealValue(float v) noexcept;  // a NaN is outside every range
    int SetBoolValue(uint8_t v) noexcept;

    // A random value within the range (uses Rand(), 0..32767).
    int Randomise() noexcept;

    std::unique_ptr<Gene> Clone() const;  // throws std::bad_alloc only

private:
    uint8_t MbrBytValueSet = 0;
    GeneCell MbrValue;
};

} // namespace nimbrel
