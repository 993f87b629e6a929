#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>

namespace tolvane::homesim {

/// One request as the stand-in server saw it.
struct SimRequest {
    QByteArray method;          // "GET", "POST", ...
    QString path;               // path without query, percent-decoded
    QString rawPathAndQuery;    // exactly as sent on the request line
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    /// Header value by case-insensitive name; empty when absent.
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
    /// First query value for `key` (fully decoded); empty when absent.
    QString queryValue(const QString& key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
    /// The body parsed as JSON (undefined when it is not JSON).
    QJsonValue json() const;
};

} // namespace tolvane::homesim
