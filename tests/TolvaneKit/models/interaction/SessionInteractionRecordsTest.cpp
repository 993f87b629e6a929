// The wire records of a session's CLI prompt: strict decoding, the card's
// heading, detail text and captions, whether a prompt is current, and which
// snapshot and receipt belong to the session and the request.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/interaction/SessionInteraction.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// Holds every required key and none of the five optional ones, so a test can remove or add a
// single key and know that this change alone decides the outcome.
QJsonObject recordsPrompt()
{
    return QJsonObject{{"id", "p1"},           {"kind", "choice"},  {"title", "Deploy?"},
                       {"prompt", "Deploy now?"}, {"options", QJsonArray{QJsonObject{{"id", "y"}, {"label", "Yes"}}}},
                       {"canCancel", true},    {"actionable", true}, {"expiresAt", "2026-12-18T12:00:00Z"}};
}

// Undefined stands for "leave the key out", which keeps a missing interaction apart from one that
// is explicitly null. Both must decode.
QJsonObject recordsSnapshot(const QJsonValue& interaction = QJsonValue::Undefined)
{
    QJsonObject o{{"ok", true}, {"machine", "server"}, {"cli", "codex"}, {"id", "s1"}, {"observedAt", "2026-12-18T11:00:00Z"}};
    if (!interaction.isUndefined()) o.insert("interaction", interaction);
    return o;
}

// Fills only the fields that headings and captions depend on. The expiry and the optionals keep
// their defaults until a test sets them.
SessionInteraction recordsPromptOf(QString kind, QString title, QString prompt)
{
    SessionInteraction p;
    p.id = "p";
    p.kind = std::move(kind);
    p.title = std::move(title);
    p.prompt = std::move(prompt);
    return p;
}

} // namespace

TEST(SessionInteractionRecords, SnapshotsDecodeStrictlyAndMachinesLeniently)
{
    struct Case {
        const char* name;
        // A function instead of a finished object, so each case builds its own JSON and no change
        // leaks into the next case.
        std::function<QJsonObject()> body;
        bool decodes;
    };
    // Applies one change to a complete prompt and wraps it in a valid snapshot, so a refusal can
    // only come from the changed prompt.
    const auto withPrompt = [](const std::function<void(QJsonObject&)>& change) {
        QJsonObject prompt = recordsPrompt();
        change(prompt);
        return recordsSnapshot(prompt);
    };
    // An error deep inside the prompt, such as an option without a label, fails the whole
    // snapshot. The machine is the exception to strict typing: a number is accepted, but a missing
    // key is not. The same number as cli is refused.
    const QList<Case> cases{
        {"no prompt", [] { return recordsSnapshot(); }, true},
        {"null prompt", [] { return recordsSnapshot(QJsonValue::Null); }, true},
        {"whole prompt", [] { return recordsSnapshot(recordsPrompt()); }, true},
        {"prompt without expiresAt", [&] { return withPrompt([](QJsonObject& p) { p.remove("expiresAt"); }); }, false},
        {"option without label",
         [&] { return withPrompt([](QJsonObject& p) { p["options"] = QJsonArray{QJsonObject{{"id", "y"}}}; }); }, false},
        {"context row without text",
         [&] { return withPrompt([](QJsonObject& p) { p["context"] = QJsonArray{QJsonObject{{"kind", "tool"}}}; }); },
         false},
        {"multiSelect of the wrong type", [&] { return withPrompt([](QJsonObject& p) { p["multiSelect"] = "yes"; }); },
         false},
        {"the five optionals null", [&] {
             return withPrompt([](QJsonObject& p) {
                 // For these five keys null means the same as absent. A wrong type is still an
                 // error, as the multiSelect case shows.
                 for (const char* k : {"allowText", "multiSelect", "source", "progress", "context"}) p[k] = QJsonValue::Null;
             });
         }, true},
        {"machine as a number", [] { QJsonObject s = recordsSnapshot(); s["machine"] = 7; return s; }, true},
        {"machine missing", [] { QJsonObject s = recordsSnapshot(); s.remove("machine"); return s; }, false},
        {"cli as a number", [] { QJsonObject s = recordsSnapshot(); s["cli"] = 7; return s; }, false},
        {"ok missing", [] { QJsonObject s = recordsSnapshot(); s.remove("ok"); return s; }, false},
    };
    for (const Case& c : cases) {
        bool decoded = true;
        // Only JsonError counts as a refusal. Any other exception leaves the loop and fails the
        // test, so a decoder that breaks in another way is not taken for a strict one.
        try {
            (void)SessionInteractionSnapshot::fromJson(c.body());
        } catch (const JsonError&) {
            decoded = false;
        }
        EXPECT_EQ(decoded, c.decodes) << c.name;
    }
    const auto numeric = SessionInteractionSnapshot::fromJson([] {
        QJsonObject s = recordsSnapshot();
        s["machine"] = 7;
        return s;
    }());
    // The number is read as an empty machine name, so the snapshot decodes but cannot match a
    // session on "server".
    EXPECT_EQ(numeric.machine, "");
    EXPECT_FALSE(numeric.matches(SessionConversationTarget{"server", "codex", "s1"}));

    // Absent against present optionals make two prompts differ.
    const auto bare = SessionInteraction::fromJson(recordsPrompt());
    EXPECT_FALSE(bare.allowText || bare.multiSelect || bare.source || bare.progress || bare.context);
    QJsonObject withFalse = recordsPrompt();
    withFalse["allowText"] = false;
    EXPECT_NE(SessionInteraction::fromJson(withFalse), bare);
    // Writing and reading back must leave the absent optionals absent, or the two prompts would no
    // longer be equal.
    EXPECT_EQ(SessionInteraction::fromJson(bare.toJson()), bare);
}

