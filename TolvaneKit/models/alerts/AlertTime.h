#pragma once
// The display text of an alert's send time: the instant in this computer's
// zone and locale (abbreviated date, short time); `sentAt` unchanged when it
// is not an ISO 8601 internet date-time; empty when absent.

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

namespace tolvane {

struct AlertAuditItem;

namespace AlertTime {

QString text(const AlertAuditItem& item);
/// The same in a given locale and zone (tests).
QString text(const AlertAuditItem& item, const QLocale& locale, const QTimeZone& zone);

} // namespace AlertTime
} // namespace tolvane
