// The alert audit records: tolerant fields (a table of shapes), the lenient
// page that steps over bad elements, the strict answers, the computed texts
// (chip, counts, where, written by), both time forms, and the canned page.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/alerts/AlertAuditFixture.h"
#include "TolvaneKit/models/alerts/AlertAuditPage.h"
#include "TolvaneKit/models/alerts/AlertFilter.h"
#include "TolvaneKit/models/alerts/AlertTime.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Decodes a single item on its own, where a missing id throws; inside a page the same item would
// be stepped over.
AlertAuditItem alertItemOf(const char* json)
{
    return AlertAuditItem::fromJson(json::parse(QByteArray(json)), QString());
}

AlertAuditPage alertPageOf(const char* json)
{
    return AlertAuditPage::fromJson(json::parse(QByteArray(json)), QString());
}

TEST(AlertAuditRecords, AFieldOfTheWrongShapeTakesItsFallbackAndNeverFailsTheItem)
{
    struct Case {
        const char* json;
        // Each row carries its own check as a function because the rows look at different fields;
        // the text in what identifies the row on failure.
        std::function<bool(const AlertAuditItem&)> holds;
        const char* what;
    };
    // Lists fall back as a whole: one number among the surfaces or one string among the events
    // empties the list, while a neighbour such as truncated keeps its value. A wrongly typed field
    // inside an event loses only that field. Numbers must be whole, so 2.5 is dropped, not cut to
    // 2. Verdicts are case-sensitive, and an unknown state is kept as text but shown as still
    // checking.
    const Case cases[] = {
        {R"({"id":"x"})", [](const AlertAuditItem& i) { return i.check == AlertAuditCheck(QStringLiteral("pending")) && i.title.isEmpty() && i.body.isEmpty() && !i.session && !i.context && !i.vesk && i.surfaces.isEmpty(); }, "bare item"},
        {R"({"id":"x","check":{"state":"done","verdict":"Correct"}})", [](const AlertAuditItem& i) { return !i.check.verdict && i.check.chipLabel() == "Could not check"; }, "verdict case-sensitive"},
        {R"({"id":"x","check":{"state":"DONE","verdict":"wrong"}})", [](const AlertAuditItem& i) { return i.check.state == "DONE" && i.check.chipLabel() == "Checking\u2026"; }, "unknown state kept"},
        {R"({"id":"x","check":{"score":2.5,"ms":"41"}})", [](const AlertAuditItem& i) { return !i.check.score && !i.check.ms; }, "fractional score"},
        {R"({"id":"x","check":{"score":2,"ms":41200}})", [](const AlertAuditItem& i) { return i.check.score == 2 && i.check.ms == 41200; }, "whole score"},
        {R"({"id":"x","surfaces":["web",3]})", [](const AlertAuditItem& i) { return i.surfaces.isEmpty(); }, "surface not text"},
        {R"({"id":"x","surfaces":["web","apns"]})", [](const AlertAuditItem& i) { return i.surfaces == QStringList{"web", "apns"}; }, "surfaces"},
        {R"({"id":"x","context":{"events":[{"text":"a"},"b"],"truncated":true}})", [](const AlertAuditItem& i) { return i.context && i.context->events.isEmpty() && i.context->truncated; }, "event not object"},
        {R"({"id":"x","context":{"events":[{"role":1,"text":"hi"}]}})", [](const AlertAuditItem& i) { return i.context->events.size() == 1 && !i.context->events[0].role && i.context->events[0].text == "hi"; }, "event field"},
        {R"({"id":"x","context":"no","session":[1],"check":7})", [](const AlertAuditItem& i) { return !i.context && !i.session && i.check.state == "pending"; }, "nested not objects"},
        {R"({"id":"x","vesk":true})", [](const AlertAuditItem& i) { return !i.vesk; }, "vesk not object"},
        {R"({"id":"x","vesk":{"verdict":"wrong","note":"nope"}})", [](const AlertAuditItem& i) { return i.vesk && i.vesk->verdict == AlertVerdict::wrong && i.vesk->note == "nope"; }, "owner's answer"},
        {R"({"id":"x","title":null,"body":5,"subtitle":false})", [](const AlertAuditItem& i) { return i.title.isEmpty() && i.body.isEmpty() && !i.subtitle; }, "texts"},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.holds(alertItemOf(c.json))) << c.what;
}

