#pragma once
// One HTTP request and its answer, awaited as a coroutine. An answer with an
// HTTP status (any status) is returned; a failure below HTTP throws
// `TransportError`; cancelling the token throws `CancelledError`. Every
// request goes without automatic cookies and follows only same-origin
// redirects. The request's transfer time-out is the caller's.

#include "TolvaneKit/core/Cancellation.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkRequest>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkAccessManager;

namespace tolvane::HttpExchange {

struct Answer {
    int status = 0;
    QByteArray body;
    /// The URL the answer finally came from (after same-origin redirects).
    QUrl finalUrl;
    /// Response headers as sent, in order (repeated names kept apart).
    QList<QPair<QByteArray, QByteArray>> headers;

    /// Every value of a header, by case-insensitive name.
    QList<QByteArray> headerValues(const QByteArray& name) const;
    std::optional<QByteArray> header(const QByteArray& name) const;
};

/// Sends `request` with `method` and `body` (empty: no body) on `manager`.
QCoro::Task<Answer> send(QNetworkAccessManager& manager, QNetworkRequest request, QByteArray method, QByteArray body = {},
                         CancellationToken token = CancellationToken::none());

/// Sets the transfer time-out of `request` in seconds.
void setTimeout(QNetworkRequest& request, double seconds);

} // namespace tolvane::HttpExchange
