#pragma once
// What a replacing save carries over from the old file to its temporary file,
// beyond owner and mode: file flags and extended attributes (POSIX ACLs among
// them), read from the old file's own descriptor. For the savers in this
// folder.
#include <string>

namespace nimbrel::detail {

// The old file, as the save opened it: a descriptor open for reading, or
// (for a file this process may not read) an O_PATH descriptor together with
// the /proc name that reaches that very file.
struct OldFile {
    int fd = -1;
    std::string viaProc;  // empty when fd itself can be read
};

enum class Carried {
    Done,
    CannotGive,  // the new file cannot have what the old one has
    CannotRead,  // the old file's attributes could not be read (errno set)
};

// Gives the file on fd the file flags of old that only say how it is stored
// or backed up, where both file systems allow it; a flag that cannot be kept
// loses nothing but itself.
void CopyFlags(const OldFile& old, int fd);
// Gives the file on fd exactly the access-relevant extended attributes of
// old: every attribute of the old file (POSIX ACLs among them) and no ACL
// the folder's default ACL gave the new file.
Carried CopyAttributes(const OldFile& old, int fd);
// Whether the folder open on dirFd is append-only (chattr +a): files can be
// made in it but never renamed or removed, so a temporary file could never go.
bool FolderIsAppendOnly(int dirFd);

} // namespace nimbrel::detail
