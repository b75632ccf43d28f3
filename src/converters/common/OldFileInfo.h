#pragma once
// Descriptions of the old-format files the converters read: what the header
// of an old data or label file said. The converters keep only the rows.
#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel {

// Format codes of the old files.
constexpr int32_t NB_BP_DATA_FILE = 101;
constexpr int32_t NB_KOHONEN_DATA_FILE = 102;
constexpr int32_t NB_NERIX_DATA_FILE = 103;
constexpr int32_t NB_LABEL_FILE = 104;

inline constexpr const char* NB_BP_DATA_KIND = "Nimbrel BP Data File";
inline constexpr const char* NB_KOHONEN_DATA_KIND = "Nimbrel Kohonen Data File";
inline constexpr const char* NB_NERIX_DATA_KIND = "Nimbrel Nerix Data File";
inline constexpr const char* NB_LABEL_KIND = "Nimbrel Kohonen LabelFile";

class TFileInfo {
public:
    TFileInfo(std::string fileName, std::string kind) : fileName(std::move(fileName)), kind(std::move(kind)) {}
    virtual ~TFileInfo() = default;

    std::string fileName;
    std::string kind;
};

class TNBFileInfo : public TFileInfo {
public:
    TNBFileInfo(std::string fileName, std::string kind, std::string title, std::string description)
        : TFileInfo(std::move(fileName), std::move(kind)), title(std::move(title)),
          description(std::move(description)) {}

    std::string title;
    std::string description;
};

class TNBDataFileInfo : public TNBFileInfo {
public:
    TNBDataFileInfo(std::string fileName, std::string kind, std::string title, std::string description,
                    int32_t formatCode)
        : TNBFileInfo(std::move(fileName), std::move(kind), std::move(title), std::move(description)),
          formatCode(formatCode) {}

    int32_t formatCode;
};

class TNBKohDataFileInfo : public TNBDataFileInfo {
public:
    TNBKohDataFileInfo(std::string fileName, std::string title, std::string description, std::string normalised)
        : TNBDataFileInfo(std::move(fileName), NB_KOHONEN_DATA_KIND, std::move(title), std::move(description),
                          NB_KOHONEN_DATA_FILE),
          normalised(std::move(normalised)) {}

    std::string normalised;
};

class TNBNerixDataFileInfo : public TNBDataFileInfo {
public:
    // The bound arrays start empty (a file without its Min/Max table) and are
    // set from the table. Negative counts are refused ("Bad Parameter").
    TNBNerixDataFileInfo(std::string fileName, std::string title, std::string description,
                         std::string normalisation, int32_t inputs, int32_t outputs);

    // Each replaces its array by a copy of values, which must hold exactly
    // inputs (outputs) values; the getters return copies.
    void SetInputMax(const std::vector<double>& values);
    void SetInputMin(const std::vector<double>& values);
    void SetOutputMax(const std::vector<double>& values);
    void SetOutputMin(const std::vector<double>& values);
    std::vector<double> GetInputMax() const { return inputMax_; }
    std::vector<double> GetInputMin() const { return inputMin_; }
    std::vector<double> GetOutputMax() const { return outputMax_; }
    std::vector<double> GetOutputMin() const { return outputMin_; }

    int32_t Inputs() const { return inputs_; }
    int32_t Outputs() const { return outputs_; }

    std::string normalisation;

private:
    int32_t inputs_;
    int32_t outputs_;
    std::vector<double> inputMax_, inputMin_, outputMax_, outputMin_;
};

class TNBLabelFileInfo : public TNBDataFileInfo {
public:
    TNBLabelFileInfo(std::string fileName, std::string title, std::string description)
        : TNBDataFileInfo(std::move(fileName), NB_LABEL_KIND, std::move(title), std::move(description),
                          NB_LABEL_FILE) {}

    // The old label format reserved one more text; no file fills it.
    std::string extra;
};

} // namespace nimbrel
