// RUDEZ link records: tolerant state reading, the summary's link and caption,
// the request bodies, the sheet's preselection rules and the row line.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/rudez/SessionRudez.h"
#include "TolvaneKit/models/sessionactions/SessionRudezRowInfo.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// An error from fromJson passes through to the caller, which the check for a thrown JsonError
// relies on.
SessionRudezState state(const char* text)
{
    return SessionRudezState::fromJson(json::parse(QByteArray(text)), QString());
}

// The id doubles as the label. Models keep the order given, which matters because the first one is
// the last resort when a model is picked.
SessionRudezCLI cli(QString id, QList<std::pair<QString, QString>> models, std::optional<QString> defaultModel = {})
{
    SessionRudezCLI c{id, id, {}, std::move(defaultModel)};
    for (auto& [mid, label] : models) c.models.append(SessionRudezModel{mid, label});
    return c;
}

TEST(SessionRudezState, ReadsTolerantly)
{
    const SessionRudezState empty = state("{}");
    EXPECT_EQ(empty, SessionRudezState{});

    // One field of the wrong type makes the whole rudez record drop out, while its neighbours in
    // the same object are still read.
    const SessionRudezState badRudez = state(R"({"ok":true,"rudez":{"id":5},"defaultCli":"claude"})");
    EXPECT_FALSE(badRudez.rudez);
    EXPECT_EQ(badRudez.defaultCli, "claude");
    EXPECT_EQ(badRudez.ok, true);

    // Choices given as a list cannot hold either of the two lists, so both end up empty, and the
    // wrongly typed ok and defaultModel are left unset without spoiling the error text.
    const SessionRudezState listChoices = state(R"({"choices":[1,2],"error":"x","ok":"yes","defaultModel":7})");
    EXPECT_TRUE(listChoices.clis.isEmpty());
    EXPECT_TRUE(listChoices.sessions.isEmpty());
    EXPECT_EQ(listChoices.error, "x");
    EXPECT_FALSE(listChoices.ok);
    EXPECT_FALSE(listChoices.defaultModel);

    const SessionRudezState lists = state(R"({"choices":{
        "clis":[{"id":"a","models":[{"id":"m1","label":"M1"},{"id":"m2"},{"id":"m3","label":"M3"}]},
                {"label":"no id"},
                {"id":"c","label":"C","models":"nope","defaultModel":3}],
        "sessions":{"not":"a list"}}})");
    // Of three CLIs the one without an id is dropped, so "c" moves up to index 1. A missing label
    // falls back to the id for a CLI, but a model without a label is dropped, which puts m3 at
    // index 1.
    ASSERT_EQ(lists.clis.size(), 2);
    EXPECT_EQ(lists.clis[0].label, "a");
    ASSERT_EQ(lists.clis[0].models.size(), 2);
    EXPECT_EQ(lists.clis[0].models[1].id, "m3");
    EXPECT_EQ(lists.clis[1].id, "c");
    EXPECT_TRUE(lists.clis[1].models.isEmpty());
    EXPECT_FALSE(lists.clis[1].defaultModel);
    EXPECT_TRUE(lists.sessions.isEmpty());

    const SessionRudezState sessions =
        state(R"({"choices":{"sessions":[{"machine":"m","cli":"c","id":"i"},{"machine":"m","id":"x"}]}})");
    // The second session has no cli, so its three-part id could not be formed and it is left out.
    // A missing title does not matter: it is stored empty and replaced when shown.
    ASSERT_EQ(sessions.sessions.size(), 1);
    EXPECT_EQ(sessions.sessions[0].title, "");
    EXPECT_EQ(sessions.sessions[0].displayTitle(), "Untitled session");
    EXPECT_EQ(sessions.sessions[0].id(), "m|c|i");

    // Tolerance ends at the outermost value, which has to be an object.
    EXPECT_THROW(state("[]"), JsonError);
}

