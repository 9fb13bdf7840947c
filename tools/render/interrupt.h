#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGHUP while tessarel-render runs. The first
// one asks the render to stop between blocks, so that everything is cleaned
// up on the way out. A second one ends the program at once, as the default
// action would, but first removes the temporary files still registered, so
// that nothing is left behind even then. Signals that end the program
// otherwise (a crashing plug-in, abort) remove them too before they take
// their course.
#include <signal.h>

#include <atomic>

namespace tessarel::render {

// Installs the handlers; call once, early in the program (after any
// sanitizer has installed its own, which then still reports).
void catchInterrupts();

// Set by the first signal.
const std::atomic<bool>& interruptRequested();

// The signals above are held back while one of these lives, so that a file
// cannot be created without being registered (or renamed without being
// forgotten) when one arrives.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t previous_;
};

// Registers a temporary file for removal by the second signal; answers a
// slot for forgetTemporaryFile, or -1 when every slot is taken or the path
// is too long to keep (the file is then removed only by the normal paths).
int registerTemporaryFile(const char* path);
void forgetTemporaryFile(int slot);

} // namespace tessarel::render
