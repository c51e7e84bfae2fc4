// Puts a file's bytes on the X server's root window as _ICC_PROFILE (type
// CARDINAL, 8-bit), as colour-management daemons do for the first monitor:
// xprop cannot set a property of several thousand bytes.
// Usage: set_root_profile FILE [ATOM]
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: set_root_profile FILE [ATOM]\n");
        return 2;
    }
    std::ifstream f(argv[1], std::ios::binary);
    const std::vector<char> bytes(std::istreambuf_iterator<char>(f), {});
    if (bytes.empty()) {
        std::fprintf(stderr, "%s: nothing to set\n", argv[1]);
        return 1;
    }
    const char* name = argc > 2 ? argv[2] : "_ICC_PROFILE";
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    if (!atom) return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_void_cookie_t done =
        xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL,
                                    8, std::uint32_t(bytes.size()), bytes.data());
    xcb_generic_error_t* e = xcb_request_check(c, done);
    std::free(atom);
    const int status = e ? 1 : 0;
    std::free(e);
    xcb_disconnect(c);
    return status;
}