// The heading is the title if it is not blank, otherwise the first non-blank line of the prompt,
// trimmed. That line is then left out of the detail text, and for a choice the numbered option
// lines go too, since the options are sent separately.
TEST(SessionInteractionRecords, HeadingAndDetailTextDropTheHeadingLineAndNumberedOptions)
{
    struct Case {
        const char* kind;
        const char* title;
        const char* prompt;
        const char* heading;
        const char* detail;
    };
    // In the first case the title is blank, so "Pick one" becomes the heading, both numbered lines
    // go, and "More text" remains. A notice with the same prompt keeps its numbered lines. An
    // option line is one or two digits, a dot, a space and text, optionally after spaces or a
    // pointer mark: "12. Later" goes, while "123. Never", "1.x" and "3." stay. In the fourth case
    // the first line looks like an option but still serves as the heading, because no title is
    // there to take its place.
    const QList<Case> cases{
        {"choice", " ", "\n  Pick one\n\u276F 1. Yes\n  2. No\nMore text", "Pick one", "More text"},
        {"notice", "", "\n  Pick one\n\u276F 1. Yes\n  2. No\nMore text", "Pick one", "\u276F 1. Yes\n  2. No\nMore text"},
        {"choice", "Deploy?", "Deploy now?\n1. Yes\n12. Later\n123. Never\n1.x\n3.", "Deploy?", "Deploy now?\n123. Never\n1.x\n3."},
        {"choice", "", "\u203A 3. Third\n> 4. Fourth\n\t5. Fifth\nleft", "\u203A 3. Third", "left"},
        {"text", "  ", " \n\t ", "", ""},
        {"text", "Code", "", "Code", ""},
    };
    for (const Case& c : cases) {
        const SessionInteraction p = recordsPromptOf(c.kind, c.title, c.prompt);
        EXPECT_EQ(p.heading(), QString::fromUtf8(c.heading)) << c.prompt;
        EXPECT_EQ(p.detailText(), QString::fromUtf8(c.detail)) << c.prompt;
    }
}

TEST(SessionInteractionRecords, SourceAndProgressCaptions)
{
    // Sources match exactly, so "Claude-Question" has no caption. An unknown source gives none
    // rather than a general text.
    const QList<std::pair<std::optional<QString>, std::optional<QString>>> sources{
        {"claude-question", "Question from Claude Code"}, {"codex-question", "Question from Codex"},
        {"claude-permission", "Approval request"},        {"codex-approval", "Approval request"},
        {"claude-login", "Sign-in step"},                 {"claude-auth-code", "Sign-in step"},
        {"Claude-Question", std::nullopt},                {std::nullopt, std::nullopt},
    };
    for (const auto& [source, caption] : sources) {
        SessionInteraction p = recordsPromptOf("choice", "t", "");
        p.source = source;
        EXPECT_EQ(p.sourceCaption(), caption) << source.value_or("(none)").toStdString();
    }
    // Only the total decides whether there is a caption: it must be above zero. The index is shown
    // as sent, so 7 of 3 and 0 of 1 are not corrected.
    const QList<std::tuple<qint64, qint64, std::optional<QString>>> progress{
        {2, 5, "Question 2 of 5"}, {0, 0, std::nullopt}, {7, 3, "Question 7 of 3"}, {0, 1, "Question 0 of 1"}, {1, -1, std::nullopt}};
    for (const auto& [index, total, caption] : progress) {
        SessionInteraction p = recordsPromptOf("choice", "t", "");
        p.progress = SessionInteraction::Progress{index, total};
        EXPECT_EQ(p.progressCaption(), caption) << index << "/" << total;
    }
    EXPECT_EQ(recordsPromptOf("choice", "t", "").progressCaption(), std::nullopt);
}

TEST(SessionInteractionRecords, APromptIsCurrentOnlyBeforeItsReadableExpiry)
{
    // The time is passed in rather than read from the clock, so the results do not depend on when
    // the test runs.
    const QDateTime at = QDateTime::fromString("2026-12-18T12:00:00Z", Qt::ISODate);
    const qint64 atSeconds = at.toSecsSinceEpoch();
    struct Case {
        QString id;
        QString expiresAt;
        bool current;
    };
    // The expiry must lie strictly after the given time: the same second is already too late, one
    // second more is current. Plain digits are read as seconds or milliseconds. The last case
    // proves the difference, because one second before the time, written in milliseconds, would be
    // far in the future if taken as seconds. An empty id or an unreadable expiry makes the prompt
    // not current.
    const QList<Case> cases{
        {"p", "", false},
        {"", "2026-12-18T13:00:00Z", false},
        {"p", "2026-12-18T12:00:00Z", false},
        {"p", "2026-12-18T12:00:01Z", true},
        {"p", "not a date", false},
        {"p", QString::number(atSeconds + 1), true},
        {"p", QString::number((atSeconds + 1) * 1000), true},
        {"p", QString::number((atSeconds - 1) * 1000), false},
    };
    for (const Case& c : cases) {
        SessionInteraction p = recordsPromptOf("choice", "t", "");
        p.id = c.id;
        p.expiresAt = c.expiresAt;
        EXPECT_EQ(p.isCurrent(at), c.current) << c.id.toStdString() << " " << c.expiresAt.toStdString();
    }
}

