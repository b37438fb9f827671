// SPDX-License-Identifier: MIT
#include "platform/qt/QtPortalHotkey.h"

#include "app/CHotkeyBinding.h"
#include "app/HotkeyText.h"
#include "app/Texts.h"
#include "platform/qt/detail/PortalTrigger.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QXmlStreamReader>

#include <atomic>

namespace Platform::detail {

// One shortcut as the portal passes it: its id and its properties, D-Bus type (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace Platform::detail

Q_DECLARE_METATYPE(Platform::detail::PortalShortcut)

namespace Platform {

namespace {

using detail::PortalShortcut;

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRegistryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString kShortcutId = QStringLiteral("find");
// The desktop entry's name without ".desktop": the id newer portals want before anything else.
const QString kDesktopEntryId = QStringLiteral("quillrun");

// Where the portal is D-Bus activated, its first answer may wait for it to start; a bus without it answers at once.
constexpr int kProbeTimeoutMs = 10000;
// The calls themselves only open a request: the user's answer comes later, as the request's response.
constexpr int kCallTimeoutMs = 10000;

constexpr uint kResponseSuccess = 0;
constexpr uint kResponseCancelled = 1;

std::string ToStd(const QString& text)
{
    return text.toStdString();
}

// Errors that mean this bus has no portal, or one without the interface.
bool MeansUnsupported(const QDBusError& error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return true;
    default:
        return error.name().startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn.")) ||
               error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
    }
}

HotkeyStatus ErrorStatus(const QDBusError& error)
{
    HotkeyStatus status;
    status.state = MeansUnsupported(error) ? HotkeyStatus::State::Unsupported : HotkeyStatus::State::Failed;
    status.reason = ToStd(error.name() + QStringLiteral(": ") + error.message());
    return status;
}

HotkeyStatus StatusOf(HotkeyStatus::State state, const QString& reason)
{
    HotkeyStatus status;
    status.state = state;
    status.reason = ToStd(reason);
    return status;
}

// The interfaces an introspection lists for the object itself.
QStringList InterfacesOf(const QString& xml)
{
    QStringList interfaces;
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && reader.name() == QStringLiteral("interface"))
                interfaces << reader.attributes().value(QStringLiteral("name")).toString();
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return interfaces;
}

// The request's path as the portal makes it from the caller's unique name and the token.
QString RequestPath(const QDBusConnection& bus, const QString& token)
{
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// Requests and sessions are named by the caller's connection and a token: every key of the process shares the
// connection, so the tokens count for the whole process.
QString NewToken(const QString& prefix)
{
    static std::atomic<unsigned> s_tokens{0};
    return prefix + QString::number(++s_tokens);
}

QString PathOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

QList<PortalShortcut> ShortcutsOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return qdbus_cast<QList<PortalShortcut>>(value.value<QDBusArgument>());
    return value.value<QList<PortalShortcut>>();
}

} // namespace

QtPortalHotkey::QtPortalHotkey(QString appId) : m_appId(std::move(appId))
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

QtPortalHotkey::~QtPortalHotkey()
{
    Unbind();
}

void QtPortalHotkey::Bind(const Hotkey& key, std::function<void()> pressed,
                          std::function<void(const HotkeyStatus&)> settled)
{
    Unbind();
    m_pressed = std::move(pressed);
    m_settled = std::move(settled);
    m_trigger = QString::fromStdString(detail::ToPortalTrigger(key));
    const unsigned generation = m_generation;

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Settle(
            StatusOf(HotkeyStatus::State::Unsupported, QStringLiteral("no session bus: ") + bus.lastError().message()));
        return;
    }
    QDBusMessage introspect = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                             QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                             QStringLiteral("Introspect"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(introspect, kProbeTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        OnIntrospected(generation, call->reply());
    });
}

void QtPortalHotkey::OnIntrospected(unsigned generation, const QDBusMessage& reply)
{
    if (generation != m_generation)
        return;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        Settle(ErrorStatus(QDBusError(reply)));
        return;
    }
    const QStringList interfaces = InterfacesOf(reply.arguments().value(0).toString());
    if (!interfaces.contains(kShortcutsInterface)) {
        Settle(StatusOf(HotkeyStatus::State::Unsupported,
                        QStringLiteral("the desktop portal has no ") + kShortcutsInterface));
        return;
    }
    if (!interfaces.contains(kRegistryInterface)) {
        CreateSession(generation);
        return;
    }
    QDBusMessage registration =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kRegistryInterface, QStringLiteral("Register"));
    registration << m_appId << QVariantMap();
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(registration, kCallTimeoutMs), this);
    // A refused registration (a program the portal already knows by another id) is no reason to stop: the session's
    // own answer says whether the portal serves this program.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (generation == m_generation)
            CreateSession(generation);
    });
}

void QtPortalHotkey::CreateSession(unsigned generation)
{
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), NewToken(QStringLiteral("quillrun_session")));
    CallWithRequest(Step::CreateSession, generation, QStringLiteral("CreateSession"), {}, std::move(options));
}

void QtPortalHotkey::BindShortcuts(unsigned generation)
{
    QVariantMap properties;
    const std::string_view description = Tr(kHotkeyDescription);
    properties.insert(QStringLiteral("description"),
                      QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size())));
    properties.insert(QStringLiteral("preferred_trigger"), m_trigger);
    const QList<PortalShortcut> shortcuts{{kShortcutId, properties}};
    CallWithRequest(Step::BindShortcuts, generation, QStringLiteral("BindShortcuts"),
                    {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), QString()}, {});
}

