/*
 * Builds a block that shows one piece of callback text with buttons to copy it, read it in full
 * and, in some cases, post it to the server. Both public ways to make one end in the private
 * constructor, whose isURL flag picks the wording and, together with the client and the target,
 * decides whether the send button exists. A delivery runs as a task owned by the application, so
 * it works on copies and reaches the widget again only through a guarded pointer. A copy and an
 * accepted delivery both end in markCopied(), which changes the copy button for good.
 */
#include "TolvaneKit/views/signin/ProviderCallbackActions.h"

#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/signin/ProviderCallbackDelivery.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/views/chat/MessageTextSelectionSheet.h"
#include "TolvaneKit/views/signin/SignInActionRow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

ProviderCallbackActions::ProviderCallbackActions(QString address, std::optional<APIClient> client,
                                                 std::optional<SessionConversationTarget> target, Clipboard* clipboard,
                                                 QWidget* parent)
    : ProviderCallbackActions(std::move(address), true, std::move(client), std::move(target), clipboard, parent)
{
}

ProviderCallbackActions* ProviderCallbackActions::instruction(QString message, Clipboard* clipboard, QWidget* parent)
{
    // With isURL false and neither client nor target, the constructor skips the send button and
    // send() returns at once. The object comes from new, so without a parent the caller has to
    // delete it.
    return new ProviderCallbackActions(std::move(message), false, std::nullopt, std::nullopt, clipboard, parent);
}

ProviderCallbackActions::ProviderCallbackActions(QString text, bool isURL, std::optional<APIClient> client,
                                                 std::optional<SessionConversationTarget> target, Clipboard* clipboard,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_isURL(isURL)
    , m_client(std::move(client))
    , m_target(std::move(target))
    , m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("provider-callback-actions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_instruction = new QLabel(m_isURL ? QStringLiteral("Paste the complete callback URL into the waiting CLI.")
                                       : QStringLiteral("Complete this callback step in the waiting CLI."),
                               this);
    m_instruction->setObjectName(QStringLiteral("provider-callback-instruction"));
    m_instruction->setWordWrap(true);
    m_instruction->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_instruction);
    auto* shown = new SignInMonoText(m_text, this);
    shown->setObjectName(QStringLiteral("provider-callback-text"));
    column->addWidget(shown);

    auto* row = new SignInActionRow(this);
    m_copy = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Copy callback"), row);
    m_copy->setSymbol(QStringLiteral("doc.on.doc"));
    m_copy->setObjectName(QStringLiteral("provider-callback-copy"));
    m_copy->setAccessibleName(m_isURL ? QStringLiteral("Copy complete callback URL")
                                      : QStringLiteral("Copy complete callback instructions"));
    row->addButton(m_copy);
    m_full = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("View full callback"), row);
    m_full->setSymbol(QStringLiteral("arrow.up.left.and.arrow.down.right"));
    m_full->setObjectName(QStringLiteral("provider-callback-full"));
    m_full->setAccessibleName(m_isURL ? QStringLiteral("View complete callback URL")
                                      : QStringLiteral("View complete callback instructions"));
    row->addButton(m_full);
    // All three conditions must hold, else m_send stays null, so callers of sendButton() have to
    // check for null.
    if (m_isURL && m_client && m_target) {
        m_send = new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Send to waiting CLI"), row);
        m_send->setSymbol(QStringLiteral("paperplane"));
        m_send->setObjectName(QStringLiteral("provider-callback-send"));
        m_send->setAccessibleName(QStringLiteral("Send callback to waiting CLI"));
        row->addButton(m_send);
        connect(m_send, &QAbstractButton::clicked, this, &ProviderCallbackActions::send);
    }
    column->addWidget(row);
    connect(m_copy, &QAbstractButton::clicked, this, &ProviderCallbackActions::copy);
    connect(m_full, &QAbstractButton::clicked, this, [this] { MessageTextSelectionSheet::present(m_text, this); });
}

void ProviderCallbackActions::markCopied()
{
    // The change goes one way: nothing sets m_copied back, so later copies and deliveries return
    // here and the button keeps "Copied" and its checkmark.
    if (m_copied) return;
    m_copied = true;
    m_copy->setText(QStringLiteral("Copied"));
    m_copy->setSymbol(QStringLiteral("checkmark"));
}

void ProviderCallbackActions::copy()
{
    if (m_clipboard) {
        // The clearing write has to come first; in the other order the clipboard would end up
        // empty.
        m_clipboard->setText(QString());
        m_clipboard->setText(m_text);
    }
    markCopied();
}

void ProviderCallbackActions::send()
{
    // The same conditions as for the button are tested again because send() is public and can be
    // called without one. They also make the two dereferences below valid.
    if (!m_client || !m_target || !m_isURL) return;
    // QPointer turns null when the widget is destroyed, which the task tests before it touches the
    // widget.
    QPointer<ProviderCallbackActions> self(this);
    // Client, target and address are copied because the task may outlive the widget and its
    // members.
    const APIClient client = *m_client;
    const SessionConversationTarget target = *m_target;
    const QString address = m_text;
    // The request runs to its end even when the block leaves the screen.
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("provider callback delivery"),
                     [self, client, target, address](CancellationToken token) -> QCoro::Task<void> {
                         bool delivered = false;
                         // After the try block either delivered is true and failure is empty, or
                         // delivered is false and failure holds the reason, unless the task was
                         // cancelled.
                         std::optional<QString> failure;
                         try {
                             auto posting = ProviderCallbackDelivery::deliver(client, target, address, token);
                             const SessionCallbackReceipt receipt = co_await std::move(posting);
                             delivered = receipt.ok;
                             if (!delivered) failure = QStringLiteral("the server did not accept the callback");
                         } catch (...) {
                             const APIError error = APIError::from(std::current_exception());
                             // A cancelled delivery ends silently, with no log line and no
                             // deliveryFinished, so a listener can't count on one signal for each
                             // send.
                             if (error.kind() == APIError::Case::cancelled) co_return;
                             failure = error.errorDescription();
                         }
                         // Logging comes before the check of self, so a failure is recorded even
                         // when the widget is already gone.
                         if (failure) Log::failure(QStringLiteral("OAuth callback delivery failed: ") + *failure);
                         if (!self) co_return;
                         if (delivered) self->markCopied();
                         // The signal is the last use of self. The copy button is already updated
                         // when listeners run, and nothing here touches the widget after them.
                         Q_EMIT self->deliveryFinished(delivered);
                     });
}

} // namespace tolvane
