#pragma once
// Named temporary files that a signal ending the process removes (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM and the others that are sent to
// end it), in the process that made them only. Where the program has a
// handler of its own, the files stay while that handler keeps the process
// alive, so its saves go on. For the savers in this folder.
#include <signal.h>

#include <string>

namespace nimbrel::detail {

// Enters the file name in the folder open on dirFd among the files a signal
// removes, and installs the handlers (once). The folder stays open while the
// entry is there. The slot now holding it, or -1 when the table is full (the
// file is then still removed by its writer, only not by a signal).
int RegisterPending(int dirFd, const std::string& name);
// Takes the entry in slot out of the table; slot becomes -1.
void UnregisterPending(int& slot);

// Blocks the handled signals while a file is created and entered in the
// table, so that none is left between the two.
class SignalBlock {
public:
    SignalBlock();
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t saved_;
};

} // namespace nimbrel::detail
