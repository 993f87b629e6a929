/*
 * Shows the signed-in account as an avatar and name beside a settings gear, and opens the account
 * menu. Profile changes and resizes both run updateProfile, which refills the avatar and fits the
 * name to the space it has. The footer carries out no sign-out and opens no settings window
 * itself: the gear and the menu actions end in the signals settingsRequested and signOutRequested.
 * For a particular settings tab, openSettingsTab first passes the destination to the settings link
 * and then emits the same signal as the gear.
 */
#include "TolvaneKit/views/rail/RailAccountFooter.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/telemetry/TelemetryTapTag.h"
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/filterable/FilterablePopoverMenuList.h"
#include "TolvaneKit/components/rail/AccountAvatar.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/TolvaneIconMap.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/stores/settings/SettingsV2DeepLink.h"
#include "TolvaneKit/views/rail/RailSymbolButton.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>

namespace tolvane {

namespace {

/// The avatar and the name as one plain button; the whole row takes the click.
class RailAccountFooterButton final : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // Empty on purpose: the avatar and name inside draw themselves, and QAbstractButton leaves
    // paintEvent pure virtual, so an override has to exist.
    void paintEvent(QPaintEvent*) override {}
    // Follows the layout of avatar and name; 120 by 36 counts only while no layout is set.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(120, 36); }
};

} // namespace

