#pragma once
// Reaching a save's folder from descriptors, one name at a time, so that
// what the walk checked is what the save lands in. For the savers in this
// folder.
#include <functional>
#include <string>

namespace nimbrel::detail {

// Called with the path walked so far (as written) just before each name of
// the way is opened; for tests that change the way at that moment.
using WalkStep = std::function<void(const std::string& walked)>;

// Opens the folder dir (relative names from the folder open on from, or
// AT_FDCWD) as an O_PATH descriptor, walking it one name at a time without
// letting the kernel follow a link. A link met on the way is read from its
// own descriptor and followed by the walk only when the folder holding it
// allows it (StickyFolderAllows); links counts down the links still allowed.
// The descriptor, or -1 with errno set: EACCES for a refused link, ELOOP
// when links ran out, else the system's reason for the name that failed.
int OpenFolder(int from, const std::string& dir, int& links, const WalkStep& step);

} // namespace nimbrel::detail
