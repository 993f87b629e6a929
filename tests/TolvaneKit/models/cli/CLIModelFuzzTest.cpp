// Randomised checks with fixed seeds and bounded iterations: the decoders of
// the CLI answers never crash and throw nothing but JsonError (the forgiving
// ones nothing at all on an object), version ordering is a consistent order
// without overflow, and the pasted-code cleaner copes with any text.

#include "CLITestSupport.h"

#include "TolvaneKit/models/ReopenWindow.h"
#include "TolvaneKit/models/cli/AgentRunResult.h"
#include "TolvaneKit/models/cli/CLICommandsResponse.h"
#include "TolvaneKit/models/cli/CLILatestVersionsResponse.h"
#include "TolvaneKit/models/cli/CLISignInInput.h"
#include "TolvaneKit/models/cli/CLISignInMachineStatus.h"
#include "TolvaneKit/models/cli/CLISignInRefusal.h"
#include "TolvaneKit/models/cli/CLISignInStatus.h"
#include "TolvaneKit/models/cli/CLISignInTarget.h"
#include "TolvaneKit/models/cli/CLISignedOutList.h"
#include "TolvaneKit/models/cli/CLIUpdateOperationResponse.h"
#include "TolvaneKit/models/cli/CLIVersionCompare.h"
#include "TolvaneKit/models/cli/CLIsResponse.h"
#include "TolvaneKit/models/cli/CliSettingsResponse.h"
#include "TolvaneKit/models/cli/JunieModelCatalog.h"
#include "TolvaneKit/models/cli/SubscriptionLoginStart.h"
#include "TolvaneKit/models/cli/SubscriptionLoginState.h"
#include "TolvaneKit/models/cli/SubscriptionStatus.h"

#include <QtCore/QRegularExpression>

#include <random>

using namespace tolvane;
namespace V = tolvane::CLIVersionCompare;

namespace {

class Random {
public:
    explicit Random(unsigned seed) : m_engine(seed) {}
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T> const T& pick(const QList<T>& list) { return list.at(below(int(list.size()))); }

private:
    std::mt19937 m_engine;
};

// Member names of every CLI answer, so that random objects hit real keys.
const QStringList kKeys{
    "ok", "clis", "pending", "key", "name", "available", "resumable", "launchable", "commands", "description",
    "source", "interactive", "count", "cli", "machine", "origin", "stale", "refreshing", "scannedAt", "borrowedFrom",
    "reason", "lastShortScan", "at", "title", "refreshedAt", "models", "id", "text", "error", "usage", "outputTokens",
    "inputTokens", "elapsedMs", "state", "kind", "url", "userCode", "expiresAt", "startAgain", "isLongLived",
    "provider", "longLived", "label", "providers", "defaultProvider", "unsupported", "days", "hint", "saved", "cached",
    "code", "signedOut", "signedIn", "loginId", "verificationUri", "message", "status", "latest", "operation",
    "startedAt", "completedAt", "machines", "results", "before", "after", "detail", "user", "settings",
    "importPreexisting", "reconnectOnRestart", "reopenWindowDays", "cliAutoUpdate", "resumeArgs", "dozozaziviz",
    "enabled", "hour", "intervalMin", "model", "modelEffort", "claude", "codex"};

const QStringList kWords{
    "", " ", "claude", "codex", "mac", "server", "idle", "waiting", "starting", "done", "failed", "running",
    "complete_with_errors", "updated", "missing", "latest", "current", "unsupported", "machine_offline",
    "machine_disconnected", "device_code", "link_code", "paste_final_url", "api_key", "none", "all", "30", "signed_in",
    "static", "skill", "user", "https://x.example/a", "http://x", "1700000600", "2025-01-01T00:00:00Z", "v1.2.3-rc.1",
    "\u2014", "\U0001F511", "high", "HIGH"};

QJsonValue randomScalar(Random& r)
{
    switch (r.below(12)) {
    case 0: return QJsonValue(QJsonValue::Null);
    case 1: return r.chance(50);
    case 2: return r.below(50) - 10;
    case 3: return 30;
    case 4: return 1e300;
    case 5: return -1.5;
    case 6: return QJsonValue(qint64(9223372036854775807LL));
    case 7: return 9.3e18;
    case 8: return 0.5 + r.below(24);
    default: return r.pick(kWords);
    }
}

QJsonValue randomValue(Random& r, int depth)
{
    if (depth <= 0 || r.chance(45)) return randomScalar(r);
    if (r.chance(50)) {
        QJsonArray array;
        const int n = r.below(4);
        for (int i = 0; i < n; ++i) array.append(randomValue(r, depth - 1));
        return array;
    }
    QJsonObject object;
    const int n = r.below(6);
    for (int i = 0; i < n; ++i) object.insert(r.chance(85) ? r.pick(kKeys) : r.pick(kWords), randomValue(r, depth - 1));
    return object;
}

// Deletes, nulls, retypes or recurses into one member or element.
QJsonValue mutate(Random& r, const QJsonValue& value, int depth)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        if (object.isEmpty() || r.chance(10)) {
            object.insert(r.pick(kKeys), randomValue(r, 2));
            return object;
        }
        const QString key = object.keys().at(r.below(int(object.size())));
        switch (r.below(5)) {
        case 0: object.remove(key); break;
        case 1: object.insert(key, QJsonValue(QJsonValue::Null)); break;
        case 2: object.insert(key, randomValue(r, 2)); break;
        default: object.insert(key, depth > 0 ? mutate(r, object.value(key), depth - 1) : randomScalar(r)); break;
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        if (array.isEmpty() || r.chance(15)) {
            array.append(randomValue(r, 2));
            return array;
        }
        const int i = r.below(int(array.size()));
        if (r.chance(30)) array.removeAt(i);
        else array.replace(i, depth > 0 ? mutate(r, array.at(i), depth - 1) : randomScalar(r));
        return array;
    }
    return randomValue(r, 2);
}

