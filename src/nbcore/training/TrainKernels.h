#pragma once
// Contiguous loops of the gradient trainers over one matrix pair (row t =
// to-neuron t, from-neurons contiguous). Each does per weight exactly what the
// matching visitor of TrainVisitors.h does, in the same order per weight and
// per neuron, so results do not depend on which of the two ran. A null mask
// means every link exists and is trainable; otherwise only links whose mask
// has both bits are touched.
#include <cstddef>
#include <cstdint>

namespace nimbrel {

// net[t] += the sum from 0.0 of x[f] * w[t][f], f = 0, 1, ...: the sums of
// AggregateRows (MatrixConnections.h), bit for bit, with more rows at once.
void AggregateMatrix(const double* x, const double* w, int nFrom, int nTo, double* net);

// For every trainable link (f, t), t ascending: eFrom[f] += w * delta[t]
// (only when eFrom is given) and g += x[f] * delta[t].
void BackPropagateMatrix(const double* w, double* g, const double* x, double* eFrom, const double* delta,
                         int nFrom, int nTo, const std::uint8_t* mask);

// The pattern step of an unmasked pair whose gradients were cleared: eFrom as
// above (with the weights before the step), g := 0.0 + x[f] * delta[t], then
// the update of UpdatePlainMatrix (momentum exactly 0.0) or
// UpdateMomentumMatrix, all in one pass.
void BackPropagateStepMatrix(double* w, double* g, double* d, const double* x, double* eFrom,
                             const double* delta, int nFrom, int nTo, double rate, double momentum);

// w -= rate * g
void UpdatePlainMatrix(double* w, const double* g, const std::uint8_t* mask, int nFrom, int nTo, double rate);
// d := momentum * d - rate * g; w += d
void UpdateMomentumMatrix(double* w, const double* g, double* d, const std::uint8_t* mask, int nFrom, int nTo,
                          double rate, double momentum);
// g += QuadPenaltyTerm(w, a, b, beta)
void QuadPenaltyMatrix(const double* w, double* g, const std::uint8_t* mask, std::size_t n, double a,
                       double b, double beta);
// g += LWFPenaltyTerm(w, a, b)
void LWFPenaltyMatrix(const double* w, double* g, const std::uint8_t* mask, std::size_t n, double a,
                      double b);

} // namespace nimbrel
