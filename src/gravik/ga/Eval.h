#pragma once
// The evaluator interface: users of the library derive from Eval to give the
// fitness of individuals, which they see only as plain records.
#include <cstdint>
#include <vector>

#include "gravik/ga/Records.h"

namespace nimbrel {

class Eval {
public:
    virtual ~Eval() = default;
    // One fitness per record, in record order. A fitness that is negative or
    // NaN is taken as the worst (GA_WORST_FITNESS), +inf as the largest finite
    // single-precision value. The evaluator may
    // change the records' values (its own copies): only the fitness flows back.
    // It may throw; the driver then stops with GA_EVALUATOR.
    virtual std::vector<float> Evaluate(int32_t geneCount, int32_t individualCount,
                                        IndividualRecord* records) = 0;
};

} // namespace nimbrel
