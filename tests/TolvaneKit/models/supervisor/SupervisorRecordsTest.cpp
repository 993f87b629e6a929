// The supervisor's wire records: strict sessions and cards, lenient
// arguments with their owner texts, and the request bodies byte for byte.
#include "TolvaneKit/models/supervisor/SupervisorApprovalCard.h"
#include "TolvaneKit/models/supervisor/SupervisorRequests.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Wraps the text in an array and takes the first element, so that bare values such as null or a
// string can be parsed as well as objects.
QJsonValue supervisorJson(const char* text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// A valid card that the tests copy and then alter in one member. It has no approved, denied or
// consumed time, so it starts out actionable. Its denialReason is empty but must be present.
QJsonObject supervisorCardJson()
{
    return supervisorJson(R"({"id":"apr-1","tool":"send","session":{"machine":"server","cli":"claude","id":"s1"},
        "actor":"owner","detail":"d","args":{"text":"hi"},"createdAt":"2026-12-18T08:00:00Z","denialReason":""})")
        .toObject();
}

TEST(SupervisorRecordsTest, SessionsNeedAllThreeKeysAndANonTextMachineIsTheEmptyId)
{
    // The machine key must exist, but a value that isn't text becomes the empty id. The cli gets
    // no such leniency: the number 3 below throws.
    const SupervisorSession s = SupervisorSession::fromJson(supervisorJson(R"({"machine":null,"cli":"codex","id":"x"})"));
    EXPECT_EQ(s.machine.rawValue, "");
    EXPECT_EQ(s.cli.rawValue, "codex");
    for (const char* bad : {R"({"machine":"m","id":"x"})", R"({"cli":"c","id":"x"})", R"({"machine":"m","cli":3,"id":"x"})",
                            R"({"machine":"m","cli":"c"})", R"("m|c|x")"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SupervisorSession::fromJson(supervisorJson(bad)), JsonError);
    }
    // Same id on two machines: different keys.
    EXPECT_NE((SupervisorSession{MachineID("a"), CLIKind("c"), "1"}), (SupervisorSession{MachineID("b"), CLIKind("c"), "1"}));
    // Unequal values may share a hash in general; this pair differs only in its machine, so the
    // check shows that the machine feeds the hash.
    EXPECT_NE(qHash(SupervisorSession{MachineID("a"), CLIKind("c"), "1"}), qHash(SupervisorSession{MachineID("b"), CLIKind("c"), "1"}));
}

TEST(SupervisorRecordsTest, ArgumentsReadAnyJsonValueAsText)
{
    // Arrays are flattened and joined with spaces, so [[1,2],3] gives "1 2 3". Objects give only
    // their sorted keys, so {"z":1,"y":2} gives "y, z" and the values are lost. Null becomes an
    // empty text but keeps its key. Whole numbers have no decimal point, and very large ones use
    // an exponent.
    const SupervisorActionArgs args = SupervisorActionArgs::fromJson(supervisorJson(
        R"({"s":"plain","n":3,"neg":-12,"f":1.5,"b":true,"a":["a","b"],"o":{"z":1,"y":2},"nested":[[1,2],3],"nil":null,"big":1e300})"));
    const QMap<QString, QString> expected{{"s", "plain"}, {"n", "3"}, {"neg", "-12"}, {"f", "1.5"}, {"b", "true"},
                                          {"a", "a b"},   {"o", "y, z"}, {"nested", "1 2 3"}, {"nil", ""}, {"big", "1e+300"}};
    EXPECT_EQ(args.values, expected);
    for (const char* bad : {"null", R"(["a"])", R"("text")"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SupervisorActionArgs::fromJson(supervisorJson(bad)), JsonError);
        // The same bad arguments inside an otherwise valid card fail the whole card, so an
        // approval is never shown with its arguments silently missing.
        QJsonObject card = supervisorCardJson();
        card.insert("args", supervisorJson(bad));
        EXPECT_THROW(SupervisorApprovalCard::fromJson(card), JsonError);
    }
}

