#pragma once
// The head of an HTTP answer as the transport saw it: status, final URL
// (after any redirect that was followed) and headers.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QUrl>

namespace tolvane {

struct HTTPResponseHead {
    int statusCode = 0; // 0 when the answer was not HTTP
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;

    /// First header value by case-insensitive name; empty when absent.
    QByteArray value(QByteArrayView name) const
    {
        for (const auto& [key, v] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0) return v;
        return {};
    }
    bool hasHeader(QByteArrayView name) const
    {
        for (const auto& [key, v] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    }

    friend bool operator==(const HTTPResponseHead&, const HTTPResponseHead&) = default;
};

} // namespace tolvane
