#pragma once
// Quasi-Newton minimisation of a function of many variables: BFGS updates of
// an inverse-Hessian estimate with a backtracking line search.
//
// The estimate is symmetric and held as its packed upper triangle (row i holds
// columns i..n-1), so it takes n(n+1)/2 doubles; every product with it and its
// rank-2 update is one pass over that array.
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace nimbrel {

// A function of many real variables.
class TFunctObject {
public:
    virtual ~TFunctObject() = default;
    virtual int NumVariables() = 0;
    // The value at x; when gradient is given, the gradient at x is written into it.
    virtual double Evaluate(const double* x, double* gradient) = 0;
};

// Largest number of variables the minimiser takes: its estimate must fit in
// kMaxInverseHessianBytes.
constexpr int64_t kMaxInverseHessianBytes = int64_t{2} << 30;
int64_t MaxMinimiserVariables();

// The packed symmetric n x n matrix of the minimiser.
class TPackedSymmetric {
public:
    // The identity; refuses an n whose triangle would exceed kMaxInverseHessianBytes.
    explicit TPackedSymmetric(int n);

    int Size() const { return n_; }
    double At(int i, int j) const;
    // out := M v (out must not alias v); sums run over the columns in order.
    void Multiply(const double* v, double* out) const;
    // out := -M v
    void MultiplyNegated(const double* v, double* out) const;
    // The BFGS update M += s s'/fac - u u'/fae + fae v v'.
    void UpdateBFGS(const double* s, const double* u, const double* v, double fac, double fae);

private:
    int n_;
    std::vector<double> m_;  // row i: columns i..n-1
    std::vector<double> a_, b_, c_;  // per-row factors of the update, made once
};

// The backtracking line search: along p from xOld, the first step length λ
// (1, then shrinking by the quadratic and cubic models) with sufficient
// decrease. p is first shortened to maxStep. check := 1 when λ fell below its
// smallest useful value: xNew is then xOld and fNew the last trial's value. A
// trial whose value is not finite counts as a failed step.
void LineSearch(int n, const double* xOld, double fOld, const double* g, double* p, double* xNew, double& fNew,
                double maxStep, int& check, TFunctObject& function);

// Minimises function from x (NumVariables values, overwritten with the
// iterates) for up to iterations iterations; iterations receives the number
// run and finalValue the value at the last point (the starting value when
// none runs). One line per iteration goes to progress when given. A search
// direction of zeros (or one that is not finite) ends the search. Refuses a
// starting value that is not finite and more variables than
// MaxMinimiserVariables(), before the estimate is made.
void Minimise(double* x, double ftol, int& iterations, double& finalValue, TFunctObject& function,
              std::ostream* progress);

} // namespace nimbrel
