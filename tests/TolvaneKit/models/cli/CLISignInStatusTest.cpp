#include "CLITestSupport.h"

#include "TolvaneKit/models/cli/CLISignInMachineStatus.h"
#include "TolvaneKit/models/cli/CLISignInRefusal.h"
#include "TolvaneKit/models/cli/CLISignInStatus.h"

#include <limits>

using namespace tolvane;
using namespace tolvane::clitest;

namespace {

const QString kDisconnected = QString::fromUtf8("Disconnected — Tolvane is not checking this machine.");
const QString kOffline = QStringLiteral("Not answering right now. Check that it is on.");

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

QString secondsFromNow(double delta)
{
    return QString::number(1'700'000'000.0 + delta, 'f', 3);
}

CLISignInStatus withExpiry(double delta)
{
    CLISignInStatus s;
    s.expiresAt = secondsFromNow(delta);
    return s;
}

} // namespace

TEST(CLISignInStatus, ForgivingDecodingTable)
{
    struct Case {
        const char* json;
        bool ok;
        const char* state;
        std::optional<QString> error;
    };
    const Case cases[] = {
        {R"({})", true, "idle", std::nullopt},
        {R"({"ok":false})", false, "failed", std::nullopt},
        {R"({"ok":null,"state":null})", true, "idle", std::nullopt},
        {R"({"reason":"machine_disconnected"})", true, "disconnected", kDisconnected},
        {R"({"reason":"machine_disconnected","error":""})", true, "disconnected", kDisconnected},
        {R"({"reason":"machine_disconnected","error":7})", true, "disconnected", kDisconnected},
        {R"({"reason":"machine_disconnected","error":"Custom text"})", true, "disconnected", opt("Custom text")},
        {R"({"reason":"machine_offline","ok":true})", true, "failed", kOffline},
        {R"({"reason":"machine_offline","state":"waiting"})", true, "waiting", kOffline},
        {R"({"reason":"other","ok":false,"error":""})", false, "failed", opt("")},
        {R"({"state":""})", true, "", std::nullopt},
        {R"({"state":5,"ok":false})", false, "failed", std::nullopt},
        {R"({"state":"polishing"})", true, "polishing", std::nullopt},
        {R"({"reason":5,"error":"x"})", true, "idle", opt("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const CLISignInStatus s = decode<CLISignInStatus>(c.json);
        EXPECT_EQ(s.ok, c.ok);
        EXPECT_EQ(s.state, c.state);
        EXPECT_EQ(s.error, c.error);
    }

    const CLISignInStatus empty = decode<CLISignInStatus>("{}");
    EXPECT_EQ(empty, CLISignInStatus{});
    EXPECT_TRUE(empty.machine.isEmpty() && empty.cli.isEmpty());
    EXPECT_FALSE(empty.kind || empty.startAgain || empty.isLongLived);

    for (const char* notObject : {"[]", "\"x\"", "null", "3"})
        EXPECT_THROW(decode<CLISignInStatus>(notObject), JsonError) << notObject;
}

TEST(CLISignInStatus, FullAnswerAndMalformedMembers)
{
    const CLISignInStatus s = decode<CLISignInStatus>(R"({"ok":true,"machine":"mac","cli":"claude","state":"waiting",
        "kind":"paste_final_url","url":"https://claude.example/oauth","userCode":"ABCD-1234","expiresAt":"1700000600",
        "startAgain":true,"isLongLived":true,"provider":"anthropic","label":"Claude Code",
        "longLived":{"kind":"token","label":"Stay signed in for a year","days":365,"hint":"h","saved":true,"expiresAt":"1731536000"},
        "providers":[{"id":"anthropic","label":"Anthropic"},{"id":"bedrock","label":"Bedrock"}],
        "defaultProvider":"anthropic","unsupported":null})");
    EXPECT_EQ(s.machine, "mac");
    EXPECT_EQ(s.kind, CLISignInStatus::Kind::pasteFinalURL);
    EXPECT_EQ(s.userCode, opt("ABCD-1234"));
    EXPECT_TRUE(s.startAgain && s.isLongLived);
    ASSERT_TRUE(s.longLived);
    EXPECT_EQ(s.longLived->label, "Stay signed in for a year");
    EXPECT_EQ(s.longLived->days, 365);
    EXPECT_TRUE(s.longLived->saved);
    EXPECT_EQ(s.providers, (QList<CLISignInProvider>{{"anthropic", "Anthropic"}, {"bedrock", "Bedrock"}}));
    EXPECT_EQ(s.defaultProvider, opt("anthropic"));
    EXPECT_FALSE(s.unsupported);

    // One provider without a label: no providers list, the rest intact.
    const CLISignInStatus badProvider = decode<CLISignInStatus>(
        R"({"machine":"mac","cli":"claude","label":"Claude","providers":[{"id":"a","label":"A"},{"id":"b"}]})");
    EXPECT_FALSE(badProvider.providers);
    EXPECT_EQ(badProvider.label, opt("Claude"));
    EXPECT_EQ(badProvider.cli, "claude");
    EXPECT_FALSE(decode<CLISignInStatus>(R"({"providers":"anthropic"})").providers);
    EXPECT_EQ(decode<CLISignInStatus>(R"({"providers":[]})").providers, QList<CLISignInProvider>{});

    // Expiry sent as a number is not read.
    const CLISignInStatus numberExpiry = decode<CLISignInStatus>(R"({"expiresAt":1700000600})");
    EXPECT_FALSE(numberExpiry.expiresAt);
    EXPECT_EQ(numberExpiry.minutesLeft(kNow), 0);

    // Long-lived offer: not an object is absent; bad members take defaults.
    EXPECT_FALSE(decode<CLISignInStatus>(R"({"longLived":"yes"})").longLived);
    const CLISignInLongLived defaults =
        *decode<CLISignInStatus>(R"({"longLived":{"label":5,"days":"3","saved":"true","expiresAt":12,"kind":false}})").longLived;
    EXPECT_EQ(defaults, CLISignInLongLived{});
    EXPECT_EQ(defaults.label, "Keep me signed in");
    EXPECT_FALSE(decode<CLISignInStatus>(R"({"longLived":{"days":1.5}})").longLived->days);
}

TEST(CLISignInStatus, KindsReadOnlyTheExactRawStrings)
{
    using K = CLISignInStatus::Kind;
    const std::pair<const char*, std::optional<K>> cases[] = {
        {R"({"kind":"device_code"})", K::deviceCode},  {R"({"kind":"link_wait"})", K::linkWait},
        {R"({"kind":"link_code"})", K::linkCode},      {R"({"kind":"paste_final_url"})", K::pasteFinalURL},
        {R"({"kind":"api_key"})", K::apiKey},          {R"({"kind":"none"})", K::none},
        {R"({"kind":"DEVICE_CODE"})", std::nullopt},   {R"({"kind":"Device_code"})", std::nullopt},
        {R"({"kind":3})", std::nullopt},               {R"({"kind":"deviceCode"})", std::nullopt},
    };
    for (const auto& [json, kind] : cases) EXPECT_EQ(decode<CLISignInStatus>(json).kind, kind) << json;
    for (K k : {K::deviceCode, K::linkWait, K::linkCode, K::pasteFinalURL, K::apiKey, K::none})
        EXPECT_EQ(cliSignInKindFromString(toString(k)), k);
}

TEST(CLISignInStatus, RunningStatesAndBrowserLinks)
{
    for (const char* state : {"starting", "waiting", "submitting"}) {
        CLISignInStatus s;
        s.state = state;
        EXPECT_TRUE(s.isRunning()) << state;
    }
    for (const char* state : {"idle", "done", "failed", "disconnected", "Waiting", ""}) {
        CLISignInStatus s;
        s.state = state;
        EXPECT_FALSE(s.isRunning()) << state;
    }

    const std::pair<const char*, bool> links[] = {
        {"https://claude.example/device?code=1", true}, {"https://example.com", true},
        {"http://claude.example/device", false},         {"https:///path-only", false},
        {"https:", false},                               {"not a link", false},
        {"javascript:alert(1)", false},                  {"", false},
        {"HTTPS://claude.example/device", false},       {"https://ex ample.com", false},
    };
    for (const auto& [link, present] : links) {
        CLISignInStatus s;
        s.url = link;
        const std::optional<QUrl> url = s.browserURL();
        EXPECT_EQ(url.has_value(), present) << link;
        if (url) {
            EXPECT_EQ(url->toString(), link);
        }
    }
    EXPECT_FALSE(CLISignInStatus{}.browserURL());
}

TEST(CLISignInStatus, MinutesLeftRoundsAndNeverShowsZeroWhileValid)
{
    const std::pair<double, qint64> cases[] = {
        {30, 1}, {1, 1}, {89, 1}, {90, 2}, {150, 3}, {3 * 3600, 180}, {0, 0}, {-30, 0}, {-3600, 0},
    };
    for (const auto& [delta, minutes] : cases)
        EXPECT_EQ(withExpiry(delta).minutesLeft(kNow), minutes) << delta;
    EXPECT_EQ(CLISignInStatus{}.minutesLeft(kNow), 0);
    CLISignInStatus notADate;
    notADate.expiresAt = "soon";
    EXPECT_EQ(notADate.minutesLeft(kNow), 0);
    // Expiry texts read by the session records' date rule: milliseconds above
    // 1e10, blanks trimmed, zero and negative numbers are no time.
    const std::pair<const char*, qint64> texts[] = {
        {"1700000090000", 2},           {" 1700000090 ", 2},   {"2023-11-14T22:16:20Z", 3},
        {"2023-11-14 22:16:20", 3},     {"0", 0},              {"-1700000090", 0},
        {"", 0},                        {"1700000090 s", 0},
    };
    for (const auto& [text, minutes] : texts) {
        CLISignInStatus s;
        s.expiresAt = QString::fromUtf8(text);
        EXPECT_EQ(s.minutesLeft(kNow), minutes) << text;
    }
    // Beyond the integer range: clamped, not undefined.
    EXPECT_EQ(CLISignInExpiry::minutesLeft(1e300, 0), std::numeric_limits<qint64>::max());
    EXPECT_EQ(CLISignInExpiry::daysLeft(1e300, 0), std::numeric_limits<qint64>::max());
    EXPECT_EQ(CLISignInExpiry::daysLeft(-1e300, 0), 0);
}

TEST(CLISignInLongLived, SavedLine)
{
    const auto line = [](bool saved, std::optional<QString> expiresAt) {
        CLISignInLongLived offer;
        offer.saved = saved;
        offer.expiresAt = std::move(expiresAt);
        return offer.savedLine(kNow);
    };
    const QString prefix = QString::fromUtf8("Long-lived sign-in saved · expires in ");
    EXPECT_EQ(line(true, secondsFromNow(36 * 3600)), prefix + "2 days");
    EXPECT_EQ(line(true, secondsFromNow(12 * 3600)), prefix + "1 day");
    EXPECT_EQ(line(true, secondsFromNow(30 * 86400)), prefix + "30 days");
    EXPECT_EQ(line(true, secondsFromNow(-5 * 86400)), prefix + "0 days");
    EXPECT_EQ(line(true, QString("2023-11-16T22:13:20Z")), prefix + "2 days");
    EXPECT_EQ(line(true, QString("someday")), "Long-lived sign-in saved");
    EXPECT_EQ(line(true, std::nullopt), "Long-lived sign-in saved");
    EXPECT_EQ(line(false, secondsFromNow(36 * 3600)), "");
    CLISignInLongLived offer;
    offer.expiresAt = secondsFromNow(3 * 86400);
    EXPECT_EQ(offer.daysLeft(kNow), 3);
    EXPECT_FALSE(CLISignInLongLived{}.daysLeft(kNow));
}

TEST(CLISignInMachineStatus, LiveMapCachedMapOrEmpty)
{
    struct Case {
        const char* json;
        QStringList clis;
    };
    const Case cases[] = {
        {R"({"clis":{"claude":{"state":"done"},"codex":{}}})", {"claude", "codex"}},
        {R"({"clis":{},"cached":{"clis":{"kimi":{"state":"idle"}}}})", {"kimi"}},
        {R"({"clis":{"claude":{}},"cached":{"clis":{"kimi":{}}}})", {"claude"}},
        {R"({"cached":{"clis":{"kimi":{}}}})", {"kimi"}},
        {R"({"clis":{"claude":{},"codex":5},"cached":{"clis":{"kimi":{}}}})", {"kimi"}},
        {R"({"clis":[],"cached":{"clis":{"kimi":{}}}})", {"kimi"}},
        {R"({"clis":{"codex":5},"cached":"x"})", {}},
        {R"({"clis":{},"cached":{"clis":{"kimi":[]}}})", {}},
        {R"({"clis":{},"cached":{"clis":{}}})", {}},
        {R"({})", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode<CLISignInMachineStatus>(c.json).clis.keys(), c.clis) << c.json;

    const CLISignInMachineStatus s = decode<CLISignInMachineStatus>(
        R"({"ok":false,"reason":"machine_offline","refreshing":true,"clis":{"claude":{"reason":"machine_offline"}}})");
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.reason, opt("machine_offline"));
    EXPECT_TRUE(s.refreshing);
    EXPECT_EQ(s.clis.value("claude").state, "failed");
    EXPECT_EQ(s.clis.value("claude").error, kOffline);

    const CLISignInMachineStatus lenient = decode<CLISignInMachineStatus>(R"({"refreshing":1,"reason":[]})");
    EXPECT_TRUE(lenient.ok);
    EXPECT_FALSE(lenient.refreshing);
    EXPECT_FALSE(lenient.reason);
    EXPECT_THROW(decode<CLISignInMachineStatus>("[]"), JsonError);
}

TEST(CLISignInRefusal, ReadFromErrorBodies)
{
    EXPECT_FALSE(CLISignInRefusal::from(R"({"code":"busy"})"));
    EXPECT_FALSE(CLISignInRefusal::from(R"({"code":"busy","startAgain":true,"error":null})"));
    EXPECT_FALSE(CLISignInRefusal::from(R"({"error":5,"code":"busy"})"));
    EXPECT_FALSE(CLISignInRefusal::from("Bad gateway"));
    EXPECT_FALSE(CLISignInRefusal::from("[1]"));
    EXPECT_FALSE(CLISignInRefusal::from(""));
    EXPECT_EQ(CLISignInRefusal::from(R"({"error":"Sign-in already running","startAgain":true})"),
              (CLISignInRefusal{opt("Sign-in already running"), std::nullopt, true}));
    EXPECT_EQ(CLISignInRefusal::from(R"({"ok":false,"error":"","code":"expired","startAgain":"yes"})"),
              (CLISignInRefusal{opt(""), opt("expired"), false}));
}

// A success flag of another type used to read as success ("ok":"false" gave
// ok true). Absent or null keeps the default; any other type fails with its path.
TEST(CLISignInStatus, AnOkOfTheWrongTypeFailsInsteadOfReadingAsSuccess)
{
    for (const char* json : {R"({"ok":"false"})", R"({"ok":0})", R"({"ok":"true"})", R"({"ok":[]})", R"({"ok":{}})"}) {
        SCOPED_TRACE(json);
        try {
            decode<CLISignInStatus>(json);
            ADD_FAILURE() << "decoded";
        } catch (const JsonError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String("ok:"))) << e.what();
        }
        EXPECT_THROW(decode<CLISignInMachineStatus>(json), JsonError);
    }
    EXPECT_TRUE(decode<CLISignInStatus>(R"({"ok":null})").ok);
    EXPECT_TRUE(decode<CLISignInMachineStatus>(R"({})").ok);
    EXPECT_FALSE(decode<CLISignInMachineStatus>(R"({"ok":false})").ok);
    // A status inside the machine map with a bad flag fails its map, which then
    // falls back to the cached one rather than reporting a success.
    const CLISignInMachineStatus machine = decode<CLISignInMachineStatus>(
        R"({"clis":{"codex":{"ok":"false","state":"done"}},"cached":{"clis":{"codex":{"ok":false}}}})");
    ASSERT_TRUE(machine.clis.contains("codex"));
    EXPECT_FALSE(machine.clis.value("codex").ok);
}

