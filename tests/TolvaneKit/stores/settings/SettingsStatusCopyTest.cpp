// The passive copies: what the reductions keep of each answer, and how the
// two cache files read back (a bad file is no copy and no crash, and the next
// write replaces it).
#include "TolvaneKit/stores/settings/SettingsSkillsCopy.h"
#include "TolvaneKit/stores/settings/SettingsStatusCopy.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

using namespace tolvane;

namespace {

// Parses a literal and reprints it in the form the copies use. QJsonObject holds its keys sorted
// and Compact drops whitespace, so an expectation may be spread over several lines with its keys
// in another order and still be compared byte for byte. Text that does not parse gives a null
// document and so empty bytes.
QByteArray copyCompact(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).toJson(QJsonDocument::Compact);
}

TEST(SettingsStatusCopy, TheReductionsKeepOnlyTheirFieldSets)
{
    struct Case {
        const char* name;
        bool matrix; // else a status answer
        const char* answer;
        const char* expected; // nullptr: no reduced copy
    };
    // The expected texts are complete, so a key that should have gone fails a row just as a lost
    // one does: in the first row token, argv, os and both refresh values disappear. A bad element
    // keeps its place, so cells [3, a, b] still gives three entries with {} first. Machines given
    // as a string becomes [], while cells given as an object refuses the whole matrix.
    const QList<Case> cases{
        {"cells, their auth, harnesses and machines keep their sets", true,
         R"({"cells":[{"machine":"m","cli":"codex","installed":true,"version":"1","canInstall":false,"reason":"r",
                       "checking":false,"detail":"gone","refresh":true,"auth":{"state":"ok","detail":"d","token":"x"}}],
             "harnesses":[{"id":"codex","label":"Codex","hidden":false,"argv":["codex"]}],
             "machines":[{"key":"m","label":"M","os":"linux"}],"refreshedAt":"t","refresh":{"running":true}})",
         R"({"cells":[{"auth":{"detail":"d","state":"ok"},"canInstall":false,"checking":false,"cli":"codex","installed":true,
                       "machine":"m","reason":"r","version":"1"}],"harnesses":[{"hidden":false,"id":"codex","label":"Codex"}],
             "machines":[{"key":"m","label":"M"}],"refreshedAt":"t"})"},
        {"elements of the wrong shape become empty objects in place", true,
         R"({"cells":[3,{"cli":"a","auth":"signed in"},{"cli":"b"}],"machines":"m","harnesses":[null]})",
         R"({"cells":[{},{"auth":{},"cli":"a"},{"cli":"b"}],"harnesses":[{}],"machines":[]})"},
        {"a matrix without a cells array gives no copy", true, R"({"cells":{},"machines":[],"harnesses":[]})", nullptr},
        {"a matrix that is not an object gives no copy", true, R"([1])", nullptr},
        {"a status keeps every CLI, unknown ones too, with the passive set", false,
         R"({"clis":{"codex":{"cli":"codex","state":"signed_in","kind":"k","label":"Codex","providers":["a"],
                              "defaultProvider":"a","unsupported":false,"longLived":true,"reason":"x","email":"o@x"},
                     "brand-new":{"state":"unknown","extra":1},"odd":7},"refreshedAt":"t","machine":"m"})",
         R"({"clis":{"brand-new":{"state":"unknown"},"codex":{"cli":"codex","defaultProvider":"a","kind":"k","label":"Codex",
                     "longLived":true,"providers":["a"],"state":"signed_in","unsupported":false},"odd":{}},"refreshedAt":"t"})"},
        {"clis that is not an object falls back to cached.clis, refreshedAt from the top", false,
         R"({"clis":3,"cached":{"clis":{"a":{"state":"s"}},"refreshedAt":"inner"},"refreshedAt":"outer"})",
         R"({"clis":{"a":{"state":"s"}},"refreshedAt":"outer"})"},
        {"an object under clis wins over cached", false, R"({"clis":{"a":{}},"cached":{"clis":{"b":{}}}})", R"({"clis":{"a":{}}})"},
        {"cached without clis gives no status", false, R"({"cached":{"refreshedAt":"t"}})", nullptr},
        {"neither clis nor cached gives no status", false, R"({"refreshedAt":"t"})", nullptr},
    };
    for (const Case& c : cases) {
        // Both reductions take the raw answer bytes and answer with an empty optional when nothing
        // can be kept, so one loop can serve both kinds of row.
        const std::optional<QByteArray> reduced =
            c.matrix ? SettingsStatusCopy::passiveMatrix(QByteArray(c.answer)) : SettingsStatusCopy::passiveStatus(QByteArray(c.answer));
        // A refused answer has no bytes to compare, and dereferencing its empty optional would be
        // undefined, so these rows end here.
        if (!c.expected) {
            EXPECT_FALSE(reduced) << c.name;
            continue;
        }
        ASSERT_TRUE(reduced) << c.name;
        EXPECT_EQ(*reduced, copyCompact(c.expected)) << c.name;
    }
}

