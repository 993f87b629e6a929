#pragma once
// The bar at the bottom of the session rail: the owner's avatar and display
// name as one button that opens the account menu ("Profile and avatar",
// "Account and devices", "Sign out"), and a gear that asks for the settings.
// The name is plain text: the profile's display name, or "Signed in" while
// there is no profile (an empty display name stays empty).
//
// A menu pick closes the menu first, then runs. The two settings rows leave
// "tolvane://settings/general/<tab>" waiting in the pending settings link,
// post it with "TolvaneOpenSettingsV2DeepLink", and only then emit
// `settingsRequested`; "Sign out" emits `signOutRequested`. The gear emits
// `settingsRequested` and nothing else.

#include "TolvaneKit/components/filterable/FilterableMenuAction.h"
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/filterable/FilterablePopoverMenuList.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

namespace tolvane {

class AccountAvatar;
class AccountProfileStore;
class Clock;
class DesignLabel;
class NotificationHub;
class RailSymbolButton;
class SettingsV2DeepLink;

class RailAccountFooter : public QWidget {
    Q_OBJECT
public:
    struct Options {
        /// The account's profile store; none: "Signed in" and the monogram.
        AccountProfileStore* profile = nullptr;
        /// Where settings links wait (not owned).
        SettingsV2DeepLink* settingsLink = nullptr;
        /// Where the link is posted; none: not posted.
        NotificationHub* hub = nullptr;
        Clock* clock = nullptr;
    };

    explicit RailAccountFooter(Options options, QWidget* parent = nullptr);

    /// The three menu rows.
    QList<FilterableMenuAction> accountMenuActions();
    /// "Signed in" without a profile, else the display name.
    QString nameText() const;

    QAbstractButton* accountButton() const { return m_account; }
    RailSymbolButton* gearButton() const { return m_gear; }
    AccountAvatar* avatar() const { return m_avatar; }
    bool isMenuPresented() const { return bool(m_popover); }
    FilterablePopover* popover() const { return m_popover; }
    FilterablePopoverMenuList* menu() const { return m_menu; }
    /// Opens the account menu (what a press on the account button does).
    void presentMenu();

    QSize sizeHint() const override;

Q_SIGNALS:
    void settingsRequested();
    void signOutRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void openSettingsTab(const QString& section, const QString& tab);
    void updateProfile();

    Options m_options;
    QAbstractButton* m_account = nullptr;
    AccountAvatar* m_avatar = nullptr;
    DesignLabel* m_name = nullptr;
    RailSymbolButton* m_gear = nullptr;
    QPointer<FilterablePopover> m_popover;
    QPointer<FilterablePopoverMenuList> m_menu;
};

} // namespace tolvane
