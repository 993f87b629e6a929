// The settings and status answers read straight from their bytes: the byte
// reader accepts exactly the documents the value reader accepts and reads the
// same record, and a document it refuses fails with the value reader's text.
// Good documents are read on the byte road itself (no second read).
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/notify/NotifyCatalog.h"
#include "TolvaneKit/models/notify/NotifySettings.h"
#include "TolvaneKit/models/notify/NotifyStatus.h"

#include "homesim/DemoFleet.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

/// Whether `T` reads `bytes` on the byte road alone.
template <class T> bool ntfBytesDirect(const QByteArray& bytes)
{
    // The record that readNode() builds is thrown away; only the verdict of readDocument() counts.
    return json::bytes::readDocument(bytes, [](json::BytesNode& root) { (void)T::readNode(root); });
}

/// The outcome of one road: the record, or the error's text.
template <class T> struct NtfBytesOutcome {
    // Stays empty when reading throws, so a failed outcome carries just the error text.
    std::optional<T> record;
    QString error;
};

template <class T> NtfBytesOutcome<T> ntfBytesRead(const QByteArray& bytes, bool viaBytes)
{
    NtfBytesOutcome<T> out;
    try {
        // The value road starts with an empty path, so its error paths begin at the document root,
        // as in "settings.events.idle". Errors other than JsonError are not caught here and fail
        // the test.
        out.record.emplace(viaBytes ? T::fromBytes(bytes) : T::fromJson(json::parse(bytes), QString()));
    } catch (const JsonError& e) {
        out.error = e.text();
    }
    return out;
}

// What a case expects. With read, the byte road manages alone. With readAfterValueForm it gives up
// on a valid document, yet fromBytes() still delivers the record. With refused, both roads fail
// with the same text.
enum class NtfBytesWant { read, readAfterValueForm, refused };

struct NtfBytesCase {
    const char* name;
    QByteArray bytes;
    NtfBytesWant want;
    /// For a refused document: the start of the error both roads give.
    const char* error = "";
};

/// The same bytes through both roads: the same record or the same error.
template <class T> void ntfBytesCompare(const NtfBytesCase& c)
{
    // Adds the case name to each failure reported below, which matters because one test runs the
    // whole table.
    SCOPED_TRACE(c.name);
    const NtfBytesOutcome<T> bytes = ntfBytesRead<T>(c.bytes, true);
    const NtfBytesOutcome<T> value = ntfBytesRead<T>(c.bytes, false);
    // Two empty records compare equal, so this also holds for a refused document. The branches
    // further down make sure that a case was refused or read as intended.
    EXPECT_EQ(bytes.record, value.record);
    EXPECT_EQ(bytes.error, value.error);
    // False is expected for two of the three outcomes: for refused documents and for those that
    // need the value form. Without this check a byte road that always gave up would go unnoticed,
    // since the records would still match.
    EXPECT_EQ(ntfBytesDirect<T>(c.bytes), c.want == NtfBytesWant::read) << "read on the byte road alone";
    if (c.want == NtfBytesWant::refused) {
        EXPECT_FALSE(bytes.record);
        // Only the start is compared with the table, so the wording after the path may vary. That
        // both roads give the full text alike was checked above.
        EXPECT_TRUE(bytes.error.startsWith(QString::fromUtf8(c.error))) << bytes.error.toStdString();
    } else {
        EXPECT_TRUE(bytes.record) << bytes.error.toStdString();
    }
}

// Builds nested empty lists: 3 levels give "[[[]]]". The brackets balance, so when such a document
// is refused, the cause is the depth and not a broken structure.
QByteArray ntfBytesDeep(int levels)
{
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

// Takes the members without their surrounding braces and puts them into an accepted answer. Errors
// inside therefore carry the prefix "settings.".
QByteArray ntfBytesSettings(const QByteArray& inner)
{
    return R"({"ok":true,"settings":{)" + inner + "}}";
}

// Takes a whole value, not just members, so a case can also pass something that is not an object.
// The value is the single entry of the list, which is why errors name "recent[0]".
QByteArray ntfBytesDecision(const QByteArray& decision)
{
    return R"({"ok":true,"recent":[)" + decision + "]}";
}

} // namespace

