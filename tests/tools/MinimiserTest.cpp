// The BFGS minimiser, its line search and its packed inverse-Hessian estimate,
// on functions whose minima are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/bfgs/Minimiser.h"

namespace nimbrel {
namespace {

// f(x) = sum_i a_i (x_i - c_i)^2 + k (x_0 - x_1)^2: a coupled bowl with its
// minimum 0 at c when c_0 = c_1. Counts the evaluations and keeps every point.
class TBowl : public TFunctObject {
public:
    explicit TBowl(int n) : a(n), c(n) {
        for (int i = 0; i < n; ++i) {
            a[i] = 1.0 + i;
            c[i] = i < 2 ? 0.5 : 0.1 * i;
        }
    }
    int NumVariables() override { return static_cast<int>(a.size()); }
    double Evaluate(const double* x, double* g) override {
        ++evaluations;
        points.emplace_back(x, x + a.size());
        double f = 0.0;
        for (size_t i = 0; i < a.size(); ++i) f += a[i] * (x[i] - c[i]) * (x[i] - c[i]);
        f += k * (x[0] - x[1]) * (x[0] - x[1]);
        if (g) {
            for (size_t i = 0; i < a.size(); ++i) g[i] = 2.0 * a[i] * (x[i] - c[i]);
            g[0] += 2.0 * k * (x[0] - x[1]);
            g[1] -= 2.0 * k * (x[0] - x[1]);
        }
        return f;
    }
    std::vector<double> a, c;
    double k = 3.0;
    int evaluations = 0;
    std::vector<std::vector<double>> points;
};

class TRosenbrock : public TFunctObject {
public:
    int NumVariables() override { return 2; }
    double Evaluate(const double* x, double* g) override {
        const double u = x[1] - x[0] * x[0], v = 1.0 - x[0];
        if (g) {
            g[0] = -400.0 * x[0] * u - 2.0 * v;
            g[1] = 200.0 * u;
        }
        return 100.0 * u * u + v * v;
    }
};

TEST(Minimiser, FindsTheMinimumOfABowlAndReportsEachIteration) {
    TBowl f(5);
    std::vector<double> x(5, 2.0);
    int iterations = 50;
    double value = -1.0;
    std::ostringstream progress;
    Minimise(x.data(), 6e-14, iterations, value, f, &progress);
    EXPECT_GE(iterations, 1);
    EXPECT_LT(iterations, 50);  // a quadratic converges long before
    EXPECT_LT(value, 1e-12);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(x[i], f.c[i], 1e-6) << i;

    // One line per iteration, numbered from 1, the value in six significant digits.
    std::istringstream lines(progress.str());
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        const std::string head = "Iteration " + std::to_string(n) + ":  Error = ";
        ASSERT_EQ(line.substr(0, head.size()), head) << line;
    }
    EXPECT_EQ(n, iterations);
    std::ostringstream last;
    last << "Iteration " << iterations << ":  Error = " << value << "\n";
    EXPECT_NE(progress.str().find(last.str()), std::string::npos);
}

TEST(Minimiser, WalksDownTheRosenbrockValley) {
    TRosenbrock f;
    double x[2] = {-1.2, 1.0};
    int iterations = 200;
    double value = 0.0;
    Minimise(x, 6e-14, iterations, value, f, nullptr);
    EXPECT_LT(value, 1e-8);
    EXPECT_NEAR(x[0], 1.0, 1e-3);
    EXPECT_NEAR(x[1], 1.0, 1e-3);
}

TEST(Minimiser, IterationLimits) {
    {
        // A limit of 1: one line search; the value is the one at the accepted point.
        TBowl f(3);
        std::vector<double> x(3, 2.0);
        int iterations = 1;
        double value = 0.0;
        std::ostringstream progress;
        Minimise(x.data(), 6e-14, iterations, value, f, &progress);
        EXPECT_EQ(iterations, 1);
        std::vector<double> g(3);
        EXPECT_EQ(value, f.Evaluate(x.data(), g.data()));
        EXPECT_LT(value, f.Evaluate(std::vector<double>(3, 2.0).data(), nullptr));
        const std::string text = progress.str();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    }
    for (int limit : {0, -5}) {
        // No iteration: the count stays, the value is the one at the start, x is untouched.
        TBowl f(3);
        std::vector<double> x(3, 2.0);
        int iterations = limit;
        double value = 123.0;
        std::ostringstream progress;
        Minimise(x.data(), 6e-14, iterations, value, f, &progress);
        EXPECT_EQ(iterations, limit);
        EXPECT_EQ(value, f.Evaluate(x.data(), nullptr));
        EXPECT_EQ(x, std::vector<double>(3, 2.0));
        EXPECT_EQ(progress.str(), "");
    }
}

TEST(Minimiser, AZeroDirectionEndsTheSearch) {
    // Started at the minimum the gradient is zero: nothing runs, nothing hangs.
    TBowl f(4);
    std::vector<double> x = f.c;
    int iterations = 10;
    double value = 1.0;
    Minimise(x.data(), 6e-14, iterations, value, f, nullptr);
    EXPECT_EQ(iterations, 0);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(x, f.c);
    EXPECT_EQ(f.evaluations, 1);

    // No variables at all.
    class TNone : public TFunctObject {
    public:
        int NumVariables() override { return 0; }
        double Evaluate(const double*, double*) override { return 0.25; }
    } none;
    iterations = 10;
    Minimise(nullptr, 6e-14, iterations, value, none, nullptr);
    EXPECT_EQ(iterations, 0);
    EXPECT_EQ(value, 0.25);
}

// The bowl, but no number beyond x_0 = 1.
class TWalled : public TBowl {
public:
    using TBowl::TBowl;
    double Evaluate(const double* x, double* g) override {
        const double f = TBowl::Evaluate(x, g);
        return x[0] > 1.0 ? (nan ? std::numeric_limits<double>::quiet_NaN() : HUGE_VAL) : f;
    }
    bool nan = false;
};

TEST(Minimiser, NonFiniteValuesAreFailedTrialSteps) {
    for (bool nan : {false, true}) {
        TWalled f(2);
        f.nan = nan;
        f.c = {0.9, 0.9};
        // The first trial (a long step towards positive x_0) lands beyond the wall.
        std::vector<double> x = {-3.0, -3.0};
        int iterations = 100;
        double value = 0.0;
        Minimise(x.data(), 6e-14, iterations, value, f, nullptr);
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_LT(value, 1e-10) << nan;
        EXPECT_NEAR(x[0], 0.9, 1e-5);
    }
    {
        TWalled f(2);
        double x[2] = {2.0, 0.0};
        int iterations = 5;
        double value = 0.0;
        EXPECT_THROW(Minimise(x, 6e-14, iterations, value, f, nullptr), TException);
    }
}

TEST(LineSearch, ShortensLongDirectionsAndBacktracks) {
    TBowl f(2);
    f.k = 0.0;
    f.c = {0.0, 0.0};
    const double xOld[2] = {1.0, 0.0};
    double g[2];
    const double fOld = f.Evaluate(xOld, g);
    f.points.clear();

    // A direction of length 10 with a maximum step of 2: the first trial is at xOld + 2 * unit.
    double p[2] = {-10.0, 0.0};
    double xNew[2], fNew = 0.0;
    int check = -1;
    LineSearch(2, xOld, fOld, g, p, xNew, fNew, 2.0, check, f);
    EXPECT_EQ(check, 0);
    ASSERT_GE(f.points.size(), 1u);
    EXPECT_DOUBLE_EQ(f.points[0][0], -1.0);
    EXPECT_DOUBLE_EQ(p[0], -2.0);
    // f(-1) = f(1) is no decrease: the quadratic model backtracks to the minimum at 0.
    ASSERT_EQ(f.points.size(), 2u);
    EXPECT_NEAR(xNew[0], 0.0, 1e-12);
    EXPECT_NEAR(fNew, 0.0, 1e-12);
}

TEST(LineSearch, GivesUpUphillWithTheOldPointAndTheLastTrialsValue) {
    TBowl f(2);
    f.k = 0.0;
    const double xOld[2] = {0.5, 0.5};  // the minimum
    double g[2] = {0.0, 0.0};
    const double fOld = f.Evaluate(xOld, nullptr);
    f.points.clear();
    double p[2] = {1.0, 0.0};
    double xNew[2], fNew = -1.0;
    int check = 0;
    LineSearch(2, xOld, fOld, g, p, xNew, fNew, 100.0, check, f);
    EXPECT_EQ(check, 1);
    EXPECT_EQ(xNew[0], 0.5);
    EXPECT_EQ(xNew[1], 0.5);
    ASSERT_FALSE(f.points.empty());
    const std::vector<double>& last = f.points.back();
    EXPECT_EQ(fNew, f.a[0] * (last[0] - 0.5) * (last[0] - 0.5));
    EXPECT_GT(fNew, 0.0);
    EXPECT_LT(f.points.size(), 60u);  // halves at least each time
}

TEST(PackedSymmetric, ProductsAndUpdateMatchTheDenseFormulas) {
    const int n = 7;
    TPackedSymmetric h(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) EXPECT_EQ(h.At(i, j), i == j ? 1.0 : 0.0);

    std::vector<double> s(n), u(n), v(n), dense(n * n, 0.0);
    for (int i = 0; i < n; ++i) {
        s[i] = 0.3 * i - 1.0;
        u[i] = std::sin(i + 1.0);
        v[i] = std::cos(2.0 * i);
        dense[i * n + i] = 1.0;
    }
    const double fac = 0.7, fae = -1.3;
    h.UpdateBFGS(s.data(), u.data(), v.data(), fac, fae);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            dense[i * n + j] += s[i] * s[j] / fac - u[i] * u[j] / fae + fae * v[i] * v[j];
            EXPECT_NEAR(h.At(i, j), dense[i * n + j], 1e-14) << i << "," << j;
            EXPECT_EQ(h.At(i, j), h.At(j, i));
        }

