/*
 * Checks and stores the type, range and value of a single gene, and draws random values for it.
 * The calls build on each other: the type comes first, then a range of that type, and only then a
 * value, set directly or drawn by Randomise. Setters and getters begin with the same type check
 * and return its code unchanged, and they write to the gene or to the output arguments only after
 * their checks have passed.
 */
#include "gravik/ga/Gene.h"

#include <cmath>

#include "gravik/ga/GaSupport.h"
#include "nbcore/base/Random.h"

namespace nimbrel {

// Undefined is tested before the comparison, so an untyped gene reports -12 and not -14. Callers
// use the zero of success as false in "if (int rc = ...)".
int GeneShape::CheckType(int32_t wanted) const noexcept {
    if (MbrNdxType == GENE_UNDEFINED) return GA_TYPE_UNDEFINED;
    if (MbrNdxType != wanted) return GA_WRONG_TYPE;
    return GA_SUCCESS;
}

int GeneShape::SetType(int32_t type) noexcept {
    // The four types are consecutive numbers, 10 to 13, so two comparisons cover them.
    // GENE_UNDEFINED is accepted and turns the gene back into an untyped one.
    if (type < GENE_UNDEFINED || type > GENE_BOOL) return GA_BAD_TYPE;
    MbrNdxType = type;
    return GA_SUCCESS;
}

int GeneShape::SetIntRange(int32_t max, int32_t min) noexcept {
    if (int rc = CheckType(GENE_INT)) return rc;
    if (min > max) return GA_BAD_RANGE;
    MbrMax = GeneCell::FromInt(max);
    MbrMin = GeneCell::FromInt(min);
    MbrBytRangeSet = 1;
    return GA_SUCCESS;
}

int GeneShape::SetRealRange(float max, float min) noexcept {
    if (int rc = CheckType(GENE_REAL)) return rc;
    // Infinite bounds would make every random value infinite or NaN.
    if (!(max >= min) || !std::isfinite(max) || !std::isfinite(min)) return GA_BAD_RANGE;
    MbrMax = GeneCell::FromReal(max);
    MbrMin = GeneCell::FromReal(min);
    MbrBytRangeSet = 1;
    return GA_SUCCESS;
}

int GeneShape::SetBoolProbability(float p) noexcept {
    if (int rc = CheckType(GENE_BOOL)) return rc;
    // The negated form also refuses a NaN, for which both comparisons are false.
    if (!(p >= 0.0f && p <= 1.0f)) return GA_BAD_RANGE;
    // The minimum is not written, since a boolean gene has no use for it.
    MbrMax = GeneCell::FromReal(p);
    MbrBytRangeSet = 1;
    return GA_SUCCESS;
}

int GeneShape::GetIntRange(int32_t& max, int32_t& min) const noexcept {
    if (int rc = CheckType(GENE_INT)) return rc;
    if (!MbrBytRangeSet) return GA_RANGE_NOT_SET;
    max = MbrMax.Int();
    min = MbrMin.Int();
    return GA_SUCCESS;
}

int GeneShape::GetRealRange(float& max, float& min) const noexcept {
    if (int rc = CheckType(GENE_REAL)) return rc;
    if (!MbrBytRangeSet) return GA_RANGE_NOT_SET;
    max = MbrMax.Real();
    min = MbrMin.Real();
    return GA_SUCCESS;
}

int GeneShape::GetBoolProbability(float& p) const noexcept {
    if (int rc = CheckType(GENE_BOOL)) return rc;
    if (!MbrBytRangeSet) return GA_RANGE_NOT_SET;
    p = MbrMax.Real();
    return GA_SUCCESS;
}

std::unique_ptr<MetaGene> MetaGene::Clone() const { return std::make_unique<MetaGene>(*this); }

int Gene::GetIntValue(int32_t& v) const noexcept {
    if (int rc = CheckType(GENE_INT)) return rc;
    if (!MbrBytValueSet) return GA_VALUE_NOT_SET;
    v = MbrValue.Int();
    return GA_SUCCESS;
}

int Gene::GetRealValue(float& v) const noexcept {
    if (int rc = CheckType(GENE_REAL)) return rc;
    if (!MbrBytValueSet) return GA_VALUE_NOT_SET;
    v = MbrValue.Real();
    return GA_SUCCESS;
}

int Gene::GetBoolValue(uint8_t& v) const noexcept {
    if (int rc = CheckType(GENE_BOOL)) return rc;
    if (!MbrBytValueSet) return GA_VALUE_NOT_SET;
    v = MbrValue.Bool();
    return GA_SUCCESS;
}

int Gene::SetIntValue(int32_t v) noexcept {
    if (int rc = CheckType(GENE_INT)) return rc;
    if (!MbrBytRangeSet) return GA_RANGE_NOT_SET;
    if (v < MbrMin.Int() || v > MbrMax.Int()) return GA_OUT_OF_RANGE;
    MbrValue = GeneCell::FromInt(v);
    MbrBytValueSet = 1;
    return GA_SUCCESS;
}

int Gene::SetRealValue(float v) noexcept {
    if (int rc = CheckType(GENE_REAL)) return rc;
    if (!MbrBytRangeSet) return GA_RANGE_NOT_SET;
    // Asking for "not inside" matters: with v < min || v > max a NaN would pass, as both
    // comparisons are false for it.
    if (!(v >= MbrMin.Real() && v <= MbrMax.Real())) return GA_OUT_OF_RANGE;
    MbrValue = GeneCell::FromReal(v);
    MbrBytValueSet = 1;
    return GA_SUCCESS;
}

int Gene::SetBoolValue(uint8_t v) noexcept {
    if (int rc = CheckType(GENE_BOOL)) return rc;
    if (!MbrBytRangeSet) return GA_RANGE_NOT_SET;
    // No bounds to compare with, but the probability must have been set. The byte is stored as
    // given, so 7 reads back as 7 and not as 1.
    MbrValue = GeneCell::FromBool(v);
    MbrBytValueSet = 1;
    return GA_SUCCESS;
}

int Gene::Randomise() noexcept {
    if (MbrNdxType == GENE_UNDEFINED) return GA_TYPE_UNDEFINED;
    if (!MbrBytRangeSet) return GA_RANGE_NOT_SET;
    switch (MbrNdxType) {
    case GENE_BOOL: {
        // With a probability of 0.25 the threshold is 250, and the draws 0..250 out of 0..1000
        // give true.
        int threshold = gaguard::Per1000(MbrMax.Real());
        MbrValue = GeneCell::FromBool(threshold >= Rand() % 1001 ? 1 : 0);
        break;
    }
    case GENE_INT: {
        // In 64 bits: the width of a full 32-bit range does not fit in 32.
        // A range made under another type (SetType keeps it) may be inverted.
        int64_t min = MbrMin.Int();
        // The width counts both ends: for 3..7 it is 5, RandBelow gives 0..4 and the value is
        // 3..7. For the full 32-bit range it is 4294967296.
        int64_t width = int64_t{MbrMax.Int()} + 1 - min;
        if (width <= 0) return GA_BAD_RANGE;
        MbrValue = GeneCell::FromInt(static_cast<int32_t>(min + gaguard::RandBelow(width)));
        break;
    }
    case GENE_REAL: {
        float max = MbrMax.Real();
        float min = MbrMin.Real();
        if (!(max >= min) || !std::isfinite(max) || !std::isfinite(min)) return GA_BAD_RANGE;
        // The difference is taken in double because two large bounds of opposite sign would
        // overflow a float. Dividing by 32767 makes both ends reachable: for -1..1 a draw of 0
        // gives -1 and a draw of 32767 gives 1.
        double v = static_cast<double>(min) +
                   (static_cast<double>(max) - static_cast<double>(min)) * Rand() / 32767.0;
        float f = static_cast<float>(v);
        // Rounding of far-apart bounds must not leave the range.
        if (f > max) f = max;
        if (f < min) f = min;
        MbrValue = GeneCell::FromReal(f);
        break;
    }
    default: return GA_BAD_TYPE;
    }
    // Reached only when a case has stored a value; the error returns above leave the old value and
    // its flag alone.
    MbrBytValueSet = 1;
    return GA_SUCCESS;
}

std::unique_ptr<Gene> Gene::Clone() const { return std::make_unique<Gene>(*this); }

} // namespace nimbrel