// Valid answers of every route these types read.
const QList<QByteArray> kSeeds{
    R"({"ok":true,"pending":false,"clis":[{"key":"claude","name":"Claude","available":true,"resumable":true,"launchable":false}]})",
    R"({"ok":true,"origin":"static","lastShortScan":{"at":"t","count":2},"commands":[{"name":"/a","source":"user","interactive":true}]})",
    R"({"ok":true,"title":"T","refreshedAt":1.5,"stale":true,"models":[{"id":"a","name":"A"}]})",
    R"({"ok":true,"machine":"mac","text":"x","usage":{"outputTokens":1,"inputTokens":2},"elapsedMs":3})",
    R"({"ok":true,"machine":"mac","cli":"claude","state":"waiting","kind":"link_code","url":"https://x.example","userCode":"C",
        "expiresAt":"1700000600","longLived":{"label":"L","days":3,"saved":true,"expiresAt":"1700090000"},
        "providers":[{"id":"a","label":"A"}],"reason":"machine_offline"})",
    R"({"ok":true,"refreshing":true,"clis":{"claude":{"state":"done"}},"cached":{"clis":{"codex":{"state":"idle"}}}})",
    R"({"error":"Busy","code":"busy","startAgain":true})",
    R"({"signedOut":[{"machine":"mac","cli":"claude","label":"Claude"}]})",
    R"({"machine":"mac","providers":[{"id":"chatgpt","label":"ChatGPT","signedIn":true}]})",
    R"({"loginId":"L","userCode":"C","verificationUri":"https://x.example","expiresAt":"t"})",
    R"({"state":"waiting","message":"m"})",
    R"({"machine":"mac","cli":"claude"})",
    R"({"ok":true,"clis":{"claude":{"status":"ok","latest":"2.0.1"},"codex":{}}})",
    R"({"ok":true,"operation":{"id":"o","state":"complete","startedAt":"t","completedAt":"u","machines":[
        {"key":"k","machine":"mac","state":"done","error":"e","results":[{"cli":"claude","status":"updated","before":"1","after":"2"}]}]}})",
    R"({"ok":true,"user":"u","settings":{"claude":"--x"},"importPreexisting":true,"reopenWindowDays":30,
        "cliAutoUpdate":{"enabled":true,"hour":30},"resumeArgs":{"claude":""},"models":{"claude":"opus"},
        "dozozaziviz":{"enabled":true,"intervalMin":30,"model":"m","modelEffort":"high","provider":"nanogpt"}})",
};

