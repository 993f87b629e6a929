/*
 * Follows events through the recorder, from the record() call to the batch that would be uploaded.
 * An accepted event gets the next sequence number and joins both the recent and the pending
 * events; a refused one returns nothing and uses up no number. The rate window reads the manual
 * clock, so a test has to advance it by 1,000 ms before recording more than 30 events. Settings
 * live in a temporary INI file, and building a second recorder over the same preferences plays the
 * part of a restart. Requests take a path of their own, which also keeps the count of open
 * requests and picks the upload client.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/telemetry/InteractionEventBatch.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <QtTest/QSignalSpy>

#include <memory>

using namespace tolvane;

namespace {

TelemetryClient clientFor(const QString& baseURL)
{
    return TelemetryClient{QUrl(baseURL), {}};
}

class InteractionRecorderTest : public ::testing::Test {
protected:
    // Uses the fixture's preferences and clock, so a new recorder sees what an earlier one stored.
    // Without an id the recorder takes the stored one or makes its own.
    std::unique_ptr<InteractionRecorder> make(std::optional<QString> deviceID = std::nullopt)
    {
        return std::make_unique<InteractionRecorder>(&prefs, std::nullopt, std::move(deviceID), &clock);
    }

    /// Records `count` clicks, opening a new rate window after every 30.
    void recordMany(InteractionRecorder& r, int count)
    {
        for (int i = 0; i < count; ++i) {
            // The first event opens a window by itself, so index 0 is skipped: 40 events need a
            // single advance, before the one at index 30.
            if (i > 0 && i % InteractionRecorder::rateLimit == 0) clock.advance(1000);
            // A failed ASSERT returns from this helper only, not from the test that called it,
            // which then goes on with fewer events.
            ASSERT_TRUE(r.record(InteractionKind::click)) << "event " << i;
        }
        // Also ends the last window, so the caller starts with the full allowance. With a count of
        // 0 this is all the helper does.
        clock.advance(1000);
    }

    /// Every detail of the last recorded event.
    InteractionDetail lastDetail() const
    {
        return recorder->recent().isEmpty() ? InteractionDetail{} : recorder->recent().last().detail.value_or(InteractionDetail{});
    }

    // The recorder comes last because its initializer calls make(), which uses the preferences and
    // the clock; those in turn need the settings and the directory above them.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings = std::make_unique<QSettings>(dir.path() + "/prefs.ini", QSettings::IniFormat);
    Preferences prefs{settings.get()};
    ManualClock clock;
    std::unique_ptr<InteractionRecorder> recorder = make();
};

} // namespace

// The window opens with its first event and lasts 1,000 ms: 30 events fit, 999 ms later another is
// still refused, and at 1,000 ms one is accepted as number 31.
TEST_F(InteractionRecorderTest, RateWindowKeepsThirtyEventsPerSecond)
{
    recordMany(*recorder, 0);
    const QDateTime windowStart = clock.now();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(recorder->record(InteractionKind::tap));
    EXPECT_EQ(recorder->recent().last().seq, 30);

    EXPECT_FALSE(recorder->record(InteractionKind::tap));
    clock.advance(999);
    EXPECT_FALSE(recorder->record(InteractionKind::tap));
    EXPECT_EQ(recorder->recent().size(), 30);
    // An event refused for its rate is not a dropped one. The dropped count covers events that
    // were accepted and then lost from the pending ones.
    EXPECT_EQ(recorder->droppedCount(), 0);
    EXPECT_EQ(recorder->pendingCount(), 30);

    // The first event one second after the window opened opens the next one.
    clock.advance(1);
    const auto next = recorder->record(InteractionKind::tap);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->seq, 31);
    EXPECT_EQ(windowStart.msecsTo(clock.now()), 1000);
    // The event that opened the window counts too, so 29 more fill it.
    for (int i = 0; i < 29; ++i) ASSERT_TRUE(recorder->record(InteractionKind::tap));
    clock.advance(999);
    EXPECT_FALSE(recorder->record(InteractionKind::tap));
}

// The window compares clock readings with its start. An hour back the difference is negative,
// which must not count as a second gone by; the window stays full until the clock reads the start
// plus 1,000 ms.
TEST_F(InteractionRecorderTest, WallClockSetBackKeepsAFullWindowClosed)
{
    recordMany(*recorder, 0);
    const QDateTime windowStart = clock.now();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(recorder->record(InteractionKind::tap));
    clock.setNow(windowStart.addSecs(-3600));
    EXPECT_FALSE(recorder->record(InteractionKind::tap));
    clock.setNow(windowStart.addMSecs(999));
    EXPECT_FALSE(recorder->record(InteractionKind::tap));
    clock.setNow(windowStart.addMSecs(1000));
    EXPECT_TRUE(recorder->record(InteractionKind::tap));
}

TEST_F(InteractionRecorderTest, DisabledRecordingKeepsNothingAndLeavesTheWindowAlone)
{
    ASSERT_TRUE(recorder->record(InteractionKind::tap));
    recorder->setEnabled(false);
    // The switch is written to the settings at once, not when the recorder is destroyed.
    EXPECT_EQ(settings->value(InteractionRecorder::enabledKey).toBool(), false);
    for (int i = 0; i < 40; ++i) EXPECT_FALSE(recorder->record(InteractionKind::tap));
    recorder->setEnabled(true);
    // The 40 refused events took nothing from the window: 29 more fit.
    for (int i = 0; i < 29; ++i) ASSERT_TRUE(recorder->record(InteractionKind::tap));
    EXPECT_FALSE(recorder->record(InteractionKind::tap));
    // One event before the switch and 29 after it end at number 30, so the 40 refused ones used no
    // sequence numbers either.
    EXPECT_EQ(recorder->recent().last().seq, 30);
}

TEST_F(InteractionRecorderTest, TurningRecordingOffDropsAndCountsThePendingEvents)
{
    recordMany(*recorder, 40);
    ASSERT_EQ(recorder->pendingCount(), 40);
    // Attached after the 40 records, so it counts only the signals that come from the switch.
    QSignalSpy changed(recorder.get(), &InteractionRecorder::changed);
    recorder->setEnabled(false);
    // The 40 events waiting for upload are counted as dropped, while recent() keeps them for
    // display.
    EXPECT_EQ(recorder->droppedCount(), 40);
    EXPECT_EQ(recorder->pendingCount(), 0);
    EXPECT_EQ(recorder->recent().size(), 40);
    EXPECT_EQ(changed.count(), 1);

    // Switching off a second time changes nothing: the 40 are not counted again and no signal is
    // sent.
    recorder->setEnabled(false);
    EXPECT_EQ(recorder->droppedCount(), 40);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(recorder->enabled());
    EXPECT_FALSE(make()->enabled()); // the setting survives a restart
}

// Booleans and the words "true" and "false" are understood; anything else, including 0 and "no",
// leaves recording on. The words matter because an INI file gives a stored boolean back as text
// once it is loaded again.
TEST_F(InteractionRecorderTest, EnabledSettingIsReadOnlyFromBooleans)
{
    struct Case {
        QVariant stored;
        bool enabled;
    };
    const QList<Case> cases{
        {QVariant(), true},          {QVariant(false), false}, {QVariant(true), true},
        {QVariant("false"), false},  {QVariant("true"), true}, {QVariant("no"), true},
        {QVariant(0), true},         {QVariant("0"), true},
    };
    for (const Case& c : cases) {
        // An invalid QVariant stands for a setting that does not exist. It also matches what
        // value() returns for a removed key, so the check that nothing is written back holds for
        // this row too.
        if (c.stored.isValid()) settings->setValue(InteractionRecorder::enabledKey, c.stored);
        else settings->remove(InteractionRecorder::enabledKey);
        EXPECT_EQ(make()->enabled(), c.enabled) << c.stored.toString().toStdString();
        // Reading writes nothing back.
        EXPECT_EQ(settings->value(InteractionRecorder::enabledKey), c.stored);
    }
}

TEST_F(InteractionRecorderTest, DeviceIdIsMadeOnceAndKept)
{
    const QString id = recorder->deviceID();
    // 36 is the length of a UUID written with its hyphens but without braces, which QUuid's
    // default text form would add.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toLower());
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    EXPECT_EQ(settings->value(InteractionRecorder::deviceIDKey).toString(), id);
    EXPECT_EQ(make()->deviceID(), id);

    // A given id is used; it does not replace a stored one.
    EXPECT_EQ(make("given")->deviceID(), "given");
    EXPECT_EQ(settings->value(InteractionRecorder::deviceIDKey).toString(), id);

    // With none stored, the given id is stored.
    settings->remove(InteractionRecorder::deviceIDKey);
    EXPECT_EQ(make("fixture-id")->deviceID(), "fixture-id");
    EXPECT_EQ(settings->value(InteractionRecorder::deviceIDKey).toString(), "fixture-id");

    // The stored id is now "fixture-id", but this recorder goes on using the id it had from its
    // construction.
    ASSERT_TRUE(recorder->record(InteractionKind::tap));
    EXPECT_EQ(recorder->recent().last().device.id, id);
    EXPECT_EQ(recorder->recent().last().device.platform, InteractionPlatform::mac);
}

TEST_F(InteractionRecorderTest, EventIsStampedWithTimeDeviceAndView)
{
    // 10:30:05.750 at one hour ahead of UTC is stamped as 09:30:05Z: the time is converted to UTC
    // and the 750 ms are cut off, not rounded up to 06.
    clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 30, 5, 750), QTimeZone(3600)));
    recorder->setSignature(StateSignature{"settings"});
    const auto event = recorder->record(InteractionKind::tap);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->v, 1);
    EXPECT_EQ(event->seq, 1);
    EXPECT_EQ(event->t, "2026-03-01T09:30:05Z");
    EXPECT_EQ(event->device.appVersion, "0");
    EXPECT_EQ(event->view, (InteractionEvent::View{"settings", std::nullopt, "settings"}));

    // The mode repeats the screen's name for "chat", "terminal" and "computer", as it did for
    // "settings" above. The match is case-sensitive, so "Chat" becomes "other", as do "sessions"
    // and the empty name.
    struct Case {
        const char* screen;
        const char* mode;
    };
    for (const Case& c : {Case{"chat", "chat"}, Case{"terminal", "terminal"}, Case{"computer", "computer"},
                          Case{"sessions", "other"}, Case{"Chat", "other"}, Case{"", "other"}}) {
        recorder->setSignature(StateSignature{c.screen});
        const auto e = recorder->record(InteractionKind::tap);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->view.screen, c.screen);
        EXPECT_EQ(e->view.mode, c.mode) << c.screen;
    }

    // The version belongs to the whole process and is read when an event is recorded. It is set
    // back before the next assertion, which could leave the test early and pass 1.8.2 on to later
    // tests.
    QCoreApplication::setApplicationVersion("1.8.2");
    const auto versioned = recorder->record(InteractionKind::tap);
    QCoreApplication::setApplicationVersion(QString());
    ASSERT_TRUE(versioned);
    EXPECT_EQ(versioned->device.appVersion, "1.8.2");
}

// The key is already removed from the stored event, so recent() does not hold it either; the
// encoder's own check comes on top of that.
TEST_F(InteractionRecorderTest, KeyIsKeptOnlyForKeyEvents)
{
    const auto click = recorder->record(InteractionKind::click, std::nullopt, QString("printable"));
    const auto key = recorder->record(InteractionKind::key, std::nullopt, QString("printable"));
    ASSERT_TRUE(click && key);
    EXPECT_FALSE(click->key);
    EXPECT_EQ(key->key, QString("printable"));
}

TEST_F(InteractionRecorderTest, TargetTextsAreCutToSixtyCharacters)
{
    const QString label70 = QString(70, 'L');
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units, one character
    // 59 letters and two emoji make 61 characters in 63 UTF-16 units. The cut keeps 60 characters,
    // which is 61 units; a cut at 60 units would split the first emoji in half.
    const QString emoji61 = QString(59, 'a') + emoji + emoji;
    const auto event = recorder->record(InteractionKind::click,
                                        InteractionEvent::Target{std::nullopt, label70, QString("button"), emoji61});
    ASSERT_TRUE(event && event->target);
    EXPECT_FALSE(event->target->action);
    EXPECT_EQ(event->target->label, label70.left(60));
    EXPECT_EQ(event->target->role, QString("button"));
    EXPECT_EQ(event->target->path, QString(59, 'a') + emoji);
}

TEST_F(InteractionRecorderTest, DetailIsCleanedAndCut)
{
    // 700 lies above the highest status the contract accepts. It was the only entry, so the detail
    // becomes unset.
    const auto broken = recorder->record(InteractionKind::error, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                         InteractionDetail{{"status", 700}});
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->detail); // no empty map

    const auto empty = recorder->record(InteractionKind::error, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                        InteractionDetail{});
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->detail);

    // One entry for each treatment: a path cut to 180 characters, a reason cut to 100, a number
    // too large for 32 bits kept whole, a boolean kept, and a key outside the contract removed.
    const auto cut = recorder->record(InteractionKind::error, std::nullopt, std::nullopt, InteractionOutcome::error, -5,
                                      InteractionDetail{{"path", QString(200, 'p')},
                                                        {"reason", QString(150, 'r')},
                                                        {"count", 123456789012LL},
                                                        {"keyboardUp", true},
                                                        {"note", "free text"}});
    ASSERT_TRUE(cut && cut->detail);
    EXPECT_EQ(cut->detail->value("path"), InteractionDetailValue(QString(180, 'p')));
    EXPECT_EQ(cut->detail->value("reason"), InteractionDetailValue(QString(100, 'r')));
    EXPECT_EQ(cut->detail->value("count"), InteractionDetailValue(123456789012LL));
    EXPECT_EQ(cut->detail->value("keyboardUp"), InteractionDetailValue(true));
    EXPECT_FALSE(cut->detail->contains("note"));
    // Outcome and latency are stored as given.
    EXPECT_EQ(cut->outcome, InteractionOutcome::error);
    // A negative latency passes through record() unchanged, whereas recordRequest() raises
    // negative times to 0.
    EXPECT_EQ(cut->latencyMs, -5);
}

TEST_F(InteractionRecorderTest, RecentAndPendingAreCappedAtFiveHundred)
{
    // The helper advances the clock after the last event too; without that, a full window could
    // refuse the next record before the cap comes into play.
    recordMany(*recorder, 500);
    EXPECT_EQ(recorder->droppedCount(), 0);
    ASSERT_TRUE(recorder->record(InteractionKind::click));
    EXPECT_EQ(recorder->recent().size(), 500);
    // Event 501 pushes out number 1. It leaves the recent and the pending events alike but is
    // counted as dropped once.
    EXPECT_EQ(recorder->recent().first().seq, 2);
    EXPECT_EQ(recorder->recent().last().seq, 501);
    EXPECT_EQ(recorder->pendingCount(), 500);
    EXPECT_EQ(recorder->droppedCount(), 1);
}

// The signal is sent at the 30th pending event and again at the 31st, because nothing here takes
// the pending events away. A receiver therefore has to cope with repeats while an upload is under
// way.
TEST_F(InteractionRecorderTest, ThirtyPendingEventsAskForAnEarlyUpload)
{
    QSignalSpy due(recorder.get(), &InteractionRecorder::batchUploadDue);
    for (int i = 0; i < 29; ++i) ASSERT_TRUE(recorder->record(InteractionKind::tap));
    EXPECT_EQ(due.count(), 0);
    ASSERT_TRUE(recorder->record(InteractionKind::tap));
    EXPECT_EQ(due.count(), 1);
    clock.advance(1000);
    ASSERT_TRUE(recorder->record(InteractionKind::tap));
    EXPECT_EQ(due.count(), 2);
    // Refused events ask for nothing.
    recorder->setEnabled(false);
    EXPECT_FALSE(recorder->record(InteractionKind::tap));
    EXPECT_EQ(due.count(), 2);
}

// Each recorded request counts one open request out: 2, 1, 0, and the third call stays at 0.
TEST_F(InteractionRecorderTest, RequestsInFlightNeverGoBelowZero)
{
    const TelemetryClient client = clientFor("https://home.tailnet.ts.net");
    recorder->requestStarted();
    recorder->requestStarted();
    EXPECT_EQ(recorder->signature().requestsInFlight, 2);
    recorder->recordRequest("/api/home/a", "GET", 200, 5, client);
    EXPECT_EQ(recorder->signature().requestsInFlight, 1);
    recorder->recordRequest("/api/home/a", "GET", 200, 5, client);
    recorder->recordRequest("/api/home/a", "GET", 200, 5, client);
    EXPECT_EQ(recorder->signature().requestsInFlight, 0);
    // Had the count gone down to -1 before, this start would bring it to 0 instead of 1.
    recorder->requestStarted();
    EXPECT_EQ(recorder->signature().requestsInFlight, 1);

    // Counting out happens even when recording is off.
    recorder->setEnabled(false);
    EXPECT_FALSE(recorder->recordRequest("/api/home/a", "GET", 200, 5, client));
    EXPECT_EQ(recorder->signature().requestsInFlight, 0);
}

// A request to the telemetry path is turned away before anything else happens: no event, no upload
// client, and the open count stays at 1. If it were recorded, each upload would itself create a
// new event to upload. A requestStarted() for the upload would not be balanced by this call.
TEST_F(InteractionRecorderTest, TelemetryUploadIsNeverRecorded)
{
    recorder->requestStarted();
    EXPECT_FALSE(recorder->recordRequest("/api/home/telemetry/events", "POST", 200, 10,
                                         clientFor("https://home.tailnet.ts.net")));
    EXPECT_EQ(recorder->signature().requestsInFlight, 1);
    EXPECT_TRUE(recorder->recent().isEmpty());
    EXPECT_FALSE(recorder->senderClient());
}

TEST_F(InteractionRecorderTest, RecordRequestDetailRules)
{
    struct Case {
        const char* name;
        QString path;
        QString method;
        qint64 status;
        // The whole duration. When `network` is given, that becomes the reported time and the rest
        // counts as main-thread blocking: 100 in all with 80 on the network gives ms 80 and
        // mainThreadBlockedMs 20. Without it there is no blocking entry.
        qint64 ms;
        std::optional<qint64> network;
        // This flag or the next makes the outcome interrupted and removes both the latency and the
        // ms entry. The blocked time stays, as the background row shows with 20.
        bool background;
        bool suspension;
        bool longPoll;
        // Becomes appResumedAt. An empty text is left out, as in the suspension row.
        std::optional<QString> resumedAt;
        std::optional<InteractionOutcome> outcome;
        std::optional<qint64> latency;
        // Compared as a whole map, so an entry too many fails just like one that is absent.
        InteractionDetail detail;
    };
    const QString longPath = "/api/home/" + QString(200, 'x');
    // The path ends at the first "?" or "#", whichever comes first, and is then cut to 180
    // characters. The method is put in capitals before the contract sees it, so "get" passes as
    // "GET", while "go" is too short and "options-x" does not fit. A refused entry disappears
    // alone; the event is still recorded. Times do not go below 0: a total of 10 with 50 on the
    // network reports 50 and a blocked time of 0, not -40.
    const QList<Case> cases{
        {"plain", "/api/home/sessions", "get", 200, 100, std::nullopt, false, false, false, std::nullopt, std::nullopt, 100,
         {{"path", "/api/home/sessions"}, {"method", "GET"}, {"status", 200}, {"ms", 100}}},
        {"query and fragment cut", "/api/home/search?q=needle&x=1#frag", "GET", 200, 100, 80, false, false, false,
         std::nullopt, std::nullopt, 80,
         {{"path", "/api/home/search"}, {"method", "GET"}, {"status", 200}, {"ms", 80}, {"mainThreadBlockedMs", 20}}},
        {"fragment before query", "/a#b?c", "POST", 201, 5, std::nullopt, false, false, false, std::nullopt, std::nullopt, 5,
         {{"path", "/a"}, {"method", "POST"}, {"status", 201}, {"ms", 5}}},
        {"long path cut", longPath + "?q=1", "GET", 200, 1, std::nullopt, false, false, false, std::nullopt, std::nullopt, 1,
         {{"path", longPath.left(180)}, {"method", "GET"}, {"status", 200}, {"ms", 1}}},
        {"background", "/api/home/x", "GET", 200, 100, 80, true, false, false, QString("2026-03-01T09:00:00Z"),
         InteractionOutcome::interrupted, std::nullopt,
         {{"path", "/api/home/x"}, {"method", "GET"}, {"status", 200}, {"mainThreadBlockedMs", 20},
          {"spannedBackground", true}, {"appResumedAt", "2026-03-01T09:00:00Z"}}},
        {"suspension", "/api/home/x", "GET", 0, 100, std::nullopt, false, true, false, QString(""),
         InteractionOutcome::interrupted, std::nullopt,
         {{"path", "/api/home/x"}, {"method", "GET"}, {"status", 0}, {"spannedSuspension", true}}},
        {"long poll", "/api/home/live", "get", 204, 30000, 29990, false, false, true, std::nullopt, std::nullopt, 29990,
         {{"path", "/api/home/live"}, {"method", "GET"}, {"status", 204}, {"ms", 29990}, {"mainThreadBlockedMs", 10},
          {"longPoll", true}}},
        {"negative times", "/x", "DELETE", 500, -7, -3, false, false, false, std::nullopt, std::nullopt, 0,
         {{"path", "/x"}, {"method", "DELETE"}, {"status", 500}, {"ms", 0}, {"mainThreadBlockedMs", 0}}},
        {"network longer than total", "/x", "GET", 200, 10, 50, false, false, false, std::nullopt, std::nullopt, 50,
         {{"path", "/x"}, {"method", "GET"}, {"status", 200}, {"ms", 50}, {"mainThreadBlockedMs", 0}}},
        {"status and method out of contract", "/x", "options-x", 600, 1, std::nullopt, false, false, false, std::nullopt,
         std::nullopt, 1, {{"path", "/x"}, {"ms", 1}}},
        {"short method", "/x", "go", 200, 1, std::nullopt, false, false, false, std::nullopt, std::nullopt, 1,
         {{"path", "/x"}, {"status", 200}, {"ms", 1}}},
    };
    const TelemetryClient client = clientFor("https://home.tailnet.ts.net");
    for (const Case& c : cases) {
        clock.advance(1000);
        const auto event = recorder->recordRequest(c.path, c.method, c.status, c.ms, client, c.background, c.resumedAt,
                                                   c.network, c.suspension, c.longPoll);
        ASSERT_TRUE(event) << c.name;
        EXPECT_EQ(event->kind, InteractionKind::request) << c.name;
        EXPECT_FALSE(event->target) << c.name;
        EXPECT_EQ(event->outcome, c.outcome) << c.name;
        EXPECT_EQ(event->latencyMs, c.latency) << c.name;
        EXPECT_EQ(event->detail.value_or(InteractionDetail{}), c.detail) << c.name;
    }
}

TEST_F(InteractionRecorderTest, QueryTextNeverLeavesTheDevice)
{
    const TelemetryClient client = clientFor("https://home.tailnet.ts.net");
    recorder->recordRequest("/api/home/sessions/search?q=needle%20secret", "GET", 200, 3, client);
    recorder->recordRequest("/api/home/sessions#needle", "GET", 200, 3, client);
    recorder->recordRequest("/api/home/files?path=/needle&query=needle", "GET", 200, 3, client, false, std::nullopt,
                            std::nullopt, false, true);
    // record() does not cut a path as recordRequest() does: one with a query is refused as a
    // whole. "query", "text" and "search" are not kept, and "needle" is not a known keyClass, so
    // no detail is left.
    recorder->record(InteractionKind::key, InteractionEvent::Target{QString("filter")}, QString("printable"),
                     std::nullopt, std::nullopt,
                     InteractionDetail{{"query", "needle"}, {"text", "needle"}, {"search", "needle"},
                                       {"path", "/list?filter=needle"}, {"keyClass", "needle"}});
    ASSERT_EQ(recorder->recent().size(), 4);
    // Looks at the encoded batch rather than at single fields, so a search text that slipped into
    // any member would be found.
    const QByteArray uploaded = InteractionEventBatch{recorder->recent()}.toBytes();
    EXPECT_FALSE(uploaded.contains("needle")) << uploaded.toStdString();
    EXPECT_FALSE(uploaded.contains("secret"));
    EXPECT_FALSE(recorder->recent().last().detail);
}

TEST_F(InteractionRecorderTest, UploadClientIsTheNewestRealHost)
{
    EXPECT_FALSE(recorder->senderClient());
    // A host under a reserved test name still gets its event recorded, but its client is not kept
    // for uploads.
    recorder->recordRequest("/x", "GET", 200, 1, clientFor("https://fixture.example"));
    EXPECT_FALSE(recorder->senderClient());
    EXPECT_EQ(recorder->recent().size(), 1); // still recorded

    recorder->recordRequest("/x", "GET", 200, 1, clientFor("http://127.0.0.1:8080"));
    ASSERT_TRUE(recorder->senderClient());
    EXPECT_EQ(recorder->senderClient()->baseURL, QUrl("http://127.0.0.1:8080"));

    // Reserved hosts do not replace a client found earlier, whatever their case or depth; the next
    // request to an ordinary host does.
    recorder->recordRequest("/x", "GET", 200, 1, clientFor("https://home.TEST"));
    recorder->recordRequest("/x", "GET", 200, 1, clientFor("https://a.b.invalid"));
    EXPECT_EQ(recorder->senderClient()->baseURL, QUrl("http://127.0.0.1:8080"));

    recorder->recordRequest("/x", "GET", 200, 1, clientFor("https://home.tailnet.ts.net"));
    EXPECT_EQ(recorder->senderClient()->baseURL, QUrl("https://home.tailnet.ts.net"));
}

// The last label of the host decides, compared whole and without regard to case: "a.b.Example" is
// reserved, while "example.com" and "test.local" are not. "latest" and "mytest" merely end in the
// letters. An absent or empty host is not reserved.
TEST(InteractionRecorderHosts, ReservedTestHosts)
{
    struct Case {
        std::optional<QString> host;
        bool reserved;
    };
    const QList<Case> cases{
        {std::nullopt, false},     {QString(""), false},         {QString("test"), true},
        {QString("TEST"), true},   {QString("example"), true},   {QString("invalid"), true},
        {QString("x.test"), true}, {QString("a.b.Example"), true}, {QString("home.invalid"), true},
        {QString("latest"), false}, {QString("mytest"), false},  {QString("example.com"), false},
        {QString("test.local"), false}, {QString("127.0.0.1"), false}, {QString("localhost"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InteractionRecorder::isReservedTestHost(c.host), c.reserved) << c.host.value_or("<none>").toStdString();
}

// The new signature is compared with the old one, so setting an equal value or repeating an update
// sends no signal.
TEST_F(InteractionRecorderTest, SignatureChangesNotifyOnlyWhenSomethingChanged)
{
    QSignalSpy changed(recorder.get(), &InteractionRecorder::changed);
    EXPECT_EQ(recorder->signature(), (StateSignature{"other"}));
    recorder->setSignature(StateSignature{"other"});
    EXPECT_EQ(changed.count(), 0);
    recorder->updateSignature([](StateSignature& s) { s.terminalSocketOpen = true; });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(recorder->signature().terminalSocketOpen);
    recorder->updateSignature([](StateSignature& s) { s.terminalSocketOpen = true; });
    EXPECT_EQ(changed.count(), 1);

    // Two calls raise the count from 1 to 2: pausing when already paused sends nothing.
    recorder->pause();
    recorder->pause();
    EXPECT_TRUE(recorder->isPaused());
    EXPECT_EQ(changed.count(), 2);
    // Pausing is a display switch: recording goes on.
    EXPECT_TRUE(recorder->record(InteractionKind::tap));
    recorder->resume();
    EXPECT_FALSE(recorder->isPaused());
}

TEST(StateSignature, AnyDifferenceMeansResponded)
{
    // Filled in by position, so the order of the members in StateSignature matters here. Each
    // change below has to differ from the value given here, such as one open request going to 0,
    // or its case would prove nothing.
    const StateSignature base{"chat", QString("s1"), {"sheet"}, 4, true, false, 1, 99};
    EXPECT_EQ(base.outcome(base), InteractionOutcome::noStateChange);
    const QList<std::function<void(StateSignature&)>> changes{
        [](StateSignature& s) { s.screen = "terminal"; },
        [](StateSignature& s) { s.activeSession = std::nullopt; },
        [](StateSignature& s) { s.activeSession = "s2"; },
        [](StateSignature& s) { s.presentedSheets = {"sheet", "other"}; },
        [](StateSignature& s) { s.composerLength = 5; },
        [](StateSignature& s) { s.firstResponder = false; },
        [](StateSignature& s) { s.terminalSocketOpen = true; },
        [](StateSignature& s) { s.requestsInFlight = 0; },
        [](StateSignature& s) { s.viewTreeRevision = 100; },
    };
    for (qsizetype i = 0; i < changes.size(); ++i) {
        // Every change starts from a fresh copy of the base, so a member that the comparison
        // overlooked cannot hide behind an earlier change.
        StateSignature later = base;
        changes[i](later);
        EXPECT_EQ(later.outcome(base), InteractionOutcome::responded) << "change " << i;
    }
}

// Compares addresses, so two equal but separate recorders would not pass.
TEST(InteractionRecorderShared, IsOneInstance)
{
    EXPECT_EQ(&InteractionRecorder::shared(), &InteractionRecorder::shared());
}
