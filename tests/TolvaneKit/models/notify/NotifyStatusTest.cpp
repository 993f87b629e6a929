// The status answer and the small exchanges of the notification settings:
// decisions read leniently per field and say what happened in one line;
// the test answer reads as one summary; the unmute body and the assistant's
// mute request carry exactly their keys.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/notify/DozozazivizMute.h"
#include "TolvaneKit/models/notify/NotifyStatus.h"
#include "TolvaneKit/models/notify/NotifyTest.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

using namespace tolvane;

namespace {

// Feeds JSON literals to the notification models and compares the texts, bytes and optional fields
// that come out. Most tests are tables of input and expected output, run in one loop that prints
// the failing input. The two helpers parse and decode in one call and catch nothing, so a
// JsonError reaches the EXPECT_THROW loops. Requests go the other way: they are built in place and
// compared byte for byte, which makes key order part of the check.
NotifyDecision statusDecision(const char* text)
{
    return NotifyDecision::fromJson(json::parse(QByteArray(text)), QString());
}

NotifyTestResponse statusTestAnswer(const char* text)
{
    return NotifyTestResponse::fromJson(json::parse(QByteArray(text)), QString());
}

} // namespace

// The reason picks the text, and a missing or non-boolean send counts as held. A known reason
// keeps its wording even against the flag: send false with reason "send" still reads "Sent".
TEST(NotifyStatusTest, ADecisionsOutcomeSaysWhatHappened)
{
    struct Case {
        const char* decision;
        const char* outcome;
    };
    // Failures matter only when nothing was delivered: push delivered with a telegram failure
    // reads "Sent (push)", while failures alone read "Send failed". Delivered channels keep their
    // order and duplicates, and only the exact text "push" reads as push, so "Push" comes out as
    // Telegram.
    const Case cases[] = {
        {R"({"send":true,"reason":"send","delivered":["telegram","push"]})", "Sent (Telegram, push)"},
        {R"({"send":true,"reason":"send","delivered":["push","Push","telegram","push"]})", "Sent (push, Telegram, Telegram, push)"},
        {R"({"send":true,"reason":"child-orphan-escalation","delivered":["telegram"]})", "Sent — helper with no parent session (Telegram)"},
        {R"({"send":true,"reason":"send","failures":{"telegram":"chat gone"}})", "Send failed — will retry"},
        {R"({"send":true,"reason":"send","failures":{"a":{},"b":3,"c":null}})", "Send failed — will retry"},
        {R"({"send":true,"reason":"send","delivered":["push"],"failures":{"telegram":"x"}})", "Sent (push)"},
        {R"({"send":true,"reason":"send","failures":{}})", "Sent"},
        {R"({"send":true,"reason":"brand-new"})", "Sent"},
        {R"({"send":true})", "Sent"},
        {R"({"send":false,"reason":"quiet-hours"})", "Held — quiet hours"},
        {R"({"send":false,"reason":"send"})", "Sent"},
        {R"({"reason":"muted"})", "Held — session is muted"},
        {R"({"send":false,"reason":"new-rule"})", "Held — new-rule"},
        {R"({"send":"true","reason":"later"})", "Held — later"},
        {R"({})", "Held — "},
        {R"({"send":true,"reason":"send","delivered":"telegram"})", "Sent"},
    };
    for (const Case& c : cases) EXPECT_EQ(statusDecision(c.decision).outcome(), QString::fromUtf8(c.outcome)) << c.decision;
}

