#pragma once
// What the connection speed screen shows for span keys, network types and
// durations.

#include "TolvaneKit/diagnostics/ConnectionTraceContract.h"

#include <QtCore/QString>

namespace tolvane::ConnectionSpeedLabels {

/// The display name of a span key ("speedtest_download" reads "1 MB
/// download"); any other key is returned unchanged.
QString friendly(const QString& key);
/// "Wi-Fi", "Cellular", "Wired", "Unknown network".
QString networkName(ConnectionTraceContract::NetworkType type);
/// Milliseconds as shown: 1000 and above as seconds with one decimal
/// ("1.5s"), below as whole milliseconds ("87ms"); the threshold is tested on
/// the unrounded value, so 999.6 reads "1000ms".
QString ms(double milliseconds);

} // namespace tolvane::ConnectionSpeedLabels
