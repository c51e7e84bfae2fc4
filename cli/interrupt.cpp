#include "cli/interrupt.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <thread>

#include "platform/temporaries.h"

namespace cli {

namespace {

std::atomic<int> g_signals{0};
struct sigaction g_oldInt, g_oldTerm;
// Posted by the first signal (sem_post is async-signal-safe) and by the end
// of the handling.
sem_t g_wake;
std::atomic<bool> g_ending{false};
std::atomic<bool> g_deadline{true};
std::atomic<bool> g_giveUp{false};
std::thread g_watchdog;

void Abort() {
    platform::RemoveTemporaries();
    ::_exit(kExitInterrupted);
}

void OnSignal(int) {
    if (g_signals.fetch_add(1) == 0) {
        sem_post(&g_wake);
        return;
    }
    Abort();
}

// Waits up to a second for the end of the handling; false when the second
// passed.
bool EndWithinASecond() {
    timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += 1;
    while (sem_timedwait(&g_wake, &until) != 0) {
        if (errno == ETIMEDOUT) return false;
    }
    return true;
}

// Files in flight get a second to finish after the first signal; then
// those that poll are told to stop where they are, and one that cannot
// (a read that never returns) is abandoned with the rest a second later.
void Watch() {
    while (sem_wait(&g_wake) != 0 && errno == EINTR) {
    }
    if (g_ending || !g_deadline) return;
    if (EndWithinASecond()) return;
    g_giveUp = true;
    if (!EndWithinASecond()) Abort();
}

}  // namespace

InterruptHandling::InterruptHandling(bool deadline) {
    g_signals = 0;
    g_ending = false;
    g_deadline = deadline;
    g_giveUp = false;
    sem_init(&g_wake, 0, 0);
    g_watchdog = std::thread(Watch);
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, &g_oldInt);
    sigaction(SIGTERM, &sa, &g_oldTerm);
}

InterruptHandling::~InterruptHandling() {
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
    g_ending = true;
    sem_post(&g_wake);
    sem_post(&g_wake);
    g_watchdog.join();
    sem_destroy(&g_wake);
}

bool InterruptHandling::Stopping() { return g_signals.load() > 0; }

const std::atomic<bool>& InterruptHandling::InFlightStop() { return g_giveUp; }

}  // namespace cli
