// The readings behind the CLI updates card and pills: the outcome of a run
// for one CLI and for one cell, the rows and summary over a matrix, and the
// pill's face.
#include "TolvaneKit/stores/cliupdates/CLIUpdatePillFace.h"
#include "TolvaneKit/stores/cliupdates/CLIUpdateRows.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Builds update runs, a machine matrix and latest-version tables by hand and checks what the CLI
// updates views read from them, with no server or store. The rows* helpers nest: results go into
// machines, machines into an operation, and that operation is read once for a CLI across all
// machines and once for a single cell. The matrix and the latest versions together give the rows
// and the summary line. The pill's face is worked out from two versions and a cell state. Nothing
// is shared between tests, so their order does not matter.
CLIUpdateResult rowsResult(const char* cli, const char* status, std::optional<QString> after = {}, std::optional<QString> detail = {})
{
    CLIUpdateResult r;
    r.cli = QString::fromUtf8(cli);
    r.status = QString::fromUtf8(status);
    r.after = std::move(after);
    r.detail = std::move(detail);
    return r;
}

// A missing error and an empty one are different: nullopt means none, while QString() is an error
// without text. Without a name the key serves as both, so cases about finding a machine have to
// pass one.
CLIUpdateMachine rowsMachine(const char* key, QList<CLIUpdateResult> results, std::optional<QString> error = {}, const char* name = nullptr)
{
    CLIUpdateMachine m;
    m.key = QString::fromUtf8(key);
    m.machine = QString::fromUtf8(name ? name : key);
    m.state = QStringLiteral("complete");
    m.error = std::move(error);
    m.results = std::move(results);
    return m;
}

// The state defaults to "complete". Pass "complete_with_errors" when the run itself should say
// that something failed, since an unknown result status is read differently then.
CLIUpdateOperation rowsOperation(QList<CLIUpdateMachine> machines, const char* state = "complete")
{
    CLIUpdateOperation op;
    op.id = QStringLiteral("op");
    op.state = QString::fromUtf8(state);
    op.startedAt = QStringLiteral("2026-01-05T20:04:00Z");
    op.machines = std::move(machines);
    return op;
}

// One operation carries two expected readings. They differ where the CLI as a whole and machine a
// alone tell different stories.
struct ResultCase {
    const char* name;
    CLIUpdateOperation operation;
    CellUpdateState cli;  // cliResult for "codex", fallback "0.62.0"
    CellUpdateState cell; // cellResult for a/codex, fallback "0.62.0"
};

} // namespace

TEST(CLIUpdateRows, ResultsForOneCLIAndOneCellFollowTheirRules)
{
    const std::optional<QString> fallback = QStringLiteral("0.62.0");
    // The CLI reading weighs all machines, the cell reading only machine a. With a current and b
    // updated to 0.62.0, the CLI is updated to 0.62.0 while cell a is up to date. For the unknown
    // status "queued" the cell gives its own version, 0.61.5, but the CLI gives the fallback,
    // 0.62.0. If the run had errors, the cell shows the detail "stuck" and the CLI only "Update
    // failed". An absent detail gives that default text too, while an empty one stays empty.
    const QList<ResultCase> cases{
        {"machine error first", rowsOperation({rowsMachine("b", {rowsResult("codex", "updated", "0.62.0")}), rowsMachine("a", {}, "unreachable")}),
         CellUpdateState::failed("unreachable"), CellUpdateState::failed("unreachable")},
        {"empty machine error is a failure only by hasFailures", rowsOperation({rowsMachine("a", {}, QString())}),
         CellUpdateState::failed("Update failed"), CellUpdateState::failed("Update failed")},
        {"missing", rowsOperation({rowsMachine("a", {rowsResult("codex", "missing")})}, "complete"),
         CellUpdateState::updated(fallback), CellUpdateState::failed("CLI is not installed on this machine")},
        {"latest and current", rowsOperation({rowsMachine("a", {rowsResult("codex", "latest")}), rowsMachine("b", {rowsResult("codex", "current")})}),
         CellUpdateState::upToDate(), CellUpdateState::upToDate()},
        {"one updated among current", rowsOperation({rowsMachine("a", {rowsResult("codex", "current")}), rowsMachine("b", {rowsResult("codex", "updated", "0.62.0")})}),
         CellUpdateState::updated("0.62.0"), CellUpdateState::upToDate()},
        {"updated without after", rowsOperation({rowsMachine("a", {rowsResult("codex", "updated")})}), CellUpdateState::updated(fallback),
         CellUpdateState::updated(fallback)},
        {"failed without detail", rowsOperation({rowsMachine("a", {rowsResult("codex", "failed")})}, "complete_with_errors"),
         CellUpdateState::failed("Update failed"), CellUpdateState::failed("Update failed")},
        {"failed with empty detail", rowsOperation({rowsMachine("a", {rowsResult("codex", "failed", {}, QString())})}), CellUpdateState::failed(QString()),
         CellUpdateState::failed(QString())},
        {"unknown status without failures", rowsOperation({rowsMachine("a", {rowsResult("codex", "queued", "0.61.5")})}),
         CellUpdateState::updated(fallback), CellUpdateState::updated("0.61.5")},
        {"unknown status with failures", rowsOperation({rowsMachine("a", {rowsResult("codex", "queued", {}, "stuck")})}, "complete_with_errors"),
         CellUpdateState::failed("Update failed"), CellUpdateState::failed("stuck")},
        {"no result for the CLI", rowsOperation({rowsMachine("a", {rowsResult("claude", "updated")})}), CellUpdateState::updated(fallback),
         CellUpdateState::updated(fallback)},
    };
    for (const ResultCase& c : cases) {
        EXPECT_EQ(CLIUpdateRows::cliResult(c.operation, "codex", fallback), c.cli) << c.name;
        EXPECT_EQ(CLIUpdateRows::cellResult(c.operation, {"a", "codex"}, fallback), c.cell) << c.name;
    }
}

