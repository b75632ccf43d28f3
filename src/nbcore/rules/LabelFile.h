#pragma once
// The label file: one NerixLabels block with the structure a label set names
// (StructureInfo: inputs and outputs with their membership-function counts)
// and its four name lists (InputLabels, InputMFLabels, OutputLabels,
// OutputMFLabels), each entry one bracket line.
#include <iosfwd>
#include <memory>
#include <string>

#include "nbcore/rules/TNetLabel.h"

namespace nimbrel {

// The file text; refuses (TException) a label set with a name unset or not
// one word, so that what is written always reads back. A label set without
// counts is written with a count of 0 per variable.
std::string NerixLabelText(const TNetLabel& labels);
// Writes the block at the stream's position; nothing when it refuses.
void WriteNerixLabelFile(std::ostream& out, const TNetLabel& labels);
// Writes to a temporary file beside path and renames it into place. False when
// the file cannot be created, written or renamed; the previous file stays.
bool WriteNerixLabelFile(const std::string& path, const TNetLabel& labels);

// Reads one NerixLabels block. The label set is stored in `out` as soon as the
// structure is read, so after a later failure the caller holds it. Refuses
// (TException, kind "Bad File Data") counts out of range and an index that is
// out of range or repeated within a list.
void LoadNerixLabelFile(std::istream& in, std::unique_ptr<TNetLabel>& out);

} // namespace nimbrel
