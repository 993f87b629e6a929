// The notification settings document: every toggle id reads its default
// when its key or its whole object is absent, a wrong type anywhere fails
// the whole document, one flipped switch encodes as the smallest patch, and
// the catalogue names exactly the toggle ids the document knows.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/machines/MachineDirectory.h"
#include "TolvaneKit/models/notify/NotifyCatalog.h"
#include "TolvaneKit/models/notify/NotifySettings.h"
#include "TolvaneKit/models/notify/NotifyStatus.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

using namespace tolvane;

namespace {

// The empty QString is the key path the decoder starts from, so the paths in its errors begin at
// the document's top-level keys, as in "events.idle". Exceptions pass through to the caller.
NotifySettings notifyDoc(const char* text)
{
    return NotifySettings::fromJson(json::parse(QByteArray(text)), QString());
}

// The catalogue is compared with this list as a set. A new toggle has to be added here and to the
// catalogue, and the counts of 15 below must change with it.
const QStringList kNotifyAllIDs{"ntf-ev-needs_input", "ntf-ev-finished", "ntf-ev-stuck", "ntf-ev-error", "ntf-ev-idle",
                                "ntf-ev-signed_out", "ntf-ch-telegram", "ntf-ch-push", "ntf-restore-notice", "ntf-main-only",
                                "ntf-push-main-only", "ntf-arrivals", "ntf-arrivals-agents", "ntf-quiet-enabled", "ntf-quiet-needs"};

} // namespace

