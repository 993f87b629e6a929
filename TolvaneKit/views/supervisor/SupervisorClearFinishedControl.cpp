/*
 * Offers clearing as two steps held in one flag, m_confirming. The buttons flip the flag and
 * apply() derives all texts and visibility from it, the count and the working flag. Confirming
 * merely emits clearRequested(); the clearing is done by the receiver, which reports the new count
 * through setInputs().
 */
#include "TolvaneKit/views/supervisor/SupervisorClearFinishedControl.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SupervisorClearFinishedControl::SupervisorClearFinishedControl(qint64 count, bool isWorking, QWidget* parent)
    : QWidget(parent)
    , m_count(count)
    , m_isWorking(isWorking)
{
    setObjectName(QStringLiteral("supervisor-clear-finished"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_countLine = new QLabel(this);
    m_countLine->setObjectName(QStringLiteral("supervisor-finished-count"));
    // Taken from the label's own font, so family and weight stay as inherited; the explanation
    // below uses the same font.
    QFont caption = m_countLine->font();
    caption.setPixelSize(11);
    m_countLine->setFont(caption);
    column->addWidget(m_countLine);
    m_clear = new QPushButton(this);
    m_clear->setObjectName(QStringLiteral("supervisor-clear-finished-button"));
    column->addWidget(m_clear, 0, Qt::AlignLeft);
    m_explanation = new QLabel(QStringLiteral("Pending approvals and approvals already granted but not yet run will stay."), this);
    m_explanation->setFont(caption);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    m_confirmRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_confirmRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_confirm = new QPushButton(m_confirmRow);
    m_confirm->setObjectName(QStringLiteral("supervisor-clear-finished-confirm"));
    m_confirm->setProperty("destructive", true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_confirmRow);
    m_cancel->setObjectName(QStringLiteral("supervisor-clear-finished-cancel"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    row->addWidget(m_confirm);
    row->addWidget(m_cancel);
    row->addStretch(1);
    column->addWidget(m_confirmRow);
    // Opens the question only; nothing is requested yet.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_confirming = true;
        apply();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_confirming = false;
        apply();
    });
    // The flag stays set after the request, so the question remains, locked while working, until a
    // changed count or "Cancel" ends it.
    connect(m_confirm, &QPushButton::clicked, this, &SupervisorClearFinishedControl::clearRequested);
    apply();
}

// The comparison has to come before m_count is overwritten. If the owner is asked to confirm 3 and
// the count becomes 4, the question closes, so a number that changed unseen cannot be confirmed. A
// change of the working flag alone leaves it open.
void SupervisorClearFinishedControl::setInputs(qint64 count, bool isWorking)
{
    if (count != m_count) m_confirming = false;
    m_count = count;
    m_isWorking = isWorking;
    apply();
}

void SupervisorClearFinishedControl::apply()
{
    // The control governs its own visibility here, so a show() or hide() from outside lasts until
    // the next apply.
    setVisible(m_count >= 1);
    const QString n = QString::number(m_count);
    // 1 gives "1 finished approval", 3 gives "3 finished approvals".
    m_countLine->setText(n + QStringLiteral(" finished approval") + (m_count == 1 ? QString() : QStringLiteral("s")));
    m_clear->setText(QStringLiteral("Clear finished (") + n + QLatin1Char(')'));
    // Read back from the button, so it must follow setText() or it would announce the previous
    // count.
    m_clear->setAccessibleName(m_clear->text());
    m_confirm->setText(QStringLiteral("Confirm clearing ") + n);
    m_confirm->setAccessibleName(m_confirm->text());
    // The first button and the confirmation (explanation and row) exclude each other, so there is
    // one step on screen at a time.
    m_clear->setVisible(!m_confirming);
    m_clear->setEnabled(!m_isWorking);
    m_explanation->setVisible(m_confirming);
    m_confirmRow->setVisible(m_confirming);
    m_confirm->setEnabled(!m_isWorking);
    m_cancel->setEnabled(!m_isWorking);
}

} // namespace tolvane
