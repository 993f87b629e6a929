#pragma once
// The client of the owner's custom dictation words on the home server,
// "/api/home/dictation-words": read the list, or replace it as a whole.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/dictation/DictationWord.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace tolvane {

/// A refusal of the words route; its text is what the owner reads.
class DictationWordsError : public std::runtime_error {
public:
    explicit DictationWordsError(QString message)
        : std::runtime_error(message.toStdString()), m_message(std::move(message))
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class DictationWordsAPI {
public:
    static inline const QString path = QStringLiteral("/api/home/dictation-words");
    static inline const QString couldNotLoad = QStringLiteral("Dictation words could not load.");

    explicit DictationWordsAPI(APIClient client) : m_client(std::move(client)) {}

    /// The owner's list. A refusal ({"ok": false} or no "words") throws
    /// `DictationWordsError`; client failures throw `APIError` unchanged.
    QCoro::Task<QList<DictationWord>> load(CancellationToken token = CancellationToken::none()) const;
    /// Replaces the list; returns the server's list after the save.
    QCoro::Task<QList<DictationWord>> save(QList<DictationWord> words,
                                           CancellationToken token = CancellationToken::none()) const;

    /// The answer of both calls: "ok" required, "words" optional (a malformed
    /// word fails the answer), "error" optional.
    struct Response {
        bool ok = false;
        std::optional<QList<DictationWord>> words;
        std::optional<QString> error;
        static Response fromJson(const QJsonValue& value, const QString& path = {});
    };
    /// The list of an answer, or the refusal.
    static QList<DictationWord> wordsOf(const Response& response);

private:
    APIClient m_client;
};

} // namespace tolvane
