/*
 * Shows the push permission held by the notification centre and lets the user ask for it. The row
 * keeps no copy of the permission: sync reads the centre again and updates every changing part,
 * and it runs once at the end of construction and then on each of the centre's two change signals.
 * Showing the row asks the centre to refresh, and a click on the card's button asks it to request
 * permission; both results come back through those signals. The centre is held by reference and
 * must outlive the row.
 */
#include "TolvaneMac/settings/PushNotificationsRow.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneMac/window/PushCenter.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The same green in light and dark appearance, unlike the palette colours used beside it.
constexpr DynamicColor kPushRowGreen = DynamicColor::fixed(ColorComponents::rgb8(52, 199, 89));

} // namespace

PushExplainerCard::PushExplainerCard(std::function<void()> onTurnOn, std::function<void()> onNotNow, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("push-explainer-card"));
    setAccessibleName(QStringLiteral("Turn on notifications"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(10);
    auto* title = new DesignLabel(QStringLiteral("Turn on notifications"), DesignFont::system(19, QFont::DemiBold), RedesignPalette::text, this);
    title->setObjectName(QStringLiteral("push-explainer-title"));
    layout->addWidget(title);
    QLabel* body = wrappedLabel(QStringLiteral("Know when a main session finishes or needs you. Helper sessions stay quiet."),
                                DesignFont::system(15, QFont::Light), &RedesignPalette::text2, this);
    layout->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(10);
    auto* turnOn = new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Turn on"), this);
    turnOn->setObjectName(QStringLiteral("push-turn-on"));
    turnOn->setAccessibleName(QStringLiteral("Turn on"));
    // An empty callback is allowed here: the button is still shown, and a click does nothing.
    connect(turnOn, &QAbstractButton::clicked, this, [onTurnOn] {
        if (onTurnOn) onTurnOn();
    });
    buttons->addWidget(turnOn);
    // The button is made only when there is a callback, so its click handler can call it without
    // the test that the other button needs.
    if (onNotNow) {
        auto* notNow = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Not now"), this);
        notNow->setObjectName(QStringLiteral("push-not-now"));
        notNow->setAccessibleName(QStringLiteral("Not now"));
        connect(notNow, &QAbstractButton::clicked, this, [onNotNow] { onNotNow(); });
        buttons->addWidget(notNow);
    }
    // The trailing stretch takes the spare width and keeps the buttons at the leading edge.
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

PushNotificationsRow::PushNotificationsRow(PushCenter& center, QWidget* parent) : QWidget(parent), m_center(center)
{
    setObjectName(QStringLiteral("push-row"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Push on this device"), this);
    top->addWidget(label, 1);
    m_status = new DesignLabel(QString(), DesignFont::body(), SystemColors::secondary, this);
    m_status->setObjectName(QStringLiteral("push-status"));
    top->addWidget(m_status);
    layout->addLayout(top);
    // The card stores a plain function, so it gets a pointer to the centre rather than to this
    // row.
    PushCenter* target = &m_center;
    // The empty second callback leaves out the dismiss button. The card goes away when the
    // permission is no longer notAsked.
    m_card = new PushExplainerCard([target] { target->requestPermission(); }, {}, this);
    layout->addWidget(m_card);
    m_hint = wrappedLabel(QString(), DesignFont::system(11), &SystemColors::secondary, this);
    m_hint->setObjectName(QStringLiteral("push-hint"));
    layout->addWidget(m_hint);
    m_error = new DesignLabel(QString(), DesignFont::system(11), ConsolePalette::danger, this);
    m_error->setObjectName(QStringLiteral("push-error"));
    // The error text comes from outside this class; plain text keeps markup in it from being
    // interpreted.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    layout->addWidget(m_error);
    connect(&m_center, &PushCenter::permissionChanged, this, &PushNotificationsRow::sync);
    connect(&m_center, &PushCenter::lastErrorChanged, this, &PushNotificationsRow::sync);
    // Fills in the status, hint and error and sets what is visible, since the widgets above start
    // with empty text. It must come after they are all created, because sync uses them without
    // null checks.
    sync();
}

QString PushNotificationsRow::explanation() const
{
    switch (m_center.permission()) {
    case PushPermission::off: return QStringLiteral("Push is turned off for Tolvane. Turn it on in iOS Settings → Tolvane → Notifications.");
    case PushPermission::allowed: return QStringLiteral("Main sessions send a push when a turn is done or they need you. Helper sessions stay quiet.");
    // These two cases give an empty string, which makes sync hide the hint. Listing them instead
    // of using a default lets the compiler warn when a new permission value is added.
    case PushPermission::notAsked:
    case PushPermission::unknown: break;
    }
    return QString();
}

void PushNotificationsRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The permission can change outside the application while the row is hidden. A change found by
    // the refresh reaches the labels through permissionChanged.
    m_center.refreshPermission();
}

// Safe to repeat, as it only copies the centre's current state into the widgets. For example,
// going from notAsked to allowed hides the card, turns the status green and shows the
// main-sessions note.
void PushNotificationsRow::sync()
{
    const PushPermission permission = m_center.permission();
    // The field is declared as a plain QLabel, but the constructor stores a DesignLabel there,
    // whose setColor is needed below. The cast holds only while that stays true.
    auto* status = static_cast<DesignLabel*>(m_status);
    status->setText(PushPermissionText::label(permission));
    status->setColor(permission == PushPermission::allowed ? kPushRowGreen : SystemColors::secondary);
    m_card->setVisible(permission == PushPermission::notAsked);
    m_hint->setText(explanation());
    m_hint->setVisible(!explanation().isEmpty());
    m_error->setText(m_center.lastError().value_or(QString()));
    // Visibility follows whether an error is present, not its text, so a present but empty error
    // still shows the line.
    m_error->setVisible(m_center.lastError().has_value());
}

} // namespace tolvane
