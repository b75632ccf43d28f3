#pragma once
// Paths and error texts for the savers in this folder.
#include <sys/types.h>

#include <string>

namespace nimbrel::detail {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on link chains

// The folder part of path ("." for a bare name, "/" at the root).
std::string DirOf(const std::string& path);
// The last part of path, the name in its folder (empty after a trailing slash).
std::string BaseOf(const std::string& path);
// A fresh temporary file name, to be made in the target's folder; as short
// as a name can be, so that it fits wherever the target's own name fits.
std::string TempName();
// Whether a link or file owned by owner, in a folder of folderMode owned by
// folderOwner, may be followed or written by a process of effective user
// euid: in a world-writable sticky folder only when it is that user's or the
// folder owner's, as the kernel's link and file protections decide.
bool StickyFolderAllows(mode_t folderMode, uid_t folderOwner, uid_t owner, uid_t euid);
// The system's text for an errno value.
std::string ErrorText(int err);
// Whether the folder open on dirFd is this process's own descriptor folder
// (/proc/self/fd, /proc/PID/fd, a task's fd folder), whatever way reached
// it: a name there stands for one of the process's open descriptors.
bool IsDescriptorFolder(int dirFd);
// The descriptor number a name of decimal digits gives, or -1.
int DescriptorNumber(const std::string& name);

} // namespace nimbrel::detail
