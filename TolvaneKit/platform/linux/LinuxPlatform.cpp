/*
 * Builds the set of Linux services that the rest of the app uses through their abstract
 * interfaces. Most are thin adapters over Qt: the tray, clipboard, file dialogs and link opening
 * pass straight through. The colour scheme is the exception: after `start` it subscribes to the
 * settings portal, asks for the current value without blocking, and feeds both answers through the
 * same unwrapping into `setScheme`. The adapters stay private to this code, so `make` is the way
 * to get them.
 */
#include "TolvaneKit/platform/linux/LinuxPlatform.h"

#include "TolvaneKit/platform/linux/FreedesktopNotifier.h"
#ifdef TOLVANE_HAVE_POCKETSPHINX
#include "TolvaneKit/platform/linux/PocketsphinxDictationDriver.h"
#endif


#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusVariant>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QSystemTrayIcon>

namespace tolvane {

namespace {

/// The application's window icon, else a plain round mark.
QIcon trayIcon()
{
    const QIcon window = QApplication::windowIcon();
    if (!window.isNull()) return window;
    // The mark is a 28 pixel circle inset by 2 on a transparent 32 by 32 pixmap, so its smoothed
    // edge is not cut off.
    QPixmap mark(32, 32);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2F, 0x6F, 0xEB));
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    return QIcon(mark);
}

class LinuxSystemTray final : public SystemTray {
public:
    LinuxSystemTray()
    {
        connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Other reasons, such as the right click that opens the context menu, do not count as
            // activation.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) Q_EMIT activated();
        });
    }
    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void show(const QString& toolTip) override
    {
        // The tray is checked at each call, so a `show` made before the desktop offers one does
        // nothing and has to be repeated.
        if (!isAvailable()) return;
        // The icon is chosen at the first successful `show` and then kept; a window icon set later
        // does not replace it.
        if (m_icon.icon().isNull()) m_icon.setIcon(trayIcon());
        m_icon.setToolTip(toolTip);
        m_icon.show();
    }
    void hide() override { m_icon.hide(); }
    bool isVisible() const override { return m_icon.isVisible(); }
    // QSystemTrayIcon does not take ownership, so the caller must keep the menu alive while it is
    // set.
    void setMenu(QMenu* menu) override { m_icon.setContextMenu(menu); }

private:
    QSystemTrayIcon m_icon;
};

class LinuxURLOpener final : public URLOpener {
protected:
    // Reached through `URLOpener::open`, which has already checked the scheme. The result says
    // whether the desktop accepted the link, not whether a page loaded.
    bool openOutside(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

class LinuxClipboard final : public Clipboard {
public:
    QString text() const override { return QGuiApplication::clipboard()->text(); }
    void setText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
};

class LinuxFilePicker final : public FilePicker {
public:
    QStringList openFiles(const QString& title, const QString& filter) override
    {
        // The active window becomes the dialog's parent. Cancelling gives an empty list.
        return QFileDialog::getOpenFileNames(QApplication::activeWindow(), title, QString(), filter);
    }
    std::optional<QString> saveFile(const QString& title, const QString& suggestedName) override
    {
        const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedName);
        // Qt reports a cancelled dialog as an empty path; callers get nullopt instead.
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
};

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

/// The portal wraps the value in one or two variants; unwraps them all.
ColorScheme schemeFromPortalVariant(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = qvariant_cast<QDBusVariant>(value).variant();
    bool ok = false;
    // A portal value of variant(variant(1)) has become plain 1 here. Anything that does not
    // convert to a number ends as `unknown` instead of being read as 0.
    const qint64 number = value.toLongLong(&ok);
    return ok ? ColorSchemePortal::fromPortalValue(number) : ColorScheme::unknown;
}

} // namespace

/// Reads the settings portal's colour scheme once and follows its changes.
class LinuxColorSchemePortal final : public ColorSchemePortal {
    Q_OBJECT
public:
    void start() override
    {
        // A second call would subscribe again and deliver each change twice.
        if (m_started) return;
        // Set before the bus check, so a start without a session bus is not tried again.
        m_started = true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        // Subscribed before the read is sent, so a change made while the reply is on its way is
        // not missed.
        bus.connect(kPortalService, kPortalPath, kPortalInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(settingChanged(QString, QString, QDBusVariant)));
        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface, QStringLiteral("Read"));
        call << kAppearanceNamespace << kColorSchemeKey;
        // Asynchronous with a 2 second limit, so a slow portal does not hold up the main thread.
        // The watcher is a child of this object, so no reply is handled after its destruction.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
            // Deferred, because the watcher is still emitting `finished` at this point.
            finished->deleteLater();
            const QDBusMessage reply = finished->reply();
            // No portal, or a portal without the key: the palette decides.
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
            setScheme(schemeFromPortalVariant(reply.arguments().constFirst()));
        });
    }

private Q_SLOTS:
    void settingChanged(const QString& space, const QString& key, const QDBusVariant& value)
    {
        // The portal sends this signal for every setting it serves; only the colour scheme matters
        // here.
        if (space != kAppearanceNamespace || key != kColorSchemeKey) return;
        setScheme(schemeFromPortalVariant(value.variant()));
    }

private:
    bool m_started = false;
};

// Each call makes a fresh set owned by the caller. The colour scheme portal is only constructed
// here and stays idle until `start` is called.
PlatformServices LinuxPlatform::make()
{
    PlatformServices services;
    services.tray = std::make_unique<LinuxSystemTray>();
    services.notifier = std::make_unique<FreedesktopNotifier>();
    services.urlOpener = std::make_unique<LinuxURLOpener>();
    services.clipboard = std::make_unique<LinuxClipboard>();
    services.filePicker = std::make_unique<LinuxFilePicker>();
    services.colorScheme = std::make_unique<LinuxColorSchemePortal>();
    services.host = std::make_unique<HostSystem>();
#ifdef TOLVANE_HAVE_POCKETSPHINX
    // Built without pocketsphinx, the member keeps its default value. With it, only a factory is
    // stored, so no audio thread starts before a driver is made.
    services.dictationDrivers = PocketsphinxDictationDriver::factory();
#endif
    return services;
}

} // namespace tolvane

#include "LinuxPlatform.moc"
