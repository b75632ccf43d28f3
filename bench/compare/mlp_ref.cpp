// Plain back-propagation of an I-H-O sigmoid MLP with bias, written for one
// network as one would write it by hand (the sizes are constants: build with
// -DNET_I=.. -DNET_H=.. -DNET_O=..): per pattern (a momentum step after every
// row) or in batch (the gradients summed over the rows, one step per epoch).
// Times the training alone and prints the mean squared error of the first
// and the last epoch, each summed while that epoch trains.
//
//   mlp_ref DATA WEIGHTS EPOCHS online|batch RATE MOMENTUM
//
// DATA: rows of I inputs and O targets. WEIGHTS: the starting weights, hidden
// neuron by hidden neuron (its I input weights, then its bias weight), then
// output neuron by output neuron (its H weights, then its bias weight).
// In batch mode the step is RATE times the summed gradient.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "RefCommon.h"

#if !defined(NET_I) || !defined(NET_H) || !defined(NET_O)
#error "build with -DNET_I=inputs -DNET_H=hidden -DNET_O=outputs"
#endif

namespace {

constexpr int nI = NET_I, nH = NET_H, nO = NET_O;

// The weights (bias last in each row), the previous changes, the gradient
// sums of batch mode.
double w1[nH][nI + 1], d1[nH][nI + 1], g1[nH][nI + 1];
double w2[nO][nH + 1], d2[nO][nH + 1], g2[nO][nH + 1];
double h[nH], dh[nH], y[nO], dy[nO];

double Sigmoid(double s) { return 1.0 / (1.0 + std::exp(-s)); }

// Forward pass; returns the squared error of the row and leaves the error
// terms (target - output times the derivative) in dy and dh.
double Forward(const double* x, const double* t) {
    for (int j = 0; j < nH; ++j) {
        double s = 0.0;
        for (int i = 0; i < nI; ++i) s += w1[j][i] * x[i];
        h[j] = Sigmoid(s + w1[j][nI]);
    }
    double sse = 0.0;
    for (int k = 0; k < nO; ++k) {
        double s = 0.0;
        for (int j = 0; j < nH; ++j) s += w2[k][j] * h[j];
        y[k] = Sigmoid(s + w2[k][nH]);
        const double e = t[k] - y[k];
        sse += e * e;
        dy[k] = e * y[k] * (1.0 - y[k]);
    }
    for (int j = 0; j < nH; ++j) {
        double s = 0.0;
        for (int k = 0; k < nO; ++k) s += w2[k][j] * dy[k];
        dh[j] = s * h[j] * (1.0 - h[j]);
    }
    return sse;
}

// d = rate * delta * input + momentum * d, w += d, for every weight.
void Step(const double* x, double rate, double momentum) {
    for (int k = 0; k < nO; ++k) {
        const double g = rate * dy[k];
        for (int j = 0; j < nH; ++j) {
            d2[k][j] = g * h[j] + momentum * d2[k][j];
            w2[k][j] += d2[k][j];
        }
        d2[k][nH] = g + momentum * d2[k][nH];
        w2[k][nH] += d2[k][nH];
    }
    for (int j = 0; j < nH; ++j) {
        const double g = rate * dh[j];
        for (int i = 0; i < nI; ++i) {
            d1[j][i] = g * x[i] + momentum * d1[j][i];
            w1[j][i] += d1[j][i];
        }
        d1[j][nI] = g + momentum * d1[j][nI];
        w1[j][nI] += d1[j][nI];
    }
}

// The gradient of the row added to g1 and g2.
void Accumulate(const double* x) {
    for (int k = 0; k < nO; ++k) {
        for (int j = 0; j < nH; ++j) g2[k][j] += dy[k] * h[j];
        g2[k][nH] += dy[k];
    }
    for (int j = 0; j < nH; ++j) {
        for (int i = 0; i < nI; ++i) g1[j][i] += dh[j] * x[i];
        g1[j][nI] += dh[j];
    }
}

void StepSum(double* w, double* d, const double* g, std::size_t n, double rate, double momentum) {
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = rate * g[i] + momentum * d[i];
        w[i] += d[i];
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) ref::Fail("usage: mlp_ref DATA WEIGHTS EPOCHS online|batch RATE MOMENTUM");
    const int epochs = ref::IntArg(argv[3], "EPOCHS");
    const bool batch = std::strcmp(argv[4], "batch") == 0;
    if (!batch && std::strcmp(argv[4], "online") != 0) ref::Fail("mode must be online or batch");
    const double rate = ref::RealArg(argv[5], "RATE"), momentum = ref::RealArg(argv[6], "MOMENTUM");
    int rows = 0;
    constexpr int width = nI + nO;
    const std::vector<double> data = ref::ReadTable(argv[1], width, rows);
    const std::vector<double> start = ref::ParseNumbers(ref::ReadFile(argv[2]));
    constexpr std::size_t n1 = sizeof w1 / sizeof(double), n2 = sizeof w2 / sizeof(double);
    if (start.size() != n1 + n2) ref::Fail("WEIGHTS holds " + std::to_string(start.size()) + " numbers");
    std::copy(start.begin(), start.begin() + n1, &w1[0][0]);
    std::copy(start.begin() + n1, start.end(), &w2[0][0]);

    double first = 0.0, last = 0.0;
    const double t0 = ref::Seconds();
    for (int e = 0; e < epochs; ++e) {
        double sse = 0.0;
        if (batch) {
            std::memset(g1, 0, sizeof g1);
            std::memset(g2, 0, sizeof g2);
        }
        for (int r = 0; r < rows; ++r) {
            const double* x = &data[static_cast<std::size_t>(r) * width];
            sse += Forward(x, x + nI);
            if (batch)
                Accumulate(x);
            else
                Step(x, rate, momentum);
        }
        if (batch) {
            StepSum(&w1[0][0], &d1[0][0], &g1[0][0], n1, rate, momentum);
            StepSum(&w2[0][0], &d2[0][0], &g2[0][0], n2, rate, momentum);
        }
        const double mse = sse / rows / nO;
        if (e == 0) first = mse;
        last = mse;
    }
    const double seconds = ref::Seconds() - t0;
    std::printf("RESULT seconds=%.6f rows=%d mse_first=%.17g mse_last=%.17g\n", seconds, rows, first, last);
    return 0;
}
