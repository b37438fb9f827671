// SPDX-License-Identifier: MIT
#include "platform/qt/QtX11Hotkey.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace Platform {

namespace {

// The keysyms this file needs, as the X protocol numbers them.
constexpr uint32_t kKeysymNumLock = 0xff7f;
constexpr uint32_t kKeysymScrollLock = 0xff14;
constexpr std::array<uint32_t, 2> kAltKeysyms{0xffe9, 0xffea};   // Alt_L, Alt_R
constexpr std::array<uint32_t, 2> kSuperKeysyms{0xffeb, 0xffec}; // Super_L, Super_R
constexpr uint32_t kKeysymF1 = 0xffbe;
constexpr uint8_t kBadAccess = 10;
constexpr uint8_t kMappingNotify = 34;
constexpr uint8_t kXkbNewKeyboardNotify = 0;
constexpr uint8_t kXkbMapNotify = 1;
// The core modifiers: Shift, Lock, Control, Mod1 to Mod5.
constexpr uint16_t kCoreModifiers = 0xff;

struct NamedKeysym {
    std::string_view name;
    uint32_t keysym;
};

constexpr std::array kNamedKeysyms{
    NamedKeysym{"Space", 0x0020},  NamedKeysym{"Tab", 0xff09},       NamedKeysym{"Return", 0xff0d},
    NamedKeysym{"Escape", 0xff1b}, NamedKeysym{"Backspace", 0xff08}, NamedKeysym{"Insert", 0xff63},
    NamedKeysym{"Delete", 0xffff}, NamedKeysym{"Home", 0xff50},      NamedKeysym{"End", 0xff57},
    NamedKeysym{"PageUp", 0xff55}, NamedKeysym{"PageDown", 0xff56},  NamedKeysym{"Left", 0xff51},
    NamedKeysym{"Up", 0xff52},     NamedKeysym{"Right", 0xff53},     NamedKeysym{"Down", 0xff54},
    NamedKeysym{"Pause", 0xff13},  NamedKeysym{"Print", 0xff61},
};

// The keysym of a key's canonical name; none for a name this file does not know.
std::optional<uint32_t> KeysymOf(const std::string& name)
{
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return static_cast<uint32_t>(name[0] - 'A' + 'a'); // a letter key's own keysym is the small letter
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<uint32_t>(name[0]);
    if (name.size() >= 2 && name[0] == 'F') {
        const int number = std::atoi(name.c_str() + 1);
        if (number >= 1 && number <= 24 && name == "F" + std::to_string(number))
            return kKeysymF1 + static_cast<uint32_t>(number - 1);
    }
    for (const NamedKeysym& named : kNamedKeysyms) {
        if (name == named.name)
            return named.keysym;
    }
    return std::nullopt;
}

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// The keyboard's mapping: which keysyms each key code gives.
class KeyboardMap {
public:
    explicit KeyboardMap(xcb_connection_t* connection) : m_reply(nullptr, &std::free)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        m_first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        m_reply.reset(xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, m_first, static_cast<uint8_t>(count)), nullptr));
        if (m_reply) {
            m_keysyms = xcb_get_keyboard_mapping_keysyms(m_reply.get());
            m_perKeycode = m_reply->keysyms_per_keycode;
            m_count = m_perKeycode ? xcb_get_keyboard_mapping_keysyms_length(m_reply.get()) / m_perKeycode : 0;
        }
    }

    // Whether `keycode` gives `keysym` in one of its first `columns` (the first group, unshifted and shifted).
    bool Gives(uint8_t keycode, uint32_t keysym, int columns) const
    {
        const int row = keycode - m_first;
        if (row < 0 || row >= m_count)
            return false;
        for (int column = 0; column < std::min(columns, static_cast<int>(m_perKeycode)); ++column) {
            if (m_keysyms[row * m_perKeycode + column] == keysym)
                return true;
        }
        return false;
    }

    std::vector<uint8_t> KeycodesOf(uint32_t keysym) const
    {
        std::vector<uint8_t> keycodes;
        for (int row = 0; row < m_count; ++row) {
            const auto keycode = static_cast<uint8_t>(m_first + row);
            if (Gives(keycode, keysym, 2))
                keycodes.push_back(keycode);
        }
        return keycodes;
    }

