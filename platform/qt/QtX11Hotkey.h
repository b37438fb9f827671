// SPDX-License-Identifier: MIT
// The desktop-wide key on X11: a passive grab of the key on every root window, made for each combination of the
// lock modifiers (Caps Lock, and Num Lock and Scroll Lock where the modifier map has them) so that a lock that is
// on does not hide a press, and made again when the keyboard mapping changes. Presses reach it through Qt's native
// event filter.
#pragma once

#include "platform/IGlobalHotkey.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace Platform {

class QtX11Hotkey final : public IGlobalHotkey, public QAbstractNativeEventFilter {
public:
    // The key on the display Qt runs on; null when Qt does not run on X11, or runs on XWayland (WAYLAND_DISPLAY set),
    // where a grab would see keys only while one of the X windows has the focus.
    static std::unique_ptr<QtX11Hotkey> Create();
    // On `connection`, which must outlive this object; the filter is installed in the application, which must
    // exist.
    explicit QtX11Hotkey(xcb_connection_t* connection);
    ~QtX11Hotkey() override;
    QtX11Hotkey(const QtX11Hotkey&) = delete;
    QtX11Hotkey& operator=(const QtX11Hotkey&) = delete;

    // Grabs the key at once: `settled` is called before this returns, Taken when another client holds the key or
    // any of its lock combinations.
    void Bind(const Hotkey& key, std::function<void()> pressed,
              std::function<void(const HotkeyStatus&)> settled) override;
    void Unbind() override;

    // Qt's X events: a press of the key is taken (a held key's repeats are not presses), a change of the keyboard
    // mapping grabs the key again.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        uint32_t root;
        uint8_t keycode;
        uint16_t modifiers;
    };

    HotkeyStatus GrabKey();
    void Ungrab();
    void GrabAgainLater();
    void OnKeyPress(uint16_t state, uint32_t time);
    void OnKeyRelease(uint32_t time);

    xcb_connection_t* m_connection;
    std::vector<uint32_t> m_roots;
    uint8_t m_xkbFirstEvent = 0; // where the keyboard extension's events start; 0 without it

    bool m_bound = false;
    Hotkey m_key;
    std::function<void()> m_pressed;
    // The grab as made for the current mapping.
    uint16_t m_modifierMask = 0; // the key's modifiers as X masks
    uint16_t m_lockMask = 0;     // every lock modifier's mask
    std::vector<uint8_t> m_keycodes;
    std::vector<Grab> m_grabs;

    // The repeat guard: a held key sends presses without releases, or (without detectable repeat) each repeat's
    // release and press at one time.
    bool m_held = false;
    bool m_released = false; // a release was seen, at m_releaseTime
    uint32_t m_releaseTime = 0;

    bool m_grabPending = false;
    QObject m_context; // for the queued grab after a mapping change
};

} // namespace Platform
