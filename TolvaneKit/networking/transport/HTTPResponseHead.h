#pragma once
// The head of an HTTP answer as the transport saw it: status, final URL
// (after any redirect that was followed) and headers.

#include "TolvaneKit/networking/transport/HTTPHeaders.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QUrl>

namespace tolvane {

struct HTTPResponseHead {
    int statusCode = 0; // 0 when the answer was not HTTP
    QUrl url;
    HTTPHeaders::List headers;

    /// First header value by case-insensitive name; empty when absent.
    QByteArray value(QByteArrayView name) const { return HTTPHeaders::value(headers, name); }
    bool hasHeader(QByteArrayView name) const { return HTTPHeaders::contains(headers, name); }

    friend bool operator==(const HTTPResponseHead&, const HTTPResponseHead&) = default;
};

} // namespace tolvane
