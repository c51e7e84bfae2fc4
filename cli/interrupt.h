// Ctrl+C and SIGTERM for commands that work through many files: the first
// signal stops the start of new files while the ones in flight finish, so
// the command can remove what is unfinished, print its summary and exit
// 130; a second one removes every temporary file at once and exits 130.
// Files still in flight a second after the first signal are given up: the
// readers and writers that poll InFlightStop() stop inside the picture,
// leaving nothing; whatever still runs a second later is abandoned with
// the process.
#pragma once

#include <atomic>

namespace cli {

inline constexpr int kExitInterrupted = 130;

// Installs the handling while it lives (one at a time); the signals'
// earlier handling comes back afterwards.
class InterruptHandling {
  public:
    // `deadline` false: after the first signal the work is never cut off
    // (a rename that undoes its moves must get to the end); a second
    // signal still ends the process at once.
    explicit InterruptHandling(bool deadline = true);
    ~InterruptHandling();
    InterruptHandling(const InterruptHandling&) = delete;
    InterruptHandling& operator=(const InterruptHandling&) = delete;

    // True once the first signal came: start no new file.
    static bool Stopping();
    // Set a second after the first signal: stop the file in hand.
    static const std::atomic<bool>& InFlightStop();
};

}  // namespace cli
