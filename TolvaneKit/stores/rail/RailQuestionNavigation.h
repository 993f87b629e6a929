#pragma once
// The question jump channel: the side panel's Questions tab asks the
// session's conversation surface to bring one event into view. One channel
// per hosted session surface (made and kept by its `RailHost`). A request
// reaches only the subscribers present when it is sent, at once and before
// `jump` returns; nothing is kept, so a late subscriber gets nothing from
// before. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>

namespace tolvane {

/// One jump asked for from the panel's question list. Every request has a
/// fresh `id`, so two requests for the same question are two values.
struct RailQuestionJumpRequest {
    RailQuestionJumpRequest(QString eventID, QString sourceID)
        : id(QUuid::createUuid()), eventID(std::move(eventID)), sourceID(std::move(sourceID))
    {
    }

    QUuid id;
    /// The event to bring into view: the question's answer when it has one, else the question.
    QString eventID;
    /// The question's own event: where the jump started.
    QString sourceID;

    bool operator==(const RailQuestionJumpRequest&) const = default;
};

class RailQuestionNavigation;

/// A read-only stream of jump requests that never fails. The empty stream
/// (no channel behind it) delivers nothing, ever.
class RailQuestionJumpPublisher {
public:
    using Handler = std::function<void(const RailQuestionJumpRequest&)>;

    /// A stream that finishes at once: no request ever arrives.
    static RailQuestionJumpPublisher empty() { return RailQuestionJumpPublisher(nullptr); }

    /// Calls `handler` for every request sent from now on, in the order sent,
    /// until `context` is destroyed or the connection is disconnected. The
    /// empty stream (or a channel already gone) answers an invalid connection.
    QMetaObject::Connection sink(QObject* context, Handler handler) const;
    bool isEmpty() const { return m_navigation.isNull(); }

private:
    friend class RailQuestionNavigation;
    explicit RailQuestionJumpPublisher(RailQuestionNavigation* navigation) : m_navigation(navigation) {}

    QPointer<RailQuestionNavigation> m_navigation;
};

class RailQuestionNavigation final : public QObject {
    Q_OBJECT
public:
    explicit RailQuestionNavigation(QObject* parent = nullptr);

    /// The stream of requests sent through this channel.
    RailQuestionJumpPublisher requestPublisher() { return RailQuestionJumpPublisher(this); }
    /// Sends one new request for `eventID` from `sourceID` to every current subscriber.
    void jump(const QString& eventID, const QString& sourceID);

Q_SIGNALS:
    /// Each request as it is sent (subscribe through `requestPublisher`).
    void requested(const tolvane::RailQuestionJumpRequest& request);
};

} // namespace tolvane
