#include "nbcore/filehandler/FolderWalk.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "nbcore/filehandler/FileNames.h"
#include "nbcore/filehandler/UniqueFd.h"

namespace nimbrel::detail {

namespace {

constexpr int kPathFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

// Adds the names of path to the names still to walk, which are taken from
// the back.
void Push(std::vector<std::string>& names, const std::string& path) {
    std::vector<std::string> parts;
    for (size_t from = 0; from < path.size();) {
        const size_t to = std::min(path.find('/', from), path.size());
        if (to > from) parts.push_back(path.substr(from, to - from));
        from = to + 1;
    }
    names.insert(names.end(), parts.rbegin(), parts.rend());
}

std::string Join(const std::string& at, const std::string& name) {
    if (at.empty()) return name;
    return at.back() == '/' ? at + name : at + "/" + name;
}

} // namespace

int OpenFolder(int from, const std::string& dir, int& links, const WalkStep& step) {
    const bool absolute = !dir.empty() && dir[0] == '/';
    UniqueFd at(::openat(absolute ? AT_FDCWD : from, absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (at.Get() < 0) return -1;
    // Built with assign: GCC 12 warns wrongly (-Wrestrict) on `walked = "/"`.
    std::string walked;
    walked.assign(absolute ? 1 : 0, '/');
    std::vector<std::string> names;
    Push(names, dir);
    while (!names.empty()) {
        const std::string name = std::move(names.back());
        names.pop_back();
        if (name == ".") continue;
        const std::string next = Join(walked, name);
        if (step) step(next);
        UniqueFd entry(::openat(at.Get(), name.c_str(), kPathFlags));
        struct stat st {};
        if (entry.Get() < 0 || ::fstat(entry.Get(), &st) != 0) return -1;
        if (S_ISDIR(st.st_mode)) {
            at.Reset(entry.Release());
            walked = next;
            continue;
        }
        if (!S_ISLNK(st.st_mode)) {
            errno = ENOTDIR;
            return -1;
        }
        // A link is judged by the folder that holds it before it is followed,
        // as the kernel's link protection would, and read from its own
        // descriptor, so that what was judged is what is followed.
        struct stat folder {};
        if (::fstat(at.Get(), &folder) != 0) return -1;
        if (!StickyFolderAllows(folder.st_mode, folder.st_uid, st.st_uid, ::geteuid())) {
            errno = EACCES;
            return -1;
        }
        if (--links < 0) {
            errno = ELOOP;
            return -1;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlinkat(entry.Get(), "", target.data(), target.size());
        if (n < 0) return -1;
        target.resize(static_cast<size_t>(n));
        if (target.empty()) {
            errno = ENOENT;
            return -1;
        }
        if (target[0] == '/') {
            at.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (at.Get() < 0) return -1;
            walked.assign(1, '/');
        }
        Push(names, target);
    }
    return at.Release();
}

} // namespace nimbrel::detail