private:
    ReplyPtr<xcb_get_keyboard_mapping_reply_t> m_reply;
    const xcb_keysym_t* m_keysyms = nullptr;
    uint8_t m_first = 0;
    uint8_t m_perKeycode = 0;
    int m_count = 0;
};

// The modifier masks the modifier map gives the keys of these keysyms; 0 when no key of them is a modifier.
uint16_t MaskOf(xcb_connection_t* connection, const KeyboardMap& keyboard, const uint32_t* keysyms, size_t count)
{
    const ReplyPtr<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr), &std::free);
    if (!reply)
        return 0;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    uint16_t mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
            if (keycode == 0)
                continue;
            for (size_t k = 0; k < count; ++k) {
                if (keyboard.Gives(keycode, keysyms[k], 4))
                    mask |= static_cast<uint16_t>(1u << modifier);
            }
        }
    }
    return mask;
}

// The lowest of the bits set in `mask`, or `fallback` when none is set.
uint16_t LowestOr(uint16_t mask, uint16_t fallback)
{
    return mask ? static_cast<uint16_t>(mask & -mask) : fallback;
}

} // namespace

std::unique_ptr<QtX11Hotkey> QtX11Hotkey::Create()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    // Under XWayland a grab sees keys only while an X window has the focus: the key would work now and then.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    return std::make_unique<QtX11Hotkey>(connection);
}

QtX11Hotkey::QtX11Hotkey(xcb_connection_t* connection) : m_connection(connection)
{
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem; xcb_screen_next(&screens))
        m_roots.push_back(screens.data->root);
    constexpr std::string_view kXkb = "XKEYBOARD";
    const ReplyPtr<xcb_query_extension_reply_t> xkb(
        xcb_query_extension_reply(connection, xcb_query_extension(connection, kXkb.size(), kXkb.data()), nullptr),
        &std::free);
    if (xkb && xkb->present)
        m_xkbFirstEvent = xkb->first_event;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

QtX11Hotkey::~QtX11Hotkey()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
    Unbind();
}

void QtX11Hotkey::Bind(const Hotkey& key, std::function<void()> pressed,
                       std::function<void(const HotkeyStatus&)> settled)
{
    Unbind();
    m_key = key;
    m_pressed = std::move(pressed);
    m_bound = true;
    const HotkeyStatus status = GrabKey();
    if (status.state != HotkeyStatus::State::Bound)
        Unbind();
    if (settled)
        settled(status);
}

void QtX11Hotkey::Unbind()
{
    Ungrab();
    m_bound = false;
    m_pressed = nullptr;
    m_held = false;
    m_released = false;
}