void QtPortalHotkey::CallWithRequest(Step step, unsigned generation, const QString& method,
                                     const QVariantList& arguments, QVariantMap options)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = NewToken(QStringLiteral("quillrun"));
    options.insert(QStringLiteral("handle_token"), token);
    const QString expected = RequestPath(bus, token);
    Listen(expected, true);
    m_requests.insert(expected, Request{step, generation});

    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kShortcutsInterface, method);
    call.setArguments(arguments + QVariantList{options});
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, expected](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const auto pending = m_requests.constFind(expected);
        if (pending == m_requests.constEnd())
            return;
        const Request request = *pending;
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isError()) {
            Listen(expected, false);
            m_requests.remove(expected);
            if (request.generation == m_generation)
                Settle(ErrorStatus(reply.error()));
            return;
        }
        // Older portals made the request's path their own way: listen where the reply says.
        const QString actual = reply.value().path();
        if (actual != expected) {
            Listen(expected, false);
            m_requests.remove(expected);
            Listen(actual, true);
            m_requests.insert(actual, request);
        }
    });
}

void QtPortalHotkey::Listen(const QString& requestPath, bool on)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString response = QStringLiteral("Response");
    const char* slot = SLOT(OnResponse(uint, QVariantMap, QDBusMessage));
    if (on)
        bus.connect(kPortalService, requestPath, kRequestInterface, response, this, slot);
    else
        bus.disconnect(kPortalService, requestPath, kRequestInterface, response, this, slot);
}

void QtPortalHotkey::OnResponse(uint response, const QVariantMap& results, const QDBusMessage& message)
{
    const auto pending = m_requests.constFind(message.path());
    if (pending == m_requests.constEnd())
        return;
    const Request request = *pending;
    Listen(message.path(), false);
    m_requests.erase(pending);
    if (request.generation != m_generation) {
        // A session opened for a key asked for before is of no use now.
        if (request.step == Step::CreateSession && response == kResponseSuccess)
            CloseSession(PathOf(results.value(QStringLiteral("session_handle"))));
        return;
    }
    if (request.step == Step::CreateSession)
        OnSessionCreated(response, results);
    else
        OnShortcutsBound(response, results);
}

void QtPortalHotkey::OnSessionCreated(uint response, const QVariantMap& results)
{
    if (response == kResponseCancelled) {
        Settle(StatusOf(HotkeyStatus::State::Declined, QStringLiteral("the session was refused")));
        return;
    }
    const QString session = PathOf(results.value(QStringLiteral("session_handle")));
    if (response != kResponseSuccess || session.isEmpty()) {
        Settle(StatusOf(HotkeyStatus::State::Failed,
                        QStringLiteral("the desktop portal opened no session (response %1)").arg(response)));
        return;
    }
    m_session = session;
    if (!m_listeningForActivation) {
        m_listeningForActivation = QDBusConnection::sessionBus().connect(
            kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("Activated"), this,
            SLOT(OnActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    }
    BindShortcuts(m_generation);
}

void QtPortalHotkey::OnShortcutsBound(uint response, const QVariantMap& results)
{
    if (response == kResponseCancelled) {
        Settle(StatusOf(HotkeyStatus::State::Declined, QStringLiteral("the user declined the key")));
        return;
    }
    if (response != kResponseSuccess) {
        Settle(StatusOf(HotkeyStatus::State::Failed,
                        QStringLiteral("the desktop portal bound no key (response %1)").arg(response)));
        return;
    }
    QString description;
    bool listed = false;
    for (const PortalShortcut& shortcut : ShortcutsOf(results.value(QStringLiteral("shortcuts")))) {
        if (shortcut.id == kShortcutId) {
            listed = true;
            description = shortcut.properties.value(QStringLiteral("trigger_description")).toString();
        }
    }
    if (!listed || description.isEmpty()) {
        Settle(StatusOf(HotkeyStatus::State::Declined, QStringLiteral("the desktop gave the shortcut no key")));
        return;
    }
    HotkeyStatus status;
    status.state = HotkeyStatus::State::Bound;
    const std::optional<Hotkey> settled = ParseHotkey(ToStd(description));
    status.key = settled ? FormatHotkey(*settled) : ToStd(description);
    m_bound = true;
    Settle(std::move(status));
}

void QtPortalHotkey::OnActivated(const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    if (!m_bound || session.path() != m_session || id != kShortcutId || !m_pressed)
        return;
    // The call may give the key back, which lets go of the function being called.
    const std::function<void()> pressed = m_pressed;
    pressed();
}

void QtPortalHotkey::Settle(HotkeyStatus status)
{
    if (!m_settled)
        return;
    // The call may ask for another key: this request is done before it runs.
    const auto settled = std::move(m_settled);
    m_settled = nullptr;
    settled(status);
}

void QtPortalHotkey::CloseSession(const QString& session)
{
    if (session.isEmpty())
        return;
    QDBusConnection::sessionBus().send(
        QDBusMessage::createMethodCall(kPortalService, session, kSessionInterface, QStringLiteral("Close")));
}

void QtPortalHotkey::Unbind()
{
    ++m_generation;
    // A session still being opened is heard to the end, so that it can be closed.
    for (auto request = m_requests.begin(); request != m_requests.end();) {
        if (request->step == Step::CreateSession) {
            ++request;
            continue;
        }
        Listen(request.key(), false);
        request = m_requests.erase(request);
    }
    CloseSession(m_session);
    m_session.clear();
    m_bound = false;
    m_pressed = nullptr;
    m_settled = nullptr;
}

std::unique_ptr<IGlobalHotkey> CreatePortalHotkey()
{
    return std::make_unique<QtPortalHotkey>(kDesktopEntryId);
}

} // namespace Platform