TEST(NotifyStatusTest, DecisionsAreLenientPerFieldButTheStatusIsStrict)
{
    // Each field but the title has a wrong type here, which shows that one bad field neither
    // throws nor disturbs its neighbours.
    const NotifyDecision d = statusDecision(
        R"({"at":5,"session":{"machine":"server","cli":7},"title":"T","kind":["x"],"send":"true","delivered":"push","failures":[1]})");
    EXPECT_FALSE(d.at);
    EXPECT_FALSE(d.session) << "a session with a field of the wrong type is left out";
    EXPECT_EQ(d.title, "T");
    EXPECT_FALSE(d.kind);
    EXPECT_FALSE(d.send);
    EXPECT_FALSE(d.delivered);
    EXPECT_FALSE(d.failures);
    // Failure values that are not strings become empty strings but keep their keys. That is why a
    // failures object holding only {}, 3 and null still counts as a failed send in the outcome
    // table.
    const NotifyDecision keys = statusDecision(R"({"failures":{"telegram":{"code":1},"push":null}})");
    // The extra parentheses keep the commas of the template and the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(keys.failures, (QMap<QString, QString>{{"telegram", ""}, {"push", ""}}));

    const auto status = [](const char* text) { return NotifyStatus::fromJson(json::parse(QByteArray(text)), QString()); };
    EXPECT_EQ(status("{}"), NotifyStatus());
    // An empty object is a valid decision, so the list keeps it as one entry instead of dropping
    // it.
    EXPECT_EQ(status(R"({"recent":[{}]})").recent->size(), 1);
    // Leniency ends at the decision's own fields: a list element that is not an object, or a
    // wrongly typed field of the status or its channels, throws for the whole status.
    for (const char* wrong : {R"({"recent":[1]})", R"({"recent":["x"]})", R"({"ok":"yes"})", R"({"channels":[]})",
                              R"({"channels":{"push":{"devices":"2"}}})", R"({"channels":{"telegram":{"ready":1}}})", R"({"recent":{}})"})
        EXPECT_THROW(status(wrong), JsonError) << wrong;
}

TEST(NotifyStatusTest, TheTestSummaryNamesChannelsInDescendingKeyOrder)
{
    struct Case {
        const char* answer;
        const char* summary;
    };
    // Descending order puts telegram before push and sms before email. Any key other than the
    // exact "push" is labelled Telegram, and a channel without ok counts as failed. With no
    // results the summary falls back to the error text, then to "Sent."
    const Case cases[] = {
        {R"({"ok":true,"results":{"push":{"ok":false,"error":"no devices"},"telegram":{"ok":true}}})",
         "Telegram: delivered · Push: failed (no devices)"},
        {R"({"ok":true,"results":{"push":{"ok":true}}})", "Push: delivered"},
        {R"({"ok":false,"results":{"push":{"ok":false}}})", "Push: failed ()"},
        {R"({"ok":false,"results":{"push":{}}})", "Push: failed ()"},
        {R"({"ok":true,"results":{"email":{"ok":true},"sms":{"ok":false,"error":"e"}}})", "Telegram: failed (e) · Telegram: delivered"},
        {R"({"ok":true,"results":{"Push":{"ok":true}}})", "Telegram: delivered"},
        {R"({"ok":false,"results":{},"error":"Server down"})", "Server down"},
        {R"({"ok":false,"error":"Server down"})", "Server down"},
        {R"({"ok":true})", "Sent."},
    };
    for (const Case& c : cases) EXPECT_EQ(statusTestAnswer(c.answer).summary(), QString::fromUtf8(c.summary)) << c.answer;
    // The top-level ok is required and must be a boolean. A channel may leave its ok out, as the
    // table shows, but may not give it another type.
    for (const char* wrong : {R"({})", R"({"ok":"true"})", R"({"ok":true,"results":{"push":{"ok":"yes"}}})", R"({"ok":true,"results":[]})"})
        EXPECT_THROW(statusTestAnswer(wrong), JsonError) << wrong;
}

TEST(NotifyStatusTest, TheUnmuteBodyAlwaysCarriesTheThreeKeys)
{
    EXPECT_EQ((NotifyUnmuteRequest{"mac", "codex", "m1"}.toJsonBytes()), R"({"session":{"machine":"mac","cli":"codex","id":"m1"}})");
    // Empty cli and id are written as empty strings, not left out.
    EXPECT_EQ((NotifyUnmuteRequest{"mac", "", ""}.toJsonBytes()), R"({"session":{"machine":"mac","cli":"","id":""}})");
}