HotkeyStatus QtX11Hotkey::GrabKey()
{
    Ungrab();
    const std::optional<uint32_t> keysym = KeysymOf(m_key.key);
    if (!keysym)
        return {HotkeyStatus::State::Failed, {}, "no X keysym for the key " + m_key.key};
    const KeyboardMap keyboard(m_connection);
    m_keycodes = keyboard.KeycodesOf(*keysym);
    if (m_keycodes.empty())
        return {HotkeyStatus::State::Failed, {}, "no key of the keyboard gives " + m_key.key};

    // Alt and Super sit on whichever modifier the map puts them; Num Lock and Scroll Lock too, or on none.
    const uint16_t alt =
        LowestOr(MaskOf(m_connection, keyboard, kAltKeysyms.data(), kAltKeysyms.size()), XCB_MOD_MASK_1);
    const uint16_t super =
        LowestOr(MaskOf(m_connection, keyboard, kSuperKeysyms.data(), kSuperKeysyms.size()), XCB_MOD_MASK_4);
    const uint16_t numLock = LowestOr(MaskOf(m_connection, keyboard, &kKeysymNumLock, 1), 0);
    const uint16_t scrollLock = LowestOr(MaskOf(m_connection, keyboard, &kKeysymScrollLock, 1), 0);
    m_modifierMask = 0;
    if (m_key.modifiers & Hotkey::kCtrl)
        m_modifierMask |= XCB_MOD_MASK_CONTROL;
    if (m_key.modifiers & Hotkey::kShift)
        m_modifierMask |= XCB_MOD_MASK_SHIFT;
    if (m_key.modifiers & Hotkey::kAlt)
        m_modifierMask |= alt;
    if (m_key.modifiers & Hotkey::kSuper)
        m_modifierMask |= super;

    std::vector<uint16_t> locks;
    for (const uint16_t lock : {uint16_t{XCB_MOD_MASK_LOCK}, numLock, scrollLock}) {
        if (lock != 0 && (lock & m_modifierMask) == 0 && std::find(locks.begin(), locks.end(), lock) == locks.end())
            locks.push_back(lock);
    }
    m_lockMask = 0;
    for (const uint16_t lock : locks)
        m_lockMask |= lock;

    // Every grab is asked for first and its answer checked after, in one round trip.
    std::vector<xcb_void_cookie_t> cookies;
    for (const uint32_t root : m_roots) {
        for (const uint8_t keycode : m_keycodes) {
            for (unsigned combination = 0; combination < (1u << locks.size()); ++combination) {
                uint16_t modifiers = m_modifierMask;
                for (size_t i = 0; i < locks.size(); ++i) {
                    if (combination & (1u << i))
                        modifiers |= locks[i];
                }
                m_grabs.push_back({root, keycode, modifiers});
                cookies.push_back(xcb_grab_key_checked(m_connection, 0, root, modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                                                       XCB_GRAB_MODE_ASYNC));
            }
        }
    }
    HotkeyStatus status{HotkeyStatus::State::Bound, {}, {}};
    for (const xcb_void_cookie_t cookie : cookies) {
        const ReplyPtr<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie), &std::free);
        if (!error || status.state != HotkeyStatus::State::Bound)
            continue;
        if (error->error_code == kBadAccess)
            status = {HotkeyStatus::State::Taken, {}, "BadAccess"};
        else
            status = {HotkeyStatus::State::Failed, {}, "X error " + std::to_string(error->error_code)};
    }
    if (status.state != HotkeyStatus::State::Bound)
        Ungrab();
    return status;
}

void QtX11Hotkey::Ungrab()
{
    // Ungrabbing gives back only this client's grabs; a combination another client holds stays its own.
    for (const Grab& grab : m_grabs)
        xcb_ungrab_key(m_connection, grab.keycode, grab.root, grab.modifiers);
    if (!m_grabs.empty())
        xcb_flush(m_connection);
    m_grabs.clear();
}

void QtX11Hotkey::GrabAgainLater()
{
    // A mapping change comes as several events: one grab after the last of them.
    if (!m_bound || m_grabPending)
        return;
    m_grabPending = true;
    QTimer::singleShot(0, &m_context, [this] {
        m_grabPending = false;
        if (m_bound)
            (void)GrabKey();
    });
}

void QtX11Hotkey::OnKeyPress(uint16_t state, uint32_t time)
{
    if ((state & kCoreModifiers & ~m_lockMask) != m_modifierMask)
        return;
    const bool repeat = m_held || (m_released && time == m_releaseTime);
    m_held = true;
    if (!repeat && m_pressed)
        m_pressed();
}

void QtX11Hotkey::OnKeyRelease(uint32_t time)
{
    m_held = false;
    m_released = true;
    m_releaseTime = time;
}

bool QtX11Hotkey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (!m_bound || std::find(m_keycodes.begin(), m_keycodes.end(), key->detail) == m_keycodes.end() ||
            std::find(m_roots.begin(), m_roots.end(), key->event) == m_roots.end())
            return false;
        if (type == XCB_KEY_PRESS)
            OnKeyPress(key->state, key->time);
        else
            OnKeyRelease(key->time);
        return true;
    }
    // Qt selects the keyboard extension's map events, after which the server sends it no core MappingNotify.
    if (type == kMappingNotify) {
        const auto* mapping = static_cast<const xcb_mapping_notify_event_t*>(message);
        if (mapping->request != XCB_MAPPING_POINTER)
            GrabAgainLater();
    } else if (m_xkbFirstEvent != 0 && type == m_xkbFirstEvent) {
        const uint8_t xkbType = event->pad0;
        if (xkbType == kXkbNewKeyboardNotify || xkbType == kXkbMapNotify)
            GrabAgainLater();
    }
    return false;
}

} // namespace Platform
