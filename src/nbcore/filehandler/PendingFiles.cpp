#include "nbcore/filehandler/PendingFiles.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace nimbrel::detail {

namespace {

// A fixed table of paths, read by the signal handler: only lock-free atomics,
// getpid() and unlink() are used there, all safe in a handler. Each entry
// names the process that made the file: a forked child that gets the signal
// leaves its parent's files alone.

constexpr int kSlots = 16;
constexpr int kFree = 0, kBusy = 1, kPending = 2;

struct PendingSlot {
    std::atomic<int> state{kFree};
    std::atomic<pid_t> owner{0};
    char path[PATH_MAX];
};
PendingSlot g_pending[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];

void RemovePending() {
    const pid_t self = ::getpid();
    for (PendingSlot& slot : g_pending) {
        if (slot.owner.load() != self) continue;
        int expected = kPending;
        if (slot.state.compare_exchange_strong(expected, kBusy)) ::unlink(slot.path);
    }
}

// Removes the pending files, then lets the signal do what it did before.
void OnSignal(int sig, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    RemovePending();
    for (int i = 0; i < 3; ++i) {
        if (kSignals[i] != sig) continue;
        const struct sigaction& old = g_previous[i];
        if (old.sa_flags & SA_SIGINFO) {
            if (old.sa_sigaction != nullptr) old.sa_sigaction(sig, info, context);
        } else if (old.sa_handler == SIG_DFL) {
            // Delivered again, with the default action, when this handler returns.
            ::sigaction(sig, &old, nullptr);
            ::raise(sig);
        } else if (old.sa_handler != SIG_IGN) {
            old.sa_handler(sig);
        }
    }
    errno = savedErrno;
}

void InstallHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
        for (int i = 0; i < 3; ++i) {
            if (::sigaction(kSignals[i], nullptr, &g_previous[i]) != 0) continue;
            // A signal the program ignores stays ignored.
            if (!(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_IGN) continue;
            ::sigaction(kSignals[i], &action, nullptr);
        }
    });
}

} // namespace

SignalBlock::SignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kSignals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

SignalBlock::~SignalBlock() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

int RegisterPending(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    InstallHandlers();
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!g_pending[i].state.compare_exchange_strong(expected, kBusy)) continue;
        std::memcpy(g_pending[i].path, path.c_str(), path.size() + 1);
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