// Runs a decoder; anything thrown but JsonError is a failure, and so is a
// JsonError from a forgiving decoder given an object.
template <class T> void expectDecodesOrJsonError(const QJsonValue& doc, bool forgivingOnObjects)
{
    try {
        const T value = T::fromJson(doc, QString());
        (void)value;
    } catch (const JsonError& e) {
        if (forgivingOnObjects && doc.isObject())
            ADD_FAILURE() << "forgiving decoder failed: " << e.what() << " on " << json::toBytes(doc).toStdString();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected exception " << e.what() << " on " << json::toBytes(doc).toStdString();
    } catch (...) {
        ADD_FAILURE() << "unexpected non-standard exception on " << json::toBytes(doc).toStdString();
    }
}

template <class T> void expectRoundTrip(const QJsonValue& doc)
{
    std::optional<T> value;
    try {
        value = T::fromJson(doc, QString());
    } catch (const JsonError&) {
        return;
    }
    EXPECT_EQ(T::fromJson(value->toJson(), QString()), *value) << json::toBytes(doc).toStdString();
}

void decodeEverything(const QJsonValue& doc)
{
    static const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

    // A success flag of another type, and a broken signed-out list, fail
    // these three on purpose; they are forgiving about everything else.
    expectDecodesOrJsonError<CLISignInStatus>(doc, false);
    expectDecodesOrJsonError<CLISignInMachineStatus>(doc, false);
    expectDecodesOrJsonError<CLISignInLongLived>(doc, true);
    expectDecodesOrJsonError<CLISignInRefusal>(doc, true);
    expectDecodesOrJsonError<CLISignedOutList>(doc, false);
    if (doc.isObject() && !doc.toObject().contains(QStringLiteral("ok"))) {
        expectDecodesOrJsonError<CLISignInStatus>(doc, true);
        expectDecodesOrJsonError<CLISignInMachineStatus>(doc, true);
    }
    expectDecodesOrJsonError<CLIsResponse>(doc, false);
    expectDecodesOrJsonError<CLICommandsResponse>(doc, false);
    expectDecodesOrJsonError<JunieModelCatalog>(doc, false);
    expectDecodesOrJsonError<AgentRunResult>(doc, false);
    expectDecodesOrJsonError<SubscriptionStatus>(doc, false);
    expectDecodesOrJsonError<SubscriptionLoginStart>(doc, false);
    expectDecodesOrJsonError<SubscriptionLoginState>(doc, false);
    expectDecodesOrJsonError<CLISignInTarget>(doc, false);
    expectDecodesOrJsonError<CLILatestVersionsResponse>(doc, false);
    expectDecodesOrJsonError<CLIUpdateOperationResponse>(doc, false);
    expectDecodesOrJsonError<CliSettingsResponse>(doc, false);
    expectRoundTrip<CLIsResponse>(doc);
    expectRoundTrip<CLICommandsResponse>(doc);
    expectRoundTrip<CLIUpdateOperationResponse>(doc);
    (void)reopenWindowFromJson(doc);

    if (doc.isObject()) {
        try {
            const CLISignInStatus status = CLISignInStatus::fromJson(doc);
            (void)status.browserURL();
            (void)status.minutesLeft(now);
            if (status.longLived) (void)status.longLived->savedLine(now);
        } catch (const JsonError&) {
        }
        try {
            const CLIUpdateOperationResponse update = CLIUpdateOperationResponse::fromJson(doc);
            EXPECT_FALSE(update.operation.summary().isEmpty());
        } catch (const JsonError&) {
        }
    }
    (void)CLISignInRefusal::from(QString::fromUtf8(json::toBytes(doc)));
}

} // namespace

TEST(CLIModelFuzz, DecodersSurviveMutatedAnswers)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        Random r(seed);
        for (int i = 0; i < 1500; ++i) {
            QJsonValue doc = json::parse(r.pick(kSeeds));
            const int mutations = 1 + r.below(4);
            for (int m = 0; m < mutations; ++m) doc = mutate(r, doc, 3);
            decodeEverything(doc);
        }
    }
}