TEST(AlertAuditRecords, ThePageStepsOverBadElementsAndKeepsTheRestInOrder)
{
    // Six elements go in and two come out: an item without an id, one with a numeric id, a string
    // and a null are dropped. Unlike the surfaces of an item, one bad element does not empty this
    // list.
    const AlertAuditPage page = alertPageOf(
        R"({"ok":true,"items":[{"id":"a"},{"title":"no id"},{"id":3},"text",null,{"id":"b"}],"nextCursor":"o/50","counts":{"vague":2,"wrong":1.5}})");
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(page.items[0].id, "a");
    EXPECT_EQ(page.items[1].id, "b");
    EXPECT_EQ(page.nextCursor, "o/50");
    EXPECT_EQ(page.counts.vague, 2);
    EXPECT_EQ(page.counts.wrong, 0) << "a fraction is the wrong type";
    EXPECT_EQ(page.counts.line(), "Correct 0 \u00B7 Vague 2 \u00B7 Wrong 0 \u00B7 Checking 0");

    // Each top-level field of the wrong type falls back on its own: ok to false, the items to an
    // empty list, the counts to their defaults and error to absent.
    const AlertAuditPage bare = alertPageOf(R"({"items":"no","counts":[],"ok":"yes","error":4})");
    EXPECT_FALSE(bare.ok);
    EXPECT_TRUE(bare.items.isEmpty());
    EXPECT_EQ(bare.counts, AlertAuditCounts());
    EXPECT_FALSE(bare.error);
    EXPECT_THROW(alertPageOf("[1]"), JsonError) << "only a non-object fails a page";
    EXPECT_THROW(alertItemOf(R"({"title":"x"})"), JsonError);
}

TEST(AlertAuditRecords, TheAnswersAreStrict)
{
    const auto itemAnswer = [](const char* json) { return AlertAuditItemResponse::fromJson(json::parse(QByteArray(json)), QString()); };
    const auto ack = [](const char* json) { return AlertAuditAck::fromJson(json::parse(QByteArray(json)), QString()); };
    EXPECT_EQ(itemAnswer(R"({"ok":true,"item":{"id":"a"}})").item->id, "a");
    // A null item is allowed, but once an object is there it must decode, so the item without an
    // id throws here instead of being skipped. ok is required, and a numeric error throws too.
    EXPECT_FALSE(itemAnswer(R"({"ok":true,"item":null})").item);
    EXPECT_THROW(itemAnswer(R"({"item":{"id":"a"}})"), JsonError);
    EXPECT_THROW(itemAnswer(R"({"ok":true,"item":{"title":"a"}})"), JsonError);
    EXPECT_THROW(itemAnswer(R"({"ok":false,"error":5})"), JsonError);
    EXPECT_EQ(ack(R"({"ok":false,"error":"busy"})").error, "busy");
    EXPECT_THROW(ack(R"({"ok":"true"})"), JsonError);
}

