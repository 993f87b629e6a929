/*
 * Routes what the owner types to the terminal or the conversation store, and mirrors the store's
 * notices above the field. Return runs submit, which emits terminalInput for a slash command or
 * starts an asynchronous send for other text. Store changes run updateNotice, which recomputes the
 * line from the store's current state. Without a store, slash commands still go out and other text
 * stays in the field.
 */
#include "TolvaneMac/window/ConversationSendBar.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/chat/SessionConversationSendRequest.h"
#include "TolvaneKit/models/drafts/SessionDraftSubmission.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"

#include <QtCore/QUuid>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

ConversationSendBar::ConversationSendBar(SessionConversationTarget target, std::shared_ptr<SessionConversationStore> store,
                                         QWidget* parent)
    : QWidget(parent)
    , m_target(std::move(target))
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("conversation-send-bar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("conversation-notice"));
    // Message text is shown literally; a label left to detect the format could render markup in
    // it.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(12, 4, 12, 4);
    layout->addWidget(m_notice);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("conversation-send-field"));
    m_field->setPlaceholderText(QStringLiteral("Message"));
    connect(m_field, &QLineEdit::returnPressed, this, &ConversationSendBar::submit);
    auto* fieldRow = new QHBoxLayout();
    fieldRow->setContentsMargins(12, 6, 12, 10);
    fieldRow->addWidget(m_field);
    layout->addLayout(fieldRow);

    if (m_store) {
        connect(m_store.get(), &SessionConversationStore::changed, this, [this](SessionConversationStore::Field field) {
            using F = SessionConversationStore::Field;
            if (field == F::deliveryNotice || field == F::deliveryNoticeIsRoutineConfirmation || field == F::loadProgress)
                updateNotice();
        });
    }
    // The signal reports later changes only, so the state at construction is read once here,
    // including a missing store.
    updateNotice();
}

void ConversationSendBar::updateNotice()
{
    // Other errors show in the transcript column; the load failure and the
    // delivery notice are this line's.
    QString text;
    if (!m_store) text = QStringLiteral("Conversation unavailable: no conversation store.");
    else if (const std::optional<QString> notice = m_store->visibleDeliveryNotice()) text = *notice;
    else if (m_store->loadProgress().failureMessage) text = *m_store->loadProgress().failureMessage;
    m_notice->setText(text);
    // A hidden label takes no room in the layout, so an empty notice leaves no gap.
    m_notice->setVisible(!text.isEmpty());
}

void ConversationSendBar::submit()
{
    const QString text = m_field->text().trimmed();
    if (text.isEmpty()) return;
    // Tested before the store, so a command goes out even while a send is running. Trimming came
    // first: "  /help " leaves as "/help" plus a carriage return.
    if (text.startsWith(QLatin1Char('/'))) {
        m_field->clear();
        Q_EMIT terminalInput(text + QLatin1Char('\r'));
        return;
    }
    // Returning before the field is cleared keeps the typed text for another try.
    if (!m_store || m_store->isSending()) return;
    m_field->clear();
    // Recorded in the session's outbox before it is posted, so it survives a crash.
    SessionDraftSubmission submission;
    submission.requestID = SessionConversationSendRequest::freshClientEventID();
    submission.target = m_target;
    submission.revision = QUuid::createUuid();
    submission.text = text;
    // The closure gets its own reference to the store and copies of the text and submission, so it
    // reads none of the bar's members.
    std::shared_ptr<SessionConversationStore> store = m_store;
    OwnedTask::start(this, QStringLiteral("conversation send"), [store, text, submission](CancellationToken) -> QCoro::Task<void> {
        auto sending = store->send(text, submission, false);
        co_await std::move(sending);
    });
}

} // namespace tolvane
