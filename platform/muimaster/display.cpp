/*
 * Decides, before the toolkit starts, whether any window could be shown, by probing the displays
 * named in the environment. A QT_QPA_PLATFORM naming a platform other than xcb or wayland ends the
 * check at once with TRUE. Otherwise an X display is tried first with a full connection, and then
 * a Wayland display by connecting to its Unix socket. When only Wayland answers and no platform
 * was chosen, the environment is set so the toolkit picks Wayland. Every FALSE leaves its reason
 * in the caller's buffer.
 */
#include "display.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// An empty variable counts as unset, so DISPLAY="" is treated like no DISPLAY at all.
const char* Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

bool StartsWith(const char* text, const char* prefix)
{
    // Only the prefix's length is compared, so values such as "xcb:..." or "wayland-egl" match
    // too.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// An X server answers with its whole handshake, authorisation included.
bool XDisplayReachable(const char* display)
{
    // xcb_connect hands back a connection object even when it fails, so its error state is tested
    // and the connection is disconnected in both cases.
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

bool WaylandDisplayReachable(const char* display)
{
    std::string path;
    // An absolute name is the socket path itself; any other name is taken relative to
    // XDG_RUNTIME_DIR, so "wayland-0" with "/run/user/1000" gives "/run/user/1000/wayland-0".
    if (display[0] == '/') {
        path = display;
    } else if (const char* runtime = Environment("XDG_RUNTIME_DIR")) {
        path = std::string(runtime) + "/" + display;
    } else {
        return false;
    }
    sockaddr_un address{};
    // The path and its terminating NUL must fit in sun_path; a longer path counts as unreachable
    // rather than being cut short.
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool reached = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return reached;
}

void Tell(STRPTR why, ULONG size, const char* text)
{
    if (why != nullptr && size > 0) {
        // snprintf cuts the text to `size` and always terminates it.
        std::snprintf(why, size, "%s", text);
    }
}

} // namespace

BOOL MUI_DisplayAvailable(STRPTR why, ULONG size)
{
    const char* platform = Environment("QT_QPA_PLATFORM");
    // A platform without a display server (offscreen, vnc, ...) is the user's choice.
    if (platform != nullptr && !StartsWith(platform, "xcb") && !StartsWith(platform, "wayland")) {
        return TRUE;
    }
    const char* x = Environment("DISPLAY");
    const char* wayland = Environment("WAYLAND_DISPLAY");
    if (x == nullptr && wayland == nullptr) {
        Tell(why, size, "neither DISPLAY nor WAYLAND_DISPLAY is set");
        return FALSE;
    }
    // X is tried first, so when both are set and X answers, QT_QPA_PLATFORM is left alone.
    if (x != nullptr && XDisplayReachable(x)) {
        return TRUE;
    }
    if (wayland != nullptr && WaylandDisplayReachable(wayland)) {
        // Without an X display the toolkit has to be told to use Wayland.
        if (platform == nullptr) {
            setenv("QT_QPA_PLATFORM", "wayland", 1);
        }
        return TRUE;
    }
    Tell(why, size, "the display named by DISPLAY or WAYLAND_DISPLAY cannot be reached");
    return FALSE;
}