TEST(AlertAuditRecords, ComputedTexts)
{
    // The map turns a machine id into its name. An unknown id is shown as it stands, a missing one
    // is left out together with the dot, and the CLI name gets a capital on each word.
    const QMap<QString, QString> names{{"mac", "This Mac"}};
    EXPECT_EQ((AlertAuditSession{"mac", "codex", {}, {}}).machineAndCLI(names), "This Mac \u00B7 Codex");
    EXPECT_EQ((AlertAuditSession{"ghost", "cursor", {}, {}}).machineAndCLI(names), "ghost \u00B7 Cursor");
    EXPECT_EQ((AlertAuditSession{{}, "codex", {}, {}}).machineAndCLI(names), "Codex");
    EXPECT_EQ((AlertAuditSession{{}, "my tool", {}, {}}).machineAndCLI(names), "My Tool");
    EXPECT_EQ(AlertAuditSession().machineAndCLI(names), "");

    AlertAuditItem item;
    EXPECT_EQ(item.writtenBy(), "fallback");
    item.reasonSource = "model";
    EXPECT_EQ(item.writtenBy(), "model");
    item.writerModel = "deepseek-v4";
    EXPECT_EQ(item.writtenBy(), "model (deepseek-v4)");
    // writerModel is still set at this point, so the result shows that the source must be exactly
    // "model" before the model name is used at all.
    item.reasonSource = "Model";
    EXPECT_EQ(item.writtenBy(), "fallback");

    // The verdict matters only when the state is "done": the "failed" and "queued" rows carry a
    // verdict of wrong and still show the text of their state.
    const struct {
        const char* state;
        std::optional<AlertVerdict> verdict;
        const char* chip;
    } chips[] = {{"done", AlertVerdict::correct, "Correct"}, {"done", AlertVerdict::vague, "Vague"}, {"done", AlertVerdict::wrong, "Wrong"},
                 {"done", std::nullopt, "Could not check"}, {"failed", AlertVerdict::wrong, "Could not check"},
                 {"skipped", std::nullopt, "Not checked"}, {"pending", std::nullopt, "Checking\u2026"}, {"queued", AlertVerdict::wrong, "Checking\u2026"}};
    for (const auto& c : chips) {
        AlertAuditCheck check{QString::fromLatin1(c.state)};
        check.verdict = c.verdict;
        EXPECT_EQ(check.chipLabel(), QString::fromUtf8(c.chip)) << c.state;
    }
    AlertAuditEvent event{"user", "message", QStringLiteral("abcdefghijklmnopqrstuvwxyz"), "t"};
    // The fourth field, the role and the first 24 characters of the text make the id, so the
    // alphabet is cut after "x". Events that differ only later in the text, or in the second
    // field, share an id.
    EXPECT_EQ(event.id(), "t|user|abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(AlertAuditEvent().id(), "||");
    // A missing note leaves its key out of the body instead of writing null.
    EXPECT_EQ(AlertAuditFeedbackRequest(AlertVerdict::vague, std::nullopt).toJsonBytes(), R"({"verdict":"vague"})");
    EXPECT_EQ(AlertAuditFeedbackRequest(AlertVerdict::wrong, QStringLiteral("no")).toJsonBytes(), R"({"verdict":"wrong","note":"no"})");
    // Filters are spelled with a capital and verdicts in lower case, so the two raw forms cannot
    // be swapped.
    EXPECT_EQ(AlertFilterNames::fromRaw(u"Wrong"), AlertFilter::wrong);
    EXPECT_FALSE(AlertFilterNames::fromRaw(u"wrong"));
    EXPECT_FALSE(AlertFilterNames::verdict(AlertFilter::all));
}

TEST(AlertAuditRecords, BothTimeFormsGiveTheSameInstantAndOtherFormsNone)
{
    AlertAuditItem a, b;
    a.sentAt = "2026-11-06T14:13:10Z";
    b.sentAt = "2026-11-06T14:13:10.000Z";
    ASSERT_TRUE(a.sentDate());
    EXPECT_EQ(*a.sentDate(), *b.sentDate());
    EXPECT_EQ(a.sentDate()->toMSecsSinceEpoch(), QDateTime(QDate(2026, 11, 6), QTime(14, 13, 10), Qt::UTC).toMSecsSinceEpoch());
    // In turn these have a space instead of T, no zone, plain words and a month of 13.
    for (const char* bad : {"2026-11-06 14:13:10Z", "2026-11-06T14:13:10", "yesterday", "2026-13-06T14:13:10Z"}) {
        AlertAuditItem c;
        c.sentAt = QString::fromLatin1(bad);
        EXPECT_FALSE(c.sentDate()) << bad;
        EXPECT_EQ(AlertTime::text(c), QString::fromLatin1(bad)) << "shown unchanged";
    }
    AlertAuditItem offset;
    // One hour ahead of UTC, 15:13:10 is the same instant as 14:13:10Z.
    offset.sentAt = "2026-11-06T15:13:10+01:00";
    EXPECT_EQ(*offset.sentDate(), *a.sentDate());
    EXPECT_EQ(AlertTime::text(AlertAuditItem()), "");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QString utc = AlertTime::text(a, us, QTimeZone("UTC"));
    // Only the start is compared, which leaves open the space and the AM/PM mark after the
    // minutes; those come from Qt's locale data.
    EXPECT_TRUE(utc.startsWith("Nov 6, 2026, 2:13")) << utc.toStdString();
    const QString c = AlertTime::text(a, QLocale::c(), QTimeZone("UTC"));
    EXPECT_TRUE(c.endsWith("14:13")) << "hours and minutes only: " << c.toStdString();
    // Tokyo is nine hours ahead of UTC, so the same instant reads 23:13 there.
    EXPECT_NE(AlertTime::text(a, us, QTimeZone("Asia/Tokyo")), AlertTime::text(a, us, QTimeZone("UTC"))) << "the computer's zone decides the clock time";
}

TEST(AlertAuditRecords, TheCannedPageHasFiveItemsOfEveryKind)
{
    // The byte count pins the canned text, so an edit that changes its length shows up here before
    // the content checks.
    EXPECT_EQ(AlertAuditFixture::pageJSON().toUtf8().size(), 3874);
    const std::optional<AlertAuditPage> page = AlertAuditFixture::page();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->items.size(), 5);
    QStringList ids, chips;
    for (const AlertAuditItem& i : page->items) {
        ids.append(i.id);
        chips.append(i.check.chipLabel());
    }
    EXPECT_EQ(ids, (QStringList{"a5", "a4", "a3", "a2", "a1"}));
    EXPECT_EQ(chips, (QStringList{"Checking\u2026", "Vague", "Wrong", "Could not check", "Correct"}));
    // The counts add up to four for five items, since the "Could not check" item has no count of
    // its own in this line.
    EXPECT_EQ(page->counts.line(), "Correct 1 \u00B7 Vague 1 \u00B7 Wrong 1 \u00B7 Checking 1");
    EXPECT_TRUE(page->items[2].context->truncated);
    EXPECT_EQ(page->items[2].vesk->verdict, AlertVerdict::wrong);
    EXPECT_EQ(page->items[1].writtenBy(), "fallback");
    EXPECT_EQ(page->items[3].writtenBy(), "model");
    EXPECT_EQ(AlertAuditFixture::settings().model, "gpt-6-luna");
}

} // namespace
} // namespace tolvane
