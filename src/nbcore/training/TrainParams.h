#pragma once
// The trainer parameter record (head "Params"), read once per epoch into plain
// values so that the pattern loop never looks a keyword up. Keywords are
// matched without regard to case; values are the heads of their sub-records.
#include "nbcore/base/TKQstructure.h"

namespace nimbrel {

// Error kinds of the gradient trainers.
constexpr int ERROR_MEANSQUARED = 0;
constexpr int ERROR_CROSSENTROPY = 1;

// A WEIGHTPENALTY sub-record in numbers.
struct TPenalty {
    enum Kind { None, Quad, LWF };
    Kind kind = None;
    double epsilon1 = 0.0;  // QUADPENALTY
    double epsilon2 = 0.0;
    double beta = 1.0;
    double forgetting = 0.0;  // LWF
    double rate = 0.0;

    bool Active() const { return kind != None; }
    // Null or a "NONE" head gives no penalty; an unknown head, or an "LWF"
    // record without both of its rates, is refused (where names the caller).
    static TPenalty Read(const TKQstructure* record, const char* where);
};

// What one epoch of gradient training needs from the record.
struct TEpochParams {
    bool batch = false;                // BATCH "TRUE" (any case)
    int errorKind = ERROR_MEANSQUARED; // ERRORFUNCTION
    double penaltyScale = 1.0;         // LEARNINGRATE, scale of the penalty gradient
    TPenalty penalty;
    const TKQstructure* penaltyRecord = nullptr;  // the WEIGHTPENALTY field, for the error term

    // Adds WEIGHTPENALTY "NONE" to the record when it has none (the record
    // then says what the trainer did). Refuses an unknown error function or
    // penalty, and an LWF penalty whose scale is 0 (its gradient divides by it).
    static TEpochParams Read(TKQstructure& record, const char* where);
};

// The step of a weight update.
struct TUpdateParams {
    double rate = 0.0;      // LEARNINGRATE
    double momentum = 0.0;  // MOMENTUM; exactly 0.0 selects the plain update
};

// A double field of the record, or fallback when the keyword is absent.
double ReadDouble(const TKQstructure& record, const char* keyword, double fallback);

// THRESHOLD, 0.0 when absent.
double ReadThreshold(const TKQstructure& record);

} // namespace nimbrel
