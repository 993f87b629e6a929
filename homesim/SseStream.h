#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace tolvane::homesim {

/// One open server-sent-event response. Owned by the server.
class SseStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SseStream() override = default;

    virtual bool isOpen() const = 0;
    /// Writes "event: <event>\ndata: <data>\n\n" (data split on newlines).
    virtual void send(const QString& event, const QByteArray& data) = 0;
    /// Writes bytes as they are (for splitter edge cases).
    virtual void sendRaw(const QByteArray& bytes) = 0;
    /// Ends the response cleanly.
    virtual void close() = 0;
    /// Cuts the TCP connection without ending the response.
    virtual void abort() = 0;

Q_SIGNALS:
    void closedByPeer();
};

} // namespace tolvane::homesim
