/*
 * Maps each enumeration to its wire text and back through one constant table per enumeration, so
 * writing, reading and listing draw on the same rows. The functions keep no state of their own and
 * pass a table to the EnumNames helpers. The payload route is built apart from the tables, from a
 * byte count.
 */
#include "TolvaneKit/diagnostics/ConnectionTraceContract.h"

#include "TolvaneKit/core/EnumNames.h"

namespace tolvane::ConnectionTraceContract {

namespace {

using EnumNames::Table;
using EnumNames::casesOf;
using EnumNames::nameOf;
using EnumNames::parse;

// The number in the template argument matches the rows below, so a new enumerator needs both a row
// and a higher count.
constexpr Table<Platform, 3> kPlatforms{{
    {Platform::ios, u"ios"},
    {Platform::ipad, u"ipad"},
    {Platform::mac, u"mac"},
}};

constexpr Table<Kind, 3> kKinds{{
    {Kind::open, u"open"},
    {Kind::reconnect, u"reconnect"},
    {Kind::speedtest, u"speedtest"},
}};

constexpr Table<NetworkType, 4> kNetworkTypes{{
    {NetworkType::wifi, u"wifi"},
    {NetworkType::cellular, u"cellular"},
    {NetworkType::wired, u"wired"},
    {NetworkType::unknown, u"unknown"},
}};

// Rows stand in the enumeration's order, which allSpans() promises and the trace summary uses to
// rank its rows: "tap_to_request" is at position 0 and "ready_total" at 8.
constexpr Table<Span, 9> kSpans{{
    {Span::tapToRequest, u"tap_to_request"},
    {Span::sessionList, u"session_list"},
    {Span::historyFirstPage, u"history_first_page"},
    {Span::historyRender, u"history_render"},
    {Span::terminalWSConnect, u"terminal_ws_connect"},
    {Span::terminalFirstFrame, u"terminal_first_frame"},
    {Span::terminalReplayBytes, u"terminal_replay_bytes"},
    {Span::reconnectAttempt, u"reconnect_attempt"},
    {Span::readyTotal, u"ready_total"},
}};

// The "speedtest_" prefix keeps these names apart from the session spans, since both sorts are
// stored as plain text in the same span list of a trace.
constexpr Table<SpeedtestSpan, 4> kSpeedtestSpans{{
    {SpeedtestSpan::ping, u"speedtest_ping"},
    {SpeedtestSpan::download, u"speedtest_download"},
    {SpeedtestSpan::openCycle, u"speedtest_open_cycle"},
    {SpeedtestSpan::total, u"speedtest_total"},
}};

} // namespace

QString toString(Platform platform) { return nameOf(kPlatforms, platform); }
QString toString(Kind kind) { return nameOf(kKinds, kind); }
QString toString(NetworkType type) { return nameOf(kNetworkTypes, type); }
QString toString(Span span) { return nameOf(kSpans, span); }
QString toString(SpeedtestSpan span) { return nameOf(kSpeedtestSpans, span); }

std::optional<Platform> platformFromString(QStringView text) { return parse(kPlatforms, text); }
std::optional<Kind> kindFromString(QStringView text) { return parse(kKinds, text); }
std::optional<NetworkType> networkTypeFromString(QStringView text) { return parse(kNetworkTypes, text); }
std::optional<Span> spanFromString(QStringView text) { return parse(kSpans, text); }
std::optional<SpeedtestSpan> speedtestSpanFromString(QStringView text) { return parse(kSpeedtestSpans, text); }

QList<Platform> allPlatforms() { return casesOf(kPlatforms); }
QList<Kind> allKinds() { return casesOf(kKinds); }
QList<NetworkType> allNetworkTypes() { return casesOf(kNetworkTypes); }
QList<Span> allSpans() { return casesOf(kSpans); }
QList<SpeedtestSpan> allSpeedtestSpans() { return casesOf(kSpeedtestSpans); }

QString payloadPath(qint64 bytes)
{
    // Zero, negative counts and 1 all become 1: -5 ends the route in "bytes=1", while 2 stays
    // "bytes=2".
    const qint64 count = bytes < 2 ? 1 : bytes;
    return QStringLiteral("/api/home/diagnostics/speedtest/payload?bytes=") + QString::number(count);
}

} // namespace tolvane::ConnectionTraceContract