TEST(SessionRudezSummary, LinkAndCaption)
{
    using S = SessionRudezSummary;
    // An id makes a link just by being present, even when empty, whereas a title has to have text.
    // Machine, cli and model do not make a link by themselves.
    EXPECT_TRUE((S{{}, {}, QString("x"), {}, {}, {}, {}}).hasLink());
    EXPECT_TRUE((S{{}, {}, QString(""), {}, {}, {}, {}}).hasLink());
    EXPECT_FALSE((S{QString("m"), QString("c"), {}, {}, QString("model"), {}, {}}).hasLink());
    EXPECT_FALSE((S{{}, {}, {}, QString(""), {}, {}, {}}).hasLink());
    EXPECT_TRUE((S{{}, {}, {}, QString("t"), {}, {}, {}}).hasLink());

    const struct {
        S summary;
        std::optional<QString> caption;
    } cases[] = {
        {S{{}, QString("codex"), {}, {}, QString("m"), QString("Codex X"), QString("GPT")}, QString::fromUtf8("Codex X \u00B7 GPT")},
        {S{{}, {}, {}, {}, QString("model-id"), QString(""), {}}, QString("model-id")},
        {S{}, std::nullopt},
        {S{{}, QString("tolvane"), {}, {}, {}, {}, {}}, QString("Tolvane CLI")},
        {S{{}, QString("claude"), {}, {}, QString(""), {}, QString("")}, QString("Claude Code")},
        {S{{}, QString("mycli"), {}, {}, QString("x"), {}, {}}, QString::fromUtf8("Mycli \u00B7 x")},
    };
    // For both halves a label beats the raw id, and an empty label counts as missing. The dot
    // appears just when both halves have text. A cli without a known display name is shown with a
    // capital first letter, as "Mycli", and when nothing is left there is no caption at all.
    for (const auto& c : cases) EXPECT_EQ(c.summary.caption(), c.caption);
}

TEST(SessionRudezRequest, BodiesPerChange)
{
    const SessionTagIdentity main{"server", "claude", "s-1"};
    const QJsonObject session{{"machine", "server"}, {"cli", "claude"}, {"id", "s-1"}};
    const SessionRudezRequest none(main, SessionRudezChange::none());
    EXPECT_EQ(none.toJson(), (QJsonObject{{"session", session}, {"action", "none"}}));
    const SessionRudezRequest create(main, SessionRudezChange::create("", ""));
    // Empty choices are sent as empty strings and not left out, so the body has the same keys
    // whatever was picked.
    EXPECT_EQ(create.toJson(), (QJsonObject{{"session", session}, {"action", "create"}, {"cli", ""}, {"model", ""}}));
    const SessionRudezRequest connect(main, SessionRudezChange::connect({"w", "codex", "x-1", "Title"}));
    // The title given to connect is for display and does not go into the request.
    EXPECT_EQ(connect.toJson(),
              (QJsonObject{{"session", session},
                           {"action", "connect"},
                           {"rudez", QJsonObject{{"machine", "w"}, {"cli", "codex"}, {"id", "x-1"}}}}));
    // QJsonObject keeps its keys sorted, which would put "action" first, and comparing objects
    // does not look at order. The order in the bytes therefore needs this check of its own.
    EXPECT_TRUE(connect.toJsonBytes().startsWith("{\"session\":"));
}

TEST(SessionRudezDefaults, PickTable)
{
    // The second model matches deepseek by its id and flash by its label, in mixed case, and it is
    // not the CLI's default, so the rules give different answers.
    const SessionRudezCLI tolvane = cli("tolvane", {{"t-large", "Large"}, {"DeepSeek-V3", "Fast FLASH"}}, QString("t-large"));
    const SessionRudezCLI claude = cli("claude", {{"sonnet", "Sonnet"}, {"opus", "Opus"}}, QString("opus"));
    // This default is not among the models, which forces the step to the first one.
    const SessionRudezCLI other = cli("other", {{"o1", "One"}, {"o2", "Two"}}, QString("missing"));
    const SessionRudezCLI bare = cli("bare", {});
    const struct {
        const char* name;
        SessionRudezState state;
        QString cli;
        QString model;
    } cases[] = {
        {"nothing offered", SessionRudezState{}, "", ""},
        {"nothing offered, a default CLI", SessionRudezState{{}, {}, {}, QString("claude"), {}, {}, {}}, "claude", ""},
        {"default CLI not offered: own CLI second, its default model unused",
         SessionRudezState{{}, {}, {}, QString("ghost"), QString("t-large"), {claude, tolvane}, {}}, "tolvane",
         "DeepSeek-V3"},
        {"own CLI: deepseek and flash in any case beat its default",
         SessionRudezState{{}, {}, {}, {}, {}, {tolvane}, {}}, "tolvane", "DeepSeek-V3"},
        {"default CLI and model both offered", SessionRudezState{{}, {}, {}, QString("claude"), QString("sonnet"), {tolvane, claude}, {}},
         "claude", "sonnet"},
        {"default model not offered: the CLI's own default",
         SessionRudezState{{}, {}, {}, QString("claude"), QString("gone"), {claude}, {}}, "claude", "opus"},
        {"other CLI, own default missing: first model", SessionRudezState{{}, {}, {}, {}, {}, {other}, {}}, "other", "o1"},
        {"a CLI without models", SessionRudezState{{}, {}, {}, {}, {}, {bare}, {}}, "bare", ""},
    };
    // In the "ghost" case the default CLI is not offered, so tolvane is taken although claude
    // comes first in the list. The state's default model t-large is one that tolvane has, but it
    // does not carry over to a different CLI, and the result is DeepSeek-V3. With nothing offered,
    // a default CLI is still returned, with an empty model.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [pickedCli, pickedModel] = SessionRudezDefaults::pick(c.state);
        EXPECT_EQ(pickedCli, c.cli);
        EXPECT_EQ(pickedModel, c.model);
    }
    // Asked for a CLI's model directly, the answer is its own default. The preference for
    // DeepSeek-V3 belongs to pick and does not show here.
    EXPECT_EQ(SessionRudezDefaults::model(tolvane), "t-large");
    EXPECT_EQ(SessionRudezDefaults::model(other), "o1");
    EXPECT_EQ(SessionRudezDefaults::model(bare), "");
    EXPECT_EQ(SessionRudezDefaults::model(std::nullopt), "");
}

