#pragma once
// The bar at the top of every session surface. From left to right: the round
// left button (on the desktop the session list's toggle), the title button
// (logo, title, chevron, status dot and subtitle) that opens the title
// popover, and the header pill: the mode segment, the side-panel toggle when
// the host gives one, and the more button. The shell knows nothing of the
// surface below it: the host gives texts, the activity and three pieces of
// content (logo, title-sheet content, menu content), made once with the shell.
//
// Outputs are signals: `leftPressed`, `modePressed`, `moreRequested` (only
// when the host runs its own more action: the menu popover then never opens
// from the button), `titleSheetDismissed` (once per close of the title
// popover). Both popovers are `Qt::Popup` frames; the host may open and close
// them (`setTitleSheetShown`, `setMenuShown`).

#include "TolvaneKit/components/rail/SessionHeaderPill.h"
#include "TolvaneKit/models/sessionactions/SessionActivity.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace tolvane {

class Clock;
class SessionHeaderPopover;
class SessionHeaderTitleButton;
class SessionRoundButton;

class SessionHeaderShell : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString title;
        QString subtitle;
        std::optional<SessionActivity> status;
        QString leftSystemImage = QStringLiteral("sidebar.left");
        QString leftLabel;
        std::optional<SessionPillSegment> mode;
        /// The more button runs the host's action (`moreRequested`) instead of
        /// opening the menu popover.
        bool hasMoreAction = false;
        /// Owned by the shell from here on; each may be null.
        QWidget* logo = nullptr;
        QWidget* titleSheet = nullptr;
        QWidget* menu = nullptr;
        /// The pill's side-panel toggle, when the host has a side panel.
        QWidget* railToggle = nullptr;
        Clock* clock = nullptr;
    };

    explicit SessionHeaderShell(Content content, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setStatus(const std::optional<SessionActivity>& status);
    void setLeftLabel(const QString& label);
    void setMode(std::optional<SessionPillSegment> mode);
    /// Whether the subtitle shimmer and the working dot may move.
    void setAnimating(bool animating);

    bool isTitleSheetShown() const;
    void setTitleSheetShown(bool shown);
    bool isMenuShown() const;
    void setMenuShown(bool shown);

    SessionRoundButton* leftButton() const { return m_left; }
    SessionHeaderTitleButton* titleButton() const { return m_titleButton; }
    SessionHeaderPill* pill() const { return m_pill; }
    SessionPillButton* moreButton() const { return m_more; }
    SessionHeaderPopover* titleSheetPopover() const { return m_titlePopover; }
    SessionHeaderPopover* menuPopover() const { return m_menuPopover; }

Q_SIGNALS:
    void leftPressed();
    void modePressed(const QString& id);
    void moreRequested();
    void titleSheetDismissed();
    void titleSheetShownChanged(bool shown);
    void menuShownChanged(bool shown);

private:
    void refreshTitle();

    QString m_title;
    QString m_subtitle;
    std::optional<SessionActivity> m_status;
    bool m_hasMoreAction;
    SessionRoundButton* m_left;
    SessionHeaderTitleButton* m_titleButton;
    SessionPillButton* m_more;
    SessionHeaderPill* m_pill;
    SessionHeaderPopover* m_titlePopover;
    SessionHeaderPopover* m_menuPopover;
};

} // namespace tolvane
