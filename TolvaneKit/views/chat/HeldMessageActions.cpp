/*
 * Builds a row of small buttons for a held message and runs the act behind them. The constructor
 * decides once which buttons exist; later only their texts change. A click on the fix or cancel
 * button enters run(), which holds m_busy until the awaited callback returns, and refreshLabels()
 * shows that state.
 */
#include "TolvaneKit/views/chat/HeldMessageActions.h"

#include "TolvaneKit/core/OwnedTask.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

namespace tolvane {

HeldMessageActions::HeldMessageActions(bool canClear, bool queued, std::function<void()> openTerminal, ChatHeldAct act,
                                       QWidget* parent)
    : QWidget(parent)
    , m_queued(queued)
    , m_act(std::move(act))
{
    setObjectName(QStringLiteral("held-message-actions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(6);
    // Appends to the row at once, so the order of the calls below is the order on screen.
    auto button = [this, row](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        QFont f = b->font();
        f.setWeight(QFont::DemiBold);
        f.setPointSizeF(f.pointSizeF() * 0.85);
        b->setFont(f);
        row->addWidget(b);
        return b;
    };
    // Being queued outweighs canClear: with both true there is no fix button and m_fix stays null.
    if (!queued && canClear) {
        m_fix = button(QStringLiteral("Fix and send"), QStringLiteral("held-clear-and-send"));
        connect(m_fix, &QPushButton::clicked, this, [this] { run(QStringLiteral("clear_and_send")); });
    }
    if (!queued && openTerminal) {
        QPushButton* open = button(QStringLiteral("Open terminal"), QStringLiteral("held-open-terminal"));
        connect(open, &QPushButton::clicked, this, [openTerminal] { openTerminal(); });
    }
    // Created in every case, so refreshLabels() can use m_cancel unchecked, unlike m_fix.
    m_cancel = button(queued ? QStringLiteral("Don't send") : QStringLiteral("Cancel this message"),
                      QStringLiteral("held-cancel"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { run(QStringLiteral("cancel")); });
    row->addStretch(1);
}

void HeldMessageActions::run(const QString& act)
{
    // Without a callback a click does nothing and m_busy stays empty, so no button gets stuck on a
    // busy text.
    if (m_busy || !m_act) return;
    m_busy = act;
    refreshLabels();
    OwnedTask::start(this, QStringLiteral("held message act"), [this, act, call = m_act](CancellationToken token) -> QCoro::Task<void> {
        co_await call(act);
        // Cancellation leaves the coroutine before m_busy and the labels are touched.
        token.throwIfCancelled();
        m_busy.reset();
        refreshLabels();
    });
}

void HeldMessageActions::refreshLabels()
{
    if (m_fix)
        m_fix->setText(m_busy == QStringLiteral("clear_and_send") ? QStringLiteral("Working…") : QStringLiteral("Fix and send"));
    // The idle text must match the one the constructor chose, or the button would change its
    // wording after an act.
    const QString idle = m_queued ? QStringLiteral("Don't send") : QStringLiteral("Cancel this message");
    m_cancel->setText(m_busy == QStringLiteral("cancel") ? QStringLiteral("Cancelling…") : idle);
}

} // namespace tolvane