TEST(SessionRudezDefaults, ConnectChoices)
{
    const QList<SessionRudezSessionChoice> offered{{"server", "claude", "a", "A"}, {"w", "codex", "b", ""}};
    SessionRudezState s{{}, {}, {}, {}, {}, {}, offered};
    EXPECT_EQ(SessionRudezDefaults::connectChoices(s), offered);

    // The linked session is already the second one offered, so it must not be listed twice.
    s.rudez = SessionRudezSummary{QString("w"), QString("codex"), QString("b"), {}, {}, {}, {}};
    EXPECT_EQ(SessionRudezDefaults::connectChoices(s), offered);

    // A linked session that is not offered is put in front, so the sheet can still show the
    // current link. Its missing title becomes an empty string.
    s.rudez = SessionRudezSummary{QString("server"), QString("codex"), QString("z"), {}, {}, {}, {}};
    const auto withCurrent = SessionRudezDefaults::connectChoices(s);
    ASSERT_EQ(withCurrent.size(), 3);
    EXPECT_EQ(withCurrent[0], (SessionRudezSessionChoice{"server", "codex", "z", ""}));
    EXPECT_EQ(withCurrent.mid(1), offered);

    // A title alone counts as a link elsewhere, but without an id there is no session to connect
    // to, so nothing is added.
    s.rudez = SessionRudezSummary{QString("server"), QString("codex"), {}, QString("Titled"), {}, {}, {}};
    EXPECT_EQ(SessionRudezDefaults::connectChoices(s), offered);
}

TEST(SessionRudezRowInfo, LineTable)
{
    // The empty title here makes the line fall back to the id.
    const SessionRudezSummary linked{QString("w"), QString("codex"), QString("rz-1"), QString(""), QString("gpt"), {}, {}};
    const SessionRudezSummary titled{QString("w"), QString("codex"), QString("rz-1"), QString("Fixer"), {}, QString("Codex"), {}};
    // Both calls pass a summary with a real link, so the type alone is what suppresses the line.
    // An unknown type is treated like a worker and not like a main session.
    EXPECT_EQ(SessionRudezRowInfo::make(SessionType::worker, titled), std::nullopt);
    EXPECT_EQ(SessionRudezRowInfo::make(std::nullopt, titled), std::nullopt);
    EXPECT_EQ(SessionRudezRowInfo::make(SessionType::main, std::nullopt), (SessionRudezRowInfo{"RUDEZ: None", std::nullopt}));
    // An empty summary has no link and gives the same line as no summary, so a main row shows
    // "None" in both cases.
    EXPECT_EQ(SessionRudezRowInfo::make(SessionType::main, SessionRudezSummary{}),
              (SessionRudezRowInfo{"RUDEZ: None", std::nullopt}));
    EXPECT_EQ(SessionRudezRowInfo::make(SessionType::main, linked),
              (SessionRudezRowInfo{"RUDEZ: rz-1", QString::fromUtf8("Codex \u00B7 gpt")}));
    // The title wins over the id. With no model the second text is just the CLI label, without a
    // dot.
    EXPECT_EQ(SessionRudezRowInfo::make(SessionType::main, titled), (SessionRudezRowInfo{"RUDEZ: Fixer", QString("Codex")}));
}

} // namespace
