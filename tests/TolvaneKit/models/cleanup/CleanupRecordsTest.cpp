/*
 * Checks how cleanup answers are decoded from JSON, how request bodies are written, and how a
 * preview becomes sorted rows, chosen ids and the texts of the pane. Previews are read in two
 * ways, through json::parse with json::decode and through CleanupPreview::fromBytes, and both must
 * give the same rows and the same failure path. The tests for preparation and texts build their
 * rows in memory with cleanupRow, so they do not depend on decoding. No state is shared between
 * tests, and they can run in any order.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/cleanup/CleanupPreparation.h"
#include "TolvaneKit/models/cleanup/CleanupRecords.h"

#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// A JsonError passes straight through. A test that calls this directly therefore fails on a bad
// document, while tests that expect a failure use cleanupFailurePath.
template <class T> T decodeCleanup(const char* text)
{
    return json::decode<T>(json::parse(QByteArray(text)), QString());
}

/// The key path of the failure, or "accepted".
template <class T> std::string cleanupFailurePath(const char* text)
{
    // Only JsonError is caught, so another kind of exception still fails the test. The word
    // returned on success makes a wrongly accepted document show up as a readable mismatch with
    // the expected path.
    try {
        decodeCleanup<T>(text);
        return "accepted";
    } catch (const JsonError& e) {
        return e.path().toStdString();
    }
}

// Does the same for the reader that works from bytes, so one table of bad documents can be run
// against both.
std::string previewBytesFailurePath(const char* text)
{
    try {
        CleanupPreview::fromBytes(QByteArray(text));
        return "accepted";
    } catch (const JsonError& e) {
        return e.path().toStdString();
    }
}

// Machine and cli are fixed, so a row's full id is m:c: followed by the given id, the form the
// preparation tests compare with.
CleanupAgent cleanupRow(const char* id, bool eligible, bool keep = false, const char* activity = nullptr)
{
    CleanupAgent a;
    a.machine = QStringLiteral("m");
    a.cli = QStringLiteral("c");
    a.agentId = QString::fromLatin1(id);
    a.eligible = eligible;
    a.keep = keep;
    // Without an activity the field stays absent instead of becoming an empty text; sorting puts
    // such rows last.
    if (activity) a.lastActivityAt = QString::fromLatin1(activity);
    return a;
}

// The policy object itself is required, but each key inside it may be missing.
TEST(CleanupRecords, AnEmptyPolicyTakesEveryDefault)
{
    const CleanupPolicy p = decodeCleanup<CleanupPolicyEnvelope>(R"({"policy": {}})").policy;
    EXPECT_FALSE(p.autoApply);
    EXPECT_EQ(p.retentionDays, 1);
    EXPECT_EQ(p.parentGoneHours, 1);
    EXPECT_FALSE(p.firstApplyApprovedAt);
    EXPECT_EQ(p.automationIdleMinutes, 30);
    EXPECT_FALSE(p.showAutomation);
    EXPECT_FALSE(p.loaded) << "never read from the wire";
    // The document sets loaded to true, and the field must still come out false.
    const CleanupPolicy read = decodeCleanup<CleanupPolicyEnvelope>(
        R"({"policy": {"autoApply": true, "retentionDays": 9, "firstApplyApprovedAt": "2026-12-18 09:00", "loaded": true}})").policy;
    EXPECT_TRUE(read.autoApply);
    EXPECT_EQ(read.retentionDays, 9);
    EXPECT_EQ(read.firstApplyApprovedAt, "2026-12-18 09:00") << "kept exactly as sent";
    EXPECT_FALSE(read.loaded);
}

TEST(CleanupRecords, AnEmptyHelperTakesEveryDefault)
{
    const CleanupAgent a = decodeCleanup<CleanupAgent>("{}");
    // The id joins machine, cli and agent id with colons, so three empty parts leave just the two
    // colons.
    EXPECT_EQ(a.id(), "::");
    EXPECT_EQ(a.status, "unknown");
    EXPECT_EQ(a.providerDelete, "unsupported");
    EXPECT_FALSE(a.eligible || a.ambiguous || a.keep || a.live);
    EXPECT_FALSE(a.title || a.reason || a.lastActivityAt || a.parent);
    // Since a machine may contain a colon itself, the joined id can be compared as a whole but not
    // reliably split back into its parts.
    const CleanupAgent named = decodeCleanup<CleanupAgent>(R"({"machine": "a:b", "cli": "claude", "id": "x", "status": null})");
    EXPECT_EQ(named.id(), "a:b:claude:x") << "nothing escaped";
    EXPECT_EQ(named.displayTitle(), "x") << "the agent id stands in for a missing title";
    EXPECT_EQ(named.status, "unknown") << "null takes the default";
}

// Decoding is all or nothing: one wrong value anywhere in these documents rejects the whole
// answer, and the error names the place by keys joined with dots and list positions in brackets.
TEST(CleanupRecords, EveryBadKeyFailsTheWholeAnswerWithItsPath)
{
    struct Case {
        const char* name;
        const char* document;
        const char* path;
    };
    // Each document has a single fault, so the path is unambiguous. In the eligible case the first
    // helper is an empty object, which is valid, and the second holds a text, hence
    // registry[1].eligible.
    const Case previews[] = {
        {"digest missing", R"({"registry": []})", "approvalDigest"},
        {"digest a number", R"({"approvalDigest": 7, "registry": []})", "approvalDigest"},
        {"registry missing", R"({"approvalDigest": "d"})", "registry"},
        {"registry null", R"({"approvalDigest": "d", "registry": null})", "registry"},
        {"registry an object", R"({"approvalDigest": "d", "registry": {}})", "registry"},
        {"eligible as text", R"({"approvalDigest": "d", "registry": [{}, {"eligible": "yes"}]})", "registry[1].eligible"},
        {"live as a number", R"({"approvalDigest": "d", "registry": [{"live": 1}]})", "registry[0].live"},
        {"id as a number", R"({"approvalDigest": "d", "registry": [{"id": 3}]})", "registry[0].id"},
        {"a helper not an object", R"({"approvalDigest": "d", "registry": ["x"]})", "registry[0]"},
        {"parent without cli", R"({"approvalDigest": "d", "registry": [{"parent": {"machine": "m", "id": "i"}}]})",
         "registry[0].parent.cli"},
        {"parent id null", R"({"approvalDigest": "d", "registry": [{"parent": {"machine": "m", "cli": "c", "id": null}}]})",
         "registry[0].parent.id"},
        {"review row bad", R"({"approvalDigest": "d", "registry": [], "reviewQueue": [{"keep": "no"}]})", "reviewQueue[0].keep"},
        {"legacy without sessions", R"({"approvalDigest": "d", "registry": [], "legacy": {}})", "legacy.sessions"},
        {"legacy row bad", R"({"approvalDigest": "d", "registry": [], "legacy": {"sessions": [{"title": false}]}})",
         "legacy.sessions[0].title"},
        {"generatedAt a number", R"({"approvalDigest": "d", "registry": [], "generatedAt": 1})", "generatedAt"},
    };
    for (const Case& c : previews) {
        // Both readers run over the same table, so a change to one that moves or loses a path is
        // noticed.
        EXPECT_EQ(cleanupFailurePath<CleanupPreview>(c.document), c.path) << c.name;
        EXPECT_EQ(previewBytesFailurePath(c.document), c.path) << c.name << " (read from bytes)";
    }
    // Values are not converted to fit: the text 7 is not a number of days, 1.5 is not cut to a
    // whole hour and 0 does not stand for false.
    const Case others[] = {
        {"no policy", "{}", "policy"},
        {"retention as text", R"({"policy": {"retentionDays": "7"}})", "policy.retentionDays"},
        {"retention a fraction", R"({"policy": {"parentGoneHours": 1.5}})", "policy.parentGoneHours"},
        {"auto-apply a number", R"({"policy": {"autoApply": 0}})", "policy.autoApply"},
    };
    for (const Case& c : others) EXPECT_EQ(cleanupFailurePath<CleanupPolicyEnvelope>(c.document), c.path) << c.name;
    EXPECT_EQ(cleanupFailurePath<CleanupApplyResult>(R"({})"), "receipt");
    EXPECT_EQ(cleanupFailurePath<CleanupApplyResult>(R"({"receipt": {"deleted": [], "receipt": "r"}})"), "receipt.skipped")
        << "fails even though the deletion may have happened";
    EXPECT_EQ(cleanupFailurePath<CleanupApplyResult>(R"({"receipt": {"deleted": [1], "skipped": [], "receipt": "r"}})"),
              "receipt.deleted[0]");
    // The outer receipt is an object that holds the two lists and a text which is also called
    // receipt, so its path repeats the word.
    EXPECT_EQ(cleanupFailurePath<CleanupApplyResult>(R"({"receipt": {"deleted": [], "skipped": []}})"), "receipt.receipt");
    // The backup may be missing, but if it is there it must be a text.
    EXPECT_EQ(cleanupFailurePath<CleanupDeleteResult>(R"({"backup": 3})"), "backup");
}

// Absent and empty are kept apart for the review queue: a missing key gives no value, while an
// empty list gives a value with no rows. A null legacy counts as absent.
TEST(CleanupRecords, OptionalPartsOfAPreviewStayAbsentAndBothReadersAgree)
{
    const char* bare = R"({"approvalDigest": "d", "registry": [{}]})";
    const CleanupPreview p = CleanupPreview::fromBytes(bare);
    EXPECT_FALSE(p.reviewQueue) << "absent, not empty";
    EXPECT_FALSE(p.legacy);
    EXPECT_EQ(p.registry.size(), 1);
    const CleanupPreview nulled = CleanupPreview::fromBytes(R"({"approvalDigest": "d", "registry": [], "legacy": null, "reviewQueue": []})");
    EXPECT_FALSE(nulled.legacy);
    ASSERT_TRUE(nulled.reviewQueue);
    EXPECT_TRUE(nulled.reviewQueue->isEmpty());
    // Contains unknown keys, one of them with a list and an object nested inside a helper. The
    // byte reader has to step over them whole and still find the legacy part that follows.
    const char* full = R"({"approvalDigest": "d", "registry": [{"machine": "m", "id": "a", "parent": {"machine": "m", "cli": "c",
        "id": "p"}, "extra": [1, {"x": null}]}], "legacy": {"sessions": [{"id": "l"}]}, "unknown": true})";
    const CleanupPreview fromBytes = CleanupPreview::fromBytes(full);
    const CleanupPreview fromValue = decodeCleanup<CleanupPreview>(full);
    ASSERT_EQ(fromBytes.registry.size(), 1);
    EXPECT_EQ(fromBytes.registry, fromValue.registry);
    ASSERT_TRUE(fromBytes.registry[0].parent);
    EXPECT_EQ(fromBytes.registry[0].parent->id, "p");
    ASSERT_TRUE(fromBytes.legacy);
    EXPECT_EQ(fromBytes.legacy->sessions, fromValue.legacy->sessions);
    // The action result does not depend on the shape of the answer: a list is taken as readily as
    // an object.
    EXPECT_NO_THROW(decodeCleanup<CleanupActionResult>("[]"));
    EXPECT_NO_THROW(decodeCleanup<CleanupActionResult>("{}"));
    EXPECT_FALSE(decodeCleanup<CleanupDeleteResult>("{}").backup);
}

// Compares the exact bytes, so the order of keys and the absence of spaces are fixed along with
// the values.
TEST(CleanupRecords, BodiesCarryExactlyTheirKeys)
{
    struct Case {
        const char* name;
        CleanupPolicyPatch patch;
        QByteArray bytes;
    };
    // The patch fields are, in order, autoApply, showAutomation, retentionDays and
    // parentGoneHours. Only a field without a value is left out: false and 0 are real settings and
    // must be sent.
    const Case patches[] = {
        {"auto-clean switch", {true, std::nullopt, std::nullopt, std::nullopt}, R"({"autoApply":true})"},
        {"automation switch", {std::nullopt, false, std::nullopt, std::nullopt}, R"({"showAutomation":false})"},
        {"save retention", {std::nullopt, std::nullopt, 0, 3650}, R"({"retentionDays":0,"parentGoneHours":3650})"},
        {"nothing", {}, "{}"},
    };
    for (const Case& c : patches) EXPECT_EQ(c.patch.toJsonBytes(), c.bytes) << c.name;
    // The quote in the id checks that outside text is escaped; written as it is, it would end the
    // JSON string early.
    const CleanupAgent row = cleanupRow("a\"1", true);
    EXPECT_EQ(CleanupIdentityBody::of(row, true).toJsonBytes(), R"({"machine":"m","cli":"c","id":"a\"1","keep":true})");
    EXPECT_EQ(CleanupDeleteBody::of(row).toJsonBytes(), R"({"machine":"m","cli":"c","id":"a\"1"})")
        << "the review queue's own body: no stopFirst";
    // An empty selection is still written as an empty list, so the key is present either way.
    EXPECT_EQ((CleanupApplyBody{"dig", {}}).toJsonBytes(), R"({"approvalDigest":"dig","ids":[]})");
    EXPECT_EQ((CleanupApplyBody{"dig", {"m:c:a", "m:c:b"}}).toJsonBytes(), R"({"approvalDigest":"dig","ids":["m:c:a","m:c:b"]})");
}

TEST(CleanupPreparation, PrepareSortsCountsAndChoosesOnlyRegistryRows)
{
    CleanupPreview preview;
    preview.approvalDigest = QStringLiteral("d");
    CleanupAgent ambiguous = cleanupRow("amb", false, false, "2026-12-18");
    ambiguous.ambiguous = true;
    // The rows are deliberately out of date order. That separates the two results below: the
    // display rows are sorted by last activity, while the eligible ids keep the order of the
    // registry.
    preview.registry = {cleanupRow("old", true, false, "2026-12-01"), cleanupRow("kept", true, true, "2026-12-19"),
                        cleanupRow("none", true), ambiguous, cleanupRow("new", true, false, "2026-12-17")};
    preview.legacy = CleanupLegacy{{cleanupRow("legacy", true, false, "2026-12-10")}};
    // The same helper is in the registry and in the queue, yet it is counted once and appears once
    // among the sorted rows.
    preview.reviewQueue = QList<CleanupAgent>{ambiguous};

    const CleanupPrepared out = CleanupPreparation::prepare(preview);
    QStringList order;
    for (const CleanupAgent& a : out.sortedPreviewRows) order << a.agentId;
    EXPECT_EQ(order, (QStringList{"kept", "amb", "new", "legacy", "old", "none"})) << "newest first, none last";
    EXPECT_EQ(out.ambiguousCount, 1);
    EXPECT_EQ(out.eligibleIds, (QStringList{"m:c:old", "m:c:none", "m:c:new"})) << "kept and legacy rows are not eligible";
    ASSERT_EQ(out.reviewRows.size(), 1);

    CleanupChoices choices;
    // With no choices made, the selection equals the eligible ids.
    EXPECT_EQ(CleanupPreparation::chosenCount(preview, choices), 3);
    EXPECT_EQ(CleanupPreparation::chosenIds(preview, choices), (QStringList{"m:c:old", "m:c:none", "m:c:new"}));
    // Switching off old and switching on kept leaves the count at 3 - 1 + 1 = 3. The legacy row
    // reads as chosen too, but ids and count are taken from the registry alone, so it adds nothing
    // to either.
    choices.insert("m:c:old", false);
    choices.insert("m:c:kept", true);    // an entry always wins
    choices.insert("m:c:legacy", true);  // shown as Delete, never sent
    EXPECT_TRUE(CleanupPreparation::isChosen(preview.legacy->sessions[0], choices));
    EXPECT_EQ(CleanupPreparation::chosenIds(preview, choices), (QStringList{"m:c:kept", "m:c:none", "m:c:new"}));
    EXPECT_EQ(CleanupPreparation::chosenCount(preview, choices), 3);
    // A preview that has not arrived gives zero and empty lists, so callers need no check of their
    // own.
    EXPECT_EQ(CleanupPreparation::chosenCount(std::nullopt, choices), 0);
    EXPECT_TRUE(CleanupPreparation::chosenIds(std::nullopt, choices).isEmpty());
    EXPECT_TRUE(CleanupPreparation::prepare(std::nullopt).sortedPreviewRows.isEmpty());
    EXPECT_TRUE(CleanupPreparation::prepare(CleanupPreview{}).reviewRows.isEmpty()) << "an absent queue reads as empty";
}

TEST(CleanupText, LabelsOfThePane)
{
    CleanupPreview preview;
    // The total in the line comes from the registry size, here 2; the next two figures are passed
    // in as arguments.
    preview.registry = {cleanupRow("a", true), cleanupRow("b", false)};
    EXPECT_EQ(CleanupText::countsLine(preview, 1, 0),
              QStringLiteral("All helpers: 2 \u00b7 Set to Delete: 1 \u00b7 Needs review: 0 \u00b7 Earlier sessions matched by title: 0"));
    EXPECT_EQ(CleanupText::deleteButton(0), "Delete 0 helpers");
    EXPECT_EQ(CleanupText::deleteButton(1), "Delete 1 helper");
    EXPECT_EQ(CleanupText::deleteButton(2), "Delete 2 helpers");
    // Only the first 16 characters of the digest are shown, here 16 of 20. The ellipsis is added
    // even when nothing was cut, as the short one shows.
    EXPECT_EQ(CleanupText::digestLine("0123456789abcdef0123"), QStringLiteral("Approval digest 0123456789abcdef\u2026"));
    EXPECT_EQ(CleanupText::digestLine("short"), QStringLiteral("Approval digest short\u2026"));
    // The numbers are the lengths of the two lists, deleted first and skipped second.
    EXPECT_EQ(CleanupText::applied({{"a", "b", "c"}, {"d"}, "r-1"}), "Done: 3 deleted, 1 skipped. Receipt: r-1");
    // Without a backup name the text still says that one was created.
    EXPECT_EQ(CleanupText::deleted(std::nullopt), "Deleted. Backup: created.");
    EXPECT_EQ(CleanupText::deleted(QStringLiteral("bk-9")), "Deleted. Backup: bk-9.");
    EXPECT_EQ(CleanupText::reviewHeading(0), "Needs your review (0)");
    CleanupAgent live = cleanupRow("x", true);
    // A helper can be deleted only if its provider support is spelled exactly like this and it is
    // not live. Live is set back to false before the last check so that the capital letter alone
    // decides it.
    live.providerDelete = QStringLiteral("supported");
    EXPECT_TRUE(live.deletable());
    live.live = true;
    EXPECT_FALSE(live.deletable());
    live.live = false;
    live.providerDelete = QStringLiteral("Supported");
    EXPECT_FALSE(live.deletable()) << "exactly \"supported\"";
}

TEST(CleanupText, TheParentAddressCarriesItsItemsInOrderEscaped)
{
    const QUrl url = CleanupText::parentAddress(QUrl("https://app.example.com"), {"studio", "claude", "a&b c/d"});
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.path(), "/");
    // Decoding the items again shows what a receiver would read, whatever escapes the address
    // itself uses.
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0], (QPair<QString, QString>{"openChat", "1"}));
    EXPECT_EQ(items[1].second, "studio");
    EXPECT_EQ(items[2].second, "claude");
    // If the id were added as plain text, its ampersand would end the item early and there would
    // be more than the five items counted above.
    EXPECT_EQ(items[3], (QPair<QString, QString>{"id", "a&b c/d"})) << "an outside id cannot add query items";
    EXPECT_EQ(items[4], (QPair<QString, QString>{"title", "Parent conversation"}));
    // With no base address the result is empty too, not a bare query without a host.
    EXPECT_TRUE(CleanupText::parentAddress(QUrl(), {"m", "c", "i"}).isEmpty());
}

} // namespace
