// SPDX-License-Identifier: MIT
// The desktop-wide key on Wayland: a shortcut bound through the desktop portal's GlobalShortcuts interface.
#pragma once

#include "platform/IGlobalHotkey.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace Platform {

class QtPortalHotkey : public QObject, public IGlobalHotkey {
    Q_OBJECT
public:
    // `appId` is the desktop entry's name without ".desktop", registered first where the portal asks for one.
    explicit QtPortalHotkey(QString appId);
    ~QtPortalHotkey() override;
    QtPortalHotkey(const QtPortalHotkey&) = delete;
    QtPortalHotkey& operator=(const QtPortalHotkey&) = delete;

    void Bind(const Hotkey& key, std::function<void()> pressed,
              std::function<void(const HotkeyStatus&)> settled) override;
    void Unbind() override;

private Q_SLOTS:
    void OnResponse(uint response, const QVariantMap& results, const QDBusMessage& message);
    void OnActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);

private:
    enum class Step { CreateSession, BindShortcuts };
    struct Request {
        Step step;
        unsigned generation;
    };

    void OnIntrospected(unsigned generation, const QDBusMessage& reply);
    void CreateSession(unsigned generation);
    void BindShortcuts(unsigned generation);
    void OnSessionCreated(uint response, const QVariantMap& results);
    void OnShortcutsBound(uint response, const QVariantMap& results);
    // Calls a portal method whose answer comes as a Request's Response, listening before the call as the portal
    // asks; the reply only names the request, or fails.
    void CallWithRequest(Step step, unsigned generation, const QString& method, const QVariantList& arguments,
                         QVariantMap options);
    void Listen(const QString& requestPath, bool on);
    void Settle(HotkeyStatus status);
    void CloseSession(const QString& session);

    QString m_appId;
    QString m_trigger;
    std::function<void()> m_pressed;
    std::function<void(const HotkeyStatus&)> m_settled;
    // Each Bind and Unbind starts a new generation; answers to an older one are dropped.
    unsigned m_generation = 0;
    QHash<QString, Request> m_requests;
    QString m_session;
    bool m_bound = false;
    bool m_listeningForActivation = false;
};

// The portal's key for this program, named by its desktop entry.
std::unique_ptr<IGlobalHotkey> CreatePortalHotkey();

} // namespace Platform