TEST(SupervisorRecordsTest, SummaryCountsWholeCharactersAndCutsPast180)
{
    const auto summary = [](const QString& text) { return SupervisorActionArgs::make(text).approvalSummary(); };
    // Exactly 180 characters is still within the limit and is shown whole.
    const QString exact(180, QChar('x'));
    EXPECT_EQ(summary(exact), QStringLiteral("send 180 characters \u2014 ") + exact);
    // One more than the limit: the count reports the full 181, while the text is cut to its first
    // 177 characters plus one ellipsis. The result is therefore shorter than 180, and "bcde" is
    // gone completely.
    const QString longer = QString(177, QChar('a')) + QStringLiteral("bcde");
    EXPECT_EQ(summary(longer), QStringLiteral("send 181 characters \u2014 ") + QString(177, QChar('a')) + QChar(0x2026));
    // A thumbs-up with a skin tone is two code points and one character; the cut never splits it.
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
    // One thumb takes four UTF-16 units, so 181 of them have a QString size of 724. Counting or
    // cutting by size would report 724 characters and could split a thumb in the middle.
    QString emoji;
    for (int i = 0; i < 181; ++i) emoji += thumb;
    QString kept;
    for (int i = 0; i < 177; ++i) kept += thumb;
    EXPECT_EQ(summary(emoji), QStringLiteral("send 181 characters \u2014 ") + kept + QChar(0x2026));
    EXPECT_EQ(summary(thumb), QStringLiteral("send 1 characters \u2014 ") + thumb);

    // With no text argument the summary lists key=value pairs. QMap sorts by key, so "b" comes
    // before "cwd" although it was given second. The details hold the same pairs, one to a line.
    const SupervisorActionArgs pairs(QMap<QString, QString>{{"cwd", "/srv"}, {"b", "2"}});
    EXPECT_EQ(pairs.approvalSummary(), QStringLiteral("b=2 \u00B7 cwd=/srv"));
    EXPECT_EQ(pairs.approvalDetails(), "b=2\ncwd=/srv");
    EXPECT_EQ(SupervisorActionArgs().approvalSummary(), "");
    EXPECT_EQ(SupervisorActionArgs().approvalDetails(), "");
}