TEST(CLIModelFuzz, DecodersSurviveRandomValuesAndTexts)
{
    Random r(7);
    for (int i = 0; i < 1500; ++i) decodeEverything(randomValue(r, 4));
    // Error bodies of any shape, including broken JSON and invalid UTF-8.
    const QList<QByteArray> pieces{"{", "}", "\"error\"", ":", "\"x\"", ",", "[", "]", "null", "\xff", "\xc3", "1e999", " "};
    for (int i = 0; i < 2000; ++i) {
        QByteArray text;
        for (int n = r.below(10); n > 0; --n) text += r.pick(pieces);
        (void)CLISignInRefusal::from(QString::fromUtf8(text));
    }
}

namespace {

QString randomVersionText(Random& r)
{
    static const QList<QString> noise{"0", "1", "2", "9", "10", "11", "01", ".", ".", ".", "-", "-", "+", "v", "V",
                                      "alpha", "beta", "Beta", "rc", " ", "(", ")", "x", "\u00E9", "\n",
                                      "99999999999999999999", "9223372036854775807", "9223372036854775808"};
    static const QList<QString> numbers{"0", "1", "2", "3", "9", "10", "11", "01", "00", "123456789012",
                                        "9223372036854775807", "9223372036854775808"};
    static const QList<QString> identifiers{"alpha", "beta", "Beta", "rc", "RC", "0", "1", "2", "11", "01", "x-y",
                                            "99999999999999999999", "-1", "a1"};
    QString s;
    if (r.chance(25)) {
        for (int n = 1 + r.below(9); n > 0; --n) s += r.pick(noise);
        return s;
    }
    if (r.chance(15)) s += r.pick(QList<QString>{"tool ", "cli-v", "(", "  "});
    if (r.chance(30)) s += r.pick(QList<QString>{"v", "V"});
    s += r.pick(numbers) + "." + r.pick(numbers);
    if (r.chance(60)) s += "." + r.pick(numbers);
    if (r.chance(50)) {
        s += "-" + r.pick(identifiers);
        for (int n = r.below(3); n > 0; --n) s += "." + r.pick(identifiers);
    }
    if (r.chance(15)) s += "+build." + r.pick(numbers);
    if (r.chance(15)) s += r.pick(QList<QString>{" (stable)", "\n", ".7", " beta"});
    return s;
}

// The version rule written as the regular expression it is described by.
std::optional<QString> plainByRegex(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    static const QRegularExpression re(QStringLiteral("v?([0-9]+\\.[0-9]+(?:\\.[0-9]+)?(?:-[0-9A-Za-z.-]+)?)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(trimmed);
    if (m.hasMatch()) {
        QString s = m.captured(0);
        if (s.startsWith(QLatin1Char('v')) || s.startsWith(QLatin1Char('V'))) s.remove(0, 1);
        return s;
    }
    QString s = trimmed;
    if (s.startsWith(QLatin1Char('v')) || s.startsWith(QLatin1Char('V'))) s.remove(0, 1);
    static const QRegularExpression separators(QStringLiteral("[+(\\s]"));
    const QStringList pieces = s.split(separators, Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return std::nullopt;
    return pieces.front();
}

bool fitsInt64(const QString& digits)
{
    QString d = digits;
    while (d.size() > 1 && d.startsWith(QLatin1Char('0'))) d.remove(0, 1);
    const QString max = QStringLiteral("9223372036854775807");
    return d.size() < max.size() || (d.size() == max.size() && d <= max);
}

} // namespace

TEST(CLIModelFuzz, VersionOrderIsConsistent)
{
    Random r(11);
    QList<std::optional<QString>> samples;
    for (int i = 0; i < 250; ++i) samples.append(randomVersionText(r));
    samples.append(std::nullopt);

    for (const auto& s : samples) {
        EXPECT_EQ(V::plain(s), plainByRegex(s)) << s.value_or("<none>").toStdString();
        if (V::parse(s)) {
            EXPECT_EQ(V::compare(s, s), 0) << s->toStdString();
        } else {
            EXPECT_FALSE(V::compare(s, s));
        }
    }

    int ordered = 0;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        for (qsizetype j = 0; j < samples.size(); ++j) {
            const std::optional<int> ab = V::compare(samples[i], samples[j]);
            const std::optional<int> ba = V::compare(samples[j], samples[i]);
            ASSERT_EQ(ab.has_value(), ba.has_value());
            if (!ab) continue;
            ++ordered;
            ASSERT_EQ(*ab, -*ba) << samples[i]->toStdString() << " vs " << samples[j]->toStdString();
            EXPECT_EQ(V::isBehind(samples[i], samples[j]), *ab == -1);
        }
    }
    EXPECT_GT(ordered, 1000); // the samples really exercise the order

    // Transitivity over random triples of parsable versions.
    QList<QString> parsable;
    for (const auto& s : samples)
        if (V::parse(s)) parsable.append(*s);
    ASSERT_GT(parsable.size(), 50);
    for (int t = 0; t < 20000; ++t) {
        const QString& a = parsable.at(r.below(int(parsable.size())));
        const QString& b = parsable.at(r.below(int(parsable.size())));
        const QString& c = parsable.at(r.below(int(parsable.size())));
        if (*V::compare(a, b) <= 0 && *V::compare(b, c) <= 0) {
            ASSERT_LE(*V::compare(a, c), 0) << a.toStdString() << " <= " << b.toStdString() << " <= " << c.toStdString();
        }
    }
}

TEST(CLIModelFuzz, HugeNumericPartsNeverOverflow)
{
    Random r(13);
    const auto digits = [&r] {
        QString s;
        for (int n = 1 + r.below(25); n > 0; --n) s += QChar(u'0' + r.below(10));
        return s;
    };
    for (int i = 0; i < 3000; ++i) {
        const QString a = digits(), b = digits(), c = digits();
        const std::optional<V::Parsed> p = V::parse(a + "." + b + "." + c);
        ASSERT_EQ(p.has_value(), fitsInt64(a) && fitsInt64(b) && fitsInt64(c)) << (a + "." + b + "." + c).toStdString();
        if (p) {
            EXPECT_EQ(QString::number(p->major), QString::number(a.toULongLong()));
            EXPECT_EQ(QString::number(p->patch), QString::number(c.toULongLong()));
        }
        const QString pre = "1.0.0-" + a;
        EXPECT_EQ(V::compare(pre, "1.0.0-" + b).has_value(), true);
    }
}

TEST(CLIModelFuzz, CodeCleanerCopesWithAnyText)
{
    Random r(17);
    // Tokens that are one character each and never join their neighbours.
    struct Token {
        QString in;
        QString out;
    };
    const QList<Token> simple{
        {"A", "A"}, {"z", "z"}, {"7", "7"}, {"-", "-"}, {"_", "_"}, {"/", "/"}, {" ", ""}, {"\t", ""},
        {"\n", ""}, {"\u00A0", ""}, {"\u2003", ""}, {"\u3000", ""}, {"\u2028", ""}, {"\u2010", "-"},
        {"\u2011", "-"}, {"\u2012", "-"}, {"\u2013", "-"}, {"\u2014", "-"}, {"\u2212", "-"}, {"\u2018", "'"},
        {"\u2019", "'"}, {"\u201C", "\""}, {"\u201D", "\""}, {"\"", "\""}, {"'", "'"},
    };
    for (int i = 0; i < 3000; ++i) {
        QString in, expected;
        for (int n = r.below(24); n > 0; --n) {
            const Token& t = r.pick(simple);
            in += t.in;
            expected += t.out;
        }
        ASSERT_EQ(CLISignInInput::clean(in), expected) << in.toStdString();
    }

    // Anything at all: combining marks, joiners, emoji, lone surrogates.
    const QList<char16_t> units{u'a', u' ', 0x0301, 0x200D, 0x2013, 0x201C, 0xD83D, 0xDD11, 0xDC00, 0xD800,
                                0x0085, 0x000D, 0x000A, 0xFE0F, 0x1F1E, 0xFFFF, 0x0000};
    for (int i = 0; i < 5000; ++i) {
        QString in;
        for (int n = r.below(16); n > 0; --n) in += QChar(r.pick(QList<char16_t>(units)));
        const QString out = CLISignInInput::clean(in);
        EXPECT_LE(out.size(), in.size());
        if (!out.isEmpty()) {
            const char16_t first = out.front().unicode();
            EXPECT_FALSE(first == u' ' || first == 0x0085 || first == 0x000A || first == 0x000D) << in.toStdString();
        }
    }
}