TEST(CLIUpdateRows, ACellFindsItsMachineByNameOrKeyElseTheFirst)
{
    // Names and keys differ on purpose, so each lookup below can succeed in one way only. The
    // first machine failed and the second was updated, which shows which one was picked.
    const CLIUpdateOperation op = rowsOperation(
        {rowsMachine("m-1", {rowsResult("codex", "failed", {}, "on one")}, {}, "One"), rowsMachine("m-2", {rowsResult("codex", "updated", "0.62.0")}, {}, "Two")});
    EXPECT_EQ(CLIUpdateRows::cellResult(op, {"Two", "codex"}, {}), CellUpdateState::updated("0.62.0")) << "by machine name";
    EXPECT_EQ(CLIUpdateRows::cellResult(op, {"m-2", "codex"}, {}), CellUpdateState::updated("0.62.0")) << "by key";
    EXPECT_EQ(CLIUpdateRows::cellResult(op, {"elsewhere", "codex"}, {}), CellUpdateState::failed("on one")) << "the first machine";
    // With no machine to fall back on, the result is an update to the fallback version, here none.
    EXPECT_EQ(CLIUpdateRows::cellResult(rowsOperation({}), {"a", "codex"}, std::nullopt), CellUpdateState::updated(std::nullopt));
}

namespace {

HarnessMatrix rowsMatrix()
{
    HarnessMatrix m;
    // This order decides how machines are listed within a row. "ghost" is left out although a cell
    // below uses it.
    m.machines = {{"server", "Home server"}, {"workstation", "Workstation"}, {"lab", "Lab"}};
    HarnessProfile claude;
    claude.id = "claude";
    claude.label = "Claude Code";
    HarnessProfile codex;
    codex.id = "codex";
    codex.label = "Codex";
    HarnessProfile hidden;
    hidden.id = "qwen";
    hidden.label = "Qwen Code";
    hidden.hidden = true;
    HarnessProfile gemini;
    gemini.id = "gemini";
    gemini.label = "Gemini CLI";
    // Codex stands before claude, against the alphabet, so a test can tell matrix order from
    // sorting by name. The hidden CLI is in the list as well.
    m.harnesses = {codex, claude, hidden, gemini};
    // An installed value of nullopt means not known, which is neither true nor false and must not
    // count as installed.
    const auto cell = [](const char* machine, const char* cli, std::optional<bool> installed, std::optional<QString> version) {
        HarnessMatrix::Cell c;
        c.machine = machine;
        c.cli = cli;
        c.installed = installed;
        c.version = std::move(version);
        return c;
    };
    // The cells are untidy on purpose: workstation comes before server, one cell appears twice,
    // one version has a name in front of it, one cannot be read, and "zeta" and "alpha" are not
    // among the matrix's CLIs.
    m.cells = {cell("workstation", "claude", true, "2.1.3"), cell("server", "claude", true, "2.1.4"), cell("server", "claude", true, "2.1.4"),
               cell("lab", "claude", true, "claude-code 2.1.5"), cell("server", "codex", true, "garbled"), cell("lab", "codex", std::nullopt, "0.50.0"),
               cell("workstation", "codex", true, "0.61.0"), cell("server", "qwen", true, "0.1.0"), cell("ghost", "gemini", true, "0.1.0"),
               cell("server", "zeta", true, "1.0.0"), cell("server", "alpha", true, "1.0.0")};
    return m;
}

CLIUpdateRows::Latest rowsLatest(std::initializer_list<std::pair<const char*, CLILatestEntry>> entries)
{
    CLIUpdateRows::Latest latest;
    for (const auto& [key, entry] : entries) latest.insert(QString::fromUtf8(key), entry);
    return latest;
}

// A latest version counts as known only with the status "ok" and a version text that is not empty;
// this builds such an entry.
CLILatestEntry rowsOk(const char* version)
{
    return CLILatestEntry{QStringLiteral("ok"), QString::fromUtf8(version), std::nullopt};
}

} // namespace

