#pragma once
// The live screen of one Computer slot: the stream socket (connection state,
// page and focus notices, the owner's input) and the newest decoded frame.
// Frames are decoded off the main thread (`QtConcurrent`) with `QImageReader`
// under its allocation limit, one decode at a time: a frame that arrives
// while one decodes replaces any frame still waiting, so only the newest is
// shown and at most one decode is queued. A frame that does not decode, or
// is larger than a screen, is dropped and counted. The main thread only
// takes the decoded image over. Main thread.

#include "TolvaneKit/networking/computer/ComputerStreamSocket.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtGui/QImage>

#include <optional>

namespace tolvane {

class Clock;

class ComputerStreamModel : public QObject {
    Q_OBJECT
public:
    /// The largest frame taken: 4096 × 4096 pixels.
    static constexpr int maxFrameSide = 4096;

    struct Counters {
        int decoded = 0;     // frames shown
        int dropped = 0;     // frames that did not decode or were too large
        int superseded = 0;  // frames replaced by a newer one before their decode
        int queued = 0;      // frames waiting now (0 or 1)
        int mostQueued = 0;  // the most frames that ever waited at once
        qint64 handOverNs = 0; // main-thread time spent taking decoded images over
        qint64 decodeNs = 0;   // worker time spent decoding (every decode)
        int decodes = 0;       // decodes finished
    };

    explicit ComputerStreamModel(int slot, Clock* clock = nullptr, QObject* parent = nullptr);

    int slot() const { return m_socket->slot(); }
    ComputerStreamSocket& socket() const { return *m_socket; }

    void connectTo(const QUrl& baseURL, std::shared_ptr<const AuthProvider> auth) { m_socket->connectTo(baseURL, std::move(auth)); }
    void disconnectStream() { m_socket->disconnectStream(); }
    void retry() { m_socket->retry(); }
    bool isActive() const { return m_socket->isActive(); }
    bool isConnecting() const { return m_socket->isConnecting(); }
    const std::optional<QString>& errorText() const { return m_socket->errorText(); }
    const QImage& currentImage() const { return m_image; }

    void sendInput(const QString& action, const QJsonObject& payload) { m_socket->sendInput(action, payload); }
    void sendClick(int x, int y);
    void sendScroll(int deltaX, int deltaY, std::optional<int> x = std::nullopt, std::optional<int> y = std::nullopt);
    void sendKey(const QString& key);
    void sendKeys(const QString& text);
    void sendText(const QString& text, std::optional<bool> submit = std::nullopt);
    void sendNavigate(const QString& url);

    const Counters& counters() const { return m_counters; }
    /// Decodes one frame's image bytes as the stream does (any thread).
    static QImage decodeFrame(const QByteArray& bytes);

Q_SIGNALS:
    void imageChanged();
    /// Connection state, error text, page or focus changed.
    void changed();
    void inputFailed(const QString& errorText);

private:
    void onFrame(const QByteArray& bytes);
    void startDecode(QByteArray bytes);
    void onDecoded(QImage image, quint64 sequence, qint64 decodeNs);

    ComputerStreamSocket* m_socket;
    QImage m_image;
    bool m_decoding = false;
    std::optional<QByteArray> m_waiting;
    quint64 m_nextSequence = 0;
    quint64 m_shownSequence = 0;
    Counters m_counters;
};

} // namespace tolvane
