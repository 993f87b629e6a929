/*
 * Turns measurement data into short English text for display. The three functions are independent
 * of one another, and the only thing kept between calls is a constant table of names, so they can
 * be called in any order.
 */
#include "TolvaneKit/diagnostics/ConnectionSpeedLabels.h"

#include <QtCore/QHash>

namespace tolvane::ConnectionSpeedLabels {

QString friendly(const QString& key)
{
    // Built once, on the first call, and only read afterwards.
    static const QHash<QString, QString> names{
        {QStringLiteral("tap_to_request"), QStringLiteral("Tap to request")},
        {QStringLiteral("session_list"), QStringLiteral("Session list")},
        {QStringLiteral("history_first_page"), QStringLiteral("History first page")},
        {QStringLiteral("history_render"), QStringLiteral("History render")},
        {QStringLiteral("terminal_ws_connect"), QStringLiteral("Terminal connect")},
        {QStringLiteral("terminal_first_frame"), QStringLiteral("First frame")},
        {QStringLiteral("terminal_replay_bytes"), QStringLiteral("Replay bytes")},
        {QStringLiteral("reconnect_attempt"), QStringLiteral("Reconnect attempt")},
        {QStringLiteral("ready_total"), QStringLiteral("Ready total")},
        {QStringLiteral("speedtest_ping"), QStringLiteral("Ping")},
        {QStringLiteral("speedtest_download"), QStringLiteral("1 MB download")},
        {QStringLiteral("speedtest_open_cycle"), QStringLiteral("Open cycle")},
        {QStringLiteral("speedtest_total"), QStringLiteral("Speed test total")},
    };
    // The second argument is the fallback, so a span name without an entry above shows up as its
    // raw key and not as an empty string.
    return names.value(key, key);
}

QString networkName(ConnectionTraceContract::NetworkType type)
{
    switch (type) {
    case ConnectionTraceContract::NetworkType::wifi: return QStringLiteral("Wi-Fi");
    case ConnectionTraceContract::NetworkType::cellular: return QStringLiteral("Cellular");
    case ConnectionTraceContract::NetworkType::wired: return QStringLiteral("Wired");
    // Leaves the switch for the shared return below, which also covers a value outside the
    // enumeration.
    case ConnectionTraceContract::NetworkType::unknown: break;
    }
    return QStringLiteral("Unknown network");
}

QString ms(double milliseconds)
{
    // 1500 gives 1500 / 1000 = "1.5s"; 87.4 stays below the threshold and gives "87ms".
    if (milliseconds >= 1000) return QString::asprintf("%.1fs", milliseconds / 1000);
    return QString::asprintf("%.0fms", milliseconds);
}

} // namespace tolvane::ConnectionSpeedLabels
