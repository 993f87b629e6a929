#include "TolvaneMac/window/MacSessionConversationView.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/chat/SessionConversationSendRequest.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/drafts/SessionDraftSubmission.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneMac/window/TabSurfaceContext.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

SessionConversationTarget conversationTarget(const SessionAccessTarget& target)
{
    return SessionConversationTarget{target.machine.rawValue, target.cli.rawValue, target.sessionID};
}

} // namespace

// ---- Model ------------------------------------------------------------------------

void ConversationEventsModel::setStore(SessionConversationStore* store)
{
    m_store = store;
    if (m_store)
        connect(m_store, &SessionConversationStore::changed, this, [this](SessionConversationStore::Field field) {
            if (field == SessionConversationStore::Field::contentRevision) reload();
        });
    reload();
}

void ConversationEventsModel::reload()
{
    beginResetModel();
    m_rows = m_store ? int(m_store->events().size()) : 0;
    endResetModel();
}

int ConversationEventsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QString ConversationEventsModel::rowText(int row) const
{
    if (!m_store || row < 0 || row >= m_store->events().size()) return {};
    const SessionConversationEvent& event = m_store->events().at(row);
    const QString body = event.displayContent.value_or(event.content.value_or(QString()));
    if (event.receipt) return QStringLiteral("    \u2713 ") + SessionConversationStore::receiptText(*event.receipt);
    if (event.type.startsWith(QLatin1String("user"))) return QStringLiteral("You: ") + body;
    if (event.type.startsWith(QLatin1String("assistant"))) return QStringLiteral("Assistant: ") + body;
    if (event.type.startsWith(QLatin1String("tool"))) return QStringLiteral("    \u2022 ") + body;
    return (event.type.isEmpty() ? event.source : event.type) + QStringLiteral(": ") + body;
}

QVariant ConversationEventsModel::data(const QModelIndex& index, int role) const
{
    if (!m_store || !index.isValid() || index.row() >= m_store->events().size()) return {};
    const SessionConversationEvent& event = m_store->events().at(index.row());
    switch (role) {
    case Qt::DisplayRole: return rowText(index.row());
    case EventIDRole: return event.eventID;
    case SourceRole: return event.source;
    case TypeRole: return event.type;
    default: return {};
    }
}

// ---- View ---------------------------------------------------------------------------

MacSessionConversationView::MacSessionConversationView(SessionAccessTarget target, const APIClient& client,
                                                       TabSurfaceContext* context, QWidget* parent)
    : QWidget(parent)
    , m_target(std::move(target))
    , m_context(context)
{
    setObjectName(QStringLiteral("session-conversation-view"));
    m_store = std::dynamic_pointer_cast<SessionConversationStore>(
        SessionConversationWorkspaceRegistry::shared().store(client, conversationTarget(m_target)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(12, 6, 12, 6);
    auto* title = new QLabel(m_target.title, this);
    title->setObjectName(QStringLiteral("conversation-title"));
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    bar->addWidget(title, 1);
    auto* terminal = new QPushButton(QStringLiteral("Terminal"), this);
    terminal->setObjectName(QStringLiteral("conversation-open-terminal"));
    connect(terminal, &QPushButton::clicked, this, &MacSessionConversationView::openTerminalRequested);
    bar->addWidget(terminal);
    layout->addLayout(bar);

    m_model = new ConversationEventsModel(this);
    m_model->setStore(m_store.get());
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("conversation-rows"));
    m_list->setModel(m_model);
    m_list->setWordWrap(true);
    m_list->setUniformItemSizes(false);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_list, 1);
    connect(m_model, &QAbstractItemModel::modelReset, m_list, &QListView::scrollToBottom);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("conversation-notice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(12, 4, 12, 4);
    layout->addWidget(m_notice);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("conversation-send-field"));
    m_field->setPlaceholderText(QStringLiteral("Message"));
    connect(m_field, &QLineEdit::returnPressed, this, &MacSessionConversationView::submit);
    auto* fieldRow = new QHBoxLayout();
    fieldRow->setContentsMargins(12, 6, 12, 10);
    fieldRow->addWidget(m_field);
    layout->addLayout(fieldRow);

    if (m_store) {
        connect(m_store.get(), &SessionConversationStore::changed, this, [this](SessionConversationStore::Field field) {
            using F = SessionConversationStore::Field;
            if (field == F::deliveryNotice || field == F::error) updateNotice();
        });
    }
    updateNotice();
    if (m_context) connect(m_context, &TabSurfaceContext::changed, this, &MacSessionConversationView::follow);
    follow();
}

MacSessionConversationView::~MacSessionConversationView()
{
    if (m_active) SessionConversationWorkspaceRegistry::shared().deactivate(m_store, m_holder);
}

void MacSessionConversationView::follow()
{
    const bool wanted = m_store && m_context && m_context->conversationTabActive();
    if (wanted == m_active) return;
    m_active = wanted;
    std::shared_ptr<ConversationWorkspaceStore> store = m_store;
    if (!wanted) {
        SessionConversationWorkspaceRegistry::shared().deactivate(store, m_holder);
        return;
    }
    const QUuid holder = m_holder;
    OwnedTask::start(this, QStringLiteral("conversation activation"), [store, holder](CancellationToken) {
        return SessionConversationWorkspaceRegistry::shared().activate(store, holder);
    });
}

void MacSessionConversationView::updateNotice()
{
    QString text;
    if (!m_store) text = QStringLiteral("Conversation unavailable: no conversation store.");
    else if (m_store->deliveryNotice()) text = *m_store->deliveryNotice();
    else if (m_store->error()) text = *m_store->error();
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

void MacSessionConversationView::submit()
{
    const QString text = m_field->text().trimmed();
    if (text.isEmpty()) return;
    if (text.startsWith(QLatin1Char('/'))) {
        m_field->clear();
        Q_EMIT terminalInput(text + QLatin1Char('\r'));
        return;
    }
    if (!m_store || m_store->isSending()) return;
    m_field->clear();
    // Recorded in the session's outbox before it is posted, so it survives a crash.
    SessionDraftSubmission submission;
    submission.requestID = SessionConversationSendRequest::freshClientEventID();
    submission.target = conversationTarget(m_target);
    submission.revision = QUuid::createUuid();
    submission.text = text;
    std::shared_ptr<SessionConversationStore> store = m_store;
    OwnedTask::start(this, QStringLiteral("conversation send"), [store, text, submission](CancellationToken) -> QCoro::Task<void> {
        auto sending = store->send(text, submission, false);
        co_await std::move(sending);
    });
}

} // namespace tolvane
