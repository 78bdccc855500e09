// A stand-in application for the X11 tests: its own process, so the X server records its pid.
// Makes the windows asked for, prints their ids on one line, and lives until its input closes.
//
//   pendril-x11-test-client WINDOWS [--class INSTANCE CLASS] [--gtk-id ID] [--claim-pid PID]
//                           [--type dock|desktop|normal] [--tray-manager]
//
// --tray-manager makes the process own the system tray selection of screen 0 with its first
// window, as a panel with a tray does.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const int count = std::atoi(argv[1]);
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < count; ++i) {
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        windows.push_back(window);
    }
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        for (const xcb_window_t window : windows) {
            if (option == "--class" && i + 2 < argc) {
                std::string value = std::string(argv[i + 1]) + '\0' + argv[i + 2] + '\0';
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                                    XCB_ATOM_STRING, 8, static_cast<uint32_t>(value.size()),
                                    value.data());
            } else if (option == "--gtk-id" && i + 1 < argc) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                                    atom(connection, "_GTK_APPLICATION_ID"),
                                    atom(connection, "UTF8_STRING"), 8,
                                    static_cast<uint32_t>(std::strlen(argv[i + 1])), argv[i + 1]);
            } else if (option == "--type" && i + 1 < argc) {
                const std::string type = std::string("_NET_WM_WINDOW_TYPE_") +
                                         (std::string(argv[i + 1]) == "dock"      ? "DOCK"
                                          : std::string(argv[i + 1]) == "desktop" ? "DESKTOP"
                                                                                  : "NORMAL");
                const xcb_atom_t value = atom(connection, type.c_str());
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                                    atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                                    &value);
            } else if (option == "--claim-pid" && i + 1 < argc) {
                const uint32_t pid = static_cast<uint32_t>(std::atol(argv[i + 1]));
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                                    atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                                    &pid);
            }
        }
        if (option == "--tray-manager" && !windows.empty()) {
            xcb_set_selection_owner(connection, windows.front(),
                                    atom(connection, "_NET_SYSTEM_TRAY_S0"), XCB_CURRENT_TIME);
            continue;
        }
        i += option == "--class" ? 2 : 1;
    }
    // A round trip: the windows and their properties exist before anyone hears of them.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    for (const xcb_window_t window : windows) {
        std::printf("%u ", window);
    }
    std::printf("\n");
    std::fflush(stdout);
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    xcb_disconnect(connection);
    return 0;
}
