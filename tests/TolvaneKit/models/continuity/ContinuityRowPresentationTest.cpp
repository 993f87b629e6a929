/*
 * Checks how one continuity session state is decoded and then turned into the label, detail and
 * actions a row displays. States come either from JSON through decode, where exact matching and
 * strict keys matter, or directly from make and the pending helper, after which a test sets the
 * optional fields it needs. ContinuityRowPresentation::make takes such a state and returns nothing
 * when there is nothing to present. The last test goes below make, to the rule order that picks
 * the detail sentence and to the version suffix.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;
using RowKind = ContinuitySessionState::Kind;
using Action = ContinuityRowPresentation::Action;

namespace {

// Passing nullopt leaves the queue state unset, which the detail rules treat differently from a
// known queue value.
ContinuitySessionState pending(std::optional<QString> queue, bool manual = false)
{
    return ContinuitySessionState::make(RowKind::updatePending, std::move(queue), manual);
}

// Text that is not valid JSON becomes an empty object here, so a typo in a literal shows up as a
// missing key rather than as a parse error.
ContinuitySessionState decode(const char* json)
{
    return ContinuitySessionState::fromJson(QJsonDocument::fromJson(json).object(), {});
}

} // namespace

TEST(ContinuitySessionStateTest, ReadsStatesExactlyAndFailsOnMissingKeys)
{
    EXPECT_EQ(decode(R"({"machine":"m1","cli":"codex","id":"abc","state":"update_pending"})").state.kind, RowKind::updatePending);
    // State names match case-sensitively. An unmatched one becomes "other" and keeps its original
    // text instead of failing.
    const auto other = decode(R"({"machine":"m1","cli":"codex","id":"abc","state":"UPDATED"})");
    EXPECT_EQ(other.state.kind, RowKind::other);
    EXPECT_EQ(other.state.otherText, "UPDATED");
    const auto typed = decode(R"({"machine":"m","cli":"c","id":"i","state":"failed","type":42})");
    EXPECT_FALSE(typed.type) << "a type that is not a session type reads as none";
    EXPECT_FALSE(typed.autoUpdate);
    EXPECT_FALSE(typed.manualQueued);
    EXPECT_EQ(typed.key(), "m|c|i");
    // The id is missing here. The next check has every required key but a startFresh of the wrong
    // type, which throws, whereas the wrongly typed "type" above merely reads as none.
    EXPECT_THROW(decode(R"({"machine":"m","cli":"c","state":"failed"})"), JsonError);
    EXPECT_THROW(decode(R"({"machine":"m","cli":"c","id":"i","state":"failed","startFresh":"yes"})"), JsonError);
    EXPECT_THROW(ContinuityStatus::fromJson(
                     QJsonDocument::fromJson(R"({"sessions":[{"machine":"m","cli":"c","id":"i","state":"x"},{"cli":"c"}]})").object(), {}),
                 JsonError)
        << "one bad row fails the answer";
    EXPECT_TRUE(ContinuityStatus::fromJson(QJsonDocument::fromJson("{}").object(), {}).sessions.isEmpty());
}

TEST(ContinuityRowPresentationTest, PresentationPerState)
{
    // Both an absent row and an unrecognised state give no presentation, so the result has to be
    // checked before use unless the state is known to have one.
    EXPECT_FALSE(ContinuityRowPresentation::make(std::nullopt));
    EXPECT_FALSE(ContinuityRowPresentation::make(ContinuitySessionState::make(RowKind::other)));

    auto failed = ContinuitySessionState::make(RowKind::failed);
    failed.reason = QStringLiteral("crash");
    auto p = *ContinuityRowPresentation::make(failed);
    EXPECT_EQ(p.label, QStringLiteral("Couldn't reopen — unknown reason")) << "reasonText, never reason";
    EXPECT_EQ(p.actions, (QList<Action>{Action::retry, Action::dismiss}));
    // startFresh adds its action between retry and dismiss; the lists are compared in order, so
    // the position is part of the check.
    failed.startFresh = true;
    failed.reasonText = QStringLiteral("folder gone");
    p = *ContinuityRowPresentation::make(failed);
    EXPECT_EQ(p.label, QStringLiteral("Couldn't reopen — folder gone"));
    EXPECT_EQ(p.actions, (QList<Action>{Action::retry, Action::startFresh, Action::dismiss}));

    auto restarting = pending(QStringLiteral("restarting"));
    restarting.toVersion = QStringLiteral("v2.0.1");
    p = *ContinuityRowPresentation::make(restarting);
    EXPECT_TRUE(p.spinner);
    EXPECT_TRUE(p.actions.isEmpty());
    EXPECT_EQ(p.detail, QStringLiteral("Restarting now (v2.0.1)"));
    EXPECT_EQ(p.autoToggle, true);

    p = *ContinuityRowPresentation::make(pending(QStringLiteral("waiting")));
    EXPECT_EQ(p.label, "Update pending") << "waiting without a manual queue is not queued";
    EXPECT_EQ(p.detail, "Update waiting");
    EXPECT_EQ(p.actions, QList<Action>{Action::restartNow});

    // The queue is again "waiting"; the manual flag is what changes the label and swaps restartNow
    // for cancelQueue. The wait reason supplies the words after the dash.
    auto queued = pending(QStringLiteral("waiting"), true);
    queued.waitReason = QStringLiteral("busy");
    p = *ContinuityRowPresentation::make(queued);
    EXPECT_EQ(p.label, "Restart queued");
    EXPECT_EQ(p.detail, QStringLiteral("Restart queued — it waits for its current turn"));
    EXPECT_EQ(p.actions, QList<Action>{Action::cancelQueue});

    // A kept row names the version it stays on, taken from fromVersion. The 3.0 in toVersion never
    // reaches the detail, with or without fromVersion.
    auto kept = pending(QStringLiteral("kept"));
    kept.toVersion = QStringLiteral("3.0");
    EXPECT_EQ(ContinuityRowPresentation::make(kept)->detail, "Kept on current version");
    kept.fromVersion = QStringLiteral("v1.2");
    p = *ContinuityRowPresentation::make(kept);
    EXPECT_EQ(p.label, "Kept on current version");
    EXPECT_EQ(p.detail, "Kept on v1.2") << "no version suffix";
    EXPECT_EQ(p.actions, QList<Action>{Action::restartNow});

    auto updated = ContinuitySessionState::make(RowKind::updated);
    EXPECT_EQ(ContinuityRowPresentation::make(updated)->label, "Updated");
    updated.toVersion = QStringLiteral("v1.4");
    EXPECT_EQ(ContinuityRowPresentation::make(updated)->label, "Updated to v1.4");
    EXPECT_TRUE(ContinuityRowPresentation::make(ContinuitySessionState::make(RowKind::reconnecting))->dim);
}

TEST(ContinuityRowPresentationTest, UpdateDetailRulesInOrder)
{
    struct Case {
        std::optional<QString> queue;
        std::optional<QString> wait;
        std::optional<QString> detail;
        const char* expected;
    };
    // Several rows set two inputs to fix which wins: queue "pending" beats wait "busy", and wait
    // "busy" beats detail "attached". The detail code decides only when neither earlier input
    // does, and an unknown code falls back to "Update waiting".
    const Case cases[] = {
        {std::nullopt, QStringLiteral("needs_you"), std::nullopt, "Restart waits for your answer"},
        {QStringLiteral("pending"), QStringLiteral("busy"), std::nullopt, "Update pending"},
        {std::nullopt, std::nullopt, QStringLiteral("busy_timeout"), "Update pending"},
        {std::nullopt, QStringLiteral("busy"), QStringLiteral("attached"), "Updates after this turn"},
        {std::nullopt, std::nullopt, std::nullopt, "Update waiting"},
        {std::nullopt, std::nullopt, QStringLiteral("busy"), "Updates after this turn"},
        {std::nullopt, std::nullopt, QStringLiteral("attached"), "Updates when this session is closed in the terminal"},
        {std::nullopt, std::nullopt, QStringLiteral("other"), "Update waiting"},
        {std::nullopt, std::nullopt, QStringLiteral("auto_update_off"), "Kept on current version"},
    };
    for (const Case& c : cases) {
        auto s = pending(c.queue);
        s.waitReason = c.wait;
        s.detail = c.detail;
        EXPECT_EQ(ContinuityRowPresentation::updateDetail(s), QString::fromUtf8(c.expected)) << c.expected;
    }
    EXPECT_EQ(ContinuityRowPresentation::versionText(QStringLiteral("")), "");
    // One leading v is removed and one put back, so "vv2" becomes "v2" and then " (vv2)". The
    // result carries its own leading space and can directly follow other text.
    EXPECT_EQ(ContinuityRowPresentation::versionText(QStringLiteral("v")), " (v)");
    EXPECT_EQ(ContinuityRowPresentation::versionText(QStringLiteral("vv2")), " (vv2)") << "only one v is removed";
}
