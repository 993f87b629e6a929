/*
 * Shows one switch for the Mac notifications with an explanation, the permission state and the
 * last error beneath it. A toggle goes to the notifier, while permission and errors come back
 * through signals from the centre and the notifier, which both lead to sync(). The row stores
 * neither state nor error itself; sync() reads them afresh.
 */
#include "TolvaneMac/settings/MacLocalNotificationsRow.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneMac/notifications/MacLocalNotifier.h"
#include "TolvaneMac/window/PushCenter.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

constexpr DynamicColor kMacRowGreen = DynamicColor::fixed(ColorComponents::rgb8(52, 199, 89));

} // namespace

// Keeps references to both objects without owning them, so they must outlive the row.
MacLocalNotificationsRow::MacLocalNotificationsRow(PushCenter& center, MacLocalNotifier& notifier, QWidget* parent)
    : QWidget(parent), m_center(center), m_notifier(notifier)
{
    setObjectName(QStringLiteral("mac-notify-row"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    m_switch = new AccentSwitch(QStringLiteral("Notifications on this Mac"), this);
    m_switch->setObjectName(QStringLiteral("mac-notify-enabled"));
    m_switch->setAccessibleName(QStringLiteral("Notifications on this Mac"));
    // Set before the toggled signal is connected. Otherwise showing a stored "on" would count as a
    // user's toggle, write the preference again and possibly request permission.
    m_switch->setOn(m_notifier.enabled());
    layout->addWidget(m_switch);
    QLabel* caption = wrappedLabel(QStringLiteral("While Tolvane Desktop is open, a main session that finishes its turn or needs you "
                                                  "shows a Mac notification. Nothing arrives while the app is closed."),
                                   DesignFont::system(11), &SystemColors::secondary, this);
    caption->setObjectName(QStringLiteral("mac-notify-caption"));
    layout->addWidget(caption);
    m_status = new DesignLabel(QString(), DesignFont::system(11), SystemColors::secondary, this);
    m_status->setObjectName(QStringLiteral("mac-notify-status"));
    layout->addWidget(m_status);
    m_error = new DesignLabel(QString(), DesignFont::system(11), ConsolePalette::danger, this);
    m_error->setObjectName(QStringLiteral("mac-notify-error"));
    // The error text comes from elsewhere, so it is shown literally, and it wraps because its
    // length is unknown.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    // The preference is stored first, so it stands whatever becomes of the permission request.
    // Permission is requested just when turning on while it is still notAsked; an earlier answer
    // is not asked for again.
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        m_notifier.setEnabled(on);
        if (on && m_center.permission() == PushPermission::notAsked) m_center.requestPermission();
    });
    connect(&m_center, &PushCenter::permissionChanged, this, &MacLocalNotificationsRow::sync);
    connect(&m_center, &PushCenter::lastErrorChanged, this, &MacLocalNotificationsRow::sync);
    connect(&m_notifier, &MacLocalNotifier::lastErrorChanged, this, &MacLocalNotificationsRow::sync);
    // The status and error labels were made with empty text, so they need this first fill.
    sync();
}

void MacLocalNotificationsRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The permission can change outside the app while the row is hidden. The labels are not
    // updated here; a change arrives through permissionChanged and sync().
    m_center.refreshPermission();
}

void MacLocalNotificationsRow::sync()
{
    const PushPermission permission = m_center.permission();
    // The member is declared as QLabel, which has no setColor(). The cast holds because the
    // constructor creates a DesignLabel for it.
    auto* status = static_cast<DesignLabel*>(m_status);
    status->setText(PushPermissionText::label(permission));
    status->setColor(permission == PushPermission::allowed ? kMacRowGreen : SystemColors::secondary);
    // The notifier's error takes precedence. If both have one, the centre's appears once the
    // notifier's is cleared, since that signal also runs sync().
    const std::optional<QString> error = m_notifier.lastError() ? m_notifier.lastError() : m_center.lastError();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

} // namespace tolvane
