#pragma once
// A read-only transcript of one chat-view session ("/chat/api/sessions/<id>"):
// each `load()` reads the title, model and messages once and turns the
// messages into bubbles. A failed load keeps the earlier transcript and sets
// `loadError` (a session without a chat transcript, HTTP 404, has its own
// sentence). Every bubble assignment raises `contentRevision` and is
// announced; the other fields are announced only when they change.
// Main thread only.

#include "TolvaneKit/models/chat/ChatMessage.h"
#include "TolvaneKit/models/sessionactions/ChatStoreBubble.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class ChatStore : public QObject {
    Q_OBJECT
public:
    using Bubble = ChatStoreBubble;

    ChatStore(APIClient client, QString sessionID, QString title, QObject* parent = nullptr);

    qint64 contentRevision() const { return m_contentRevision; }
    const QList<Bubble>& bubbles() const { return m_bubbles; }
    const QString& title() const { return m_title; }
    const std::optional<QString>& model() const { return m_model; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    const QString& sessionID() const { return m_sessionID; }

    /// Reads the transcript once; never throws.
    QCoro::Task<void> load(CancellationToken token = CancellationToken::none());

    /// The bubbles of `messages`, in order: empty texts dropped, "user" (exact)
    /// is the user, every other role the assistant; time stamps above
    /// 100,000,000,000 are milliseconds, others seconds.
    static QList<Bubble> bubblesFrom(const QList<ChatMessage>& messages);
    /// "This session has no chat transcript on the server — it was started
    /// outside the chat view."
    static QString noTranscriptMessage();

Q_SIGNALS:
    void contentRevisionChanged();
    void bubblesChanged();
    void titleChanged();
    void modelChanged();
    void isLoadingChanged();
    void loadErrorChanged();

private:
    void setBubbles(QList<Bubble> bubbles);
    void setTitle(QString title);
    void setModel(std::optional<QString> model);
    void setLoading(bool loading);
    void setLoadError(std::optional<QString> error);

    APIClient m_client;
    QString m_sessionID;
    qint64 m_contentRevision = 0;
    QList<Bubble> m_bubbles;
    QString m_title;
    std::optional<QString> m_model;
    bool m_isLoading = false;
    std::optional<QString> m_loadError;
};

} // namespace tolvane
