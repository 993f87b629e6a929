/*
 * Turns one server read into observable state: `load` awaits the session detail, `bubblesFrom`
 * converts its messages, and the private setters store each part and emit its signal. Errors are
 * caught inside `load` and become a sentence, so callers learn of a failure from the state and not
 * from an exception. The loading flag spans the whole read and drops last.
 */
#include "TolvaneKit/stores/chat/ChatStore.h"

#include "TolvaneKit/models/chat/ChatSessionDetail.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QPointer>
#include <QtCore/QTimeZone>

namespace tolvane {

namespace {

// Takes its arguments by value, so they live in the coroutine frame and stay valid while the read
// is suspended, even if the store is destroyed meanwhile.
QCoro::Task<ChatSessionDetail> chatStoreRead(APIClient client, QString sessionID, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::chatSession(sessionID);
    QCoro::Task<ChatSessionDetail> get = client.get<ChatSessionDetail>(endpoint, token);
    co_return co_await std::move(get);
}

/// Seconds, or milliseconds above 100,000,000,000; none for a stamp no date can hold.
std::optional<QDateTime> chatStoreTime(std::optional<qint64> ts)
{
    if (!ts) return std::nullopt;
    constexpr qint64 kMillisecondsAbove = 100'000'000'000LL;
    // At this floor the product is -10^17, well inside qint64, so the multiplication below cannot
    // overflow.
    constexpr qint64 kSecondsFloor = -100'000'000'000'000LL; // far outside any date; never multiplied past range
    // 1,700,000,000,000 is taken as milliseconds; 1,700,000,000 falls through and is multiplied by
    // 1,000, giving the same instant. Exactly 100,000,000,000 still counts as seconds.
    if (*ts > kMillisecondsAbove) return QDateTime::fromMSecsSinceEpoch(*ts, QTimeZone::utc());
    if (*ts < kSecondsFloor) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ts * 1'000, QTimeZone::utc());
}

} // namespace

ChatStore::ChatStore(APIClient client, QString sessionID, QString title, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_sessionID(std::move(sessionID))
    , m_title(std::move(title))
{
}

QString ChatStore::noTranscriptMessage()
{
    return QStringLiteral("This session has no chat transcript on the server \u2014 it was started outside the chat view.");
}

QList<ChatStore::Bubble> ChatStore::bubblesFrom(const QList<ChatMessage>& messages)
{
    QList<Bubble> out;
    out.reserve(messages.size());
    for (const ChatMessage& m : messages) {
        if (m.text.isEmpty()) continue;
        // Each conversion makes new ids, so a bubble's id does not survive a reload of the same
        // message.
        out.append(Bubble{QUuid::createUuid(),
                          m.role == QLatin1String("user") ? Bubble::Role::user : Bubble::Role::assistant, m.text,
                          chatStoreTime(m.ts)});
    }
    return out;
}

QCoro::Task<void> ChatStore::load(CancellationToken token)
{
    QPointer<ChatStore> self(this);
    setLoading(true);
    std::optional<ChatSessionDetail> detail;
    std::optional<QString> failure;
    try {
        QCoro::Task<ChatSessionDetail> read = chatStoreRead(m_client, m_sessionID, token);
        detail = co_await std::move(read);
    } catch (...) {
        const APIError error = APIError::from(std::current_exception());
        failure = error.kind() == APIError::Case::httpStatus && error.status() == 404 ? noTranscriptMessage()
                                                                                      : error.errorDescription();
    }
    // The store may have been destroyed during the await; no member may be touched before this
    // check.
    if (!self) co_return;
    if (detail) {
        setTitle(detail->title);
        setModel(detail->model);
        setBubbles(bubblesFrom(detail->messages));
        setLoadError(std::nullopt);
    } else {
        setLoadError(failure);
    }
    // Comes after the other setters, so a slot on `isLoadingChanged` already sees the new
    // transcript or the error.
    setLoading(false);
}

void ChatStore::setBubbles(QList<Bubble> bubbles)
{
    m_bubbles = std::move(bubbles);
    Q_EMIT bubblesChanged();
    // Raised after `bubblesChanged`, so slots connected directly to that signal still read the
    // previous revision.
    ++m_contentRevision;
    Q_EMIT contentRevisionChanged();
}

void ChatStore::setTitle(QString title)
{
    if (title == m_title) return;
    m_title = std::move(title);
    Q_EMIT titleChanged();
}

void ChatStore::setModel(std::optional<QString> model)
{
    if (model == m_model) return;
    m_model = std::move(model);
    Q_EMIT modelChanged();
}

void ChatStore::setLoading(bool loading)
{
    if (loading == m_isLoading) return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void ChatStore::setLoadError(std::optional<QString> error)
{
    if (error == m_loadError) return;
    m_loadError = std::move(error);
    Q_EMIT loadErrorChanged();
}

} // namespace tolvane
