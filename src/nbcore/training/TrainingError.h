#pragma once
// A training whose error is not a finite number has no result: its weights
// have left the finite range (or the data drove the error past it), and a
// figure such as "nan" or "inf" must never be reported as an error reached.
// Every trainer of the engine and of the tools refuses it here.
namespace nimbrel {

class TBasicNetwork;

// Returns error when it is finite; otherwise throws TException (kind
// "Training Diverged", the where-text given) saying so, and saying too that
// the network's weights are no longer finite when the network (if given)
// holds a weight that is not.
double CheckTrainingError(double error, TBasicNetwork* network, const char* where);

} // namespace nimbrel