TEST(NotifySettingsTest, IsOnReadsEveryIdWithItsDefaultAndTheStoredValue)
{
    struct Case {
        const char* document;
        const char* id;
        bool on;
    };
    // Defaults differ by id, and a stored sibling does not alter them: a document with just
    // quietHours.enabled still reads ntf-quiet-needs as on. Among the event kinds tried, idle
    // alone defaults to off. Any other text after "ntf-ev-" reads as on, even an empty one,
    // whereas an id outside the known names reads as off. Ids are case-sensitive, and a null value
    // counts as absent.
    const Case cases[] = {
        // Whole objects absent: the defaults of the table.
        {"{}", "ntf-ev-finished", true},
        {"{}", "ntf-ev-needs_input", true},
        {"{}", "ntf-ev-idle", false},
        {"{}", "ntf-ev-signed_out", true},
        {"{}", "ntf-ev-brand_new_kind", true},
        {"{}", "ntf-ev-", true},
        {"{}", "ntf-ch-telegram", true},
        {"{}", "ntf-ch-push", true},
        {"{}", "ntf-restore-notice", false},
        {"{}", "ntf-main-only", true},
        {"{}", "ntf-push-main-only", true},
        {"{}", "ntf-arrivals", true},
        {"{}", "ntf-arrivals-agents", false},
        {"{}", "ntf-quiet-enabled", false},
        {"{}", "ntf-quiet-needs", true},
        {"{}", "ntf-nothing", false},
        {"{}", "NTF-MAIN-ONLY", false},
        // Inner keys absent, siblings present.
        {R"({"events":{"idle":true}})", "ntf-ev-idle", true},
        {R"({"events":{"idle":true}})", "ntf-ev-finished", true},
        {R"({"events":{}})", "ntf-ev-idle", false},
        {R"({"events":{}})", "ntf-ev-stuck", true},
        {R"({"events":{"stuck":false}})", "ntf-ev-stuck", false},
        {R"({"quietHours":{"enabled":true}})", "ntf-quiet-enabled", true},
        {R"({"quietHours":{"enabled":true}})", "ntf-quiet-needs", true},
        {R"({"quietHours":{"allowNeedsInput":false}})", "ntf-quiet-needs", false},
        {R"({"quietHours":{"allowNeedsInput":false}})", "ntf-quiet-enabled", false},
        {R"({"arrivals":{"includeAgents":true}})", "ntf-arrivals", true},
        {R"({"arrivals":{"includeAgents":true}})", "ntf-arrivals-agents", true},
        {R"({"channels":{"push":false}})", "ntf-ch-push", false},
        {R"({"channels":{"push":false}})", "ntf-ch-telegram", true},
        {R"({"channels":{"telegram":null}})", "ntf-ch-telegram", true},
        {R"({"restoreNotice":{"enabled":true}})", "ntf-restore-notice", true},
        {R"({"mainOnly":false,"pushMainOnly":false})", "ntf-main-only", false},
        {R"({"mainOnly":false,"pushMainOnly":false})", "ntf-push-main-only", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(notifyDoc(c.document).isOn(QString::fromLatin1(c.id)), c.on) << c.document << " " << c.id;
}

TEST(NotifySettingsTest, AWrongTypeAnywhereFailsTheWholeDocumentWithItsKeyPath)
{
    struct Case {
        const char* document;
        const char* path;
    };
    // The path names the exact spot, with list positions counted from zero: in the two-mute
    // document the first entry decodes and the second fails at mutes[1].cli. A missing required
    // key is reported under its own path, as mutes[0].id. A number with a fraction, 1.5, does not
    // pass for a whole one. A top level that is no object gives an empty path.
    const Case cases[] = {
        {R"({"mainOnly":"yes"})", "mainOnly"},
        {R"({"events":{"idle":1}})", "events.idle"},
        {R"({"events":[]})", "events"},
        {R"({"channels":{"push":"off"}})", "channels.push"},
        {R"({"quietHours":{"start":2200}})", "quietHours.start"},
        {R"({"mutes":[{"machine":"mac","cli":"codex"}]})", "mutes[0].id"},
        {R"({"mutes":[{"machine":"mac","cli":"codex","id":"m1"},{"machine":"mac","cli":1,"id":"m2"}]})", "mutes[1].cli"},
        {R"({"mutes":{}})", "mutes"},
        {R"({"auditCheck":{"dailyCap":1.5}})", "auditCheck.dailyCap"},
        {R"({"arrivals":true})", "arrivals"},
        {R"([])", ""},
    };
    for (const Case& c : cases) {
        // A document that decodes is recorded as a failure and the loop goes on to the next case.
        // Just JsonError is caught here; an exception of another type would leave the loop and
        // fail the test.
        try {
            notifyDoc(c.document);
            ADD_FAILURE() << "decoded: " << c.document;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.path(), QString::fromLatin1(c.path)) << c.document;
        }
    }
}

TEST(NotifySettingsTest, TheCannedDocumentDropsUnknownKeysAndReadsItsSwitches)
{
    const std::optional<NotifySettings> canned = NotifyFixture::settings();
    ASSERT_TRUE(canned);
    EXPECT_FALSE(canned->isOn("ntf-ev-idle"));
    EXPECT_TRUE(canned->isOn("ntf-main-only"));
    EXPECT_FALSE(canned->isOn("ntf-quiet-enabled"));
    EXPECT_TRUE(canned->isOn("ntf-quiet-needs"));
    EXPECT_FALSE(canned->isOn("ntf-arrivals-agents"));
    EXPECT_FALSE(canned->isOn("ntf-restore-notice"));
    // Stops the test before the optional is read; the size check after it does the same for
    // first().
    ASSERT_TRUE(canned->mutes);
    ASSERT_EQ(canned->mutes->size(), 1);
    EXPECT_EQ(canned->mutes->first().id, "m1");
    EXPECT_EQ(canned->mutes->first().machine, "mac");
    EXPECT_FALSE(canned->mutes->first().until) << "null is absent";
    EXPECT_FALSE(canned->auditCheck);
    // "tz" and "email" are not kept: the values equal a document without them.
    NotifySettings plain = *canned;
    // Starts from a copy and replaces the two objects with ones built from the known fields alone.
    // If the decoder kept anything more from the canned text, the comparison would fail.
    plain.quietHours = NotifyQuietHours{false, "22:00", "07:00", true};
    plain.channels = NotifyChannels{true, true};
    EXPECT_EQ(*canned, plain);
    // The sizes are in bytes and pin the canned texts, so an edit to either fixture, even to its
    // white space, has to update its number.
    EXPECT_EQ(NotifyFixture::settingsJSON().size(), 484);
    EXPECT_EQ(NotifyFixture::statusJSON().size(), 566);

    const std::optional<NotifyStatus> status = NotifyFixture::status();
    ASSERT_TRUE(status);
    ASSERT_TRUE(status->recent);
    EXPECT_EQ(status->recent->size(), 2);
}

TEST(NotifySettingsTest, AFlippedSwitchEncodesAsTheSmallestPatch)
{
    struct Case {
        const char* id;
        bool value;
        const char* body;
    };
    // A patch holds the one changed key inside its parent object and says nothing of the siblings.
    // The value is written even when it equals the default: ntf-push-main-only set to true still
    // gives {"pushMainOnly":true}. Several ids map to differently named keys, for example
    // ntf-quiet-needs to quietHours.allowNeedsInput.
    const Case cases[] = {
        {"ntf-ev-idle", true, R"({"events":{"idle":true}})"},
        {"ntf-ev-needs_input", false, R"({"events":{"needs_input":false}})"},
        {"ntf-ch-telegram", false, R"({"channels":{"telegram":false}})"},
        {"ntf-ch-push", false, R"({"channels":{"push":false}})"},
        {"ntf-restore-notice", true, R"({"restoreNotice":{"enabled":true}})"},
        {"ntf-main-only", false, R"({"mainOnly":false})"},
        {"ntf-push-main-only", true, R"({"pushMainOnly":true})"},
        {"ntf-arrivals", false, R"({"arrivals":{"enabled":false}})"},
        {"ntf-arrivals-agents", true, R"({"arrivals":{"includeAgents":true}})"},
        {"ntf-quiet-enabled", true, R"({"quietHours":{"enabled":true}})"},
        {"ntf-quiet-needs", true, R"({"quietHours":{"allowNeedsInput":true}})"},
    };
    for (const Case& c : cases) {
        const std::optional<NotifySettingsPatch> patch = NotifySettingsPatch::toggle(QString::fromLatin1(c.id), c.value);
        // ASSERT, because the next line reads through the optional; an unknown id would give an
        // empty one.
        ASSERT_TRUE(patch) << c.id;
        EXPECT_EQ(patch->toJsonBytes(), QByteArray(c.body)) << c.id;
    }
    // The id must match in full, so a trailing space is enough to get no patch. Reading is more
    // lenient than writing here: isOn() answers false for "ntf-nothing", while toggle() gives
    // nothing to send.
    for (const char* unknown : {"ntf-nothing", "ntf-ch-email", "", "ntf-main-only "})
        EXPECT_FALSE(NotifySettingsPatch::toggle(QString::fromLatin1(unknown), true)) << unknown;

    // A patch with nothing set is still a valid JSON object, not empty text.
    EXPECT_EQ(NotifySettingsPatch().toJsonBytes(), "{}");
    EXPECT_EQ(NotifySettingsPatch::quietTimes("22:00", "07:00").toJsonBytes(), R"({"quietHours":{"start":"22:00","end":"07:00"}})");
    // The two members left unset are omitted from the body and not written as null, so the patch
    // does not mention them.
    EXPECT_EQ(NotifySettingsPatch::auditCheckPatch(NotifyAuditCheck{true, "codex", std::nullopt, "low", std::nullopt}).toJsonBytes(),
              R"({"auditCheck":{"enabled":true,"cli":"codex","effort":"low"}})");
}

TEST(NotifySettingsTest, TheSettingsAnswerNeedsOk)
{
    // ok is required and must be a real boolean. Settings on their own do not make up for its
    // absence, and the text "true" is not accepted in its place.
    EXPECT_THROW(NotifySettingsResponse::fromJson(json::parse(R"({"settings":{}})"), QString()), JsonError);
    EXPECT_THROW(NotifySettingsResponse::fromJson(json::parse(R"({"ok":"true"})"), QString()), JsonError);
    // A refusal is an ordinary decoded value, not an exception, so callers have to look at ok
    // themselves. Settings and error are both optional, and here neither is present.
    const NotifySettingsResponse refused = NotifySettingsResponse::fromJson(json::parse(R"({"ok":false})"), QString());
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.settings);
    EXPECT_FALSE(refused.error);
}