    std::vector<double> out(n), neg(n);
    h.Multiply(s.data(), out.data());
    h.MultiplyNegated(s.data(), neg.data());
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += h.At(i, j) * s[j];
        EXPECT_EQ(out[i], sum) << i;  // the same sum, column by column in order
        EXPECT_EQ(neg[i], -sum);
    }
}

TEST(PackedSymmetric, RefusesSizesBeyondItsLimitBeforeAllocating) {
    const int64_t max = MaxMinimiserVariables();
    EXPECT_GT(max, 10000);
    EXPECT_LE(max * (max + 1) / 2 * static_cast<int64_t>(sizeof(double)), kMaxInverseHessianBytes);
    EXPECT_THROW(TPackedSymmetric(static_cast<int>(max + 1)), TException);
    EXPECT_THROW(TPackedSymmetric(-1), TException);
    EXPECT_THROW(TPackedSymmetric(2000000000), TException);

    class TWide : public TFunctObject {
    public:
        int NumVariables() override { return 100000; }
        double Evaluate(const double*, double*) override {
            ++calls;
            return 0.0;
        }
        int calls = 0;
    } wide;
    int iterations = 1;
    double value = 0.0;
    EXPECT_THROW(Minimise(nullptr, 6e-14, iterations, value, wide, nullptr), TException);
    EXPECT_EQ(wide.calls, 0);
}

} // namespace
} // namespace nimbrel