TEST(NotifyBytesTest, TheSettingsAnswerReadsTheSameOnBothRoads)
{
    using W = NtfBytesWant;
    // Since these are raw string literals, the backslash sequences reach the reader as JSON
    // escapes and have to be decoded there. Members the record does not know, such as "x" and
    // "extra", are mixed in at several depths to show that they are passed over.
    const QByteArray full = ntfBytesSettings(
        R"("version":3,"events":{"finished":true,"idle":false,"n\u00e9w":true},"mainOnly":false,"pushMainOnly":null,)"
        R"("settle":{"finishedSec":120,"x":[1,{"y":null}]},)"
        R"("quietHours":{"enabled":true,"start":"22:00","end":"07:00","tz":"America/New_York","allowNeedsInput":false},)"
        R"("channels":{"telegram":true,"push":false,"email":true},)"
        R"("mutes":[{"machine":"mac","cli":"codex","id":"m1","title":"A \"quoted\" title\n","until":null},)"
        R"({"machine":"server","cli":"claude","id":"m2","until":"2026-10-31T19:40:00Z","extra":{}}],)"
        R"("arrivals":{"enabled":false,"includeAgents":true},"restoreNotice":{"enabled":true},)"
        R"("auditCheck":{"enabled":true,"cli":"codex","model":"m","effort":"low","dailyCap":200}, "email": "x")");
    // Optional members may be null, but ok and the parts that identify a mute may not. A refusal
    // by the server, with ok false, is still a document that reads well. Repeated keys are valid
    // too, but the byte road does not settle them alone. List positions in error paths count from
    // zero, so the wrong second mute is "settings.mutes[1]". Unknown members are skipped but still
    // have to be valid JSON: "tru" inside one fails the document.
    const NtfBytesCase cases[] = {
        {"every member, unknown ones and escapes", full, W::read},
        {"the canned document", R"({"ok":true,"settings":)" + NotifyFixture::settingsJSON().toUtf8() + "}", W::read},
        {"the stand-in server's document",
         QJsonDocument(QJsonObject{{"ok", true}, {"settings", homesim::DemoFleet::fixture("notify-settings/settings")}})
             .toJson(QJsonDocument::Indented),
         W::read},
        {"empty settings", ntfBytesSettings(""), W::read},
        {"null members", ntfBytesSettings(R"("events":null,"quietHours":null,"mutes":null,"auditCheck":{"dailyCap":null})"), W::read},
        {"a refusal", R"({"ok":false,"error":"The server is busy; try again."})", W::read},
        {"a bare refusal", R"({"ok":false})", W::read},
        {"a repeated key (the last one wins)", R"({"ok":false,"settings":{},"ok":true})", W::readAfterValueForm},
        {"a repeated event kind", ntfBytesSettings(R"("events":{"idle":true,"idle":false})"), W::readAfterValueForm},
        {"ok missing", R"({"settings":{}})", W::refused, "ok: missing"},
        {"ok null", R"({"ok":null})", W::refused, "ok: is null"},
        {"ok of the wrong kind", R"({"ok":"true"})", W::refused, "ok: expected true or false"},
        {"error of the wrong kind", R"({"ok":false,"error":5})", W::refused, "error: expected text"},
        {"settings not an object", R"({"ok":true,"settings":[]})", W::refused, "settings: expected an object"},
        {"an event of the wrong kind", ntfBytesSettings(R"("events":{"idle":1})"), W::refused, "settings.events.idle: expected"},
        {"events a list", ntfBytesSettings(R"("events":[])"), W::refused, "settings.events: expected an object"},
        {"a quiet time of the wrong kind", ntfBytesSettings(R"("quietHours":{"start":2200})"), W::refused,
         "settings.quietHours.start: expected text"},
        {"a mute without its id", ntfBytesSettings(R"("mutes":[{"machine":"mac","cli":"codex"}])"), W::refused,
         "settings.mutes[0].id: missing"},
        {"a mute with a null CLI", ntfBytesSettings(R"("mutes":[{"machine":"mac","cli":null,"id":"m"}])"), W::refused,
         "settings.mutes[0].cli: is null"},
        {"a mute not an object", ntfBytesSettings(R"("mutes":[{"machine":"mac","cli":"c","id":"m"},"m2"])"), W::refused,
         "settings.mutes[1]: expected an object"},
        {"a fractional cap", ntfBytesSettings(R"("auditCheck":{"dailyCap":1.5})"), W::refused, "settings.auditCheck.dailyCap: "},
        {"arrivals of the wrong kind", ntfBytesSettings(R"("arrivals":true)"), W::refused, "settings.arrivals: expected an object"},
        {"a scalar document", "42", W::refused, "expected an object"},
        {"text after the document", full + " x", W::refused, "not valid JSON: "},
        {"a truncated document", full.left(full.size() / 2), W::refused, "not valid JSON: "},
        {"a bad literal in an unknown member", ntfBytesSettings(R"("settle":{"x":tru})"), W::refused, "not valid JSON: "},
        {"deep nesting in an unknown member", ntfBytesSettings(R"("settle":)" + ntfBytesDeep(10000)), W::refused,
         "not valid JSON: "},
        {"a raw control character in a title",
         ntfBytesSettings("\"mutes\":[{\"machine\":\"m\",\"cli\":\"c\",\"id\":\"i\",\"title\":\"a\tb\"}]"), W::refused,
         "not valid JSON: "},
    };
    for (const NtfBytesCase& c : cases) ntfBytesCompare<NotifySettingsResponse>(c);

    // The comparison above shows only that the two roads agree. These checks pin the actual
    // values, which would catch a mistake that both roads share.
    const NotifySettingsResponse read = NotifySettingsResponse::fromBytes(full);
    // Guards the accesses below, which reach through both optional values.
    ASSERT_TRUE(read.settings && read.settings->mutes);
    EXPECT_EQ(read.settings->mutes->size(), 2);
    EXPECT_EQ(read.settings->mutes->at(0).title, QStringLiteral("A \"quoted\" title\n"));
    // The expected key is spelled with a C++ escape, while the document held a JSON escape; they
    // match only if the reader decoded its own.
    EXPECT_EQ(read.settings->events, (QMap<QString, bool>{{"finished", true}, {"idle", false}, {QStringLiteral("n\u00e9w"), true}}));
    EXPECT_FALSE(read.settings->pushMainOnly);
    // True although arrivals has enabled set to false: the answer for this key follows
    // includeAgents.
    EXPECT_TRUE(read.settings->isOn("ntf-arrivals-agents"));
    // The last ok wins, so the answer counts as accepted even though the first one said false.
    EXPECT_EQ(NotifySettingsResponse::fromBytes(R"({"ok":false,"settings":{},"ok":true})").ok, true);
}

