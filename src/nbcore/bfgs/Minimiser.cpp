#include "nbcore/bfgs/Minimiser.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>

#include "nbcore/base/TException.h"

namespace nimbrel {

namespace {
const char* const kWhere = "Minimise";

// Start of row i of the packed triangle of an n x n matrix.
inline size_t RowStart(size_t i, size_t n) { return i * (2 * n - i + 1) / 2; }

bool AllFinite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

bool AllZero(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (v[i] != 0.0) return false;
    return true;
}
} // namespace

int64_t MaxMinimiserVariables() {
    // n (n + 1) / 2 doubles within the limit.
    const int64_t cells = kMaxInverseHessianBytes / static_cast<int64_t>(sizeof(double));
    int64_t n = static_cast<int64_t>(std::sqrt(2.0 * static_cast<double>(cells)));
    while (n * (n + 1) / 2 > cells) --n;
    return n;
}

// ---- the packed matrix

TPackedSymmetric::TPackedSymmetric(int n) : n_(n) {
    if (n < 0 || n > MaxMinimiserVariables())
        throw TException("Too many variables for the BFGS minimiser: " + std::to_string(n) + " (at most " +
                             std::to_string(MaxMinimiserVariables()) + ")",
                         "Bad Parameter", kWhere, nullptr);
    const size_t un = static_cast<size_t>(n);
    m_.assign(un * (un + 1) / 2, 0.0);
    for (size_t i = 0; i < un; ++i) m_[RowStart(i, un)] = 1.0;
    a_.assign(un, 0.0);
    b_.assign(un, 0.0);
    c_.assign(un, 0.0);
}

double TPackedSymmetric::At(int i, int j) const {
    if (i > j) std::swap(i, j);
    const size_t n = static_cast<size_t>(n_);
    return m_[RowStart(static_cast<size_t>(i), n) + static_cast<size_t>(j - i)];
}

namespace {

// One row r on its own: columns r..n-1 of the packed row p.
inline void MultiplyRow(const double* p, const double* v, double* out, int r, int n) {
    const double vr = v[r];
    double acc = out[r] + p[0] * vr;
    for (int j = r + 1; j < n; ++j) {
        const double h = p[j - r];
        acc += h * v[j];
        out[j] += h * vr;
    }
    out[r] = acc;
}

} // namespace

void TPackedSymmetric::Multiply(const double* v, double* out) const {
    // out[r] = sum over the columns j in order of M_rj v_j. Row r adds the
    // columns j >= r to out[r] and passes M_rj v_r to out[j] for the rows
    // below, so the columns j < r reach out[r] first, in order. Rows go four
    // at a time, each sum still in column order, so four chains run at once.
    const int n = n_;
    for (int i = 0; i < n; ++i) out[i] = 0.0;
    const double* row = m_.data();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const double* p0 = row;
        const double* p1 = p0 + (n - i);
        const double* p2 = p1 + (n - i - 1);
        const double* p3 = p2 + (n - i - 2);
        const double v0 = v[i], v1 = v[i + 1], v2 = v[i + 2], v3 = v[i + 3];
        // Columns i..i+3: the block's own triangle.
        double a0 = out[i];
        a0 += p0[0] * v0;
        a0 += p0[1] * v1;
        a0 += p0[2] * v2;
        a0 += p0[3] * v3;
        double a1 = out[i + 1];
        a1 += p0[1] * v0;
        a1 += p1[0] * v1;
        a1 += p1[1] * v2;
        a1 += p1[2] * v3;
        double a2 = out[i + 2];
        a2 += p0[2] * v0;
        a2 += p1[1] * v1;
        a2 += p2[0] * v2;
        a2 += p2[1] * v3;
        double a3 = out[i + 3];
        a3 += p0[3] * v0;
        a3 += p1[2] * v1;
        a3 += p2[1] * v2;
        a3 += p3[0] * v3;
        // Columns beyond the block: all four rows.
        const double* q0 = p0 - i;
        const double* q1 = p1 - (i + 1);
        const double* q2 = p2 - (i + 2);
        const double* q3 = p3 - (i + 3);
        for (int j = i + 4; j < n; ++j) {
            const double h0 = q0[j], h1 = q1[j], h2 = q2[j], h3 = q3[j], vj = v[j];
            a0 += h0 * vj;
            a1 += h1 * vj;
            a2 += h2 * vj;
            a3 += h3 * vj;
            double o = out[j];
            o += h0 * v0;
            o += h1 * v1;
            o += h2 * v2;
            o += h3 * v3;
            out[j] = o;
        }
        out[i] = a0;
        out[i + 1] = a1;
        out[i + 2] = a2;
        out[i + 3] = a3;
        row = p3 + (n - i - 3);
    }
    for (; i < n; ++i) {
        MultiplyRow(row, v, out, i, n);
        row += n - i;
    }
}

