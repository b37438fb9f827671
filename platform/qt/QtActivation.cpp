// SPDX-License-Identifier: MIT
#include "platform/qt/QtActivation.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cstring>

#ifdef QUILLRUN_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace Platform {

namespace {

#ifdef QUILLRUN_HAVE_XCB
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply)
        atom = reply->atom;
    std::free(reply);
    return atom;
}

void ActivateOnX11(QWidget& window, const QByteArray& startupId)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto windowId = static_cast<xcb_window_t>(window.winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    // The request of an application (source 1) with the launch's time: a window manager that prevents focus
    // stealing lets it through, as the user launched it just now.
    if (const std::optional<std::uint32_t> time = StartupIdTime(startupId)) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = windowId;
        event.type = Atom(connection, "_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 1;
        event.data.data32[1] = *time;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    }

    // The launch is over: its feedback (a busy pointer, a task-bar entry) goes. The message travels in pieces of
    // 20 bytes, the first of its own type.
    const QByteArray message = StartupRemoveMessage(startupId);
    const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
    for (qsizetype offset = 0; offset < message.size(); offset += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = windowId;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + offset, std::min<qsizetype>(20, message.size() - offset));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection);
}
#endif

} // namespace

std::optional<std::uint32_t> StartupIdTime(const QByteArray& startupId)
{
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const uint time = startupId.mid(at + 5).toUInt(&ok);
    return ok ? std::optional<std::uint32_t>(time) : std::nullopt;
}

QByteArray StartupRemoveMessage(const QByteArray& startupId)
{
    QByteArray quoted;
    for (const char c : startupId) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // The terminating zero is part of the message.
    return "remove: ID=\"" + quoted + "\"" + QByteArray(1, '\0');
}

void ActivateWindow(QWidget& window, const QByteArray& token)
{
    const QString platform = QGuiApplication::platformName();
    const bool wayland = platform.startsWith(QLatin1String("wayland"));
    // Qt's xdg-shell takes the token from here at the next activation of a window, and clears it.
    if (wayland && !token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token);
    window.raise();
    window.activateWindow();
#ifdef QUILLRUN_HAVE_XCB
    // After Qt's own request, which a window manager may refuse for its older time.
    if (platform == QLatin1String("xcb") && !token.isEmpty())
        ActivateOnX11(window, token);
#endif
}

} // namespace Platform