TEST(NotifySettingsTest, QuietTimesParseOnlyFiveCharacterHourMinuteTexts)
{
    struct Case {
        std::optional<QString> text;
        std::optional<QTime> time;
    };
    // The text must have exactly five characters, with the hour in the first two and the minute in
    // the last two. The middle character is not held to a colon: "02.30" reads as 2:30. " 7:00"
    // has the right length but its hour is not two digits. 24 and 60 fall outside the range QTime
    // accepts. Absent text gives no time, the same as text that cannot be read.
    const Case cases[] = {
        {QString("22:00"), QTime(22, 0)},
        {QString("07:05"), QTime(7, 5)},
        {QString("00:00"), QTime(0, 0)},
        {QString("23:59"), QTime(23, 59)},
        {QString("02.30"), QTime(2, 30)},
        {QString("7:00"), std::nullopt},
        {QString("07:00:00"), std::nullopt},
        {QString("ab:cd"), std::nullopt},
        {QString("24:00"), std::nullopt},
        {QString("12:60"), std::nullopt},
        {QString(" 7:00"), std::nullopt},
        {QString(""), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(NotifyQuietTime::parse(c.text), c.time) << c.text.value_or("<none>").toStdString();
    // Hour and minute are padded to two digits, which parse() needs: "7:5" would be too short to
    // read back.
    EXPECT_EQ(NotifyQuietTime::format(QTime(7, 5)), "07:05");
    EXPECT_EQ(NotifyQuietTime::format(QTime(22, 0)), "22:00");
    EXPECT_EQ(NotifyQuietTime::format(*NotifyQuietTime::parse(QString("02:30"))), "02:30") << "shown unchanged";
}

TEST(NotifySettingsTest, TheCatalogueNamesExactlyTheKnownToggles)
{
    const QList<NotifyToggle>& all = NotifyCatalog::all();
    ASSERT_EQ(all.size(), 15);
    QStringList ids;
    QSet<QString> distinct;
    // Catches a toggle that is shown in the catalogue but has no patch, which would be a switch
    // that cannot be saved.
    for (const NotifyToggle& t : all) {
        ids.append(t.id);
        distinct.insert(t.id);
        EXPECT_TRUE(NotifySettingsPatch::toggle(t.id, true)) << "every switch has a patch: " << t.id.toStdString();
        EXPECT_FALSE(t.label.isEmpty());
        EXPECT_FALSE(t.help.isEmpty());
    }
    EXPECT_EQ(distinct.size(), 15);
    // A set ignores order and repeats. Together with the two counts of 15 it proves that no id is
    // listed twice and none is missing or extra.
    EXPECT_EQ(QSet<QString>(kNotifyAllIDs.begin(), kNotifyAllIDs.end()), distinct);
    // The set comparison above says nothing of order, so the start and the end of the catalogue
    // are checked on their own: the channels come first and the quiet-hours exception last.
    EXPECT_EQ(ids.mid(0, 2), (QStringList{"ntf-ch-telegram", "ntf-ch-push"}));
    EXPECT_EQ(ids.last(), "ntf-quiet-needs");
    EXPECT_EQ(NotifyCatalog::quietNeedsToggle().label, "Still send \"Needs your input\"");
    EXPECT_EQ(NotifyCatalog::whatToggles().size(), 7);
    EXPECT_EQ(NotifyCatalog::kinds().size(), 6);
    EXPECT_EQ(NotifyCatalog::reasons().size(), 11);
    // The reasons map is looked up by the short key, and the value is the text with its dash,
    // compared exactly.
    EXPECT_EQ(NotifyCatalog::reasons().value("quiet-hours"), "Held — quiet hours");
    EXPECT_EQ(NotifyCatalog::reasons().value("dozozaziviz-muted"), "Held — Dozozaziviz muted (Telegram)");
}

TEST(NotifySettingsTest, MachineNamesFollowTheRegistryOrder)
{
    MachineDirectory directory;
    MachineRow studio;
    studio.id = MachineID("studio");
    studio.name = "Studio";
    directory.rows.insert(studio.id, studio);
    // "ghost" is in the order but has no row, and "studio" is there twice. The machine without a
    // row is kept, with its id as its name, and the repeat collapses into one map entry. QMap
    // sorts by key, so the result does not show the sequence given here.
    directory.order = {MachineID("studio"), MachineID("ghost"), MachineID("studio")};
    EXPECT_EQ(NotifyCatalog::machines(directory), (QMap<QString, QString>{{"studio", "Studio"}, {"ghost", "ghost"}}));
    EXPECT_TRUE(NotifyCatalog::machines(MachineDirectory()).isEmpty());

    // The process-wide registry before the machine list loads: its built-in row alone.
    MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false);
    // Without an argument, machines() reads the snapshot published just above. That snapshot is
    // shared by the whole process and is not put back afterwards, so a later test in the same run
    // that depends on the registry has to publish its own.
    EXPECT_EQ(NotifyCatalog::machines(), (QMap<QString, QString>{{"server", "Server"}}));
}
