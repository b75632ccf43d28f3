#pragma once
// Saving without risk to the previous file: the text goes to a new temporary
// file beside the target, which replaces the target only once everything has
// been written and closed. Until Commit succeeds the target is untouched, and
// an abandoned temporary file is removed.
#include <fstream>
#include <memory>
#include <string>

namespace nimbrel {

class SafeFileWriter {
public:
    SafeFileWriter() = default;
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file; false when it cannot be created.
    bool Open(const std::string& target);
    std::ostream& Stream() { return out_; }
    // Flushes, closes and renames into place; false (and the target left as
    // it was) when any write, the close or the rename failed.
    bool Commit();
    // Drops the temporary file.
    void Abandon();

private:
    std::string target_;
    std::string temp_;
    std::unique_ptr<char[]> buffer_;
    std::ofstream out_;
};

} // namespace nimbrel
