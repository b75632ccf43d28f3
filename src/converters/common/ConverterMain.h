#pragma once
// What the three converters share: refusals go to the standard error stream
// and end the program with status 1; success ends it with 0.
#include <cstdint>
#include <string>
#include <string_view>

namespace nimbrel {

class Data;
struct TOldFileNotes;

// Writes the text and a line end to the standard error stream.
void Refuse(std::string_view message);

// Tells, one warning line each, the row values that were not wholly numbers
// (the first few, then how many more) and the words of an incomplete last
// row that were not converted.
void WarnNotes(const TOldFileNotes& notes);

// Writes the set as a one-set data-set file; false, with the reason on the
// standard error stream, when it cannot be written.
bool WriteDataSetFile(const std::string& fileName, const Data& set);

// Runs a converter; an exception that escapes it is reported and gives status
// 1, as does a standard output that could not be written.
int RunConverter(int (*convert)(int, char**), int argc, char** argv);

} // namespace nimbrel
