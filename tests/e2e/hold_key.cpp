// SPDX-License-Identifier: MIT
// Holds a key combination as another program would: a passive grab of Ctrl+Alt+KEY on the root window, with and
// without Caps Lock and Num Lock, until it is killed. Prints "ready" once the grabs are in place; exits 1 when any
// of them is refused (another client holds it).
// Usage: hold_key [KEYSYM_NAME]   (default: space)
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <initializer_list>

namespace {

bool g_refused = false;

int OnError(Display*, XErrorEvent* error)
{
    if (error->request_code == 33) // X_GrabKey
        g_refused = true;
    return 0;
}

// The modifier mask the map gives Num Lock; 0 when no modifier carries it.
unsigned NumLockMask(Display* display)
{
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && numLock != 0; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == numLock)
                mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

} // namespace

int main(int argc, char* argv[])
{
    const char* name = argc > 1 ? argv[1] : "space";
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const KeySym keysym = XStringToKeysym(name);
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (keycode == 0) {
        std::fprintf(stderr, "no key gives %s\n", name);
        return 1;
    }
    XSetErrorHandler(OnError);
    const Window root = DefaultRootWindow(display);
    const unsigned numLock = NumLockMask(display);
    for (const unsigned locks : {0u, unsigned{LockMask}, numLock, LockMask | numLock})
        XGrabKey(display, keycode, ControlMask | Mod1Mask | locks, root, True, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    if (g_refused) {
        std::fprintf(stderr, "another client holds the key\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
