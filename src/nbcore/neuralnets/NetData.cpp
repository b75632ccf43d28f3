/*
 * Tests run from null to empty to column counts and stop at the first failure, so a caller that
 * regains control can rely on rows of the width it passed in.
 */
#include "nbcore/neuralnets/NetData.h"

#include <string>

#include "nbcore/base/TException.h"
#include "nbcore/data/Data.h"

namespace nimbrel {

void CheckDataFits(const Data* data, int inputs, int outputs, const char* where) {
    // Has to come first, since the tests below dereference data.
    if (!data) throw TException("Null data pointer", "Null Pointer Parameter", where, nullptr);
    if (data->IsEmpty()) throw TException("Empty data set", "Bad Parameter", where, nullptr);
    if (data->ReadInputCount() != inputs)
        throw TException("Data set has " + std::to_string(data->ReadInputCount()) +
                             " input columns but the network has " + std::to_string(inputs) + " inputs",
                         "Bad Parameter", where, nullptr);
    // With outputs = -1 the output columns go unchecked; with 0 the set must have none.
    if (outputs >= 0 && data->ReadOutputCount() != outputs)
        throw TException("Data set has " + std::to_string(data->ReadOutputCount()) +
                             " output columns but the network has " + std::to_string(outputs) +
                             " outputs",
                         "Bad Parameter", where, nullptr);
}

} // namespace nimbrel
