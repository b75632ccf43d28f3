#pragma once
// What the network tools share: the exception guard around each job, the
// refusals that end a tool with status 1, and the loading of the networks and
// data sets they work on.
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nimbrel {

class Data;
class TBasicNetwork;
class TNerix;
class TKohonenNetwork;

// A refusal of a tool: its text and a line end go to the standard error
// stream and the tool ends with status 1.
class TToolRefusal : public std::runtime_error {
public:
    explicit TToolRefusal(const std::string& message) : std::runtime_error(message) {}
};

// Runs a tool's job. A TException writes its detail, kind and where-text on
// three lines to the standard error stream, a FileTools::Error its message to
// the standard output, a refusal its text to the standard error stream;
// anything else that escapes is reported too. Each gives status 1, as does
// a standard output that could not be written.
int RunTool(int (*job)(int, char**), int argc, char** argv);

// Opens a file for reading; false when it cannot be opened or is a directory.
bool OpenForReading(const std::string& fileName, std::ifstream& file);

// Writes the text and a line end to the standard error stream.
void ToolError(std::string_view message);

// The network of a file, refused unless it is of the kind the tool uses.
std::unique_ptr<TNerix> LoadNerix(const std::string& fileName);
std::unique_ptr<TKohonenNetwork> LoadKohonen(const std::string& fileName);

// A one-set data-set file; refused with "Cannot load training file " and the
// name when the file cannot be read as one set.
std::unique_ptr<Data> LoadTrainingData(const std::string& fileName);

// Writes a network; a failed write throws (reported by RunTool, status 1).
void SaveNetwork(const std::string& fileName, TBasicNetwork& network);

} // namespace nimbrel
