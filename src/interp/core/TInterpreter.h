#pragma once
// The command interpreter: one text command in, one integer out (below zero
// failure with an error text, zero success, above zero success with a result
// text). It is itself the registry of the objects the commands make.
//
// Handlers take the whole command line and return the command's integer.
// A handler may let a TException, TCommandError or any other exception out:
// ExecuteCommand reports it (see ReportException) and answers -1. Handlers
// that must report differently (the detail alone, say) catch it themselves.
#include <cstdint>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "interp/core/TObjectRegistry.h"
#include "nbcore/base/ResultCodes.h"
#include "nbcore/filehandler/SafeFileWriter.h"
#include "interp/core/Tokeniser.h"

namespace nimbrel {

// "run" refuses scripts nested deeper than this.
constexpr int MAX_RUN_DEPTH = 64;

class TInterpreter : public TObjectRegistry {
public:
    TInterpreter();
    ~TInterpreter();

    // Runs one command line; never throws.
    int ExecuteCommand(std::string_view line);

    // The current texts, or null before any command has set them.
    const char* GetErrorString() const { return errorText_ ? errorText_->c_str() : nullptr; }
    const char* GetResultString() const { return resultText_ ? resultText_->c_str() : nullptr; }

    static bool IsReservedWord(std::string_view word) { return nimbrel::IsReservedWord(word); }

    // ---- Texts the handlers set ----
    void SetErrorText(std::string text) { errorText_ = std::move(text); }
    void SetResultText(std::string text) { resultText_ = std::move(text); }
    // Eight decimals of the value taken in single precision (training error).
    void SetResultFixed(float value);
    // Eight significant digits (genetic training error).
    void SetResultReal(double value);
    void SetResultBool(bool value);

    // ---- Helpers shared by the handlers ----
    // Sets the error text for an exception a command let out and returns -1:
    // TException as detail, kind and where joined by single blanks; a
    // TCommandError as its text; anything else with a clear message.
    int ReportException(std::exception_ptr error);
    // Sets the error text and returns -1.
    int Fail(std::string text);
    // Alias tests: each sets its error text and returns true when the alias fails.
    bool RefuseReserved(const std::string& alias); // "A is a reserved word"
    bool RefuseMissing(const std::string& alias);  // "A does not exist"
    bool RefuseExisting(const std::string& alias); // "A already exists"
    // The opening checks that "save" of a data set, label set or rule set
    // share: the object's node and the file name as written, or null with the
    // error text set. typeName goes into "object not type <typeName>".
    const TRegistryNode* SaveTarget(std::string_view line, int32_t type, const char* typeName, std::string& fileName);
    // The opening checks that "load" of those kinds share: a new alias and
    // the file name as written, or false with the error text set.
    bool LoadTarget(std::string_view line, std::string& alias, std::string& fileName);
    // Refuses (TCommandError) a new data set of that many bytes when it would
    // not fit in the memory limit, alone or with the data sets held.
    void CheckRoomForData(int64_t bytes) const;

    // ---- Command handlers (the command word and second word pick them) ----
    // create
    int CreateMLP(std::string_view line);
    int CreateNerix(std::string_view line);
    int CreateKohonen(std::string_view line);
    int CreateBPTrainer(std::string_view line);
    int CreateLWFTrainer(std::string_view line);
    int CreateGATrainer(std::string_view line);
    int CreateKohonenTrainer(std::string_view line);
    int CreateData(std::string_view line);
    int CreateDataStats(std::string_view line);
    // save / load
    int SaveNetwork(std::string_view line);
    int SaveData(std::string_view line);
    int SaveNerixLabels(std::string_view line);
    int SaveFuzzyRules(std::string_view line);
    int LoadNetwork(std::string_view line);
    int LoadData(std::string_view line);
    int LoadNerixLabels(std::string_view line);
    int LoadFuzzyRules(std::string_view line);
    // networks and maps
    int Recall(std::string_view line);
    int Map(std::string_view line);
    int Label(std::string_view line);
    // training
    int Train(std::string_view line);
    int GetTrained(std::string_view line);
    // registry
    int Purge(std::string_view line);
    int Destroy(std::string_view line);
    int Copy(std::string_view line);
    // log and scripts
    int Log(std::string_view line);
    int Run(std::string_view line);
    // query
    int QueryAliasExists(std::string_view line);
    int QueryClassOf(std::string_view line);
    int QueryStructureOf(std::string_view line);
    int QueryGetNextRow(std::string_view line);
    int QueryGetStats(std::string_view line);
    // data sets
    int Append(std::string_view line);
    int ResetData(std::string_view line);
    int PurgeData(std::string_view line);
    // data analysis
    int Shuffle(std::string_view line);
    int Normalise(std::string_view line);
    int Denormalise(std::string_view line);
    // fuzzy rules
    int LabelNerix(std::string_view line);
    int ExtractRules(std::string_view line);
    int InsertRules(std::string_view line);

    // ---- Per-kind parts of "query structureof" and "copy" ----
    // Each sets the result text and returns 1.
    int StructureOfData(const TRegistryNode& node);
    int StructureOfNerix(const TRegistryNode& node);
    int StructureOfMLP(const TRegistryNode& node);
    int StructureOfKohonen(const TRegistryNode& node);
    // Each registers an independent copy of source under the (checked, new)
    // destination alias with the source's kind and returns 0.
    int CopyData(const TRegistryNode& source, const std::string& destination);
    int CopyNerix(const TRegistryNode& source, const std::string& destination);
    int CopyMLP(const TRegistryNode& source, const std::string& destination);

private:
    int Dispatch(std::string_view line, const std::string& commandWord);
    int DispatchCreate(std::string_view line);
    int DispatchSave(std::string_view line);
    int DispatchLoad(std::string_view line);
    int DispatchQuery(std::string_view line);
    // Writes the command and its reply to the log and flushes it; false when
    // the log could not be written (log_ then holds the reason).
    bool WriteLog(std::string_view line, const std::string& commandWord, int result);
    // Logs a finished command; the command's result, or the failure of the
    // log added to its reply (see LogAndRun.cpp).
    int LogCommand(std::string_view line, const std::string& commandWord, int result);

    std::optional<std::string> errorText_;
    std::optional<std::string> resultText_;
    std::unique_ptr<SafeFileWriter> log_; // opened and written as saves are
    std::string logName_; // as "log start" named it, for the error texts
    bool logging_ = false;
    std::string logFailure_; // why the log stopped inside a script, until the script's reply says so
    int runDepth_ = 0;
};

} // namespace nimbrel
