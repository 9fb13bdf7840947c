#include "tools/render/interrupt.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace tessarel::render {

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
// Signals that end the program without a way back to its clean-up: a
// crashing plug-in, abort(), Ctrl-\, a closed pipe on standard error.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGPIPE};

std::atomic<bool> requested{false};

// A slot is free, being filled by the program, or ready for the handler;
// the path is complete before the slot becomes ready. Lock-free atomics
// are safe to use in a signal handler.
enum SlotState : int { kFree, kFilling, kReady };
struct TemporarySlot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
constexpr int kSlots = 4;
TemporarySlot slots[kSlots];
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// What each fatal signal did before: the default action, or a sanitizer's
// report, which still follows once the files are gone.
struct sigaction previousActions[NSIG];

// Only async-signal-safe calls from here on: unlink, sigaction, raise.
void removeTemporaryFiles()
{
    for (TemporarySlot& slot : slots) {
        if (slot.state.load() == kReady)
            unlink(slot.path);
    }
}

void onInterrupt(int signal)
{
    if (!requested.exchange(true))
        return; // the render stops at the next block and cleans up itself
    removeTemporaryFiles();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal); // delivered on return: the program ends by this signal
}

void onFatalSignal(int signal, siginfo_t* info, void*)
{
    removeTemporaryFiles();
    sigaction(signal, &previousActions[signal], nullptr);
    const bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
    if (fault && info != nullptr && info->si_code > 0)
        return; // the faulting instruction runs again and meets the previous action
    raise(signal);
}

sigset_t interruptSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kInterrupts)
        sigaddset(&set, signal);
    return set;
}

} // namespace

void catchInterrupts()
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_mask = interruptSignals(); // one handler at a time
    action.sa_flags = SA_RESTART;        // the first only sets a flag: calls carry on
    for (int signal : kInterrupts)
        sigaction(signal, &action, nullptr);

    struct sigaction fatal {};
    fatal.sa_sigaction = onFatalSignal;
    fatal.sa_flags = SA_SIGINFO;
    sigfillset(&fatal.sa_mask);
    for (int signal : kFatalSignals) {
        sigaction(signal, nullptr, &previousActions[signal]);
        if (previousActions[signal].sa_handler != SIG_IGN) // an ignored SIGPIPE stays ignored
            sigaction(signal, &fatal, nullptr);
    }
}

const std::atomic<bool>& interruptRequested()
{
    return requested;
}

InterruptsHeld::InterruptsHeld()
{
    const sigset_t set = interruptSignals();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

InterruptsHeld::~InterruptsHeld()
{
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

int registerTemporaryFile(const char* path)
{
    const size_t length = std::strlen(path);
    if (length >= PATH_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling))
            continue;
        std::memcpy(slots[i].path, path, length + 1);
        slots[i].state.store(kReady);
        return i;
    }
    return -1;
}

void forgetTemporaryFile(int slot)
{
    if (slot >= 0 && slot < kSlots)
        slots[slot].state.store(kFree);
}

} // namespace tessarel::render
