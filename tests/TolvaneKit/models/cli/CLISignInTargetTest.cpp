/*
 * Checks that a machine key and a CLI name are picked out of a settings link or a notification map
 * only when the machine is in the list the caller passes in. Most tests pass a fixed list through
 * two small helpers. The registry test instead derives the list from the shared snapshot on each
 * call, so its steps depend on the latest publish and must stay in order. The last test decodes a
 * signed-out list, whose entries turn into the same kind of target.
 */
#include "CLITestSupport.h"

#include "TolvaneKit/models/cli/CLISignInTarget.h"
#include "TolvaneKit/models/cli/CLISignedOutList.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtCore/QSet>

using namespace tolvane;
using namespace tolvane::clitest;

namespace {

// The helpers judge links and notifications against these two keys by default, so "laptop" in the
// cases below is refused simply because it is absent here.
const QStringList kReady{"mac", "server"};

QString targetOf(const QString& link, const QStringList& machines = kReady)
{
    const std::optional<CLISignInTarget> t = CLISignInTarget::fromLink(link, machines);
    return t ? t->id() : QStringLiteral("<none>");
}

QString pushTargetOf(const QVariantMap& info)
{
    const std::optional<CLISignInTarget> t = CLISignInTarget::fromPushUserInfo(info, kReady);
    return t ? t->id() : QStringLiteral("<none>");
}

} // namespace

