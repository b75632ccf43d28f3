#pragma once
// Checks shared by every operation that runs a network over a data set: the
// set must hold rows and deliver exactly the columns the network reads.
namespace nimbrel {

class Data;

// Throws TException (where-text `where`) when data is null, holds no rows, or
// a cursor read gives other than `inputs` input values or (when outputs >= 0)
// `outputs` output values.
void CheckDataFits(const Data* data, int inputs, int outputs, const char* where);

} // namespace nimbrel
