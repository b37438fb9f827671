// SPDX-License-Identifier: MIT
// The least of a window manager, for end-to-end tests: it maps the windows that ask to be mapped, passes their
// size requests on, iconifies a window that asks for it (ICCCM WM_CHANGE_STATE, or an initial state) by unmapping it
// or leaving it unmapped, and keeps each window's WM_STATE (normal, iconic, withdrawn), so a minimised window can be
// told from a hidden one.
// Prints "ready" once it manages the screen. Usage: iconify_wm
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <set>

namespace {

constexpr long kWithdrawnState = 0;
constexpr long kNormalState = 1;
constexpr long kIconicState = 3;

bool g_otherManager = false;

int NoteOtherManager(Display*, XErrorEvent* error)
{
    g_otherManager = error->error_code == BadAccess;
    return 0;
}

// Windows go while their requests are on the way: errors about them are of no matter.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

void SetState(Display* display, Atom wmState, Window window, long state)
{
    const long value[2] = {state, None};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), 2);
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const Atom wmChangeState = XInternAtom(display, "WM_CHANGE_STATE", False);

    XSetErrorHandler(NoteOtherManager);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (g_otherManager) {
        std::fprintf(stderr, "another window manager runs\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    std::printf("ready\n");
    std::fflush(stdout);

    std::set<Window> iconifying; // unmapped by this manager: their UnmapNotify leaves them iconic
    std::set<Window> shown;      // mapped as normal windows
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case MapRequest: {
            // A window mapped from the withdrawn state may ask to start iconic (ICCCM's initial_state); a map of an
            // iconic window asks for it to be shown.
            const Window window = event.xmaprequest.window;
            XWMHints* hints = XGetWMHints(display, window);
            const bool startsIconic = !iconifying.contains(window) && hints && (hints->flags & StateHint) &&
                                      hints->initial_state == IconicState;
            if (hints)
                XFree(hints);
            if (startsIconic) {
                iconifying.insert(window);
                SetState(display, wmState, window, kIconicState);
                break;
            }
            iconifying.erase(window);
            shown.insert(window);
            SetState(display, wmState, window, kNormalState);
            XMapWindow(display, window);
            break;
        }
        case ConfigureRequest: {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            XWindowChanges changes{};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            changes.border_width = request.border_width;
            changes.sibling = request.above;
            changes.stack_mode = request.detail;
            XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask), &changes);
            break;
        }
        case ClientMessage:
            // Only a window that is shown is iconified so: one never mapped yet says how to start by its hints.
            if (event.xclient.message_type == wmChangeState && event.xclient.data.l[0] == kIconicState &&
                shown.contains(event.xclient.window)) {
                shown.erase(event.xclient.window);
                iconifying.insert(event.xclient.window);
                SetState(display, wmState, event.xclient.window, kIconicState);
                XUnmapWindow(display, event.xclient.window);
            }
            break;
        case UnmapNotify:
            // A client's own unmap (and its synthetic notice to the root) withdraws the window.
            if (!iconifying.contains(event.xunmap.window)) {
                shown.erase(event.xunmap.window);
                SetState(display, wmState, event.xunmap.window, kWithdrawnState);
            }
            break;
        case DestroyNotify:
            iconifying.erase(event.xdestroywindow.window);
            shown.erase(event.xdestroywindow.window);
            break;
        default:
            break;
        }
        XFlush(display);
    }
}