TEST(CLIUpdateRows, RowsComeFromInstalledVisibleCellsOlderThanAKnownLatest)
{
    // Versions are compared as numbers, so the leading "v" does not matter. For qwen 9.0.0 is
    // newer than the installed 0.1.0, but the CLI is hidden and must still give no row.
    const CLIUpdateRows::Latest latest =
        rowsLatest({{"claude", rowsOk("v2.1.5")}, {"codex", rowsOk("0.62.0")}, {"qwen", rowsOk("9.0.0")}, {"gemini", rowsOk("1.0.0")},
                    {"zeta", rowsOk("2.0.0")}, {"alpha", rowsOk("2.0.0")}});
    // Asked for machines the matrix does not name. The other callback labels CLIs missing from it,
    // and its capitals show in the result that it was used.
    const auto names = [](const QString& key) { return key == "ghost" ? std::optional<QString>("Ghost box") : std::nullopt; };
    const QList<CLIUpdateRow> rows = CLIUpdateRows::updateRows(latest, rowsMatrix(), names, [](const QString& k) { return k.toUpper(); });
    ASSERT_EQ(rows.size(), 5);
    // Matrix CLI order first (codex before claude), CLIs missing from it last by key.
    EXPECT_EQ(rows[0].cli, "codex");
    EXPECT_EQ(rows[0].machines, QStringList{"workstation"}) << "an unreadable version and a cell not known installed make no row";
    // Against 2.1.5, server with 2.1.4 and workstation with 2.1.3 are behind, while lab already
    // has 2.1.5 and is left out.
    EXPECT_EQ(rows[1].cli, "claude");
    EXPECT_EQ(rows[1].label, "Claude Code");
    EXPECT_EQ(rows[1].latestVersion, "v2.1.5");
    EXPECT_EQ(rows[1].machines, (QStringList{"server", "workstation"})) << "matrix machine order, each once";
    EXPECT_EQ(rows[1].machineLabels, (QStringList{"Home server", "Workstation"}));
    EXPECT_EQ(rows[2].cli, "gemini");
    EXPECT_EQ(rows[2].machineLabels, QStringList{"Ghost box"}) << "a machine the matrix does not name";
    EXPECT_EQ(rows[3].cli, "alpha");
    EXPECT_EQ(rows[3].label, "ALPHA");
    EXPECT_EQ(rows[4].cli, "zeta");
    // The summary counts rows, not machines: claude is behind on two machines and still adds one
    // to the five.
    EXPECT_EQ(CLIUpdateRows::summaryLine(latest, rowsMatrix(), false, std::nullopt), "5 updates available");
}

