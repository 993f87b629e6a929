/*
 * Shows one line of session usage figures, fed by a poll that the bar starts when it is shown and
 * stops when it is hidden. When the poll's store reports a change, refresh() copies the figures
 * into the label, the tooltip, the accessible name and the popover's text. The summary kept there
 * also decides whether a click opens the popover. A new target goes straight to the poll, and the
 * line follows once the store signals.
 */
#include "TolvaneKit/views/header/SessionUsageBarView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/usage/SessionUsagePoll.h"
#include "TolvaneKit/stores/usage/SessionUsageStore.h"
#include "TolvaneKit/views/header/SessionHeaderPopover.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SessionUsageBarView::SessionUsageBarView(APIClient client, SessionConversationTarget target,
                                         SceneActivitySource* scene, Clock* clock, QWidget* parent)
    : QWidget(parent)
    , m_poll(new SessionUsagePoll(std::move(client), std::move(target), scene, clock, this))
    , m_line(new QLabel(this))
{
    setObjectName(QStringLiteral("session-usage-bar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_line, 0, Qt::AlignLeft);
    m_line->setFont(DesignFont::caption2());
    m_line->setTextFormat(Qt::PlainText);
    m_line->setWordWrap(false);
    // Lets the mouse through the label, so a click on the text reaches the bar's own
    // mouseReleaseEvent().
    m_line->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(12, 12, 12, 12);
    m_breakdown = new QLabel(content);
    m_breakdown->setObjectName(QStringLiteral("session-usage-breakdown"));
    m_breakdown->setTextFormat(Qt::PlainText);
    m_breakdown->setFont(DesignFont::callout());
    contentLayout->addWidget(m_breakdown);
    m_popover = new SessionHeaderPopover(content, RedesignPalette::popover, this);

    Appearance::follow(this, [this] {
        QPalette p = m_line->palette();
        p.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
        m_line->setPalette(p);
    });
    connect(&m_poll->store(), &SessionUsageStore::usageChanged, this, [this] { refresh(); });
    // Sets the starting state before any signal arrives. This call counts too, so refreshCount()
    // starts at 1.
    refresh();
}

QString SessionUsageBarView::summary() const { return m_fullSummary; }

bool SessionUsageBarView::isBreakdownShown() const { return m_popover->isVisible(); }

void SessionUsageBarView::setTarget(SessionConversationTarget target) { m_poll->setTarget(std::move(target)); }

void SessionUsageBarView::refresh()
{
    ++m_refreshes;
    const auto& usage = m_poll->store().usage();
    if (!usage) {
        m_fullSummary.clear();
        m_line->clear();
        // Only the label is hidden; the bar itself stays shown at height 0. Hiding the bar would
        // run hideEvent() and stop the poll that has to bring the next figures.
        m_line->hide();
        setToolTip({});
        setAccessibleName({});
        m_popover->hide();
        setFixedHeight(0);
        return;
    }
    m_fullSummary = usage->summary();
    m_line->setText(m_fullSummary);
    m_line->show();
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    setFixedHeight(m_line->sizeHint().height());
    // Escaping must come before the line breaks are put in, or the inserted tags would be escaped
    // as well: "a<b\nc" becomes "a&lt;b<br>c".
    setToolTip(usage->breakdown().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    setAccessibleName(QStringLiteral("Session usage: ") + m_fullSummary);
    m_breakdown->setText(usage->breakdown());
}

void SessionUsageBarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_poll->start();
}

void SessionUsageBarView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_poll->stop();
}

void SessionUsageBarView::mouseReleaseEvent(QMouseEvent* event)
{
    // An empty summary means there are no figures, so there is no breakdown to open.
    if (event->button() == Qt::LeftButton && !m_fullSummary.isEmpty()) m_popover->open();
    QWidget::mouseReleaseEvent(event);
}

} // namespace tolvane
