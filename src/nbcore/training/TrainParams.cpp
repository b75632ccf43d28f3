/*
 * Turns keyword records into plain numbers for the trainers. TEpochParams::Read takes its own
 * fields from the record, then passes the WEIGHTPENALTY sub-record to TPenalty::Read. Absent
 * optional fields get defaults, while unknown heads and missing LWF rates throw. The result keeps
 * a pointer to the penalty sub-record, so the record must outlive it.
 */
#include "nbcore/training/TrainParams.h"

#include <string>

#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"

namespace nimbrel {

namespace {
const char* const kBadParameter = "Bad Parameter";

double RequiredDouble(const TKQstructure& record, const char* keyword, const char* where) {
    const TKQstructure* v = record.Find(keyword);
    if (!v)
        throw TException(std::string("LWF weight penalty without ") + keyword, kBadParameter, where,
                         nullptr);
    return v->Number();
}
} // namespace

double ReadDouble(const TKQstructure& record, const char* keyword, double fallback) {
    const TKQstructure* v = record.Find(keyword);
    return v ? v->Number() : fallback;
}

double ReadThreshold(const TKQstructure& record) { return ReadDouble(record, "THRESHOLD", 0.0); }

TPenalty TPenalty::Read(const TKQstructure* record, const char* where) {
    TPenalty p;
    // The null test comes first because Head() needs a record.
    if (!record || EqualsNoCase(record->Head(), "NONE")) return p;
    if (EqualsNoCase(record->Head(), "QUADPENALTY")) {
        p.kind = Quad;
        p.epsilon1 = ReadDouble(*record, "EPSILON1", 0.0);
        p.epsilon2 = ReadDouble(*record, "EPSILON2", 0.0);
        p.beta = ReadDouble(*record, "BETA", 1.0);
        return p;
    }
    if (EqualsNoCase(record->Head(), "LWF")) {
        p.kind = LWF;
        p.forgetting = RequiredDouble(*record, "FORGETTINGRATE", where);
        p.rate = RequiredDouble(*record, "LEARNINGRATE", where);
        return p;
    }
    throw TException("Unknown weight penalty " + record->Head(), kBadParameter, where, nullptr);
}

TEpochParams TEpochParams::Read(TKQstructure& record, const char* where) {
    TEpochParams e;
    // Any head other than TRUE gives false, as does a missing field.
    if (const TKQstructure* batch = record.Find("BATCH")) e.batch = EqualsNoCase(batch->Head(), "TRUE");
    if (const TKQstructure* fn = record.Find("ERRORFUNCTION")) {
        if (EqualsNoCase(fn->Head(), "CROSSENTROPY"))
            e.errorKind = ERROR_CROSSENTROPY;
        else if (!EqualsNoCase(fn->Head(), "MEANSQUAREDERROR"))
            throw TException("Unknown error function " + fn->Head(), kBadParameter, where, nullptr);
    }
    // This is the LEARNINGRATE of the outer record; the LWF penalty reads another one from its own
    // sub-record. Absence gives 1.0, so the zero test below fires only for a rate given as 0.
    e.penaltyScale = ReadDouble(record, "LEARNINGRATE", 1.0);
    if (!record.Find("WEIGHTPENALTY")) record.SetStructure("WEIGHTPENALTY", std::make_unique<TKQstructure>("NONE"));
    // Looked up after the insertion, so a NONE record just added is found too.
    e.penaltyRecord = record.Find("WEIGHTPENALTY");
    e.penalty = TPenalty::Read(e.penaltyRecord, where);
    // The LWF gradient is FORGETTINGRATE / LEARNINGRATE per weight: a rate of
    // 0 would turn every weight into NaN.
    if (e.penalty.kind == TPenalty::LWF && e.penaltyScale == 0.0)
        throw TException("LWF weight penalty with a learning rate of 0", kBadParameter, where, nullptr);
    return e;
}

} // namespace nimbrel
