#include "nbcore/filehandler/PendingFiles.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace nimbrel::detail {

namespace {

// A fixed table of names in open folders, read by the signal handler: only
// lock-free atomics, getpid(), unlinkat(), sigaction(), sigpending() and
// raise() are used there, all safe in a handler. Each entry names the process
// that made the file: a forked child that gets the signal leaves its parent's
// files alone.

constexpr int kSlots = 16;
constexpr int kFree = 0, kBusy = 1, kPending = 2;

struct PendingSlot {
    std::atomic<int> state{kFree};
    std::atomic<pid_t> owner{0};
    int dir = -1;
    char name[NAME_MAX + 1];
};
PendingSlot g_pending[kSlots];

// What each signal did before the handler was installed.
struct sigaction g_previous[NSIG];

// The signals that end a process by default and are sent to it from outside
// (or by a timer): the ones that report a fault of the program itself
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS) are left to it.
sigset_t HandledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL,
                    SIGPWR, SIGXCPU, SIGSTKFLT, SIGPIPE, SIGXFSZ})
        sigaddset(&set, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
    return set;
}

const sigset_t& Handled() {
    static const sigset_t set = HandledSignals();
    return set;
}

void RemovePending() {
    const pid_t self = ::getpid();
    for (PendingSlot& slot : g_pending) {
        if (slot.owner.load() != self) continue;
        int expected = kPending;
        if (slot.state.compare_exchange_strong(expected, kBusy)) ::unlinkat(slot.dir, slot.name, 0);
    }
}

bool IsDefault(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) ? action.sa_sigaction == nullptr : action.sa_handler == SIG_DFL;
}

// Whether sig will end the process once this handler returns: a handler of
// the program's own that gave the signal back to its default action and
// raised it again.
bool EndsOnReturn(int sig) {
    struct sigaction now {};
    sigset_t pending;
    return ::sigaction(sig, nullptr, &now) == 0 && IsDefault(now) && sigpending(&pending) == 0 &&
           sigismember(&pending, sig) == 1;
}

// A signal whose action is the default ends the process: the pending files
// go first. A handler of the program's own runs instead, and a signal it
// survives leaves them to their saves, which go on.
void OnSignal(int sig, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const struct sigaction& old = g_previous[sig];
    if (IsDefault(old)) {
        RemovePending();
        // Delivered again, with the default action, when this handler returns.
        ::sigaction(sig, &old, nullptr);
        ::raise(sig);
    } else {
        if (old.sa_flags & SA_SIGINFO)
            old.sa_sigaction(sig, info, context);
        else
            old.sa_handler(sig);
        if (EndsOnReturn(sig)) RemovePending();
    }
    errno = savedErrno;
}

void InstallHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A handler of the program's own that ends it with exit() leaves
        // no file behind either.
        std::atexit(RemovePending);
        for (int sig = 1; sig < NSIG; ++sig) {
            if (sigismember(&Handled(), sig) != 1) continue;
            struct sigaction& old = g_previous[sig];
            if (::sigaction(sig, nullptr, &old) != 0) continue;
            // A signal the program ignores stays ignored.
            if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
            // In front of a handler of the program's own, the signal keeps
            // its flags and mask (an alarm that must interrupt a read still does).
            struct sigaction action {};
            action.sa_sigaction = OnSignal;
            if (IsDefault(old)) {
                action.sa_flags = SA_SIGINFO | SA_RESTART;
                sigemptyset(&action.sa_mask);
            } else {
                action.sa_flags = old.sa_flags | SA_SIGINFO;
                action.sa_mask = old.sa_mask;
            }
            ::sigaction(sig, &action, nullptr);
        }
    });
}

} // namespace

SignalBlock::SignalBlock() { pthread_sigmask(SIG_BLOCK, &Handled(), &saved_); }

SignalBlock::~SignalBlock() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

int RegisterPending(int dirFd, const std::string& name) {
    if (name.size() > NAME_MAX) return -1;
    InstallHandlers();
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!g_pending[i].state.compare_exchange_strong(expected, kBusy)) continue;
        g_pending[i].dir = dirFd;
        std::memcpy(g_pending[i].name, name.c_str(), name.size() + 1);
        g_pending[i].owner.store(::getpid());
        g_pending[i].state.store(kPending);
        return i;
    }
    return -1;
}

void UnregisterPending(int& slot) {
    if (slot >= 0) g_pending[slot].state.store(kFree);
    slot = -1;
}

} // namespace nimbrel::detail