TEST(SettingsStatusCopy, PreparingSkipsFailedAndShapelessAnswersAndKeepsTheLaterOfTwo)
{
    // Of the four machine answers, the first and third are usable and share the id a. The one for
    // b is a JSON object but has no clis at either level, and the one for c does not parse, so
    // both drop out without spoiling the others.
    const SettingsStatusCopy::PreparedAnswers prepared = SettingsStatusCopy::prepare(
        QByteArray(R"({"cells":[]})"),
        {{"a", R"({"clis":{"x":{}}})"}, {"b", R"({"cached":{}})"}, {"a", R"({"clis":{"y":{}}})"}, {"c", "not json"}});
    // The answer names neither harnesses nor machines, yet both come out as empty arrays, so a
    // prepared matrix has the same three lists whatever the answer left out.
    EXPECT_EQ(prepared.matrix, copyCompact(R"({"cells":[],"harnesses":[],"machines":[]})"));
    QStringList ids;
    // The prepared machines are a list of pairs, not a map, so a repeated id stays in twice and
    // the order of the answers is what decides between them.
    for (const auto& [id, bytes] : prepared.machines) ids.append(id);
    EXPECT_EQ(ids, (QStringList{"a", "a"})) << "b and c give no status";
    EXPECT_TRUE(prepared.machines.last().second.contains("\"y\"")) << "the later answer is the one looked up last";
    EXPECT_FALSE(SettingsStatusCopy::prepare(std::nullopt, {}).matrix);
}

TEST(SettingsStatusCopy, TheStatusFileIsCompactSortedAndReadsBackWhateverItsVersion)
{
    SettingsStatusCopy copy;
    copy.matrix = copyCompact(R"({"cells":[]})");
    // Machine statuses are held as ready JSON bytes, so a copy in memory can carry bytes that do
    // not parse. They are sorted out when the file is written: the entry for broken is meant to
    // vanish there while server stays.
    copy.machines = {{"server", copyCompact(R"({"clis":{"b":{},"a":{}}})")}, {"broken", "not json"}};
    // The file holds seconds as a number, so 1700000000250 ms is written as 1700000000.25. A
    // quarter is exact in binary, which lets the time be compared for equality after the round
    // trip.
    copy.savedAt = QDateTime::fromMSecsSinceEpoch(1700000000250, QTimeZone::utc());
    const QByteArray bytes = copy.fileBytes();
    EXPECT_EQ(bytes, QByteArray(R"({"machines":[{"machine":"server","status":{"clis":{"a":{},"b":{}}}}],"matrix":{"cells":[]},)"
                                R"("savedAt":1700000000.25,"version":1})"))
        << "no account key without an account; a machine whose bytes are not JSON is left out";
    copy.account = "owner";
    // The copy read back is not equal to the one written, because the machine with unparsable
    // bytes was lost on the way out. The parts are therefore checked one by one.
    const std::optional<SettingsStatusCopy> back = SettingsStatusCopy::fromFileBytes(copy.fileBytes());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->machines.size(), 1);
    EXPECT_EQ(back->account, QString("owner"));
    EXPECT_EQ(back->savedAt, copy.savedAt);
    EXPECT_TRUE(SettingsStatusCopy::fromFileBytes(R"({"version":2,"savedAt":1,"machines":[]})")) << "the version is not read";

    // Two kinds of equality are told apart here. The operator compares savedAt too, while
    // hasSameContent leaves it out and takes an optional, where an empty one counts as different,
    // so a first copy is never mistaken for an unchanged one.
    SettingsStatusCopy later = *back;
    later.savedAt = later.savedAt.addSecs(60);
    EXPECT_TRUE(later.hasSameContent(back)) << "savedAt is not content";
    EXPECT_FALSE(later == *back);
    EXPECT_FALSE(later.hasSameContent(std::nullopt));
}

