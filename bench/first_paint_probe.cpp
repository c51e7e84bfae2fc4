// Start-to-first-paint of any X program, measured from outside the same way
// for every program: the probe starts the command and reads one pixel of
// the root window every millisecond until it shows neither of the colours
// the screen has before the picture is there (the empty screen, an empty
// window). Prints the milliseconds and ends the command.
//
//   first_paint_probe X Y TIMEOUT_MS [--not RRGGBB]... -- COMMAND [ARG]...
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s X Y TIMEOUT_MS [--not RRGGBB]... -- COMMAND...\n", argv[0]);
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const long timeoutMs = std::atol(argv[3]);
    std::vector<std::uint32_t> before;
    int i = 4;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "--not") == 0 && i + 1 < argc)
            before.push_back(std::uint32_t(std::strtoul(argv[++i], nullptr, 16)));
    if (i + 1 >= argc) return 2;
    char** command = argv + i + 1;

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto pixel = [&]() -> long {
        xcb_get_image_reply_t* r =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(x),
                                              std::int16_t(y), 1, 1, ~0u),
                                nullptr);
        if (!r) return -1;
        const std::uint8_t* d = xcb_get_image_data(r);
        const long v = (long(d[2]) << 16) | (long(d[1]) << 8) | d[0];  // BGRX on 24-bit screens
        std::free(r);
        return v;
    };

    // The window of a run just ended may still be on the screen for a moment.
    for (int wait = 0; wait < 2000; ++wait) {
        const long v = pixel();
        bool clear = false;
        for (std::uint32_t b : before) clear = clear || v == long(b);
        if (clear) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    long ms = -1;
    for (;;) {
        const long v = pixel();
        const auto now = std::chrono::steady_clock::now();
        const long elapsed =
            long(std::chrono::duration_cast<std::chrono::microseconds>(now - t0).count());
        bool painted = v >= 0;
        for (std::uint32_t b : before)
            if (v == long(b)) painted = false;
        if (painted) {
            ms = elapsed;
            break;
        }
        if (elapsed / 1000 > timeoutMs) break;
        int status;
        if (waitpid(child, &status, WNOHANG) == child) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(c);
    if (ms < 0) {
        std::fprintf(stderr, "no paint within %ld ms\n", timeoutMs);
        return 1;
    }
    std::printf("%.1f\n", ms / 1000.0);
    return 0;
}
