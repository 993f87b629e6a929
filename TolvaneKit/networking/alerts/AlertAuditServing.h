#pragma once
// What the alert check model asks of the server: one page of checked alerts
// (optionally of one verdict, continued by a cursor), one alert, a new check
// of an alert, and the owner's answer to a grade. Each call throws on
// failure; the token aborts a request whose caller went away.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/alerts/AlertAuditPage.h"

#include <qcoro/qcorotask.h>

namespace tolvane {

class AlertAuditServing {
public:
    virtual ~AlertAuditServing() = default;

    virtual QCoro::Task<AlertAuditPage> list(qint64 limit, std::optional<QString> cursor, std::optional<AlertVerdict> verdict,
                                             CancellationToken token = CancellationToken::none()) const = 0;
    virtual QCoro::Task<AlertAuditItem> item(QString id, CancellationToken token = CancellationToken::none()) const = 0;
    virtual QCoro::Task<void> recheck(QString id, CancellationToken token = CancellationToken::none()) const = 0;
    virtual QCoro::Task<void> feedback(QString id, AlertVerdict verdict, std::optional<QString> note,
                                       CancellationToken token = CancellationToken::none()) const = 0;
};

} // namespace tolvane