TEST(SettingsStatusCopy, AnUnusableFileIsNoCopyAndStaysForTheNextWrite)
{
    QTemporaryDir folder;
    const QString statusPath = QDir(folder.path()).filePath("settings-status.json");
    const QString skillsPath = QDir(folder.path()).filePath(SettingsSkillsCopy::fileName());
    EXPECT_FALSE(SettingsStatusCopy::read(statusPath)) << "missing";
    EXPECT_FALSE(SettingsSkillsCopy::read(skillsPath)) << "missing";
    const QByteArray skill = R"({"name":"review","description":"d","source":"builtin","installed":true})";
    // One bad text for each of the two files, so that a single row puts both readers through the
    // same kind of damage.
    struct Case {
        const char* name;
        QByteArray status;
        QByteArray skills;
    };
    // The two files need different keys. The status file cannot do without a numeric savedAt, and
    // its version may be absent; the skills file needs a numeric version, so "1" as a string is
    // refused. In the last row the skills file is sound at the top, but machines given as 3 inside
    // its status is enough to refuse the whole file.
    const QList<Case> cases{
        {"empty", "", ""},
        {"truncated", R"({"version":1,"savedAt":17,"mach)", R"({"version":1,"skills":[)"},
        {"not an object", "[1]", "[1]"},
        {"wrong types", R"({"version":1,"savedAt":"yesterday","machines":[]})", R"({"version":"1","skills":[]})"},
        {"required key missing", R"({"version":1,"machines":[]})", R"({"skills":[]})"},
        {"nested value of the wrong type", R"({"savedAt":null})", R"({"version":1,"skills":[], "status":{"machines":3}})"},
    };
    for (const Case& c : cases) {
        for (const auto& [path, bytes] : {std::pair{statusPath, c.status}, std::pair{skillsPath, c.skills}}) {
            // The file object is local to the loop body, so its destructor flushes and closes it
            // before the readers open the same path.
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
        // New strings for each row, so a message left by an earlier row cannot pass for this
        // one's.
        QString statusProblem, skillsProblem;
        EXPECT_FALSE(SettingsStatusCopy::read(statusPath, &statusProblem)) << c.name;
        EXPECT_FALSE(SettingsSkillsCopy::read(skillsPath, &skillsProblem)) << c.name;
        EXPECT_FALSE(statusProblem.isEmpty()) << c.name;
        EXPECT_FALSE(skillsProblem.isEmpty()) << c.name;
        EXPECT_TRUE(QFile::exists(statusPath) && QFile::exists(skillsPath)) << "reading never removes: " << c.name;
    }
    EXPECT_TRUE(SettingsSkillsCopy::fromFileBytes(R"({"version":2,"skills":[]})")) << "any version is read";
    // This is the positive counterpart of the rows above: the same reader accepts a file with one
    // complete skill, and the absent status and account come back as empty optionals instead of
    // making the file unusable.
    const std::optional<SettingsSkillsCopy> read = SettingsSkillsCopy::fromFileBytes("{\"version\":1,\"skills\":[" + skill + "]}");
    ASSERT_TRUE(read) << "a skill in its own JSON form";
    ASSERT_EQ(read->skills.size(), 1);
    EXPECT_FALSE(read->status);
    EXPECT_FALSE(read->account);
}

TEST(SettingsSkillsCopy, TheFileHoldsTheRecordsInTheirOwnFormAndReadsBackEqual)
{
    // The source is itself read from text, which fills every level in one go: a master revision, a
    // machine with cells and targets, and a machine that failed and carries an error in their
    // place.
    const std::optional<SettingsSkillsCopy> source = SettingsSkillsCopy::fromFileBytes(
        R"({"version":1,"account":"owner","skills":[{"name":"review","description":"d","source":"builtin","installed":true}],
            "status":{"master":{"revision":"r1","skills":["review"]},
                      "machines":[{"machine":"m","ok":true,"cells":[{"cli":"codex","label":"Codex","state":"stale","detail":"x",
                                   "skills":[{"name":"review","state":"missing"}]}],"targets":[{"path":"/p","state":"current"}]},
                                  {"machine":"n","ok":false,"error":"offline"}]}})");
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->status);
    const QJsonObject file = QJsonDocument::fromJson(source->fileBytes()).object();
    EXPECT_EQ(file.value("version").toInt(), 1);
    EXPECT_EQ(file.value("account").toString(), "owner");
    EXPECT_FALSE(source->fileBytes().contains('\n')) << "compact";
    // Equality over the whole record means that a field lost in writing shows up here without
    // being named.
    const std::optional<SettingsSkillsCopy> back = SettingsSkillsCopy::fromFileBytes(source->fileBytes());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *source);

    // With both optionals empty their keys are left out altogether, not written as null.
    SettingsSkillsCopy bare{source->skills, std::nullopt, std::nullopt};
    const QJsonObject bareFile = QJsonDocument::fromJson(bare.fileBytes()).object();
    EXPECT_FALSE(bareFile.contains("status"));
    EXPECT_FALSE(bareFile.contains("account"));
}