TEST(NotifyStatusTest, MuteRequestsCarryTheirDurationAndAWholeSecondEnd)
{
    // New York is still on daylight time on this date, four hours behind UTC, so 15:40:12.789 is
    // written as 19:40:12Z. The 789 milliseconds are cut off; rounding would give second 13.
    const QDateTime at(QDate(2026, 10, 31), QTime(15, 40, 12, 789), QTimeZone(QByteArrayLiteral("America/New_York")));
    struct Case {
        DozozazivizMuteRequest request;
        const char* body;
    };
    // Without an end time the until key is absent, not null.
    const Case cases[] = {
        {{"1h", std::nullopt, "mac"}, R"({"duration":"1h","setBy":"mac"})"},
        {{"until_unmute", std::nullopt, "mac"}, R"({"duration":"until_unmute","setBy":"mac"})"},
        {{"off", std::nullopt, "mac"}, R"({"duration":"off","setBy":"mac"})"},
        {{"custom", at, "mac"}, R"({"duration":"custom","until":"2026-10-31T19:40:12Z","setBy":"mac"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.request.toJsonBytes(), QByteArray(c.body));

    // A fixed now makes the clamped ends exact, with no dependence on the clock.
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    struct EndCase {
        QDateTime chosen;
        QDateTime end;
    };
    // The end is never earlier than five minutes (300 seconds) after now. Nearer, past and invalid
    // choices all move to that limit, and a choice exactly on it stays.
    const EndCase ends[] = {
        {now.addSecs(240), now.addSecs(300)},   // custom at now + 4 min -> now + 5 min
        {now.addSecs(-3600), now.addSecs(300)}, // an end in the past
        {now.addSecs(300), now.addSecs(300)},
        {now.addSecs(7200), now.addSecs(7200)}, // far enough ahead: kept
        {QDateTime(), now.addSecs(300)},
    };
    for (const EndCase& e : ends) EXPECT_EQ(DozozazivizMuteCatalog::customEnd(e.chosen, now), e.end) << e.chosen.toString().toStdString();
}

TEST(NotifyStatusTest, TheMuteStateAndItsCatalogue)
{
    const auto mute = [](const char* text) { return DozozazivizMuteResponse::fromJson(json::parse(QByteArray(text)), QString()); };
    // The unknown key "extra" is ignored, so a server may add fields without breaking the read.
    const DozozazivizMuteResponse ok = mute(R"({"ok":true,"mute":{"muted":true,"label":"Muted until 3:40 PM ET","extra":1}})");
    ASSERT_TRUE(ok.mute);
    EXPECT_EQ(ok.mute->label, "Muted until 3:40 PM ET");
    // Required are ok, and inside mute both muted and label; mutedUntil may be missing but must
    // not be a number.
    for (const char* wrong : {R"({"mute":{"muted":true,"label":"x"}})", R"({"ok":true,"mute":{"muted":true}})",
                              R"({"ok":true,"mute":{"label":"x"}})", R"({"ok":true,"mute":{"muted":true,"label":"x","mutedUntil":1}})"})
        EXPECT_THROW(mute(wrong), JsonError) << wrong;
    // Unset optional fields leave no key behind.
    EXPECT_EQ(json::toBytes(DozozazivizMute{false, std::nullopt, std::nullopt, "Not muted"}.toJson()), R"({"label":"Not muted","muted":false})");

    QStringList durations;
    // Joining both parts lets one comparison check values, labels and menu order. "off" is a valid
    // request but is not among the choices.
    for (const auto& choice : DozozazivizMuteCatalog::choices()) durations.append(choice.duration + "=" + choice.label);
    EXPECT_EQ(durations, (QStringList{"1h=1 hour", "4h=4 hours", "8h=8 hours", "custom=Custom…", "until_unmute=Until I unmute"}));
    // The fixture's end is 3:40 PM in US Eastern daylight time, as its label says.
    const DozozazivizMute& fixture = DozozazivizMuteCatalog::fixtureMuted();
    // The dereference relies on the fixture having an end time set.
    const QDateTime end = QDateTime::fromString(*fixture.mutedUntil, Qt::ISODateWithMs);
    EXPECT_EQ(end.toTimeZone(QTimeZone(QByteArrayLiteral("America/New_York"))).time(), QTime(15, 40));
    EXPECT_EQ(fixture.label, "Muted until 3:40 PM ET");
}