TEST(CLISignInTarget, SettingsLinks)
{
    // These two names sit on either side of the length limit for a CLI name in a link: 40
    // characters pass and 41 are refused.
    const QString cli40(40, QLatin1Char('a'));
    const QString cli41(41, QLatin1Char('a'));
    struct Case {
        QString link;
        QString expected;
    };
    // A query or trailing fragment is cut off and empty path segments are skipped, so
    // "cli//server//claude/" still gives server/claude, but a further segment such as "/extra"
    // refuses the link. The CLI name is matched as written: capitals, percent escapes and a
    // trailing newline are refused rather than repaired. The scheme is case-sensitive too.
    const Case cases[] = {
        {"tolvane://settings/cli/mac/codex", "mac/codex"},
        {"tolvane://settings/cli/mac/codex?from=push", "mac/codex"},
        {"tolvane://settings/cli/mac/codex#top", "mac/codex"},
        {"https://tolvane.example/app#settings/cli/server/claude?from=mail", "server/claude"},
        {"https://tolvane.example/app#settings/cli/server/claude/extra", "<none>"},
        {"https://tolvane.example/app#settings/cli//server//claude/", "server/claude"},
        {"https://x.example/#settings/cli/mac/a#settings/cli/server/b", "mac/a"}, // first marker wins
        {"tolvane://settings/cli/mac/Codex", "<none>"},
        {"tolvane://settings/cli/mac/" + cli40, "mac/" + cli40},
        {"tolvane://settings/cli/mac/" + cli41, "<none>"},
        {"tolvane://settings/cli/mac/qwen_code-2", "mac/qwen_code-2"},
        {"tolvane://settings/cli/mac/co%64ex", "<none>"},
        {"tolvane://settings/cli/mac/codex\n", "<none>"},
        {"tolvane://settings/cli/laptop/codex", "<none>"},
        {"tolvane://settings/cli/mac", "<none>"},
        {"TOLVANE://settings/cli/mac/codex", "<none>"},
        {"tolvane://settings/agents/mac/codex", "<none>"},
        {"", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(targetOf(c.link), c.expected) << c.link.toStdString();
    // The same link gave mac/codex above; only the machine list differs.
    EXPECT_EQ(targetOf("tolvane://settings/cli/mac/codex", {"server"}), "<none>");
}

TEST(CLISignInTarget, NotificationUserInfo)
{
    // The link names mac/codex while the loose fields below often name server/claude, so the
    // result shows which source was used.
    const QString link = "tolvane://settings/cli/mac/codex";
    // A usable link takes precedence over the machine and cli fields.
    EXPECT_EQ(pushTargetOf({{"link", link}, {"kind", "signed_out"}, {"machine", "server"}, {"cli", "claude"}}), "mac/codex");
    EXPECT_EQ(pushTargetOf({{"url", link}}), "mac/codex");
    // A link that is text but names no target does not end the search; "url" is tried next.
    EXPECT_EQ(pushTargetOf({{"link", "https://elsewhere.example"}, {"url", link}}), "mac/codex");
    // A link that is not text is passed over, and the id "cli-sign-in" is enough to let the fields
    // be read without a kind.
    EXPECT_EQ(pushTargetOf({{"link", 5}, {"id", "cli-sign-in"}, {"machine", "server"}, {"cli", "claude"}}), "server/claude");
    // A CLI name taken from the fields is not held to the link's spelling rule, so capitals and
    // spaces survive. It must still be non-empty, as the next case shows.
    EXPECT_EQ(pushTargetOf({{"kind", "signed_out"}, {"machine", "mac"}, {"cli", "Codex CLI"}}), "mac/Codex CLI");
    EXPECT_EQ(pushTargetOf({{"kind", "signed_out"}, {"machine", "mac"}, {"cli", ""}}), "<none>");
    EXPECT_EQ(pushTargetOf({{"kind", "signed_out"}, {"machine", "laptop"}, {"cli", "codex"}}), "<none>");
    // A number is not converted to text, so this counts as having no machine.
    EXPECT_EQ(pushTargetOf({{"kind", "signed_out"}, {"machine", 3}, {"cli", "codex"}}), "<none>");
    EXPECT_EQ(pushTargetOf({{"id", 1}, {"kind", "other"}, {"machine", "mac"}, {"cli", "codex"}}), "<none>");
    // Either marker suffices: an unrelated id does not cancel a matching kind. With neither
    // marker, as in the cases around this one, the fields are ignored even when both are valid.
    EXPECT_EQ(pushTargetOf({{"id", "other"}, {"kind", "signed_out"}, {"machine", "mac"}, {"cli", "codex"}}), "mac/codex");
    EXPECT_EQ(pushTargetOf({{"machine", "mac"}, {"cli", "codex"}}), "<none>");
    EXPECT_EQ(pushTargetOf(QVariantMap{}), "<none>");
}

TEST(CLISignInTarget, IdentityJsonAndMachineLabels)
{
    const CLISignInTarget t{"mac", "codex"};
    EXPECT_EQ(t.id(), "mac/codex");
    // The comparison is on exact bytes, so the key order, cli before machine, is part of what is
    // checked. Decoding below accepts the opposite order.
    EXPECT_EQ(json::toBytes(t.toJson()), R"({"cli":"codex","machine":"mac"})");
    EXPECT_EQ(decode<CLISignInTarget>(R"({"machine":"mac","cli":"codex"})"), t);
    EXPECT_EQ(decodeErrorText<CLISignInTarget>(R"({"machine":"mac"})"), "cli: missing");
    EXPECT_EQ(decodeErrorText<CLISignInTarget>(R"({"machine":1,"cli":"x"})"), "machine: expected text, found a number");
    // Equal targets collapse in the set, while swapping machine and CLI makes a different one, so
    // three entries leave two.
    EXPECT_EQ((QSet<CLISignInTarget>{t, {"mac", "codex"}, {"codex", "mac"}}).size(), 2);

    // The lookup knows nothing about "ghost", and its key then stands in as the name, so each
    // requested key still gets an entry.
    const QHash<QString, QString> names = CLISignInTarget::machineNames(
        {"mac", "server", "ghost"}, [](const QString& key) -> std::optional<QString> {
            if (key == "mac") return QString("Studio Mac");
            if (key == "server") return QString("Home server");
            return std::nullopt;
        });
    EXPECT_EQ(names.value("mac"), "Studio Mac");
    EXPECT_EQ(names.value("ghost"), "ghost");
    EXPECT_EQ(t.machineLabel(names), "Studio Mac");
    // A machine absent from the map falls back to its own key, so a label can be shown for a
    // target whose machine is no longer listed.
    EXPECT_EQ((CLISignInTarget{"laptop", "codex"}).machineLabel(names), "laptop");
}

TEST(CLISignInTarget, ReadsTheMachineRegistrySnapshotAtEachCall)
{
    // Only the key, name and state vary between rows. Leaving the state empty makes a row that is
    // listed as ready, while "pending" keeps it out.
    const auto row = [](const char* key, const char* name, std::optional<QString> state = {}) {
        return MachineRow(MachineID(key), QString::fromUtf8(name), std::nullopt, MachineOS::linux, QString(), 0,
                          false, false, std::move(state));
    };
    MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow(), row("mac", "Studio Mac"),
                                      row("new", "Fresh box", QStringLiteral("pending"))},
                                     false);

    // What a caller reads from the registry snapshot and hands in.
    const auto machines = [] {
        // The keys are read inside the lambda on each call; storing the list once would hide the
        // effect of the second publish.
        QStringList keys;
        for (const MachineID& id : MachineRegistrySnapshot::orderedIDs()) keys.append(id.rawValue);
        return keys;
    };
    const auto names = [&] {
        return CLISignInTarget::machineNames(machines(), [](const QString& key) -> std::optional<QString> {
            if (const auto r = MachineRegistrySnapshot::row(MachineID(key))) return r->name;
            return std::nullopt;
        });
    };
    // Three rows were published, but the pending one is left out, and the built-in server comes
    // first.
    EXPECT_EQ(machines(), (QStringList{"server", "mac"}));
    EXPECT_EQ(CLISignInTarget::fromLink("tolvane://settings/cli/mac/codex", machines()), (CLISignInTarget{"mac", "codex"}));
    // A machine that is not ready yet is not a target, and has no label row.
    EXPECT_FALSE(CLISignInTarget::fromLink("tolvane://settings/cli/new/codex", machines()));
    EXPECT_FALSE(CLISignInTarget::fromPushUserInfo({{"kind", "signed_out"}, {"machine", "new"}, {"cli", "codex"}}, machines()));
    EXPECT_EQ(CLISignInTarget::fromPushUserInfo({{"id", "cli-sign-in"}, {"machine", "mac"}, {"cli", "Codex"}}, machines()),
              (CLISignInTarget{"mac", "Codex"}));
    EXPECT_EQ((CLISignInTarget{"mac", "codex"}).machineLabel(names()), "Studio Mac");
    EXPECT_EQ((CLISignInTarget{"server", "codex"}).machineLabel(names()), "Server");
    // The label is the key "new", not the published name "Fresh box", because the name map is
    // built from ready machines only.
    EXPECT_EQ((CLISignInTarget{"new", "codex"}).machineLabel(names()), "new");
    EXPECT_EQ(names().size(), 2);

    // Republishing is seen by the next read; nothing is cached.
    MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false);
    // This link was accepted before the second publish; the mac row is gone now, so the target is
    // refused and the label below drops back to the key.
    EXPECT_FALSE(CLISignInTarget::fromLink("tolvane://settings/cli/mac/codex", machines()));
    EXPECT_EQ((CLISignInTarget{"mac", "codex"}).machineLabel(names()), "mac");
}

