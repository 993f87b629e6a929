#pragma once
// The side panel's only way to the home server: one client value per
// session (its `target`), one coroutine per route. Six reads and three writes
// under "/api/home/session-rail/" and the questions under
// "/api/home/session-questions".
//
// Every request carries "?machine=…&cli=…&id=…" (values escaped with the
// unreserved set; the title is never sent), is prepared by the API client
// with a 60 s time-out and sent on `session`. GETs carry no body and no
// "Content-Type"; POST and PATCH send "application/json" bodies. Ids are one
// path segment ("", "." and ".." refused as a bad URL).
//
// Judging a rail answer: no answer at all → RailError "The rail request did
// not reach Tolvane." (a cancellation stays APIError::cancelled); a status in
// 200…299 whose "ok" is not false decodes as the answer type, else "Unexpected
// answer from the rail service." (no log line); any other status or "ok"
// false logs "DROVANIX rail request failed: <status> /api/home/session-rail"
// and throws the answer's "error", else "The rail request failed (HTTP n).".
// The questions route judges the same way with its own texts and never logs.
//
// A plain value without state; main thread (its coroutines work on copies).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/sidepanel/RailRecords.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

#include <utility>

namespace tolvane {

class URLSession;

class RailClient {
public:
    static inline const QString basePath = QStringLiteral("/api/home/session-rail");
    static inline const QString questionsPath = QStringLiteral("/api/home/session-questions");

    /// `session` is not owned and must outlive every call.
    RailClient(APIClient client, RailSessionRef target, URLSession* session);
    /// On the API client's mutation session, so GETs take the resume road.
    static RailClient live(APIClient client, RailSessionRef target);

    const APIClient& client() const { return m_client; }
    const RailSessionRef& target() const { return m_target; }
    URLSession* session() const { return m_session; }

    /// "?machine=…&cli=…&id=…".
    QString query() const;
    /// "/api/home/session-rail/" + route part; none for an id that is no segment.
    static std::optional<QString> segmentPath(const QString& route, const QString& id);

    struct TodoLists {
        QList<RailTodo> todos;
        QList<RailTodo> older;
    };

    // The judging and decoding of answers, as the operations use them (pure
    // but for the failure log line; the benchmark runs them on its own bytes).
    /// The body as JSON; undefined when it is none.
    static QJsonValue parsed(const QByteArray& bytes);
    /// A rail answer's body when it is judged a success; else throws RailError (and logs).
    static QJsonValue judgeRail(int status, const QJsonValue& body);
    static RailSummary summaryFrom(const QJsonValue& body);
    static TodoLists todoListsFrom(const QJsonValue& body);
    static QList<RailPage> pagesFrom(const QJsonValue& body);
    static RailFiles filesFrom(const QJsonValue& body);
    static QList<RailHelper> helpersFrom(const QJsonValue& body);
    static QList<RailTest> testsFrom(const QJsonValue& body);
    /// The questions answer judged and decoded; throws RailError, never logs.
    static QList<RailQuestion> questionsFrom(int status, const QJsonValue& body);

    QCoro::Task<RailSummary> summary(CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<QList<RailTodo>> todos(CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<TodoLists> todoLists(CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<QList<RailPage>> pages(CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<RailFiles> files(CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<QList<RailHelper>> helpers(CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<QList<RailTest>> tests(CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<QList<RailQuestion>> questions(CancellationToken token = CancellationToken::none()) const;

    /// POST "todos" with {"session", "text"}; the created to-do.
    QCoro::Task<RailTodo> add(QString text, CancellationToken token = CancellationToken::none()) const;
    /// PATCH "todos/<id>" with "state" and "text" only when given.
    QCoro::Task<RailTodo> update(QString id, std::optional<RailTodoState> state, std::optional<QString> text,
                                 CancellationToken token = CancellationToken::none()) const;
    /// POST "tests/<id>" with "result" and "note" only when given.
    QCoro::Task<RailTest> markTest(QString id, QString result, std::optional<QString> note,
                                   CancellationToken token = CancellationToken::none()) const;

    /// The exchange behind every rail operation: the parsed body of an answer
    /// judged a success (see above; a body that is no JSON is the unexpected
    /// answer). `route` follows "/api/home/session-rail/".
    QCoro::Task<QJsonValue> send(QString route, QByteArray method, std::optional<QByteArray> body,
                                 CancellationToken token = CancellationToken::none()) const;

private:
    APIClient m_client;
    RailSessionRef m_target;
    URLSession* m_session;
};

} // namespace tolvane
