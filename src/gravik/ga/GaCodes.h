#pragma once
// Result codes, gene types and method codes of the Gravik genetic-algorithm
// library. Every library operation returns one of these codes (0 on success)
// and never throws.
#include <cstdint>

namespace nimbrel {

// Success is 0 throughout the system; the library's name for it.
inline constexpr int GA_SUCCESS = 0;

// Gene types.
inline constexpr int32_t GENE_UNDEFINED = 10;
inline constexpr int32_t GENE_INT = 11;
inline constexpr int32_t GENE_REAL = 12;
inline constexpr int32_t GENE_BOOL = 13;

// Failures.
inline constexpr int GA_NO_ELEMENT = -1;          // definition: no element at that position
inline constexpr int GA_NO_METAGENE = -2;         // definition: no meta-gene given
inline constexpr int GA_BAD_TYPE = -10;           // type not 10..13
inline constexpr int GA_BAD_RANGE = -11;          // min above max, probability outside [0, 1]
inline constexpr int GA_TYPE_UNDEFINED = -12;
inline constexpr int GA_VALUE_NOT_SET = -13;
inline constexpr int GA_WRONG_TYPE = -14;         // operation is for another gene type
inline constexpr int GA_RANGE_NOT_SET = -15;
inline constexpr int GA_OUT_OF_RANGE = -16;       // value outside the gene's range
inline constexpr int GA_DEF_BAD_POSITION = -21;   // definition: position outside 1..count
inline constexpr int GA_CHROM_BAD_POSITION = -31; // chromosome: position outside 1..length
inline constexpr int GA_CHROM_MISSING = -32;      // no gene or chromosome given
inline constexpr int GA_BAD_FITNESS = -41;        // fitness negative or not finite
inline constexpr int GA_POP_BAD_POSITION = -51;   // population: position outside 1..count
inline constexpr int GA_POP_MISSING = -52;        // no individual or population given
inline constexpr int GA_BAD_NORMALISATION = -53;  // unknown normalisation method
// Codes of our own beyond the classic set.
inline constexpr int GA_BAD_ARGUMENT = -54;  // e.g. elitism beyond the population, empty population
inline constexpr int GA_NO_MEMORY = -55;     // out of memory, or a size too large to allocate
inline constexpr int GA_INTERNAL = -56;      // a broken internal invariant
inline constexpr int GA_EVALUATOR = -57;     // the evaluator or reporter failed (see DeathCap::LastFailure)

// Selection and normalisation methods.
inline constexpr int32_t SELECT_ROULETTE = 21;
inline constexpr int32_t SELECT_TOURNAMENT = 22;
inline constexpr int32_t NORMALISE_LINEAR = 31;

// Fitness given to an individual whose evaluation produced no usable number.
inline constexpr float GA_WORST_FITNESS = 0.0f;

// Largest number of genes (or record cells) one population may hold; larger
// requests are refused with GA_NO_MEMORY before anything is allocated.
inline constexpr int64_t GA_MAX_TOTAL_GENES = int64_t{1} << 27;

// A short English text for a code, for error messages ("unknown code" otherwise).
const char* GaCodeText(int code) noexcept;

} // namespace nimbrel
