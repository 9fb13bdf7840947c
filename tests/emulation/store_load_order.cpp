// Whether the machine running it keeps a sequentially consistent store
// before a later sequentially consistent load of another variable in order
// (store buffering: each of two threads stores its flag, then loads the
// other's; the C++ memory model forbids both loads seeing 0). aarch64 keeps
// a store-release (STLR) before a later load-acquire (LDAR) in order, and so
// does x86-64 with the compiler's MFENCE or XCHG. qemu's user-mode emulator
// on an x86-64 host puts its full barrier before STLR's store and after
// LDAR's load, so nothing keeps the host's store buffer from letting the
// load overtake the store. The parameter layer's copy-and-check loops rely
// on that order (program_store.cpp), so under such an emulator their
// concurrent-write tests fail without a fault in the code.
//
// Prints how often the forbidden outcome was seen, with only the
// sequentially consistent accesses and with a sequentially consistent
// fence between store and load as well; exits 1 if it was seen without the
// fence. Not a test of this project's code: scripts/ci.d/65-arm64.sh asks it
// about the emulator.
//   store_load_order [ROUNDS]
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

struct Round {
    std::atomic<int> x{0};
    std::atomic<int> y{0};
    std::atomic<int> go{0};
    std::atomic<int> finished{0};
    int seenByFirst = 0;
    int seenBySecond = 0;
};

// Waits until done() holds: spinning at first, so that both threads of a
// round start together when each has a core of its own; then giving the
// core away, so that where the three threads share fewer cores (CI's two)
// a round need not wait for the scheduler's time slice to end.
template <typename Done>
void waitUntil(Done done)
{
    constexpr int kSpinsBeforeYielding = 4000;
    for (int spins = 0; !done(); ++spins)
        if (spins >= kSpinsBeforeYielding)
            std::this_thread::yield();
}

// Rounds in which both threads' loads saw the other's flag still 0.
long forbiddenOutcomes(int rounds, bool fence)
{
    Round shared;
    auto body = [&](std::atomic<int>& mine, std::atomic<int>& other, int& seen) {
        for (int r = 1; r <= rounds; ++r) {
            waitUntil([&] { return shared.go.load(std::memory_order_acquire) == r; });
            mine.store(1, std::memory_order_seq_cst);
            if (fence)
                std::atomic_thread_fence(std::memory_order_seq_cst);
            seen = other.load(std::memory_order_seq_cst);
            shared.finished.fetch_add(1, std::memory_order_acq_rel);
        }
    };
    std::thread first([&] { body(shared.x, shared.y, shared.seenByFirst); });
    std::thread second([&] { body(shared.y, shared.x, shared.seenBySecond); });
    long forbidden = 0;
    for (int r = 1; r <= rounds; ++r) {
        shared.x.store(0);
        shared.y.store(0);
        shared.finished.store(0);
        shared.go.store(r, std::memory_order_release);
        waitUntil([&] { return shared.finished.load(std::memory_order_acquire) == 2; });
        if (shared.seenByFirst == 0 && shared.seenBySecond == 0)
            ++forbidden;
    }
    first.join();
    second.join();
    return forbidden;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: store_load_order [ROUNDS]\n");
        return 2;
    }
    const long plain = forbiddenOutcomes(rounds, false);
    const long fenced = forbiddenOutcomes(rounds, true);
    std::printf("store then load, both seq_cst: both loads saw 0 in %ld of %d rounds\n", plain, rounds);
    std::printf("with a seq_cst fence between:  both loads saw 0 in %ld of %d rounds\n", fenced, rounds);
    return plain == 0 ? 0 : 1;
}