TEST(SessionInteractionRecords, AReceiptConfirmsOnlyWithOkSubmittedAndAllFiveEchoes)
{
    SessionInteractionRequest request{"server", "codex", "s1", "p1", "select", QString("y"), std::nullopt, std::nullopt,
                                      "0C6A3D2E-1111-4222-8333-944455556666"};
    const SessionInteractionReceipt good{true, "server", "codex", "s1", "p1", request.requestId, "submitted"};
    EXPECT_TRUE(good.matches(request));
    // Each change spoils one field of a receipt that otherwise matches. A missing echo counts as a
    // mismatch and not as "unchecked", and the request id is compared with case, so a lowercased
    // copy fails.
    const QList<std::pair<const char*, std::function<void(SessionInteractionReceipt&)>>> breaks{
        {"ok false", [](SessionInteractionReceipt& r) { r.ok = false; }},
        {"status queued", [](SessionInteractionReceipt& r) { r.status = "queued"; }},
        {"status missing", [](SessionInteractionReceipt& r) { r.status.reset(); }},
        {"machine other", [](SessionInteractionReceipt& r) { r.machine = "studio"; }},
        {"cli missing", [](SessionInteractionReceipt& r) { r.cli.reset(); }},
        {"id other", [](SessionInteractionReceipt& r) { r.id = "s2"; }},
        {"interaction other", [](SessionInteractionReceipt& r) { r.interactionId = "p2"; }},
        {"request id missing", [](SessionInteractionReceipt& r) { r.requestId.reset(); }},
        {"request id other case", [](SessionInteractionReceipt& r) { r.requestId = r.requestId->toLower(); }},
    };
    for (const auto& [name, change] : breaks) {
        // Starts again from the good receipt each time, so the changes do not add up.
        SessionInteractionReceipt r = good;
        change(r);
        EXPECT_FALSE(r.matches(request)) << name;
    }
    // A receipt with only "ok" decodes; one without "ok" does not.
    EXPECT_FALSE(SessionInteractionReceipt::fromJson(QJsonObject{{"ok", true}}).matches(request));
    // "ok" is the one member that decoding a receipt insists on; the others may be missing and
    // then fail the match instead.
    EXPECT_THROW((void)SessionInteractionReceipt::fromJson(QJsonObject{{"status", "submitted"}}), JsonError);

    // The snapshot's identity, with ok.
    const SessionConversationTarget target{"server", "codex", "s1"};
    // The observed time "x" is not a date, and the snapshot still matches: only ok and the
    // session's identity count.
    SessionInteractionSnapshot snapshot{true, "server", "codex", "s1", "x", std::nullopt};
    EXPECT_TRUE(snapshot.matches(target));
    snapshot.ok = false;
    EXPECT_FALSE(snapshot.matches(target));
    EXPECT_FALSE((SessionInteractionSnapshot{true, "server", "Codex", "s1", "x", std::nullopt}).matches(target));
}

TEST(SessionInteractionRecords, RequestsLeaveAbsentMembersOutAndKeepAnEmptyIdList)
{
    SessionInteractionRequest request{"server", "codex", "s1", "p1", "cancel", std::nullopt, std::nullopt, std::nullopt, "R"};
    QJsonObject written = QJsonDocument::fromJson(request.toJsonBytes()).object();
    // QJsonObject returns its keys sorted, so the list checks which members are written and not
    // their order. The option, the id list and the text are absent and must not appear as null.
    EXPECT_EQ(written.keys(), (QStringList{"action", "cli", "id", "interactionId", "machine", "requestId"}));
    // An empty list is a value and is written as [], unlike nullopt, which leaves the key out.
    // Text made of spaces is also kept untrimmed.
    request.optionIds = QStringList();
    request.text = "  ";
    written = QJsonDocument::fromJson(request.toJsonBytes()).object();
    EXPECT_TRUE(written.value("optionIds").isArray());
    EXPECT_TRUE(written.value("optionIds").toArray().isEmpty());
    EXPECT_EQ(written.value("text").toString(), "  ");
    EXPECT_EQ(SessionInteractionRequest::fromJson(written), request);
    const SessionInteractionDismissRequest dismiss{"server", "codex", "s1", "p1"};
    // Four members and no more: a dismissal carries no action and no request id.
    EXPECT_EQ(QJsonDocument::fromJson(dismiss.toJsonBytes()).object().size(), 4);
}