void TPackedSymmetric::MultiplyNegated(const double* v, double* out) const {
    Multiply(v, out);
    for (int i = 0; i < n_; ++i) out[i] = -out[i];
}

void TPackedSymmetric::UpdateBFGS(const double* s, const double* u, const double* v, double fac, double fae) {
    const int n = n_;
    for (int i = 0; i < n; ++i) {
        a_[i] = s[i] / fac;
        b_[i] = u[i] / fae;
        c_[i] = fae * v[i];
    }
    double* row = m_.data();
    for (int i = 0; i < n; ++i) {
        const double ai = a_[i], bi = b_[i], ci = c_[i];
        const int len = n - i;
        double* __restrict h = row;
        const double* __restrict sj = s + i;
        const double* __restrict uj = u + i;
        const double* __restrict vj = v + i;
        // Four at a time, written out so the compiler can pair them in vector registers.
        int k = 0;
        for (; k + 4 <= len; k += 4) {
            const double t0 = ai * sj[k] - bi * uj[k] + ci * vj[k];
            const double t1 = ai * sj[k + 1] - bi * uj[k + 1] + ci * vj[k + 1];
            const double t2 = ai * sj[k + 2] - bi * uj[k + 2] + ci * vj[k + 2];
            const double t3 = ai * sj[k + 3] - bi * uj[k + 3] + ci * vj[k + 3];
            h[k] += t0;
            h[k + 1] += t1;
            h[k + 2] += t2;
            h[k + 3] += t3;
        }
        for (; k < len; ++k) h[k] += ai * sj[k] - bi * uj[k] + ci * vj[k];
        row += len;
    }
}

// ---- line search

void LineSearch(int n, const double* xOld, double fOld, const double* g, double* p, double* xNew, double& fNew,
                double maxStep, int& check, TFunctObject& function) {
    check = 0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += p[i] * p[i];
    const double length = std::sqrt(sum);
    if (length > maxStep)
        for (int i = 0; i < n; ++i) p[i] *= maxStep / length;
    double slope = 0.0;
    for (int i = 0; i < n; ++i) slope += g[i] * p[i];
    double test = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = std::fabs(p[i]) / std::max(std::fabs(xOld[i]), 1.0);
        if (t > test) test = t;
    }
    const double lambdaMin = 1e-7 / test;

    double lambda = 1.0, lambda2 = 0.0, f2 = 0.0, f2Old = 0.0, lambdaT = 0.0;
    bool havePrevious = false;  // a finite earlier trial for the cubic model
    for (;;) {
        for (int i = 0; i < n; ++i) xNew[i] = xOld[i] + lambda * p[i];
        fNew = function.Evaluate(xNew, nullptr);
        const bool finite = std::isfinite(fNew);
        if (lambda < lambdaMin) {
            for (int i = 0; i < n; ++i) xNew[i] = xOld[i];
            // A value that is no number is no reference for the next iteration.
            if (!finite) fNew = fOld;
            check = 1;
            return;
        }
        if (finite && fNew <= fOld + 1e-4 * lambda * slope) return;

        if (!finite) {
            // No model through a value that is not a number: shrink hard.
            lambdaT = 0.1 * lambda;
        } else if (!havePrevious) {
            // The quadratic through fOld, the slope and this trial (λ = 1 on the first backtrack).
            lambdaT = -slope * lambda * lambda / (2.0 * (fNew - fOld - slope * lambda));
        } else {
            const double r1 = fNew - fOld - lambda * slope;
            const double r2 = f2 - f2Old - lambda2 * slope;
            const double a = (r1 / (lambda * lambda) - r2 / (lambda2 * lambda2)) / (lambda - lambda2);
            const double b = (-lambda2 * r1 / (lambda * lambda) + lambda * r2 / (lambda2 * lambda2)) /
                             (lambda - lambda2);
            if (a == 0.0) {
                lambdaT = -slope / (2.0 * b);
            } else {
                const double disc = b * b - 3.0 * a * slope;
                if (disc >= 0.0) lambdaT = (-b + std::sqrt(disc)) / (3.0 * a);
            }
        }
        // Within [0.1 λ, 0.5 λ], so λ shrinks by half at least; a model that
        // gives no number takes the upper bound.
        if (!(lambdaT <= 0.5 * lambda)) lambdaT = 0.5 * lambda;
        if (finite) {
            lambda2 = lambda;
            f2 = fNew;
            f2Old = fOld;
            havePrevious = true;
        }
        lambda = lambdaT >= 0.1 * lambda ? lambdaT : 0.1 * lambda;
    }
}

