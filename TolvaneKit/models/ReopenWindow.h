#pragma once
// Which saved sessions the fleet reopens after a machine or terminal service
// restart (pinned sessions always come back). Travels as "reopenWindowDays"
// of the fleet CLI settings, as a single JSON value: 7, 30, "all" or "none".

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

/// Picker order: days7, days30, all, off.
enum class ReopenWindow { days7, days30, all, off };

/// The raw value, also the id: "days7", "days30", "all", "off".
QString toString(ReopenWindow window);
std::optional<ReopenWindow> reopenWindowFromString(const QString& raw);

/// Every choice in picker order.
QList<ReopenWindow> allReopenWindows();

/// The picker's option label ("Used in the last 7 days (recommended)", ...).
QString label(ReopenWindow window);
/// "Reopen sessions after a restart".
QString reopenWindowTitle();
/// The caption under the picker.
QString reopenWindowHelp();

/// Never fails on a present value: the number 30 gives days30, any other
/// number days7; the strings "all", "none" and "30" give all, off and days30,
/// any other string or any other kind of value days7.
ReopenWindow reopenWindowFromJson(const QJsonValue& value);
/// 7, 30, "all" or "none".
QJsonValue reopenWindowToJson(ReopenWindow window);

} // namespace tolvane
