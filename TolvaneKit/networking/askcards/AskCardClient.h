#pragma once
// The client of the home server's ask-card routes: the open cards of one
// session, and the owner's answer (fields or own words), decline or dismiss of
// one card. Every answer's body is read as an error envelope first ("ok",
// "code", "error"); a failed exchange, a failed status, "ok": false or an
// answer of the wrong shape become an `AskCardError` with the owner's
// sentence. Nothing is retried, logged or cached here. A small value.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/askcards/AskCard.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QCoro/QCoroTask>

#include <stdexcept>

namespace tolvane {

class AskCardError : public std::runtime_error {
public:
    AskCardError(QString code, QString message);

    static inline const QString networkMessage = QStringLiteral("The question did not reach Tolvane.");
    static inline const QString badAnswerMessage = QStringLiteral("Unexpected answer from Tolvane.");
    static constexpr qsizetype messageLimit = 240;

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    bool operator==(const AskCardError& other) const { return m_code == other.m_code && m_message == other.m_message; }

private:
    QString m_code;
    QString m_message;
};

class AskCardClient {
public:
    AskCardClient(APIClient client, URLSession* session);
    /// The standard client: the API client and its own session.
    static AskCardClient live(const APIClient& client);

    const APIClient& client() const { return m_client; }

    QCoro::Task<QList<AskCard>> cards(SessionConversationTarget target,
                                      CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<std::optional<AskCard>> answer(QString cardId, AskAnswers answers,
                                               CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<std::optional<AskCard>> answerOwn(QString cardId, QString ownAnswer,
                                                  CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<std::optional<AskCard>> decline(QString cardId, CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<std::optional<AskCard>> dismiss(QString cardId, CancellationToken token = CancellationToken::none()) const;

    /// The error of an answer with `status` and `body`, if it is one
    /// (status outside 2xx, or an envelope with "ok": false).
    static std::optional<AskCardError> failureOf(int status, const QByteArray& body);

private:
    static QCoro::Task<QByteArray> call(APIClient client, URLSession* session, Endpoint endpoint, QString method,
                                        std::optional<QByteArray> body, CancellationToken token);
    static QCoro::Task<std::optional<AskCard>> post(APIClient client, URLSession* session, Endpoint endpoint,
                                                    QByteArray body, CancellationToken token);

    APIClient m_client;
    URLSession* m_session;
};

} // namespace tolvane
