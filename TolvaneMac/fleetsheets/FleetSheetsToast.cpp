/*
 * Shows one notice at a time and hides it after a timed wait or a click. show() fills the labels,
 * sizes and raises the frame, emits placementChanged and starts the wait. dismiss() hides the
 * frame and emits the signal again, so the window can place its overlays anew.
 */
#include "TolvaneMac/fleetsheets/FleetSheetsToast.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

FleetSheetsToast::FleetSheetsToast(Clock& clock, QWidget* parent)
    : QFrame(parent)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("fleet-sheets-toast"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setWeight(QFont::DemiBold);
    m_title->setFont(bold);
    column->addWidget(m_title);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("fleet-sheets-toast-text"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setMaximumWidth(360);
    column->addWidget(m_text);
    QFrame::hide();
}

QString FleetSheetsToast::title() const
{
    return m_title->text();
}

QString FleetSheetsToast::text() const
{
    return m_text->text();
}

void FleetSheetsToast::show(const QString& title, const QString& text)
{
    m_title->setText(title);
    m_text->setText(text);
    setAccessibleName(title + QStringLiteral(": ") + text);
    adjustSize();
    QFrame::show();
    raise();
    Q_EMIT placementChanged();
    // The old wait has to stop first: with notices at 0 and 4 seconds, it would otherwise hide the
    // second one after 2 seconds. The fresh token ties the next wait to this notice.
    m_timer.cancel();
    m_timer = CancellationToken();
    Clock* clock = &m_clock;
    OwnedTask::start(
        this, QStringLiteral("fleet sheets notice"),
        [this, clock](CancellationToken token) -> QCoro::Task<void> {
            auto wait = clock->sleepFor(shownForMs, token);
            co_await std::move(wait);
            // Keeps a cancelled wait from hiding a newer notice.
            token.throwIfCancelled();
            dismiss();
        },
        m_timer);
}

void FleetSheetsToast::mousePressEvent(QMouseEvent*)
{
    m_timer.cancel();
    dismiss();
}

void FleetSheetsToast::dismiss()
{
    QFrame::hide();
    Q_EMIT placementChanged();
}

} // namespace tolvane
