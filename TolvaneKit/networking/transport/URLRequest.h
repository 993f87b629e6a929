#pragma once
// One HTTP request as the transport sends it.

#include "TolvaneKit/networking/transport/HTTPHeaders.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

struct URLRequest {
    QUrl url;
    QByteArray method = "GET";
    HTTPHeaders::List headers;
    std::optional<QByteArray> body;   // absent: no body and no Content-Type
    std::optional<qint64> timeoutMs;  // idle time-out of this request
    /// Overall deadline of this request (see URLSession::deadlineOf); absent:
    /// derived from the idle time-out and the sizes that travel.
    std::optional<qint64> deadlineMs;
    /// Most bytes the answer's body may have (see ResponseLimits); absent:
    /// the limit of the route's family.
    std::optional<qint64> maxBodyBytes;

    QByteArray header(QByteArrayView name) const { return HTTPHeaders::value(headers, name); }
    bool hasHeader(QByteArrayView name) const { return HTTPHeaders::contains(headers, name); }
    /// Sets a header, replacing any value of the same name.
    void setHeader(const QByteArray& name, const QByteArray& value)
    {
        for (auto& [key, v] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                v = value;
                return;
            }
        }
        headers.append({name, value});
    }
    void removeHeader(QByteArrayView name)
    {
        headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    }

    friend bool operator==(const URLRequest&, const URLRequest&) = default;
};

} // namespace tolvane
