#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

namespace tolvane {

namespace {

constexpr const char* kOverrideProperty = "tolvaneColorScheme";

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

/// The portal wraps the value in one or two variants; unwraps them all.
QVariant unwrapDBusVariant(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

ColorScheme schemeFromPortalVariant(const QVariant& raw)
{
    const QVariant value = unwrapDBusVariant(raw);
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? Appearance::fromPortalValue(number) : ColorScheme::unknown;
}

} // namespace

/// Reads the desktop portal's colour scheme once and follows its changes.
class PortalColorSchemeWatcher final : public QObject {
    Q_OBJECT
public:
    explicit PortalColorSchemeWatcher(Appearance* target)
        : QObject(target)
        , m_target(target)
    {
    }

    void start()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        bus.connect(kPortalService, kPortalPath, kPortalInterface, QStringLiteral("SettingChanged"), this,
            SLOT(settingChanged(QString, QString, QDBusVariant)));

        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface,
            QStringLiteral("Read"));
        call << kAppearanceNamespace << kColorSchemeKey;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusMessage reply = finished->reply();
            // No portal, or a portal without the key: the palette decides.
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
            if (m_target) m_target->setPortalScheme(schemeFromPortalVariant(reply.arguments().constFirst()));
        });
    }

private Q_SLOTS:
    void settingChanged(const QString& space, const QString& key, const QDBusVariant& value)
    {
        if (space != kAppearanceNamespace || key != kColorSchemeKey || !m_target) return;
        m_target->setPortalScheme(schemeFromPortalVariant(value.variant()));
    }

private:
    QPointer<Appearance> m_target;
};

Appearance* Appearance::instance()
{
    static QPointer<Appearance> shared;
    if (!shared) {
        shared = new Appearance(QCoreApplication::instance());
        shared->watchPlatform();
    }
    return shared;
}

Appearance::Appearance(QObject* parent)
    : QObject(parent)
{
}

Appearance::~Appearance() = default;

void Appearance::setAccountScheme(ColorScheme scheme)
{
    m_account = scheme;
    recompute();
}

void Appearance::setPortalScheme(ColorScheme scheme)
{
    m_portal = scheme;
    recompute();
}

void Appearance::setPaletteIsDark(bool dark)
{
    m_paletteDark = dark;
    recompute();
}

void Appearance::watchPlatform()
{
    if (m_watching) return;
    m_watching = true;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_paletteDark = isDarkPalette(QGuiApplication::palette());
        QCoreApplication::instance()->installEventFilter(this);
    }
    recompute();
    watchPortal();
}

void Appearance::watchPortal()
{
    auto* watcher = new PortalColorSchemeWatcher(this);
    watcher->start();
}

bool Appearance::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        setPaletteIsDark(isDarkPalette(QGuiApplication::palette()));
    return QObject::eventFilter(watched, event);
}

void Appearance::recompute()
{
    const ColorScheme next = resolve(m_account, m_portal, m_paletteDark);
    if (next == m_scheme) return;
    m_scheme = next;
    Q_EMIT changed();
}

ColorScheme Appearance::resolve(ColorScheme account, ColorScheme portal, bool paletteIsDark)
{
    if (account != ColorScheme::unknown) return account;
    if (portal != ColorScheme::unknown) return portal;
    return paletteIsDark ? ColorScheme::dark : ColorScheme::light;
}

ColorScheme Appearance::fromPortalValue(qint64 value)
{
    switch (value) {
    case 1: return ColorScheme::dark;
    case 2: return ColorScheme::light;
    default: return ColorScheme::unknown;
    }
}

bool Appearance::isDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

ColorScheme Appearance::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kOverrideProperty);
        if (value.isValid()) return ColorScheme(value.toInt());
    }
    return instance()->scheme();
}

void Appearance::setSchemeOverride(QWidget* root, ColorScheme scheme)
{
    if (!root) return;
    root->setProperty(kOverrideProperty, scheme == ColorScheme::unknown ? QVariant() : QVariant(int(scheme)));
    Q_EMIT instance()->changed();
}

void Appearance::follow(QObject* context, std::function<void()> apply)
{
    if (!context || !apply) return;
    connect(instance(), &Appearance::changed, context, apply);
    apply();
}

} // namespace tolvane

#include "Appearance.moc"