TEST(CLIUpdateRows, SummaryLinesCoverLoadingFailuresAndNothingBehind)
{
    const HarnessMatrix matrix = rowsMatrix();
    const CLIUpdateRows::Latest none;
    // Both sides are needed before anything can be compared, so a known latest version without a
    // matrix still reads as checking.
    EXPECT_EQ(CLIUpdateRows::summaryLine(rowsLatest({{"claude", rowsOk("2.1.5")}}), std::nullopt, false, std::nullopt), "Checking latest CLI versions…");
    EXPECT_EQ(CLIUpdateRows::summaryLine(none, matrix, true, std::nullopt), "Checking latest CLI versions…");
    // The error shows only while there is no latest version to work with; a later case has the
    // same kind of error and keeps its count.
    EXPECT_EQ(CLIUpdateRows::summaryLine(none, matrix, false, QStringLiteral("boom")), "Could not check latest versions");
    // Neither entry can be used: the first is "ok" without a version, the second has a version
    // without being "ok". That is neither loading nor an error, so it gets a line of its own.
    const CLIUpdateRows::Latest unknownOnly =
        rowsLatest({{"claude", CLILatestEntry{QStringLiteral("ok"), QString(), std::nullopt}}, {"codex", CLILatestEntry{QStringLiteral("unknown"), QStringLiteral("0.9.0"), std::nullopt}}});
    EXPECT_EQ(CLIUpdateRows::summaryLine(unknownOnly, matrix, false, std::nullopt), "Latest versions not known");
    EXPECT_EQ(CLIUpdateRows::latestVersion(unknownOnly, "codex"), std::nullopt) << "not \"ok\"";
    // The installed claude versions are all newer than 2.1.0. Being ahead counts as up to date.
    EXPECT_EQ(CLIUpdateRows::summaryLine(rowsLatest({{"claude", rowsOk("2.1.0")}}), matrix, false, std::nullopt), "✓ All CLIs up to date");
    // Only workstation, with 0.61.0, is behind: server's version cannot be read and lab is not
    // known to be installed.
    EXPECT_EQ(CLIUpdateRows::summaryLine(rowsLatest({{"codex", rowsOk("0.62.0")}}), matrix, false, QStringLiteral("later failure")),
              "1 update available")
        << "a failure after a success keeps the rows";
    // Without an installed version there is nothing to compare, so the CLI is not behind.
    EXPECT_FALSE(CLIUpdateRows::isBehind(rowsLatest({{"qwen", rowsOk("1.0")}}), "qwen", std::nullopt));
    EXPECT_TRUE(CLIUpdateRows::isBehind(rowsLatest({{"qwen", rowsOk("1.0.1")}}), "qwen", QStringLiteral("1.0.0")));
}

TEST(CLIUpdateRows, ThePillShowsOneFaceForEachState)
{
    using Kind = CLIUpdatePillFace::Kind;
    struct Case {
        std::optional<QString> installed;
        std::optional<QString> latest;
        CellUpdateState state;
        Kind kind;
        const char* title;
    };
    // The versions are compared only in the idle state; in the others the state decides, as in the
    // last row. An installed version that cannot be read gives a plain note, but a missing one, or
    // a latest that is no version, gives no pill. Titles carry exactly one "v": both "1.1.0" and
    // "v1.2.0" come out right. An updated state without a version borrows the latest, and with
    // neither the title is just "Updated".
    const QList<Case> cases{
        {"1.0.0", "1.1.0", CellUpdateState::idle(), Kind::updateAvailable, "Update available v1.1.0"},
        {"garbled", "1.1.0", CellUpdateState::idle(), Kind::upToDateNote, "Up to date · v1.1.0"},
        {std::nullopt, "1.1.0", CellUpdateState::idle(), Kind::none, ""},
        {"1.0.0", "latest", CellUpdateState::idle(), Kind::none, ""},
        {"1.0.0", "1.1.0", CellUpdateState::updating(), Kind::updating, "Updating…"},
        {"1.0.0", "1.1.0", CellUpdateState::updated(std::nullopt), Kind::updated, "Updated v1.1.0"},
        {"1.0.0", "1.1.0", CellUpdateState::updated("v1.2.0"), Kind::updated, "Updated v1.2.0"},
        {"1.0.0", std::nullopt, CellUpdateState::updated(std::nullopt), Kind::updated, "Updated"},
        {"1.0.0", "1.1.0", CellUpdateState::failed("EACCES"), Kind::retry, "Retry update v1.1.0"},
        {"2.0.0", "1.1.0", CellUpdateState::upToDate(), Kind::upToDate, "Up to date"},
    };
    for (const Case& c : cases) {
        const CLIUpdatePillFace face = CLIUpdatePillFace::of(c.installed, c.latest, c.state);
        EXPECT_EQ(face.kind, c.kind) << c.title;
        EXPECT_EQ(face.title, QString::fromUtf8(c.title));
    }
    // The reason for a failure goes into message, while the title only offers the retry.
    EXPECT_EQ(CLIUpdatePillFace::of("1", "1.1.0", CellUpdateState::failed("EACCES")).message, "EACCES");
    EXPECT_TRUE(CLIUpdatePillFace::of("1.0.0", "1.1.0", CellUpdateState::idle()).pressable());
    // A running update must not be startable a second time from the pill.
    EXPECT_FALSE(CLIUpdatePillFace::of("1.0.0", "1.1.0", CellUpdateState::updating()).pressable());
}