// ---- minimiser

void Minimise(double* x, double ftol, int& iterations, double& finalValue, TFunctObject& function,
              std::ostream* progress) {
    const int n = function.NumVariables();
    TPackedSymmetric h(n);  // checked before anything else is made
    const size_t un = static_cast<size_t>(n);
    std::vector<double> g(un), d(un), xNew(un), gOld(un), y(un), u(un), v(un), s(un);

    double fp = function.Evaluate(x, g.data());
    if (!std::isfinite(fp))
        throw TException("The error at the starting point is not a finite number", "Bad Parameter", kWhere,
                         nullptr);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        d[i] = -g[i];
        sum += x[i] * x[i];
    }
    const double maxStep = 100.0 * std::max(std::sqrt(sum), static_cast<double>(n));
    finalValue = fp;

    const int limit = iterations;
    for (int its = 1; its <= limit; ++its) {
        // Nowhere to go: the point stands, and so does its value.
        if (AllZero(d.data(), n) || !AllFinite(d.data(), n)) {
            iterations = its - 1;
            finalValue = fp;
            return;
        }
        iterations = its;
        int check = 0;
        LineSearch(n, x, fp, g.data(), d.data(), xNew.data(), finalValue, maxStep, check, function);
        if (progress) *progress << "Iteration " << its << ":  " << "Error = " << finalValue << '\n';
        if (2.0 * std::fabs(fp - finalValue) <= ftol * (std::fabs(finalValue) * std::fabs(fp) + 3e-14)) return;

        fp = finalValue;
        for (int i = 0; i < n; ++i) {
            s[i] = xNew[i] - x[i];
            x[i] = xNew[i];
        }
        gOld.swap(g);
        function.Evaluate(x, g.data());
        for (int i = 0; i < n; ++i) y[i] = g[i] - gOld[i];

        h.Multiply(y.data(), u.data());
        double fac = 0.0, fae = 0.0, sumdg = 0.0, sumxi = 0.0;
        for (int i = 0; i < n; ++i) {
            fac += y[i] * s[i];
            fae += y[i] * u[i];
            sumdg += y[i] * y[i];
            sumxi += s[i] * s[i];
        }
        // fae = 0 would put no number into the estimate; skip such an update.
        if (fac * fac > 3e-14 * sumdg * sumxi && fae != 0.0 && std::isfinite(fae)) {
            for (int i = 0; i < n; ++i) v[i] = s[i] / fac - u[i] / fae;
            h.UpdateBFGS(s.data(), u.data(), v.data(), fac, fae);
        }
        h.MultiplyNegated(g.data(), d.data());
    }
}

} // namespace nimbrel