TEST(SettingsStatusCopy, TheFileReadsTheSameWhateverFormItIsWrittenIn)
{
    // What this app writes reads straight from the bytes; every other form
    // goes through Qt's reader: both give the same copy.
    const QList<QByteArray> files{
        R"({"account":"o","machines":[{"machine":"a","status":{"clis":{"x":{"label":"X","state":"s"}}}}],"matrix":{"cells":[{"cli":"x"}]},"savedAt":1700000000.25,"version":1})",
        R"({ "savedAt" : 1700000000.25, "machines" : [ { "status" : { "clis" : { "x" : { "state" : "s", "label" : "X" } } }, "machine" : "a" } ],
             "matrix" : { "cells" : [ { "cli" : "x" } ] }, "account" : "o" })",
        R"({"savedAt":1700000000.25,"machines":[{"machine":"a","status":{"clis":{"x":{"label":"X\u0041","n":1.50,"big":18446744073709551615}}}}]})",
        R"({"savedAt":1,"savedAt":2,"machines":[{"machine":"a","status":[1,2]},{"machine":"b","status":"no"},{"machine":3}]})",
        R"({"savedAt":1,"machines":[{"machine":"a","status":{"b":1,"a":2}},7],"matrix":[true,null,-3]})",
        R"({"savedAt":1,"machines":{"machine":"a"},"matrix":"m","account":5})",
    };
    for (const QByteArray& bytes : files) {
        const std::optional<SettingsStatusCopy> read = SettingsStatusCopy::fromFileBytes(bytes);
        const std::optional<SettingsStatusCopy> slow = SettingsStatusCopy::fromFileBytesSlow(bytes);
        // Both readers must accept the text before the results are compared, since two refusals
        // would also be equal and would hide a form that neither can read.
        ASSERT_TRUE(slow) << bytes.constData();
        ASSERT_TRUE(read) << bytes.constData();
        EXPECT_EQ(*read, *slow) << bytes.constData();
    }
    // Starting from the loosely written text shows that layout and key order do not survive
    // reading. That text has no version either, so the version in the output comes from the
    // writer.
    SettingsStatusCopy copy = *SettingsStatusCopy::fromFileBytesSlow(files[1]);
    EXPECT_EQ(copy.fileBytes(), files[0]) << "the compact, sorted form";
}

} // namespace
