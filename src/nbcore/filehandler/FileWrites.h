#pragma once
// Writing and syncing descriptors for the savers in this folder. A write
// never ends the program: SIGPIPE and SIGXFSZ are held back around it, so it
// fails with EPIPE or EFBIG instead.
#include <cstddef>
#include <string>

namespace nimbrel::detail {

// Writes all of data to fd; false with errno set when any of it failed.
bool WriteAll(int fd, const char* data, size_t size);
// fsync where the file supports it.
bool SyncFile(int fd);
// Makes a rename in the folder (open on dirFd, also with O_PATH) last through
// a power cut; the save has happened either way, so a folder that cannot be
// synced is no failure.
void SyncFolder(int dirFd);

} // namespace nimbrel::detail
