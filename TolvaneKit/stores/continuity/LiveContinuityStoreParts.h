#pragma once
// What the two halves of LiveContinuityStore (status and actions; restart
// checks and restarts) share: the in-flight check record and the post helpers.

#include "TolvaneKit/stores/continuity/LiveContinuityStore.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tolvane {

class URLSession;

struct LiveContinuityStore::InFlight {
    bool done = false;
    std::optional<SessionRestartAvailability> result;
    QList<std::shared_ptr<Waker>> waiters;
};

namespace continuityparts {

/// A judged answer of one post: the status, the body, and the final path.
struct ContinuityPostAnswer {
    int status = 0;
    QByteArray body;
    std::optional<QString> finalPath;
    bool classifyFirst = false;
};

APIError continuityClassified(const ContinuityPostAnswer& a);
QByteArray continuityIdentity(const ContinuitySessionState& row);
QString continuityIsoNow(const QDateTime& now);
/// Sends a built POST on `session`; any failure to send is the server restarting.
QCoro::Task<ContinuityPostAnswer> continuitySend(APIClient client, URLSession* session, Endpoint route, QByteArray body);

template <class T> std::optional<T> continuityDecode(const QByteArray& body)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError) return std::nullopt;
    try {
        return T::fromJson(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()), QString());
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace continuityparts

} // namespace tolvane
