/*
 * Builds responses as plain values that carry the status, headers, body and any fault to act out.
 * The JSON, text, faulty and generated builders start from a fresh object, and the others go
 * through the JSON or text builder, so the struct's defaults hold wherever a builder sets nothing.
 */
#include "homesim/SimResponse.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>

namespace tolvane::homesim {

SimResponse SimResponse::json(const QJsonValue& value, int status)
{
    SimResponse r;
    r.status = status;
    if (value.isObject()) r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray()) r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A JSON document has an object or array at its top, so a scalar is wrapped in an array
        // and the brackets are cut off: true becomes [true], then true.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        r.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return r;
}

SimResponse SimResponse::text(const QByteArray& body, int status, const QByteArray& contentType)
{
    SimResponse r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

SimResponse SimResponse::html(const QByteArray& body, int status)
{
    return text(body, status, "text/html; charset=utf-8");
}

SimResponse SimResponse::restartPage(int status)
{
    return html("<!DOCTYPE html><html><head><title>Restarting</title></head>"
                "<body><p>The server is restarting. Try again in a moment.</p></body></html>",
                status);
}

SimResponse SimResponse::redirect(const QString& location, int status)
{
    SimResponse r = text(QByteArray(), status);
    r.headers.append({"Location", location.toUtf8()});
    return r;
}

SimResponse SimResponse::empty(int status)
{
    return text(QByteArray(), status);
}

SimResponse SimResponse::faulty(Fault fault)
{
    SimResponse r;
    r.fault = fault;
    // The body has some length, so a drop halfway leaves the client with a broken JSON object.
    r.body = "{\"ok\":true,\"padding\":\"0123456789012345678901234567890123456789\"}";
    return r;
}

SimResponse SimResponse::error(int status, const QString& message)
{
    return json(QJsonObject{{QStringLiteral("error"), message}}, status);
}

SimResponse SimResponse::generated(qint64 bytes, bool chunked)
{
    SimResponse r;
    // A negative size becomes 0, because a negative field means that `body` is sent instead.
    r.generatedBodyBytes = std::max<qint64>(0, bytes);
    r.chunkedBody = chunked;
    return r;
}

} // namespace tolvane::homesim