// The byte reader must accept exactly what the value reader accepts and read
// the same record; a refused answer names the same fault.
TEST(CLISignInMachineStatus, ReadingTheBytesAgreesWithReadingTheValue)
{
    const char* const documents[] = {
        R"({"ok":true,"clis":{"claude":{"ok":true,"machine":"m","cli":"claude","state":"waiting","kind":"device_code",
            "url":"https://x.test/a","userCode":"AB-12","expiresAt":"2026-12-18T10:00:00Z","startAgain":true,"isLongLived":true,
            "provider":"p","longLived":{"label":"Keep","saved":true,"days":30},"label":"Claude",
            "providers":[{"id":"p","label":"P"}],"defaultProvider":"p","unsupported":"no","extra":{"deep":[1,{"a":null}]}}}})",
        R"({"clis":{"a":{"reason":"machine_disconnected"},"b":{"reason":"machine_offline","state":5},"c":{"ok":false},
            "d":{"kind":"device-code","url":7,"longLived":"x","providers":[{"id":1}],"startAgain":"yes"}}})",
        R"({"clis":{"a":{"error":""}},"reason":null,"refreshing":null,"ok":null})",
        R"({"clis":{"a":{"longLived":{"kind":1,"label":null,"days":1.5,"hint":"h","saved":"yes","expiresAt":"2027-01-01T00:00:00Z"}},
            "b":{"longLived":{"label":"Stay","days":"7","saved":true}}}})",
        R"({"clis":{"claude":{},"codex":5},"cached":{"clis":{"kimi":{"state":"idle"}}}})",
        R"({"clis":{},"cached":{"clis":{"kimi":[]}}})",
        R"({"clis":{"a":{"state":"done"},"a":{"state":"failed"}}})",
        R"({"clis":{"a":{"state":"done","state":"idle"}}})",
        R"({"refreshing":1,"reason":[],"clis":"x"})",
        R"({"ok":"yes","clis":{}})",
        R"({"clis":{"a":{"ok":1}}})",
        R"({"clis":{"a":{}}} trailing)",
        R"({"clis":{"a":{"state":"idle\u0001"}}})",
        "[]",
        "",
    };
    for (const char* document : documents) {
        const QByteArray bytes(document);
        std::optional<CLISignInMachineStatus> byValue;
        QString valueError;
        try {
            byValue = CLISignInMachineStatus::fromJson(json::parse(bytes));
        } catch (const JsonError& e) {
            valueError = QString::fromUtf8(e.what());
        }
        if (byValue) {
            EXPECT_EQ(CLISignInMachineStatus::fromBytes(bytes), *byValue) << document;
        } else {
            try {
                CLISignInMachineStatus::fromBytes(bytes);
                ADD_FAILURE() << "the bytes were read: " << document;
            } catch (const JsonError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), valueError) << document;
            }
        }
    }
    const CLISignInMachineStatus repeated = CLISignInMachineStatus::fromBytes(R"({"clis":{"a":{"state":"done"},"a":{"state":"failed"}}})");
    EXPECT_EQ(repeated.clis.value("a").state, "failed");
}
