#pragma once
// Progress reporting: the driver fills what the flags ask for and calls Report.
#include <cstdint>
#include <vector>

#include "gravik/ga/Records.h"

namespace nimbrel {

class Reporter {
public:
    Reporter(bool statistics = false, bool definition = false, int32_t numBest = 0, bool all = false) noexcept
        : MbrBytStatistics(statistics), MbrBytDefinition(definition), MbrNdxNumBest(numBest), MbrBytAll(all) {}
    virtual ~Reporter() = default;
    Reporter(const Reporter&) = delete;
    Reporter& operator=(const Reporter&) = delete;

    // Called by the driver once the fields are filled; nothing in the base.
    // May throw: the driver then stops with GA_EVALUATOR.
    virtual void Report() {}

    // Takes over the record set in place of the one stored before.
    void Store(RecordSet&& records) noexcept { MbrRecords = std::move(records); }

    bool ReportsStatistics() const noexcept { return MbrBytStatistics != 0; }
    bool ReportsDefinition() const noexcept { return MbrBytDefinition != 0; }
    int32_t NumBest() const noexcept { return MbrNdxNumBest; }
    bool ReportsAll() const noexcept { return MbrBytAll != 0; }
    const StatisticsRecord& Statistics() const noexcept { return MbrStatistics; }
    const std::vector<GeneRecord>& Definition() const noexcept { return MbrDefinition; }
    const RecordSet& Records() const noexcept { return MbrRecords; }

protected:
    friend class DeathCap;

    uint8_t MbrBytStatistics;
    uint8_t MbrBytDefinition;
    int32_t MbrNdxNumBest;
    uint8_t MbrBytAll;
    StatisticsRecord MbrStatistics;
    std::vector<GeneRecord> MbrDefinition;
    RecordSet MbrRecords;
};

} // namespace nimbrel
