/*
 * Asks whether to restart a session that is busy and reports the answer through two signals. It
 * neither restarts anything nor closes itself: the owner connects to restartAnyway and cancelled
 * and does both. The constructor holds all the logic, since the widget has no state that changes
 * later.
 */
#include "TolvaneKit/views/continuity/SessionRestartBusyConfirm.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/InlineConfirmButton.h"
#include "TolvaneKit/models/sessionactions/SessionRestartOutcome.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SessionRestartBusyConfirm::SessionRestartBusyConfirm(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("session-action-restart-busy"));
    // The accessible name is the same question that the label shows, so a screen reader announces
    // what is being asked.
    setAccessibleName(SessionRestartBusy::question());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 8);
    layout->setSpacing(8);
    auto* question = new QLabel(SessionRestartBusy::question(), this);
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    question->setFont(DesignFont::callout());
    QPalette palette = question->palette();
    // The palette takes a concrete colour, so the named one is resolved against this widget first.
    palette.setColor(QPalette::WindowText, ConsolePalette::muted.resolve(this));
    question->setPalette(palette);
    layout->addWidget(question);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* anyway = new InlineConfirmButton(InlineConfirmButton::Kind::destructive, QStringLiteral("Restart anyway"), this);
    anyway->setObjectName(QStringLiteral("session-action-restart-anyway"));
    auto* cancel = new InlineConfirmButton(InlineConfirmButton::Kind::neutral, QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("session-action-restart-cancel"));
    buttons->addWidget(anyway);
    buttons->addWidget(cancel);
    // The stretch takes the spare width and keeps both buttons at the leading edge.
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_anyway = anyway;
    m_cancel = cancel;
    // Clicks are forwarded signal to signal, with no slot in between.
    connect(anyway, &QAbstractButton::clicked, this, &SessionRestartBusyConfirm::restartAnyway);
    connect(cancel, &QAbstractButton::clicked, this, &SessionRestartBusyConfirm::cancelled);
}

} // namespace tolvane
