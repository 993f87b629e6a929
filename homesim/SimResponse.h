#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

namespace tolvane::homesim {

/// What the stand-in server answers, including scripted faults.
struct SimResponse {
    enum class Fault {
        None,
        DropMidBody,     // sends the headers and half the body, then closes
        CloseConnection, // closes without answering
        Stall,           // never answers (until the client gives up)
    };

    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers, e.g. Set-Cookie, Location, ETag
    int delayMs = 0;                              // answer after this delay
    Fault fault = Fault::None;
    /// >= 0: instead of `body`, a body of this many filler bytes, made piece
    /// by piece as the client takes them (never held whole).
    qint64 generatedBodyBytes = -1;
    /// The body goes in chunks, without a Content-Length.
    bool chunkedBody = false;
    /// > 0: the body goes one byte per this many milliseconds.
    int dripIntervalMs = 0;

    static SimResponse json(const QJsonValue& value, int status = 200);
    static SimResponse text(const QByteArray& body, int status = 200, const QByteArray& contentType = "text/plain");
    static SimResponse html(const QByteArray& body, int status = 200);
    /// The HTML page the server shows while it restarts.
    static SimResponse restartPage(int status = 200);
    static SimResponse redirect(const QString& location, int status = 302);
    static SimResponse empty(int status);
    static SimResponse faulty(Fault fault);
    /// JSON {"error": message} with the status.
    static SimResponse error(int status, const QString& message);
    /// A 200 answer whose body is `bytes` filler bytes made as they are sent.
    static SimResponse generated(qint64 bytes, bool chunked = false);

    /// The body goes one byte every `intervalMs`.
    SimResponse& dripped(int intervalMs)
    {
        dripIntervalMs = intervalMs;
        return *this;
    }

    SimResponse& withHeader(const QByteArray& name, const QByteArray& value)
    {
        headers.append({name, value});
        return *this;
    }
    SimResponse& withDelay(int ms)
    {
        delayMs = ms;
        return *this;
    }
};

} // namespace tolvane::homesim
