#pragma once
// The answers of the alert audit routes. A page is lenient: it fails only
// when the answer is not an object, and an element of "items" that is not an
// item is stepped over. The single-item answer and the acknowledgement are
// strict about "ok" (a boolean), "error" (text) and a present "item".

#include "TolvaneKit/models/alerts/AlertAuditCounts.h"
#include "TolvaneKit/models/alerts/AlertAuditItem.h"

#include <QtCore/QList>

namespace tolvane {

struct AlertAuditPage {
    bool ok = false;
    QList<AlertAuditItem> items;
    std::optional<QString> nextCursor;
    AlertAuditCounts counts;
    std::optional<QString> error;

    static AlertAuditPage fromJson(const QJsonValue& value, const QString& path);
};

struct AlertAuditItemResponse {
    bool ok = false;
    std::optional<AlertAuditItem> item;
    std::optional<QString> error;

    static AlertAuditItemResponse fromJson(const QJsonValue& value, const QString& path);
};

struct AlertAuditAck {
    bool ok = false;
    std::optional<QString> error;

    static AlertAuditAck fromJson(const QJsonValue& value, const QString& path);
};

} // namespace tolvane
