/*
 * Lays out the header bar and turns presses on its buttons into signals or popovers. The title,
 * subtitle and status are kept here so that each setter can change one and pass all three on to
 * the title button. Whether a popover is open is read from its visibility and not from a flag.
 * Opening is announced by the setters, closing only by the popover's dismissed signal, so every
 * way of closing takes the same path.
 */
#include "TolvaneKit/views/header/SessionHeaderShell.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/rail/SessionRoundButton.h"
#include "TolvaneKit/telemetry/TelemetryTapTag.h"
#include "TolvaneKit/views/header/SessionHeaderPopover.h"
#include "TolvaneKit/views/header/SessionHeaderTitleButton.h"

#include <QtWidgets/QHBoxLayout>

namespace tolvane {

SessionHeaderShell::SessionHeaderShell(Content content, QWidget* parent)
    : QWidget(parent)
    , m_title(content.title)
    , m_subtitle(content.subtitle)
    , m_status(content.status)
    , m_hasMoreAction(content.hasMoreAction)
{
    setObjectName(QStringLiteral("session-header-shell"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);

    m_left = new SessionRoundButton(content.leftSystemImage, content.leftLabel, QStringLiteral("session-header-left"),
                                    this);
    connect(m_left, &QAbstractButton::clicked, this, &SessionHeaderShell::leftPressed);
    TelemetryTapTag::set(m_left, QStringLiteral("session-header-left"), QStringLiteral("button"), QStringLiteral("Sessions"));

    m_titleButton = new SessionHeaderTitleButton(content.logo, content.clock, this);
    m_titleButton->setTexts(m_title, m_subtitle, m_status);
    TelemetryTapTag::set(m_titleButton, QStringLiteral("session-header-title-button"), QStringLiteral("button"), QStringLiteral("Session title"));

    // Must exist before the pill, which receives it, and before the menu popover, which is
    // anchored to it.
    m_more = SessionPillButton::moreGlyph();
    m_more->setObjectName(QStringLiteral("session-header-actions"));
    m_more->setToolTip(QStringLiteral("Session actions"));
    m_more->setAccessibleName(QStringLiteral("Session actions"));
    TelemetryTapTag::set(m_more, QStringLiteral("session-header-actions"), QStringLiteral("button"), QStringLiteral("Session actions"));
    m_pill = new SessionHeaderPill(content.mode, content.railToggle, m_more, this);
    connect(m_pill, &SessionHeaderPill::modePressed, this, &SessionHeaderShell::modePressed);

    // The popovers' content exists from the start, not only while open.
    m_titlePopover = new SessionHeaderPopover(content.titleSheet, RedesignPalette::sheet, m_titleButton);
    m_titlePopover->setObjectName(QStringLiteral("session-header-title-popover"));
    m_menuPopover = new SessionHeaderPopover(content.menu, RedesignPalette::popover, m_more);
    m_menuPopover->setObjectName(QStringLiteral("session-header-menu-popover"));

    // Asks for open and does not toggle; if the popover is already visible the setter returns at
    // once.
    connect(m_titleButton, &QAbstractButton::clicked, this, [this] { setTitleSheetShown(true); });
    // The one place that reports the title popover's closing, with the state change first and the
    // dismissal second.
    connect(m_titlePopover, &SessionHeaderPopover::dismissed, this, [this] {
        Q_EMIT titleSheetShownChanged(false);
        Q_EMIT titleSheetDismissed();
    });
    // The host's action replaces the menu for this button only; setMenuShown(true) still opens the
    // popover when the host calls it.
    connect(m_more, &QAbstractButton::clicked, this, [this] {
        if (m_hasMoreAction) Q_EMIT moreRequested();
        else setMenuShown(true);
    });
    connect(m_menuPopover, &SessionHeaderPopover::dismissed, this, [this] { Q_EMIT menuShownChanged(false); });

    row->addWidget(m_left, 0, Qt::AlignVCenter);
    // The title button alone has a stretch factor, so it takes up the width the left button and
    // the pill leave.
    row->addWidget(m_titleButton, 1, Qt::AlignVCenter);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    refreshTitle();
}

void SessionHeaderShell::refreshTitle() { m_titleButton->setTexts(m_title, m_subtitle, m_status); }

void SessionHeaderShell::setTitle(const QString& title)
{
    m_title = title;
    refreshTitle();
}

void SessionHeaderShell::setSubtitle(const QString& subtitle)
{
    m_subtitle = subtitle;
    refreshTitle();
}

void SessionHeaderShell::setStatus(const std::optional<SessionActivity>& status)
{
    m_status = status;
    refreshTitle();
}

void SessionHeaderShell::setLeftLabel(const QString& label)
{
    m_left->setLabel(label);
}

void SessionHeaderShell::setMode(std::optional<SessionPillSegment> mode) { m_pill->setMode(std::move(mode)); }

void SessionHeaderShell::setAnimating(bool animating) { m_titleButton->setAnimating(animating); }

// Visibility is the state itself, so a popup closed by a press outside needs no flag reset.
bool SessionHeaderShell::isTitleSheetShown() const { return m_titlePopover->isVisible(); }

void SessionHeaderShell::setTitleSheetShown(bool shown)
{
    // Asking for the current state does nothing, so a repeated call neither reopens the popover
    // nor sends its signal twice.
    if (shown == isTitleSheetShown()) return;
    if (shown) {
        m_titlePopover->open();
        Q_EMIT titleSheetShownChanged(true);
    } else {
        // No signal is sent here: hiding raises dismissed, whose handler sends it. Emitting here
        // too would report one close twice.
        m_titlePopover->hide();
    }
}

bool SessionHeaderShell::isMenuShown() const { return m_menuPopover->isVisible(); }

// Works like setTitleSheetShown(): the opening is announced here and the closing by the dismissed
// handler.
void SessionHeaderShell::setMenuShown(bool shown)
{
    if (shown == isMenuShown()) return;
    if (shown) {
        m_menuPopover->open();
        Q_EMIT menuShownChanged(true);
    } else {
        m_menuPopover->hide();
    }
}

} // namespace tolvane
