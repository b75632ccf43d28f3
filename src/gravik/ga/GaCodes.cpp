/*
 * Maps a result code to a fixed English phrase through one switch, with no state and no
 * allocation, so it can still be used to report a failure such as GA_NO_MEMORY.
 */
#include "gravik/ga/GaCodes.h"

namespace nimbrel {

// The pointer refers to a string literal: it stays valid for the whole run and must be neither
// freed nor written to.
const char* GaCodeText(int code) noexcept {
    switch (code) {
    case GA_SUCCESS: return "success";
    case GA_NO_ELEMENT: return "no element at that position of the chromosome definition";
    case GA_NO_METAGENE: return "no meta-gene given";
    case GA_BAD_TYPE: return "bad gene type";
    case GA_BAD_RANGE: return "bad gene range or probability";
    case GA_TYPE_UNDEFINED: return "the gene's type is undefined";
    case GA_VALUE_NOT_SET: return "the gene's value is not set";
    case GA_WRONG_TYPE: return "the operation is for another gene type";
    case GA_RANGE_NOT_SET: return "the gene's range is not set";
    case GA_OUT_OF_RANGE: return "gene value outside its range";
    case GA_DEF_BAD_POSITION: return "position outside the chromosome definition";
    case GA_CHROM_BAD_POSITION: return "position outside the chromosome";
    case GA_CHROM_MISSING: return "no gene or chromosome given";
    case GA_BAD_FITNESS: return "fitness negative or not a finite number";
    case GA_POP_BAD_POSITION: return "position outside the population";
    case GA_POP_MISSING: return "no individual or population given";
    case GA_BAD_NORMALISATION: return "unknown fitness normalisation method";
    case GA_BAD_ARGUMENT: return "bad argument to the genetic algorithm";
    case GA_NO_MEMORY: return "not enough memory for the genetic algorithm";
    case GA_INTERNAL: return "internal error in the genetic algorithm";
    case GA_EVALUATOR: return "the fitness evaluation failed";
    // Any value without a case above, 5 or -99 for instance, ends here, so the caller gets
    // printable text and never null. A newly added code also lands here until it has its own case.
    default: return "unknown genetic algorithm code";
    }
}

} // namespace nimbrel
