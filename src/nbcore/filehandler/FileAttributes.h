#pragma once
// What a replacing save carries over from the old file to its temporary file,
// beyond owner and mode: file flags and extended attributes (POSIX ACLs among
// them). For the savers in this folder.
#include <string>

namespace nimbrel::detail {

// Gives the file on fd the file flags of the file at path that only say how
// it is stored or backed up, where both file systems allow it; a flag that
// cannot be kept loses nothing but itself.
void CopyFlags(const std::string& path, int fd);
// Gives the file on fd exactly the access-relevant extended attributes of
// the file at path: every attribute of the old file (POSIX ACLs among them)
// and no ACL the folder's default ACL gave the new file. False when one
// cannot be read or set.
bool CopyAttributes(const std::string& path, int fd);
// Whether the folder is append-only (chattr +a): files can be made in it
// but never renamed or removed, so a temporary file could never go.
bool FolderIsAppendOnly(const std::string& dir);

} // namespace nimbrel::detail
