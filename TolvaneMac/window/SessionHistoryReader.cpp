/*
 * Loads a session's recorded conversation into a read-only text view, page by page. The
 * constructor builds the widgets, then start() makes the store, connects to it and launches a
 * cancellable task that calls refresh() until no more history is reported. The text does not come
 * back through the task: followStore() reacts to the store's changed events, runs them through the
 * text builder and updates the view. render() derives labels and buttons from the store, the
 * builder and the two flags, so it has to run after these change.
 */
#include "TolvaneMac/window/SessionHistoryReader.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"

#include <QtGui/QTextCursor>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorotimer.h>

namespace tolvane {

namespace {

QLabel* historyReaderLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

SessionHistoryReader::SessionHistoryReader(APIClient client, SessionConversationTarget target, Clipboard* clipboard,
                                           QWidget* parent)
    : QWidget(parent), m_client(std::move(client)), m_target(std::move(target)), m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("session-history-reader"));
    setMinimumSize(620, 620);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    auto* bar = new QHBoxLayout();
    auto* heading = new QLabel(QStringLiteral("Read history"), this);
    heading->setObjectName(QStringLiteral("history-title"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading->setFont(headingFont);
    bar->addWidget(heading, 1);
    m_copy = new QPushButton(QStringLiteral("Copy all"), this);
    m_copy->setObjectName(QStringLiteral("history-copy-all"));
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setObjectName(QStringLiteral("sheet-done"));
    m_done->setDefault(true);
    bar->addWidget(m_copy);
    bar->addWidget(m_done);
    layout->addLayout(bar);

    auto* note = historyReaderLabel(QStringLiteral("history-note"), this);
    note->setText(QStringLiteral("Recorded conversation history. Terminal screen redraws are not a transcript; output "
                                 "never recorded by the CLI cannot be recovered."));
    QFont caption = note->font();
    // One point under the label's font, but not below 8: 13 becomes 12, while 8.5 would give 7.5
    // and becomes 8.
    caption.setPointSizeF(std::max(8.0, caption.pointSizeF() - 1));
    note->setFont(caption);
    note->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(note);
    m_error = historyReaderLabel(QStringLiteral("history-error"), this);
    m_error->setStyleSheet(QStringLiteral("color: #d70015;"));
    layout->addWidget(m_error);
    m_warning = historyReaderLabel(QStringLiteral("history-warning"), this);
    m_warning->setFont(caption);
    m_warning->setStyleSheet(QStringLiteral("color: #c93400;"));
    layout->addWidget(m_warning);
    m_progress = historyReaderLabel(QStringLiteral("history-progress"), this);
    m_progress->setText(QStringLiteral("Loading conversation history\u2026"));
    m_progress->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_progress);
    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("history-text"));
    m_view->setAccessibleName(QStringLiteral("Session history"));
    m_view->setReadOnly(true);
    m_view->setPlaceholderText(emptyText);
    layout->addWidget(m_view, 1);

    connect(m_copy, &QPushButton::clicked, this, &SessionHistoryReader::copyAll);
    // start() goes first because it sets m_loading; rendering before it would leave the progress
    // line hidden at first.
    start();
    render();
}

SessionHistoryReader::~SessionHistoryReader()
{
    // Closing stops the reading before the store goes away.
    m_loadToken.cancel();
    // Without this, a signal sent while the store is being destroyed could still run the lambda of
    // followStore(), which reads m_store.
    if (m_store) m_store->disconnect(this);
    m_store.reset();
}

void SessionHistoryReader::start()
{
    m_store = std::make_unique<SessionConversationStore>(m_client, m_target);
    followStore();
    m_loading = true;
    // The task works on this raw pointer. The destructor cancels the token before it frees the
    // store, so a token check has to sit between each wait and the next use of the pointer.
    SessionConversationStore* store = m_store.get();
    m_loadToken = OwnedTask::start(this, QStringLiteral("history read"), [this, store](CancellationToken token) -> QCoro::Task<void> {
        // Its destructor runs whether the coroutine returns or throws, so a failed load also ends
        // the loading state and emits loaded(). After a cancel it touches nothing, as the reader
        // may be gone.
        struct LoadEnd {
            SessionHistoryReader* reader;
            CancellationToken token;
            ~LoadEnd()
            {
                if (token.isCancelled()) return;
                reader->m_loading = false;
                reader->render();
                Q_EMIT reader->loaded();
            }
        } end{this, token};
        co_await store->refresh();
        token.throwIfCancelled();
        // Counts refreshes that returned: with two further pages after the first, m_pages ends at
        // 3.
        ++m_pages;
        while (store->hasMoreHistory()) {
            // A zero-length sleep goes back to the event loop, so painting and closing get a turn;
            // the check after it keeps a closed sheet from requesting another page.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            token.throwIfCancelled();
            co_await store->refresh();
            token.throwIfCancelled();
            ++m_pages;
        }
    });
}

void SessionHistoryReader::followStore()
{
    connect(m_store.get(), &SessionConversationStore::changed, this, [this](SessionConversationStore::Field field) {
        using Field = SessionConversationStore::Field;
        if (field == Field::events) {
            const SessionHistoryTextBuilder::Change change = m_builder.update(m_store->events());
            if (change.rebuilt) {
                ++m_rebuilds;
                m_view->setPlainText(m_builder.text());
            } else if (!change.appended.isEmpty()) {
                // A cursor on the document can insert although the view is read-only, which blocks
                // just the user's edits. Calling setPlainText for each page would drop the user's
                // selection.
                QTextCursor cursor(m_view->document());
                cursor.movePosition(QTextCursor::End);
                cursor.insertText(change.appended);
            }
            render();
            return;
        }
        if (field == Field::error || field == Field::ownerWarning || field == Field::hasLoadedHistory ||
            field == Field::hasMoreHistory)
            render();
    });
}

void SessionHistoryReader::copyAll()
{
    // With no text the button must not turn to "Copied"; copyAll() is public, so the disabled
    // button alone does not ensure that.
    if (m_builder.isEmpty()) return;
    if (m_clipboard) m_clipboard->setText(m_builder.text());
    m_copied = true;
    render();
}

void SessionHistoryReader::render()
{
    const SessionConversationStore* store = m_store.get();
    const std::optional<QString> error = store ? store->error() : std::nullopt;
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    const std::optional<SessionOwnerWarning> warning = store ? store->ownerWarning() : std::nullopt;
    m_warning->setVisible(warning.has_value());
    m_warning->setText(warning ? warning->message : QString());
    // True while more text is expected. After page one of three, hasMoreHistory() keeps it true;
    // after page three it is false, which hides the progress line even before m_loading is
    // cleared.
    const bool pending = !store || !store->hasLoadedHistory() || store->hasMoreHistory();
    m_progress->setVisible(pending && m_loading);
    m_copy->setText(m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy all"));
    m_copy->setEnabled(!m_builder.isEmpty());
}

} // namespace tolvane