TEST(NotifyBytesTest, TheStatusReadsTheSameOnBothRoadsWithTolerantDecisions)
{
    using W = NtfBytesWant;
    // Apart from the title, each member has a kind that its reader does not take. The session is
    // an object with a good machine and id, but the number in cli makes the session as a whole
    // unusable.
    const QByteArray wrongKinds = ntfBytesDecision(
        R"({"at":5,"session":{"machine":"server","cli":7,"id":"a"},"title":"T","kind":["x"],"send":"true",)"
        R"("reason":{"code":1},"delivered":"push","failures":[1]})");
    // The strictness depends on the place. Members of a decision may have a wrong kind and are
    // then dropped, while ok, recent and the channel members are refused for the same mistake, and
    // so is a decision that is not an object. Unlike the settings answer, a status needs no ok:
    // "{}" reads well.
    const NtfBytesCase cases[] = {
        {"the stand-in server's status",
         QJsonDocument(homesim::DemoFleet::fixture("notify-settings/status")).toJson(QJsonDocument::Indented), W::read},
        {"the canned status", NotifyFixture::statusJSON().toUtf8(), W::read},
        {"an empty status", "{}", W::read},
        {"an empty decision", ntfBytesDecision("{}"), W::read},
        {"every decision member of the wrong kind", wrongKinds, W::read},
        {"null decision members",
         ntfBytesDecision(R"({"at":null,"session":null,"send":null,"delivered":null,"failures":null})"), W::read},
        {"a delivered list with a number in it", ntfBytesDecision(R"({"send":true,"delivered":["push",1]})"), W::read},
        {"a session of the wrong kind", ntfBytesDecision(R"({"session":"server/claude/a1"})"), W::read},
        {"failures with values of every kind", ntfBytesDecision(R"({"failures":{"a":{"b":[1]},"c":3,"d":null,"e":"x"}})"),
         W::read},
        {"a refused status", R"({"ok":false,"error":"Status is off"})", W::read},
        {"a repeated failure channel", ntfBytesDecision(R"({"failures":{"push":"a","push":"b"}})"), W::readAfterValueForm},
        {"a repeated decision member", ntfBytesDecision(R"({"send":"x","send":true})"), W::readAfterValueForm},
        {"a decision not an object", ntfBytesDecision("1"), W::refused, "recent[0]: expected an object"},
        {"recent an object", R"({"recent":{}})", W::refused, "recent: expected a list"},
        {"ok of the wrong kind", R"({"ok":"yes"})", W::refused, "ok: expected true or false"},
        {"channels a list", R"({"channels":[]})", W::refused, "channels: expected an object"},
        {"devices as text", R"({"channels":{"push":{"devices":"2"}}})", W::refused, "channels.push.devices: expected"},
        {"readiness as a number", R"({"channels":{"telegram":{"ready":1}}})", W::refused, "channels.telegram.ready: expected"},
        // A tolerant member passes over a wrong kind, never over bytes that are not JSON.
        {"a bad literal in a tolerant member", ntfBytesDecision(R"({"at":tru})"), W::refused, "not valid JSON: "},
        {"a bad literal inside a tolerant session", ntfBytesDecision(R"({"session":{"cli":7,"id":nul}})"), W::refused,
         "not valid JSON: "},
        {"deep nesting in the failures", ntfBytesDecision(R"({"failures":{"push":)" + ntfBytesDeep(10000) + "}}"), W::refused,
         "not valid JSON: "},
        {"deep nesting in a delivered list", ntfBytesDecision(R"({"delivered":)" + ntfBytesDeep(10000) + "}"), W::refused,
         "not valid JSON: "},
        {"invalid UTF-8 in a title", ntfBytesDecision("{\"title\":\"\xff\xfe\"}"), W::refused, ""},
        {"text after the document", R"({"ok":true} {})", W::refused, "not valid JSON: "},
    };
    for (const NtfBytesCase& c : cases) ntfBytesCompare<NotifyStatus>(c);

    const NotifyStatus status = NotifyStatus::fromBytes(wrongKinds);
    // Both checks stop the test on failure, because first() below needs a list that exists and has
    // an entry.
    ASSERT_TRUE(status.recent);
    ASSERT_EQ(status.recent->size(), 1);
    // Refers into status and stays valid only as long as status does, so reading directly from a
    // temporary would not work here.
    const NotifyDecision& d = status.recent->first();
    EXPECT_EQ(d.title, "T");
    // The title was read although its neighbours were dropped, so one bad member does not cost the
    // decision. The text "true" in send does not count as true.
    EXPECT_FALSE(d.at || d.session || d.kind || d.send || d.reason || d.delivered || d.failures);
    const NotifyStatus keys = NotifyStatus::fromBytes(ntfBytesDecision(R"({"send":true,"failures":{"telegram":{"code":1},"push":null}})"));
    // A failure whose value is an object or null keeps its channel with an empty text. Dropping
    // the entry would lose the fact that the channel failed.
    EXPECT_EQ(keys.recent->first().failures, (QMap<QString, QString>{{"telegram", ""}, {"push", ""}}));
    // The outcome reports a failure even though both failure texts are empty: that the channels
    // are listed is enough.
    EXPECT_EQ(keys.recent->first().outcome(), QStringLiteral("Send failed — will retry"));
}
