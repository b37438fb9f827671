// SPDX-License-Identifier: MIT
// Waits for a top-level window of the given name to be mapped and prints the wall-clock time of that moment in
// nanoseconds, so a benchmark times the showing of a window without polling the display.
// Usage: quillrun_map_watch NAME   (prints "ready" once it listens, then the time, and ends)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// The window's UTF-8 name (_NET_WM_NAME), which holds names that WM_NAME's Latin-1 cannot, else its WM_NAME.
bool HasName(Display* display, Window window, const char* name)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &value) ==
            Success &&
        value) {
        const bool same = type == utf8 && std::strlen(name) == count && std::memcmp(value, name, count) == 0;
        XFree(value);
        if (type == utf8)
            return same;
    }
    char* windowName = nullptr;
    const bool same = XFetchName(display, window, &windowName) && windowName && std::strcmp(windowName, name) == 0;
    if (windowName)
        XFree(windowName);
    return same;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s NAME\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify)
            continue;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        if (HasName(display, event.xmap.window, argv[1])) {
            std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            return 0;
        }
    }
}
