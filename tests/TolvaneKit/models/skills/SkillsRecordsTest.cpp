// The skill records (tolerant), the fleet status records (strict), where a
// skill is installed, fix counts and outcome lines, byte texts and the
// picker's grouping.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/skills/Skill.h"
#include "TolvaneKit/models/skills/SkillWhere.h"
#include "TolvaneKit/models/skills/SkillsFixResult.h"
#include "TolvaneKit/models/skills/SkillsPickerGroups.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

namespace tolvane {
namespace {

// Gives the parsed object, or otherwise the document's array. Text that does not parse leaves a
// null document, whose array is empty, so a typo in a literal reaches the decoder as an empty
// array and not as a parse error.
QJsonValue skillsRecordsJson(const char* text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

TEST(SkillRecords, DecodeTolerantlyAndEncodeInOrder)
{
    // An empty object must decode to the same value as a default-constructed Skill. Its source is
    // then the "other" kind around an empty string, and the badge hands that string back
    // unchanged.
    const Skill empty = Skill::fromJson(QJsonObject{});
    EXPECT_EQ(empty, Skill{});
    EXPECT_EQ(empty.source, SkillSource::other(QString()));
    EXPECT_EQ(empty.source.badge(), QString());

    // Wrong types take the defaults without failing the skill.
    const Skill odd = Skill::fromJson(skillsRecordsJson(R"({"name":"x","enabled":"yes","sizeBytes":"12","fileCount":null,"repo":7,"source":"GitHub"})"));
    // Nothing is converted between types: the text "12" gives 0 bytes, not 12, and the number 7
    // gives no repo at all. Source names match by exact case, so "GitHub" is not the known
    // "github". It is kept as an "other" source, shows its raw text as the badge and does not
    // count as added.
    EXPECT_EQ(odd.name, "x");
    EXPECT_FALSE(odd.enabled);
    EXPECT_EQ(odd.sizeBytes, 0);
    EXPECT_FALSE(odd.repo);
    EXPECT_EQ(odd.source, SkillSource::other("GitHub"));
    EXPECT_EQ(odd.source.badge(), "GitHub");
    EXPECT_FALSE(odd.isAdded());
    // The tolerance covers the members, not the value itself: anything that is not an object
    // throws. The 3 is passed directly because the helper above can only return an object or an
    // array.
    EXPECT_THROW(Skill::fromJson(QJsonValue(3)), JsonError);

    EXPECT_EQ(SkillSource::fromRaw("built-in").badge(), "Built in");
    EXPECT_EQ(SkillSource::fromRaw("github").badge(), "Added");
    EXPECT_TRUE((Skill{"a", "", SkillSource::github()}.isAdded()));

    // The two empty optionals between repo and size must be left out of the bytes, not written as
    // null. The comparison is byte for byte because member order matters here. A QJsonObject sorts
    // its keys, so writing through one would put "description" before "name".
    Skill s{"review", "Reviews", SkillSource::github(), true, "me/review", std::nullopt, std::nullopt, 2048, 2};
    EXPECT_EQ(s.toOrderedBytes(),
              R"({"name":"review","description":"Reviews","source":"github","enabled":true,"repo":"me/review","sizeBytes":2048,"fileCount":2})");
    EXPECT_EQ(Skill::fromJson(s.toJson()), s);
    // An empty source must survive the round trip as the same "other" value, so a skill with no
    // known origin still equals itself after being written and read.
    const Skill blank{"b", "", SkillSource::other(QString())};
    EXPECT_EQ(Skill::fromJson(blank.toJson()), blank);
}

TEST(SkillRecords, PreviewReadsFilesAndWarningsWhole)
{
    // The second file has no size. The list is taken whole or not at all, so the good entry "a" is
    // dropped too, while the id, warnings and count of the same preview are still read.
    const SkillPreview p = SkillPreview::fromJson(skillsRecordsJson(
        R"({"previewId":"p1","name":"n","files":[{"path":"a","size":1},{"path":"b"}],"warnings":["w"],"fileCount":2})"));
    EXPECT_EQ(p.previewId, "p1");
    EXPECT_TRUE(p.files.isEmpty()) << "one file without a size empties the list";
    EXPECT_EQ(p.warnings, QStringList{"w"});
    EXPECT_EQ(p.fileCount, 2);
    // The file record on its own is strict and throws. The preview is what turns that failure into
    // an empty list, so loosening the file record would let half-read entries into previews.
    EXPECT_THROW(SkillPreviewFile::fromJson(skillsRecordsJson(R"({"path":"b"})")), JsonError);
    // Warnings follow the same rule: the 3 empties the list instead of leaving just "ok".
    EXPECT_TRUE(SkillPreview::fromJson(skillsRecordsJson(R"({"warnings":["ok", 3]})")).warnings.isEmpty());

    const SkillUpdateCheck none = SkillUpdateCheck::fromJson(QJsonObject{});
    EXPECT_EQ(none, SkillUpdateCheck{});
    EXPECT_FALSE(none.updateAvailable);
}

TEST(SkillsStatusRecords, DecodeStrictly)
{
    EXPECT_THROW(SkillsStatusResponse::fromJson(QJsonObject{}), JsonError) << "machines are required";
    // An empty machine list is a valid answer, and master may be absent. The skill names come from
    // master, so without it there are none.
    const SkillsStatusResponse s = SkillsStatusResponse::fromJson(skillsRecordsJson(R"({"machines":[]})"));
    EXPECT_FALSE(s.master);
    EXPECT_TRUE(s.skillNames().isEmpty());
    // A cell of the wrong type fails the whole answer.
    EXPECT_THROW(SkillsStatusResponse::fromJson(skillsRecordsJson(R"({"machines":[{"machine":"m","ok":true,"cells":[7]}]})")), JsonError);
    // The text "yes" for a boolean throws here, whereas the tolerant Skill record above reads it
    // as false.
    EXPECT_THROW(SkillsStatusResponse::fromJson(skillsRecordsJson(R"({"machines":[{"machine":"m","ok":"yes"}]})")), JsonError);
    // The skills member must be present in a cell, though it may be an empty array, as machine "o"
    // below shows.
    EXPECT_THROW(SkillsStatusResponse::fromJson(
                     skillsRecordsJson(R"({"machines":[{"machine":"m","ok":true,"cells":[{"cli":"c","label":"C","state":"current"}]}]})")),
                 JsonError)
        << "a cell without skills";

    // One answer covers the three machine shapes: "m" has targets and cells, "n" only targets, "o"
    // only cells. Members the records don't know, such as "extra", are ignored even by the strict
    // decoder, and a state it doesn't know, such as "odd", is kept as text rather than refused.
    const SkillsStatusResponse full = SkillsStatusResponse::fromJson(skillsRecordsJson(R"({
        "master": {"revision": "r1", "skills": ["a", "b"], "extra": 1},
        "machines": [{"machine": "m", "ok": true, "targets": [{"path": "p", "state": "missing"}],
                      "cells": [{"cli": "c", "label": "C", "state": "stale",
                                 "skills": [{"name": "a", "state": "current"}, {"name": "b", "state": "stale"}, {"name": "z", "state": "odd"}]}]},
                     {"machine": "n", "ok": true, "targets": [{"path": "p", "state": "current"}, {"path": "q", "state": "unsupported"}]},
                     {"machine": "o", "ok": true, "cells": [{"cli": "c", "label": "C", "state": "stale", "skills": []}]}]})"));
    // The names are those of master, so "z", which only a machine reports, is not listed.
    EXPECT_EQ(full.skillNames(), (QStringList{"a", "b"}));
    // A machine is fixable through its targets: the missing one on "m" is enough, while "current"
    // and "unsupported" on "n" give nothing to fix. Machine "o" has a stale cell but no targets,
    // so it stays unfixable.
    EXPECT_TRUE(full.machines[0].fixable());
    EXPECT_FALSE(full.machines[1].fixable());
    EXPECT_FALSE(full.machines[2].fixable()) << "cells are not consulted";
    // Notes skip skills that are current, so "a" is absent, and pair the other names with their
    // state label in the order received. The unknown state "odd" becomes "Unknown" instead of
    // dropping "z".
    EXPECT_EQ(full.machines[0].cells->at(0).notes(), (QStringList{"b: Out of date", "z: Unknown"}));
    // A cell answers for itself from its own state, separately from the machine's answer above.
    EXPECT_TRUE(full.machines[0].cells->at(0).fixable());
    // States match by exact case, so "Stale" falls through to "Unknown", just as the empty string
    // does.
    for (const auto& [state, label] : QList<QPair<QString, QString>>{{"current", "✓ Current"}, {"stale", "Out of date"}, {"missing", "Missing"},
                                                                     {"unsupported", "Not supported"}, {"not-installed", "Not installed"},
                                                                     {"Stale", "Unknown"}, {"", "Unknown"}})
        EXPECT_EQ(SkillsCell::stateLabel(state), label) << state.toStdString();
}

TEST(SkillsStatusRecords, FixCountsAndOutcome)
{
    // A missing results list counts as no results, so both counts are zero and nothing throws.
    const SkillsFixResult none = SkillsFixResult::fromJson(QJsonObject{});
    EXPECT_EQ(none.written(), 0);
    EXPECT_EQ(none.backedUp(), 0);
    // Written counts the rows marked changed, here "a" and "b". A backup counts only on a row that
    // was also changed, so "c", with a backup but no changed flag, is left out and the total is 1,
    // not 2.
    const SkillsFixResult r = SkillsFixResult::fromJson(skillsRecordsJson(R"({"results":[
        {"path":"a","changed":true,"backup":"a.bak"},{"path":"b","changed":true},{"path":"c","backup":"c.bak"},{"path":"d","changed":false}]})"));
    EXPECT_EQ(r.written(), 2);
    EXPECT_EQ(r.backedUp(), 1);
    // The leniency about a missing list doesn't reach into it: a result without a path fails the
    // whole answer.
    EXPECT_THROW(SkillsFixResult::fromJson(skillsRecordsJson(R"({"results":[{"changed":true}]})")), JsonError);

    // Zero written decides the line first, so the 3 backups in the first case are not mentioned.
    // Otherwise the noun follows the written count, and any backups add a fixed clause without
    // their number. The "<time>" in it is literal text that the owner sees, not a slot to be
    // filled.
    struct Case { int written; int backedUp; QString text; };
    for (const Case& c : QList<Case>{{0, 3, "Skills on Server: nothing needed changing."},
                                     {1, 0, "Synced on Server: 1 file written."},
                                     {1, 1, "Synced on Server: 1 file written, old copies backed up next to each file (.pre-sync.<time>)."},
                                     {12, 0, "Synced on Server: 12 files written."}})
        EXPECT_EQ(SkillsFixResult::outcome("Server", c.written, c.backedUp), c.text);
}

TEST(SkillWhere, RowsPerMachine)
{
    // With no status answer at all there are no rows, not even "unknown" ones.
    EXPECT_TRUE(SkillWhere::rows(std::nullopt, "a", {}).isEmpty());
    // Each machine exercises one rule: "down" and "away" failed without and with an error text,
    // "none" has a CLI that doesn't list the skill "s", "worst" mixes three states, "tie" has two
    // states of equal rank, and "fine" has one CLI where the skill is not installed.
    const SkillsStatusResponse s = SkillsStatusResponse::fromJson(skillsRecordsJson(R"({"machines":[
        {"machine":"down","ok":false},
        {"machine":"away","ok":false,"error":"Timed out."},
        {"machine":"none","ok":true,"cells":[{"cli":"c","label":"Codex","state":"current","skills":[{"name":"other","state":"current"}]}]},
        {"machine":"worst","ok":true,"cells":[
            {"cli":"a","label":"A","state":"current","skills":[{"name":"s","state":"current"}]},
            {"cli":"b","label":"B","state":"stale","skills":[{"name":"s","state":"stale","detail":"old"}]},
            {"cli":"c","label":"C","state":"missing","skills":[{"name":"s","state":"missing","detail":"gone"},{"name":"s","state":"current"}]}]},
        {"machine":"tie","ok":true,"cells":[
            {"cli":"a","label":"A","state":"stale","skills":[{"name":"s","state":"stale","detail":"first"}]},
            {"cli":"b","label":"B","state":"unknown","skills":[{"name":"s","state":"unknown","detail":"second"}]}]},
        {"machine":"fine","ok":true,"cells":[
            {"cli":"a","label":"A","state":"current","skills":[{"name":"s","state":"current"}]},
            {"cli":"b","label":"B","state":"current","skills":[{"name":"s","state":"not-installed"}]}]}]})"));
    // Rows keep the order of the answer. Only "worst" has an entry in the name map, so the other
    // rows show their machine id as the name.
    const QList<SkillWhereRow> rows = SkillWhere::rows(s, "s", {{"worst", "Worst box"}});
    ASSERT_EQ(rows.size(), 6);
    // A failed machine gets the state "unknown" and a standard sentence, which its own error text
    // replaces when there is one, as in the next row.
    EXPECT_EQ(rows[0], (SkillWhereRow{"down", "down", "unknown", "This machine did not answer.", {}}));
    EXPECT_EQ(rows[1].detail, "Timed out.");
    // A cell counts only if it lists the asked skill. Codex lists just "other", so the row carries
    // no CLI labels.
    EXPECT_EQ(rows[2], (SkillWhereRow{"none", "none", "not-installed", "No CLI on this machine uses skills.", {}}));
    // The worst cell decides the state and the detail: "missing" outranks "stale" and "current".
    // All the cells holding the skill are still named. The second "s" entry in cell C neither
    // repeats the label nor improves the state.
    EXPECT_EQ(rows[3], (SkillWhereRow{"worst", "Worst box", "missing", "gone", {"A", "B", "C"}}));
    // "stale" and "unknown" rank equally, so the winner must be replaced only by a strictly worse
    // cell. Replacing on equal rank would show "second" here.
    EXPECT_EQ(rows[4].state, "stale");
    EXPECT_EQ(rows[4].detail, "first") << "equal ranks: the earliest cell";
    // A CLI without the skill does not pull the row down from "current", yet its label B is still
    // listed.
    EXPECT_EQ(rows[5], (SkillWhereRow{"fine", "fine", "current", "Current on every CLI that uses it.", {"A", "B"}}));
    QStringList pills;
    for (const SkillWhereRow& r : rows) pills.append(r.pillText());
    // The pill has its own word for "not-installed": "Not used", where the cell label says "Not
    // installed".
    EXPECT_EQ(pills, (QStringList{"Unknown", "Unknown", "Not used", "Missing", "Out of date", "✓ Current"}));
    // Pill states match by exact case too.
    EXPECT_EQ(SkillWhereRow::pillText("Current"), "Unknown");
}

TEST(SkillBytes, Texts)
{
    // The unit is chosen from the raw byte count before rounding. Kilobytes round to the nearest
    // whole: 1535 is 1.499 KB and gives 1, 1536 is 1.5 KB and gives 2. So 1048575, one byte short
    // of a megabyte, reads "1024 KB" and not "1.0 MB". Zero and negative counts share "0 KB".
    for (const auto& [bytes, text] : QList<QPair<qint64, QString>>{{0, "0 KB"}, {-5, "0 KB"}, {1, "1 B"}, {1023, "1023 B"}, {1024, "1 KB"},
                                                                  {1535, "1 KB"}, {1536, "2 KB"}, {1048575, "1024 KB"}, {1048576, "1.0 MB"},
                                                                  {1572864, "1.5 MB"}, {10 * 1048576, "10.0 MB"}})
        EXPECT_EQ(SkillBytes::text(bytes), text) << bytes;
}

// Takes the source before the description, the reverse of the order CLICommand is filled in,
// because most cases here set only a source. Mixing them up would still compile, as both are
// optional strings.
CLICommand skillsPickerCommand(const QString& name, std::optional<QString> source = std::nullopt, std::optional<QString> description = std::nullopt)
{
    return CLICommand{name, std::move(description), std::move(source), false};
}

// Flattens the groups into lines such as "skill: alpha,Step2", so one comparison checks the order
// of the groups, their members and the order inside them.
QStringList skillsPickerLayout(const QList<SkillsPickerGroups::Group>& groups)
{
    QStringList out;
    for (const auto& g : groups) {
        QStringList names;
        for (const CLICommand& c : g.skills) names.append(SkillsPickerGroups::displayName(c));
        out.append(g.source + ": " + names.join(","));
    }
    return out;
}

TEST(SkillsPickerGroups, GroupsAndOrders)
{
    struct Case { CLICommand command; QString display; QString group; };
    // The display name loses exactly one leading slash and is not trimmed, so "//twice" keeps a
    // slash. The group is the text before the colon. If that is empty or blank, as in ":odd", the
    // given source is used, and a missing or blank source falls back to "Skills".
    for (const Case& c : QList<Case>{{skillsPickerCommand("/review"), "review", "Skills"},
                                     {skillsPickerCommand("/review", "skill"), "review", "skill"},
                                     {skillsPickerCommand("/acme:deploy"), "acme:deploy", "acme"},
                                     {skillsPickerCommand("acme: lint"), "acme: lint", "acme"},
                                     {skillsPickerCommand(":odd", "tools"), ":odd", "tools"},
                                     {skillsPickerCommand("  :odd"), "  :odd", "Skills"},
                                     {skillsPickerCommand("//twice"), "/twice", "Skills"},
                                     {skillsPickerCommand("plain", "   "), "plain", "Skills"}}) {
        EXPECT_EQ(SkillsPickerGroups::displayName(c.command), c.display) << c.command.name.toStdString();
        EXPECT_EQ(SkillsPickerGroups::source(c.command), c.group) << c.command.name.toStdString();
    }

    // The docs commands also carry the source "skill", which shows that the name's prefix wins
    // over it. "skill" and "Skill" stay two groups, although sorting treats them as equal.
    const QList<CLICommand> commands{skillsPickerCommand("/step10", "skill"), skillsPickerCommand("/Step2", "skill"),
                                     skillsPickerCommand("docs:write-readme", "skill", "Write a README"),
                                     skillsPickerCommand("/beta", "Skill"), skillsPickerCommand("/alpha", "skill", "Summarise logs"),
                                     skillsPickerCommand("docs:summarise", "skill")};
    // Names sort without regard to case and digits by value, so Step2 comes before step10. Plain
    // text order would compare "1" with "2" and reverse them.
    EXPECT_EQ(skillsPickerLayout(SkillsPickerGroups::groups(commands, "")),
              (QStringList{"docs: docs:summarise,docs:write-readme", "skill: alpha,Step2,step10", "Skill: beta"}))
        << "natural order; the case tie keeps first appearance";
    // The query is trimmed and matched without case: "summar" finds docs:summarise by name and
    // alpha by "Summarise logs". Groups left without a match disappear.
    EXPECT_EQ(skillsPickerLayout(SkillsPickerGroups::groups(commands, "  SUMMAR ")), (QStringList{"docs: docs:summarise", "skill: alpha"}))
        << "the description is searched too";
    // The search runs on the name with its slash, which the display name no longer has.
    EXPECT_EQ(skillsPickerLayout(SkillsPickerGroups::groups(commands, "/be")), (QStringList{"Skill: beta"})) << "the full name matches";
    EXPECT_TRUE(SkillsPickerGroups::groups(commands, "nothing").isEmpty());

    // Letters are lowered and other characters, including the underscore, become hyphens. A
    // trailing hyphen is kept, and letters outside ASCII stay letters.
    EXPECT_EQ(SkillsPickerGroups::identifier("Code Review!"), "code-review-");
    EXPECT_EQ(SkillsPickerGroups::identifier("Ünïcode-a_b"), "ünïcode-a-b");
}

} // namespace
} // namespace tolvane
