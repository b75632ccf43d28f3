/*
 * Holds the Nerix description to the shape given at construction. The two counts are fixed there,
 * and the four setters share one length check against them. An array is therefore either still
 * empty or exactly as long as its count, which the writer of old files relies on when it compares
 * table and data set.
 */
#include "converters/common/OldFileInfo.h"

#include "nbcore/base/TException.h"

namespace nimbrel {

namespace {
void Replace(std::vector<double>& target, const std::vector<double>& values, int32_t count, const char* where) {
    // Tested before the assignment, so a refused list leaves the earlier bounds in place.
    if (values.size() != static_cast<size_t>(count))
        throw TException("Wrong number of values", "Bad Parameter", where, nullptr);
    target = values;
}
} // namespace

TNBNerixDataFileInfo::TNBNerixDataFileInfo(std::string fileName, std::string title, std::string description,
                                           std::string normalisation, int32_t inputs, int32_t outputs)
    : TNBDataFileInfo(std::move(fileName), NB_NERIX_DATA_KIND, std::move(title), std::move(description),
                      NB_NERIX_DATA_FILE),
      normalisation(std::move(normalisation)), inputs_(inputs), outputs_(outputs) {
    // Replace casts the count to size_t, where -1 would become a huge length, so negatives stop
    // here.
    if (inputs < 0 || outputs < 0)
        throw TException("Negative count", "Bad Parameter", "TNBNerixDataFileInfo::TNBNerixDataFileInfo", nullptr);
}

void TNBNerixDataFileInfo::SetInputMax(const std::vector<double>& v) { Replace(inputMax_, v, inputs_, "TNBNerixDataFileInfo::SetInputMax"); }
void TNBNerixDataFileInfo::SetInputMin(const std::vector<double>& v) { Replace(inputMin_, v, inputs_, "TNBNerixDataFileInfo::SetInputMin"); }
void TNBNerixDataFileInfo::SetOutputMax(const std::vector<double>& v) { Replace(outputMax_, v, outputs_, "TNBNerixDataFileInfo::SetOutputMax"); }
void TNBNerixDataFileInfo::SetOutputMin(const std::vector<double>& v) { Replace(outputMin_, v, outputs_, "TNBNerixDataFileInfo::SetOutputMin"); }

} // namespace nimbrel
