#pragma once
// What a replacing save carries over from the old file to its temporary file,
// beyond owner and mode: file flags and extended attributes (POSIX ACLs among
// them). For the savers in this folder.
#include <string>

struct stat;

namespace nimbrel::detail {

// Gives the file on fd the file flags of the file old (named name in the
// folder open on dirFd) that only say how it is stored or backed up, where
// both file systems allow it; a flag that cannot be kept loses nothing but
// itself, and another file now under that name gives none.
void CopyFlags(int dirFd, const std::string& name, const struct stat& old, int fd);
// Gives the file on fd exactly the access-relevant extended attributes of
// the file at path: every attribute of the old file (POSIX ACLs among them)
// and no ACL the folder's default ACL gave the new file. False when one
// cannot be read or set.
bool CopyAttributes(const std::string& path, int fd);
// Whether the folder open on dirFd is append-only (chattr +a): files can be
// made in it but never renamed or removed, so a temporary file could never go.
bool FolderIsAppendOnly(int dirFd);

} // namespace nimbrel::detail
