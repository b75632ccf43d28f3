/*
 * Accumulates the error of a network over patterns and turns it into one number. The expected
 * order is a reset, the patterns, optionally the weight penalty, then the read. Both kinds keep a
 * running sum, and the shared static Penalty feeds that same sum.
 */
#include "nbcore/neuralnets/ErrorObj.h"

#include <cmath>
#include <string>

#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"
#include "nbcore/base/TKQstructure.h"

namespace nimbrel {

namespace {
// A missing keyword gives the fallback; one that is present is read as a number.
double FieldOr(const TKQstructure& record, const char* keyword, double fallback) {
    const TKQstructure* v = record.Find(keyword);
    return v ? v->Number() : fallback;
}
} // namespace

TErrorObj::TErrorObj(int outputs) : outputs(outputs) {
    if (outputs < 1)
        throw TException("An error object needs at least one output", "Bad Parameter",
                         "TErrorObj::TErrorObj", nullptr);
}

double TErrorObj::Penalty(int count, const double* weights, const TKQstructure* penalty, double scale) {
    if (!penalty) return 0.0;
    const std::string& head = penalty->Head();
    if (EqualsNoCase(head, "NONE")) return 0.0;
    if (EqualsNoCase(head, "QUADPENALTY")) {
        const double e1 = FieldOr(*penalty, "EPSILON1", 0.0);
        const double e2 = FieldOr(*penalty, "EPSILON2", 0.0);
        const double beta = FieldOr(*penalty, "BETA", 1.0);
        double result = 0.0;
        for (int i = 0; i < count; ++i) {
            const double w2 = weights[i] * weights[i];
            // The first part levels off at e1 for large weights, while the second keeps growing
            // with the square. With e1 0.1, e2 0.01, beta 1, scale 1 and a weight of 2, w2 is 4
            // and the term is 0.1 * 4 / 5 + 0.01 * 4 = 0.12.
            result += (e1 * beta * w2 / (beta * w2 + 1.0) + e2 * w2) * scale;
        }
        return result;
    }
    if (EqualsNoCase(head, "LWF")) {
        // Both rates are required: there is no sensible default for either.
        const double rate = penalty->DerefThrow("LEARNINGRATE").Number();
        const double forgetting = penalty->DerefThrow("FORGETTINGRATE").Number();
        double sum = 0.0;
        for (int i = 0; i < count; ++i) sum += std::fabs(weights[i]);
        return rate * forgetting * sum;
    }
    // An unknown name throws instead of counting as no penalty, so a misspelt record does not pass
    // unnoticed.
    throw TException("Unknown weight penalty " + head, "Bad Parameter", "TErrorObj::Penalty", nullptr);
}

void TErrorRMSObj::Reset() {
    patterns = 0;
    sum = 0.0;
}

void TErrorRMSObj::AddPattern(const double* desired, const double* actual) {
    for (int i = 0; i < outputs; ++i) {
        const double d = desired[i] - actual[i];
        sum += d * d;
    }
    ++patterns;
}

double TErrorRMSObj::GetError() const {
    // No pattern yet: no error rather than 0/0.
    if (patterns == 0) return 0.0;
    // One pattern with two outputs that are off by 3 and 4 gives a sum of 25, then 12.5, then
    // about 3.54.
    return std::sqrt(sum / outputs / patterns);
}

void TErrorRMSObj::AddPenalty(int count, const double* weights, const TKQstructure* penalty) {
    // The penalty joins the squared differences, so GetError divides it by outputs and patterns
    // and takes the root over it too.
    sum += Penalty(count, weights, penalty, 1.0);
}

void TErrorCrossEntropyObj::Reset() {
    patterns = 0;
    sum = 0.0;
}

// The exact ends are tested first because the general formula would take log(0) there, and 0 *
// log(0) is not a number. For d = 1 and a = 0.5 the term is -log(0.5), about 0.693.
void TErrorCrossEntropyObj::AddPattern(const double* desired, const double* actual) {
    for (int i = 0; i < outputs; ++i) {
        const double d = desired[i];
        const double a = actual[i];
        // 1e6 stands in for an infinite logarithm at either end.
        if (a == 1.0)
            sum += d == 1.0 ? 0.0 : 1000000.0;
        else if (a == 0.0)
            sum += d == 0.0 ? 0.0 : 1000000.0;
        else
            sum += -d * std::log(a) - (1.0 - d) * std::log(1.0 - a);
    }
    ++patterns;
}

void TErrorCrossEntropyObj::AddPenalty(int count, const double* weights, const TKQstructure* penalty) {
    sum += Penalty(count, weights, penalty, 1.0);
}

} // namespace nimbrel