TEST(CLISignedOutList, OneBadEntryFailsTheAnswer)
{
    const CLISignedOutList good = decode<CLISignedOutList>(R"({"signedOut":[
        {"machine":"mac","cli":"claude","label":"Claude Code"},{"machine":"server","cli":"codex","label":"Codex"}]})");
    // Stops the test here on a wrong size, since the next lines index into the list.
    ASSERT_EQ(good.signedOut.size(), 2);
    EXPECT_EQ(good.signedOut[1], (CLISignedOutList::Entry{"server", "codex", "Codex"}));
    EXPECT_EQ(good.signedOut[0].target(), (CLISignInTarget{"mac", "claude"}));

    // A null or absent list is a valid answer meaning that nobody is signed out, unlike the
    // malformed ones further down.
    for (const char* json : {R"({"signedOut":null})", R"({})"})
        EXPECT_TRUE(decode<CLISignedOutList>(json).signedOut.isEmpty()) << json;
    // A broken answer fails rather than reading as "nobody is signed out".
    for (const char* json : {
             R"({"signedOut":[{"machine":"mac","cli":"claude","label":"Claude"},{"machine":"server","cli":"codex"}]})",
             R"({"signedOut":[{"machine":"mac","cli":"claude","label":7}]})",
             R"({"signedOut":[5]})",
             R"({"signedOut":"none"})",
             "[]",
         })
        EXPECT_THROW(decode<CLISignedOutList>(json), JsonError) << json;
}