RailAccountFooter::RailAccountFooter(Options options, QWidget* parent) : QWidget(parent), m_options(options)
{
    setObjectName(QStringLiteral("rail-account-footer"));
    setMinimumHeight(52);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(12);

    m_account = new RailAccountFooterButton(this);
    m_account->setObjectName(QStringLiteral("rail-avatar-menu"));
    m_account->setAccessibleName(QStringLiteral("Profile options"));
    m_account->setCursor(Qt::PointingHandCursor);
    auto* label = new QHBoxLayout(m_account);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(10);
    m_avatar = new AccountAvatar(std::nullopt, 36, m_account);
    label->addWidget(m_avatar);
    m_name = new DesignLabel(QString(), DesignFont::system(12, QFont::Medium), RedesignPalette::text, m_account);
    m_name->setObjectName(QStringLiteral("rail-account-name"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(false);
    // Lets a press on the name reach the button around it, so avatar and name act as one target.
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_name->setMinimumWidth(0);
    // The Ignored policy keeps a long name from pushing the row wider. The label takes what the
    // layout gives it, and updateProfile shortens the text to that width.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->addWidget(m_name, 1);
    row->addWidget(m_account, 1);

    m_gear = new RailSymbolButton(TolvaneIconMap::symbol(QStringLiteral("settings")), QSize(40, 40), 20, this);
    m_gear->setObjectName(QStringLiteral("rail-settings-gear"));
    m_gear->setAccessibleName(QStringLiteral("Settings"));
    m_gear->setOutlined(true);
    row->addWidget(m_gear);

    connect(m_account, &QAbstractButton::clicked, this, [this] { presentMenu(); });
    TelemetryTapTag::set(m_account, QStringLiteral("rail-footer-account"), QStringLiteral("button"), QStringLiteral("Account"));
    TelemetryTapTag::set(m_gear, QStringLiteral("rail-settings-gear"), QStringLiteral("button"), QStringLiteral("Settings"));
    connect(m_gear, &QAbstractButton::clicked, this, [this] { Q_EMIT settingsRequested(); });
    // Without a profile store there is nothing to follow, and the name stays at its fallback.
    if (m_options.profile)
        connect(m_options.profile, &AccountProfileStore::profileChanged, this, [this] { updateProfile(); });
    // A repaint is enough for the footer's own background and line, because paintEvent resolves
    // their colours each time.
    Appearance::follow(this, [this] { update(); });
    // First fill, made before the row has its final width. resizeEvent runs it again once the size
    // is known.
    updateProfile();
}

QString RailAccountFooter::nameText() const
{
    // Both the store and the profile in it may be absent, and either case falls through to "Signed
    // in".
    if (m_options.profile && m_options.profile->profile()) return m_options.profile->profile()->displayName;
    return QStringLiteral("Signed in");
}

void RailAccountFooter::updateProfile()
{
    m_avatar->setProfile(m_options.profile ? m_options.profile->profile() : std::nullopt);
    const QString name = nameText();
    // Shortens the name to the label's width, but measures against at least 40 pixels: a width of
    // 180 is used as it is, while 25 counts as 40. This keeps a label that has not been laid out
    // yet from shrinking the name to nothing.
    m_name->setText(QFontMetrics(m_name->font()).elidedText(name, Qt::ElideRight, std::max(40, m_name->width())));
    // The tooltip and accessible name carry the full name, since the visible text may end in an
    // ellipsis.
    m_name->setToolTip(name);
    m_name->setAccessibleName(name);
}

QList<FilterableMenuAction> RailAccountFooter::accountMenuActions()
{
    // The actions are closures handed over to the menu. The guarded pointer turns each of them
    // into a no-op if the footer is destroyed first.
    QPointer<RailAccountFooter> self(this);
    FilterableMenuAction profile;
    profile.id = QStringLiteral("profile");
    profile.title = QStringLiteral("Profile and avatar");
    profile.systemImage = TolvaneIconMap::symbol(QStringLiteral("profile"));
    profile.accessibilityIdentifier = QStringLiteral("menu-profile-avatar");
    profile.group = QStringLiteral("account");
    profile.action = [self] {
        if (self) self->openSettingsTab(QStringLiteral("general"), QStringLiteral("profile"));
    };
    FilterableMenuAction devices;
    devices.id = QStringLiteral("account-devices");
    devices.title = QStringLiteral("Account and devices");
    devices.systemImage = QStringLiteral("laptopcomputer.and.iphone");
    devices.accessibilityIdentifier = QStringLiteral("menu-account-devices");
    devices.group = QStringLiteral("account");
    devices.action = [self] {
        if (self) self->openSettingsTab(QStringLiteral("general"), QStringLiteral("account-devices"));
    };
    FilterableMenuAction signOut;
    signOut.id = QStringLiteral("sign-out");
    signOut.title = QStringLiteral("Sign out");
    signOut.systemImage = TolvaneIconMap::symbol(QStringLiteral("sign-out"));
    signOut.accessibilityIdentifier = QStringLiteral("menu-sign-out");
    // Sign out has a group of its own, while the two entries above share "account".
    signOut.group = QStringLiteral("sign-out");
    signOut.isDestructive = true;
    signOut.action = [self] {
        if (self) Q_EMIT self->signOutRequested();
    };
    return {profile, devices, signOut};
}

void RailAccountFooter::openSettingsTab(const QString& section, const QString& tab)
{
    // The destination goes to the link before the signal, so a listener that opens the settings
    // straight away finds the request already made. Without a link the settings are still
    // requested, only without a particular tab.
    if (m_options.settingsLink) m_options.settingsLink->open(section, tab, m_options.hub);
    Q_EMIT settingsRequested();
}

void RailAccountFooter::presentMenu()
{
    if (m_popover) return; // a press while the menu is open leaves it open
    FilterablePopoverMenuList::Options o;
    o.actions = accountMenuActions();
    o.prompt = QStringLiteral("Filter account options");
    o.searchAccessibilityIdentifier = QStringLiteral("rail-avatar-menu-search");
    o.idealWidth = 260;
    o.maxHeight = 260;
    o.dismissOnPick = true;
    o.clock = m_options.clock;
    // The popover has to exist before the list is built, because the list's onDismiss closes it
    // and the options are moved into the list.
    m_popover = new FilterablePopover(m_account);
    m_popover->setObjectName(QStringLiteral("rail-avatar-menu-popover"));
    // A guarded local copy lets the closure close the popover without going through the footer,
    // and do nothing when the popover is already gone.
    QPointer<FilterablePopover> popover = m_popover;
    o.onDismiss = [popover] {
        if (popover) popover->close();
    };
    m_menu = new FilterablePopoverMenuList(std::move(o));
    m_popover->setContent(m_menu);
    m_popover->present();
}

void RailAccountFooter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The shortened text depends on the width, so it is worked out again from the full name: a
    // wider rail brings back letters cut earlier.
    updateProfile();
}

// The height equals the minimum set in the constructor, so the two belong together when one
// changes.
QSize RailAccountFooter::sizeHint() const { return {260, 52}; }

void RailAccountFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background goes first, as it would otherwise cover the one-pixel line along the top
    // edge.
    painter.fillRect(rect(), RedesignPalette::sheet.resolve(this));
    painter.fillRect(QRect(0, 0, width(), 1), RedesignPalette::line.resolve(this));
}

} // namespace tolvane