TEST(SupervisorRecordsTest, CanonicalArgumentsByTool)
{
    struct Case {
        const char* tool;
        std::optional<QString> detail;
        QMap<QString, QString> values;
    };
    // The tool decides which key receives the detail: text for send, targetCli for handoff, cwd
    // for create. The event id is added for send alone, even when there is no detail. Tools match
    // by exact case, so "Send" gives no arguments at all, and kill ignores its detail.
    const QList<Case> cases{
        {"send", QStringLiteral("hello"), {{"text", "hello"}, {"clientEventId", "ev"}}},
        {"send", std::nullopt, {{"clientEventId", "ev"}}},
        {"Send", QStringLiteral("hello"), {}},
        {"handoff", QStringLiteral("claude"), {{"targetCli", "claude"}}},
        {"handoff", std::nullopt, {}},
        {"create", QStringLiteral("/srv/app"), {{"cwd", "/srv/app"}}},
        {"kill", QStringLiteral("ignored"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(SupervisorActionArgs::canonical(c.tool, c.detail, "ev").values, c.values);
    }
    // The named text replaces "old" from the extra values, the other extras stay, and parameters
    // left empty add no keys.
    EXPECT_EQ(SupervisorActionArgs::make("t", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {{"text", "old"}, {"x", "1"}}).values,
              (QMap<QString, QString>{{"text", "t"}, {"x", "1"}}));
}

TEST(SupervisorRecordsTest, CardsAreStrictAndActionableUntilRunOrDenied)
{
    const SupervisorApprovalCard card = SupervisorApprovalCard::fromJson(supervisorCardJson());
    EXPECT_TRUE(card.isActionable());
    EXPECT_EQ(SupervisorApprovalCard::fromJson(card.toJson()), card);
    // An absent time is left out when written, not written as null.
    EXPECT_FALSE(card.toJson().contains("approvedAt"));

    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change;
        std::optional<bool> actionable; // none: the card fails to read
    };
    // Required members must be present with the right type. Of the optional times, null reads as
    // absent but a number fails the card. Approval alone leaves the card actionable, since it has
    // not been run yet; a consumed or denied time ends that.
    const QList<Case> cases{
        {"no denialReason", [](QJsonObject& o) { o.remove("denialReason"); }, std::nullopt},
        {"tool not text", [](QJsonObject& o) { o.insert("tool", 4); }, std::nullopt},
        {"no createdAt", [](QJsonObject& o) { o.remove("createdAt"); }, std::nullopt},
        {"deniedAt null", [](QJsonObject& o) { o.insert("deniedAt", QJsonValue::Null); }, true},
        {"approved only", [](QJsonObject& o) { o.insert("approvedAt", "t"); }, true},
        {"consumed", [](QJsonObject& o) { o.insert("consumedAt", "t"); }, false},
        {"denied", [](QJsonObject& o) { o.insert("deniedAt", "t"); }, false},
        {"approvedAt a number", [](QJsonObject& o) { o.insert("approvedAt", 1); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a fresh card in each round so that one case's change can't leak into the
        // next.
        QJsonObject o = supervisorCardJson();
        c.change(o);
        // This asks whether an expectation is present, not whether it is true. A case expecting
        // false still goes on to the comparison below.
        if (!c.actionable) {
            EXPECT_THROW(SupervisorApprovalCard::fromJson(o), JsonError);
            continue;
        }
        EXPECT_EQ(SupervisorApprovalCard::fromJson(o).isActionable(), *c.actionable);
    }
}

TEST(SupervisorRecordsTest, RequestBodiesKeepTheirMemberOrder)
{
    const SupervisorSession s{MachineID("server"), CLIKind("claude"), "s1"};
    const SupervisorActionArgs args(QMap<QString, QString>{{"text", "hi"}});
    // The session is the same fragment in the bodies below, so it is spliced into each expected
    // text.
    const QByteArray session = R"({"machine":"server","cli":"claude","id":"s1"})";
    // An absent target is left out of the body, not sent as null.
    EXPECT_EQ(SupervisorPreflightRequest({s, std::nullopt}).toJsonBytes(), R"({"session":)" + session + "}");
    EXPECT_EQ(SupervisorPreflightRequest({s, QStringLiteral("codex")}).toJsonBytes(), R"({"session":)" + session + R"(,"targetCli":"codex"})");
    EXPECT_EQ(SupervisorApprovalRequest({"send", s, args}).toJsonBytes(), R"({"tool":"send","session":)" + session + R"(,"args":{"text":"hi"}})");
    // The order on the wire is not the order of the fields: approvalId is given first here but
    // written last. The execute and deny bodies also end with it, after the arguments or the
    // reason. Encoding through a QJsonObject would sort the keys and break these comparisons.
    EXPECT_EQ(SupervisorApproveRequest({"apr-1", "send", s}).toJsonBytes(), R"({"tool":"send","session":)" + session + R"(,"approvalId":"apr-1"})");
    EXPECT_EQ(SupervisorExecuteRequest({"send", s, "apr-1", args}).toJsonBytes(),
              R"({"tool":"send","session":)" + session + R"(,"args":{"text":"hi"},"approvalId":"apr-1"})");
    EXPECT_EQ(SupervisorDenyRequest({"apr-1", "kill", s, QStringLiteral("no")}).toJsonBytes(),
              R"({"tool":"kill","session":)" + session + R"(,"reason":"no","approvalId":"apr-1"})");
    // Without a reason the member is dropped and the others keep their places.
    EXPECT_EQ(SupervisorDenyRequest({"apr-1", "kill", s, std::nullopt}).toJsonBytes(),
              R"({"tool":"kill","session":)" + session + R"(,"approvalId":"apr-1"})");
}

} // namespace
