#pragma once
// The vocabulary of connection traces: platforms, trace kinds, network types,
// span names of session opening and of the speed test, the diagnostics routes
// and the size limits. The one place that names these wire texts.
//
// Each enumeration's text is its wire form; reading a text matches exactly and
// case-sensitively and yields nothing for any other text (there is no
// catch-all case). The `all...()` lists follow declaration order.

#include <QtCore/QLatin1String>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane::ConnectionTraceContract {

enum class Platform { ios, ipad, mac };

enum class Kind { open, reconnect, speedtest };

enum class NetworkType { wifi, cellular, wired, unknown };

/// Spans of opening and reconnecting, in summary order.
enum class Span {
    tapToRequest,
    sessionList,
    historyFirstPage,
    historyRender,
    terminalWSConnect,
    terminalFirstFrame,
    terminalReplayBytes,
    reconnectAttempt,
    readyTotal,
};

/// Spans of the speed test, in summary order.
enum class SpeedtestSpan { ping, download, openCycle, total };

QString toString(Platform platform);
QString toString(Kind kind);
QString toString(NetworkType type);
QString toString(Span span);
QString toString(SpeedtestSpan span);

std::optional<Platform> platformFromString(QStringView text);
std::optional<Kind> kindFromString(QStringView text);
std::optional<NetworkType> networkTypeFromString(QStringView text);
std::optional<Span> spanFromString(QStringView text);
std::optional<SpeedtestSpan> speedtestSpanFromString(QStringView text);

QList<Platform> allPlatforms();
QList<Kind> allKinds();
QList<NetworkType> allNetworkTypes();
QList<Span> allSpans();
QList<SpeedtestSpan> allSpeedtestSpans();

/// Where a batch of traces is posted.
inline constexpr QLatin1String tracePath{"/api/home/diagnostics/connection-trace"};
/// The speed test's ping route.
inline constexpr QLatin1String pingPath{"/api/home/diagnostics/speedtest/ping"};
/// Most traces in one batch.
inline constexpr qsizetype maxTracesPerBatch = 60;
/// Most traces the trace ring keeps.
inline constexpr qsizetype ringCapacity = 50;

/// "/api/home/diagnostics/speedtest/payload?bytes=" and the byte count in
/// plain decimal; counts below 2 become 1.
QString payloadPath(qint64 bytes);

} // namespace tolvane::ConnectionTraceContract
