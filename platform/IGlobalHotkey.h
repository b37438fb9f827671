// SPDX-License-Identifier: MIT
// A key combination that reaches the program wherever the keyboard focus is: the quick window's key.
#pragma once

#include <functional>
#include <string>

namespace Platform {

// A key with its modifiers, as the settings name it ("Ctrl+Alt+Space"). `key` is the key's name without modifiers:
// a letter or digit ("A", "7"), "Space", "Tab", "Return", "Escape", "F1" to "F24" and the like.
struct Hotkey {
    enum Modifier : unsigned { kNone = 0, kCtrl = 1, kAlt = 2, kShift = 4, kSuper = 8 };
    unsigned modifiers = kNone;
    std::string key;

    friend bool operator==(const Hotkey&, const Hotkey&) = default;
};

// How a request for a key ended.
struct HotkeyStatus {
    enum class State {
        Bound,       // the key reaches the program; `key` is what the desktop settled on, in the settings' form
        Taken,       // another program holds the key
        Declined,    // the user or the desktop refused it
        Unsupported, // this desktop offers programs no key of their own
        Failed,      // anything else; `reason` says what
    };
    State state = State::Failed;
    std::string key;
    // The system's or the desktop's own words, when it gave any.
    std::string reason;
};

class IGlobalHotkey {
public:
    virtual ~IGlobalHotkey() = default;

    // Asks for `key` on the whole desktop, replacing any key asked for before. `settled` is called once, on the
    // program's own thread, when the desktop has answered (at once, or later where the user is asked); `pressed`
    // is called on that thread at each press from then on (a key held down counts once).
    virtual void Bind(const Hotkey& key, std::function<void()> pressed,
                      std::function<void(const HotkeyStatus&)> settled) = 0;
    // Gives the key back; no `pressed` call follows.
    virtual void Unbind() = 0;
};

} // namespace Platform
