/*
 * Builds a one-field reply form and sends its text through the shared PushReplySender. The button
 * and the Return key both lead to send(), which locks the form, awaits the sender's result and
 * then either emits sent() or shows the failure and unlocks the form. m_sending marks the time
 * between, and updateSend() derives the button's state from it and the text. The form does not
 * close itself: its owner acts on sent() and cancelled().
 */
#include "TolvaneMac/notifications/NotificationReplyDialog.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/ConsolePrimaryButton.h"
#include "TolvaneKit/components/ConsoleSecondaryButton.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneMac/notifications/PushReplySender.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

QString NotificationReplyDialog::heading(const QString& title)
{
    // A title "Build" gives "Reply to Build"; an empty one gives "Reply to the session".
    return QStringLiteral("Reply to ") + (title.isEmpty() ? QStringLiteral("the session") : title);
}

NotificationReplyDialog::NotificationReplyDialog(PushReplyTarget target, PushReplySender& sender, QWidget* parent)
    : QWidget(parent)
    , m_target(std::move(target))
    , m_sender(sender)
{
    setObjectName(QStringLiteral("notification-reply"));
    setAccessibleName(QStringLiteral("Reply to a notification"));
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(10);

    QLabel* title = wrappedLabel(heading(m_target.title), DesignFont::headline(), nullptr, this);
    title->setObjectName(QStringLiteral("notification-reply-title"));
    title->setAccessibleName(title->text());
    layout->addWidget(title);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("notification-reply-field"));
    m_field->setAccessibleName(QStringLiteral("Reply"));
    m_field->setPlaceholderText(QStringLiteral("Message the session…"));
    layout->addWidget(m_field);

    m_error = wrappedLabel(QString(), DesignFont::callout(), &ConsolePalette::danger, this);
    m_error->setObjectName(QStringLiteral("notification-reply-error"));
    m_error->setAccessibleName(QStringLiteral("Reply error"));
    // Hidden until a send fails, so the empty label takes no room in the layout.
    m_error->hide();
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new ConsoleSecondaryButton(QStringLiteral("Cancel"), 1, this);
    cancel->setObjectName(QStringLiteral("notification-reply-cancel"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    buttons->addWidget(cancel);
    m_send = new ConsolePrimaryButton(QStringLiteral("Send"), this);
    m_send->setObjectName(QStringLiteral("notification-reply-send"));
    m_send->setAccessibleName(QStringLiteral("Send"));
    buttons->addWidget(m_send);
    layout->addLayout(buttons);

    connect(cancel, &QAbstractButton::clicked, this, &NotificationReplyDialog::cancelled);
    connect(m_send, &QAbstractButton::clicked, this, &NotificationReplyDialog::send);
    // Return calls send() directly, past the button's enabled state, which is why send() repeats
    // the checks of updateSend().
    connect(m_field, &QLineEdit::returnPressed, this, &NotificationReplyDialog::send);
    connect(m_field, &QLineEdit::textChanged, this, &NotificationReplyDialog::updateSend);
    // textChanged has not fired yet, so this call is what turns the button off for the empty
    // field.
    updateSend();
    m_field->setFocus();
}

void NotificationReplyDialog::updateSend()
{
    // Trimming serves the test alone: a field of three spaces keeps the button off, while " yes "
    // turns it on and is passed to the action with its spaces.
    m_send->setEnabled(!m_sending && !m_field->text().trimmed().isEmpty());
}

void NotificationReplyDialog::send()
{
    if (m_sending || m_field->text().trimmed().isEmpty()) return;
    const PushReplyAction action =
        PushReplyAction::make(QString::fromLatin1(PushReplyCategories::reply), m_field->text(), m_target.session, PushTapRoute{});
    // Set before updateSend() so that the button goes off, and it makes a second Return during the
    // wait do nothing.
    m_sending = true;
    m_error->hide();
    m_field->setReadOnly(true);
    updateSend();
    // The user can close the dialog while the send is under way, so the coroutine reaches it
    // through a guarded pointer and keeps its own copies of the action and title.
    QPointer<NotificationReplyDialog> self(this);
    PushReplySender* sender = &m_sender;
    const QString title = m_target.title;
    // The sender, not the dialog, is given as the task's owner, because the dialog may be the
    // shorter-lived of the two.
    OwnedTask::start(sender, QStringLiteral("notification reply"), [self, sender, action, title](CancellationToken) -> QCoro::Task<void> {
        auto handling = sender->handle(action, title);
        const std::optional<QString> failure = co_await std::move(handling);
        // With the dialog gone there is no form to update, and the sender has already dealt with a
        // failure itself.
        if (!self) co_return;
        self->m_sending = false;
        self->m_field->setReadOnly(false);
        if (!failure) {
            Q_EMIT self->sent();
            co_return;
        }
        self->m_error->setText(*failure);
        self->m_error->show();
        // m_sending is false again by now, so Send comes back on for the kept text and the user
        // can retry.
        self->updateSend();
    });
}

} // namespace tolvane
