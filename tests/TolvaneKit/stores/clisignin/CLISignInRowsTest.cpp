// The rows of the CLI sign-in list: which CLIs of a machine get a row and in
// which order, their state lines and actions, the last-checked line, the
// card's close control, and the readings of a failed request.
#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/stores/clisignin/CLISignInRows.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// Qt turns text it cannot parse into an empty object, so a typo in a test's JSON shows up here as
// a status without CLIs and not as a parse error.
CLISignInMachineStatus rowsStatus(const QByteArray& json)
{
    return CLISignInMachineStatus::fromJson(QJsonDocument::fromJson(json).object());
}

// Unlike the status helper, this throws JsonError on malformed text or a wrong shape.
HarnessMatrix rowsMatrix(const QByteArray& json)
{
    return HarnessMatrix::fromBytes(json);
}

// The keys stay in row order, so comparing them checks the order as well as the selection.
QStringList rowKeys(const QList<CLISignInRow>& rows)
{
    QStringList out;
    for (const CLISignInRow& row : rows) out.append(row.target.cli);
    return out;
}

TEST(CLISignInRows, RowsFollowTheMatrixOrderAndLeaveOutHiddenAndUninstalledCLIs)
{
    const auto status = rowsStatus(R"({"clis":{"gemini":{},"codex":{"label":"Codex CLI"},"claude":{},"zeta-tool":{},"kimi":{},"opencode":{}}})");
    const auto matrix = rowsMatrix(R"({"machines":[{"key":"m1","label":"M"}],
        "harnesses":[{"id":"claude","label":"Claude Code"},{"id":"codex","label":"Codex"},{"id":"kimi","label":"Kimi","hidden":true},
                     {"id":"opencode","label":"OpenCode"}],
        "cells":[{"machine":"m1","cli":"gemini","installed":true},{"machine":"m1","cli":"codex","installed":true,"version":"0.61",
                  "auth":{"state":"signed_in"},"checking":true},
                 {"machine":"m1","cli":"claude","installed":true},{"machine":"m1","cli":"kimi","installed":true},
                 {"machine":"m1","cli":"opencode","installed":false},{"machine":"m2","cli":"zeta-tool","installed":true},
                 {"machine":"m1","cli":"zeta-tool","installed":true}]})");
    // claude and codex come first, in the order of the matrix's harness list. kimi is hidden and
    // opencode is not installed, so both drop out. gemini and zeta-tool have no harness entry but
    // are installed on m1, so they follow, sorted by key.
    const QList<CLISignInRow> rows = CLISignInRows::rows("m1", status, matrix);
    EXPECT_EQ(rowKeys(rows), (QStringList{"claude", "codex", "gemini", "zeta-tool"}));
    EXPECT_EQ(rows[1].label, "Codex CLI") << "the status's label wins";
    EXPECT_EQ(rows[0].label, "Claude Code") << "then the matrix's";
    EXPECT_EQ(rows[3].label, "Zeta-tool") << "then the key with each word capitalised";
    // The version and the checking flag come from the m1 cell of the matrix, since the status
    // gives only a label for codex.
    EXPECT_EQ(rows[1].version, "0.61");
    EXPECT_TRUE(rows[1].checking);
    EXPECT_EQ(rows[1].id(), "m1/codex");

    // Without a matrix every CLI of the status gets a row, by key.
    EXPECT_EQ(rowKeys(CLISignInRows::rows("m1", status, std::nullopt)),
              (QStringList{"claude", "codex", "gemini", "kimi", "opencode", "zeta-tool"}));
}

TEST(CLISignInRows, StateLinesAndActions)
{
    // A fixed time makes the day counts exact: expiring(12) lies 12 * 86400 seconds later, with no
    // part of a day left to round.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // The expiry is a string of epoch seconds, the form the offer carries it in.
    const auto expiring = [&](qint64 days) {
        CLISignInLongLived offer;
        offer.saved = true;
        offer.expiresAt = QString::number(now.toSecsSinceEpoch() + days * 86400);
        return offer;
    };
    // An offer that was never saved must not add the long-lived wording, so it reads like having
    // no offer at all.
    CLISignInLongLived unsaved;
    CLISignInLongLived savedForever;
    savedForever.saved = true;
    // Each case sets the inputs of one row, followed by the line and the action expected from
    // them. The name appears in the failure output.
    struct Row {
        const char* name;
        std::optional<QString> state;
        bool rejected;
        bool checking;
        std::optional<CLISignInLongLived> longLived;
        QString line;
        CLISignInRowAction action;
    };
    // The cases fix which input wins. A rejection from either source beats "signed_in". A missing
    // or unfamiliar state reads as checking while a check runs, and a missing one as unknown
    // otherwise. Only a signed-out or a rejected row offers an action.
    const QList<Row> rows = {
        {"signed in", "signed_in", false, false, std::nullopt, "Signed in", CLISignInRowAction::none},
        {"long-lived, 1 day", "signed_in", false, false, expiring(1), "Signed in · long-lived, expires in 1 day", CLISignInRowAction::none},
        {"long-lived, 12 days", "signed_in", false, false, expiring(12), "Signed in · long-lived, expires in 12 days", CLISignInRowAction::none},
        {"long-lived, no expiry", "signed_in", false, false, savedForever, "Signed in · long-lived", CLISignInRowAction::none},
        {"offered, not saved", "signed_in", false, false, unsaved, "Signed in", CLISignInRowAction::none},
        {"signed out", "signed_out", false, false, std::nullopt, "Signed out", CLISignInRowAction::signIn},
        {"rejected by the matrix", "sign_in_rejected", false, false, std::nullopt, "Sign-in failed — sign in again", CLISignInRowAction::signInAgain},
        {"rejected by the status", "signed_in", true, false, std::nullopt, "Sign-in failed — sign in again", CLISignInRowAction::signInAgain},
        {"no state, checking", std::nullopt, false, true, std::nullopt, "Checking…", CLISignInRowAction::none},
        {"no state", std::nullopt, false, false, std::nullopt, "Unknown", CLISignInRowAction::none},
        {"other state, checking", "refreshing", false, true, std::nullopt, "Checking…", CLISignInRowAction::none},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CLISignInRow row;
        row.target = {"m1", "codex"};
        // A case without a state leaves auth unset altogether, as for a cell that carries no auth,
        // instead of setting an auth with an empty state.
        if (r.state) row.auth = HarnessMatrix::Auth{r.state, std::nullopt};
        row.signInRejected = r.rejected;
        row.checking = r.checking;
        row.longLived = r.longLived;
        EXPECT_EQ(row.stateLine(now), r.line);
        EXPECT_EQ(row.action(now), r.action);
    }
    EXPECT_EQ(titleOf(CLISignInRowAction::signIn), "Sign in");
    EXPECT_EQ(titleOf(CLISignInRowAction::signInAgain), "Sign in again");
    // No action has no title at all, not an empty one, so a caller can tell from the title whether
    // to show a button.
    EXPECT_FALSE(titleOf(CLISignInRowAction::none));
}

TEST(CLISignInRows, TheLastCheckedLineCountsWholeMinutesThenHours)
{
    const QDateTime checked = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // Times are cut down, not rounded: 59 seconds is still just now, and 150 minutes gives 2 h. A
    // check time 30 seconds in the future also reads as just now instead of a negative count.
    // Hours are the largest unit, so three days read as 72 h.
    const QList<QPair<qint64, QString>> cases = {
        {-30, "Last checked just now"},  {59, "Last checked just now"},   {60, "Last checked 1 min ago"},
        {59 * 60, "Last checked 59 min ago"}, {60 * 60, "Last checked 1 h ago"}, {150 * 60, "Last checked 2 h ago"},
        {3 * 86400, "Last checked 72 h ago"},
    };
    for (const auto& [seconds, line] : cases) EXPECT_EQ(CLISignInRows::lastCheckedLine(checked, checked.addSecs(seconds)), line) << seconds;
}

TEST(CLISignInRows, TheCardCloseControlStopsOnlyARunningFlow)
{
    // The kind defaults to a device code, so most cases below vary only the state. The result is
    // an optional because a card may have no status yet.
    const auto status = [](const char* state, std::optional<CLISignInStatus::Kind> kind = CLISignInStatus::Kind::deviceCode) {
        CLISignInStatus s;
        s.state = state;
        s.kind = kind;
        return std::optional<CLISignInStatus>(s);
    };
    using Kind = CLISignInCardClose::Kind;
    // The second value says whether closing must also stop the flow. Without a status nothing is
    // running, so the control reads Cancel but stops nothing.
    EXPECT_EQ(CLISignInCardClose::control(std::nullopt), (CLISignInCardClose{Kind::cancel, false}));
    EXPECT_EQ(CLISignInCardClose::control(status("waiting")), (CLISignInCardClose{Kind::cancel, true}));
    EXPECT_EQ(CLISignInCardClose::control(status("starting")), (CLISignInCardClose{Kind::cancel, true}));
    // A failed flow has nothing left to stop, yet the control stays Cancel. Only "done", or a flow
    // of kind none, turns it into Close.
    EXPECT_EQ(CLISignInCardClose::control(status("failed")), (CLISignInCardClose{Kind::cancel, false}));
    EXPECT_EQ(CLISignInCardClose::control(status("done")), (CLISignInCardClose{Kind::close, false}));
    // The kind outweighs the state: the same "waiting" that asks for a stop above does not when
    // the kind is none.
    EXPECT_EQ(CLISignInCardClose::control(status("waiting", CLISignInStatus::Kind::none)), (CLISignInCardClose{Kind::close, false}));
    EXPECT_EQ(CLISignInCardClose::control(status("done")).title(), "Close");
    EXPECT_EQ(CLISignInCardClose::control(status("idle")).title(), "Cancel");
}

TEST(CLISignInRows, FailedRequestsReadAsCancellationUnreachableOrASentence)
{
    // Failures are passed as exception pointers, so each reading has to rethrow or inspect the
    // stored type. That lets API errors and other exceptions go through the same functions.
    const auto error = [](const APIError& e) { return std::make_exception_ptr(e); };
    EXPECT_TRUE(CLISignInRows::isCancellation(error(APIError::cancelled())));
    // Cancellation arrives in two forms, as an APIError or as a CancelledError, and both must be
    // recognised or a cancelled request would be shown as a failure.
    EXPECT_TRUE(CLISignInRows::isCancellation(std::make_exception_ptr(CancelledError())));
    EXPECT_FALSE(CLISignInRows::isCancellation(error(APIError::transport("reset"))));

    // The result has three values. Here false still means unreachable, only with no check running,
    // so callers must test whether a value is present and not just its truth. true adds a running
    // check, and no value means some other failure.
    EXPECT_EQ(CLISignInRows::unreachable(error(APIError::httpStatus(502, R"({"code":"owner_unreachable"})"))), false);
    EXPECT_EQ(CLISignInRows::unreachable(error(APIError::httpStatus(502, R"({"code":"owner_unreachable","refreshing":true})"))), true);
    // The code alone is not enough: the same body under 503 is an ordinary failure.
    EXPECT_EQ(CLISignInRows::unreachable(error(APIError::httpStatus(503, R"({"code":"owner_unreachable"})"))), std::nullopt);
    // A gateway may answer 502 with a page of its own. A body that is not JSON must read as
    // another failure and must not throw.
    EXPECT_EQ(CLISignInRows::unreachable(error(APIError::httpStatus(502, "<html></html>"))), std::nullopt);

    // The server's own sentence is used when the body has one. An empty 401 gets a fixed sentence
    // about signing in, and a transport failure falls back to the error's description.
    EXPECT_EQ(CLISignInRows::reason(error(APIError::httpStatus(500, R"({"error":"Disk full."})"))), "Disk full.");
    EXPECT_EQ(CLISignInRows::reason(error(APIError::httpStatus(401, ""))), "You are signed out. Sign in again.");
    EXPECT_EQ(CLISignInRows::reason(error(APIError::transport("reset"))), APIError::transport("reset").errorDescription());
}

TEST(HarnessMatrixDecoding, OneBadCellOrMachineFailsTheWholeMatrix)
{
    // The three arrays are required even when empty, while the refresh time and the refresh object
    // may be absent.
    const QByteArray minimal = R"({"machines":[],"harnesses":[],"cells":[]})";
    const HarnessMatrix m = HarnessMatrix::fromBytes(minimal);
    EXPECT_FALSE(m.refreshedAt);
    EXPECT_FALSE(m.refresh);
    // Each body has one fault: no cells, a cell without a machine, a text where a boolean belongs,
    // a machine without a label, a number for running, a harness without an id, an array at the
    // top, and text that is not JSON. No part of a faulty answer is kept, so a matrix is either
    // whole or refused.
    const QList<QByteArray> bad = {
        R"({"machines":[],"harnesses":[]})",
        R"({"machines":[],"harnesses":[],"cells":[{"cli":"codex"}]})",
        R"({"machines":[],"harnesses":[],"cells":[{"machine":"m","cli":"codex","installed":"yes"}]})",
        R"({"machines":[{"key":"m"}],"harnesses":[],"cells":[]})",
        R"({"machines":[],"harnesses":[],"cells":[],"refresh":{"running":1}})",
        R"({"machines":[],"harnesses":[{"label":"No id"}],"cells":[]})",
        R"([1,2])",
        "not json",
    };
    for (const QByteArray& body : bad) EXPECT_THROW(HarnessMatrix::fromBytes(body), JsonError) << body.toStdString();

    const HarnessMatrix a = HarnessMatrix::fromBytes(R"({"machines":[],"harnesses":[],"cells":[{"machine":"m","cli":"c"}]})");
    const HarnessMatrix b = HarnessMatrix::fromBytes(R"({"machines":[],"harnesses":[],"cells":[{"machine":"m","cli":"c","checking":true}]})");
    // The two differ only in the checking flag, so equality has to cover it. Otherwise a change
    // from checking to checked would look like no change.
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.isRefreshing());
    // One checking cell is enough for the matrix to count as refreshing, even without a refresh
    // object.
    EXPECT_TRUE(b.isRefreshing());
}

TEST(HarnessMatrixDecoding, InstallableListsEachCLIOnceInCatalogueOrder)
{
    const HarnessMatrix m = HarnessMatrix::fromBytes(R"({"machines":[],"harnesses":[{"id":"a","label":"A"},{"id":"b","label":"B"},
        {"id":"c","label":"C","source":"custom"}],
        "cells":[{"machine":"m","cli":"b","canInstall":false},{"machine":"m","cli":"b","canInstall":true},{"machine":"m","cli":"a","canInstall":true},
                 {"machine":"m","cli":"c"},{"machine":"n","cli":"c","canInstall":true}]})");
    QStringList ids;
    // For m, the second b cell allows installing and the first does not, and one is enough to list
    // b, once. a comes before b as in the harness list, although its cell comes later. c is left
    // out because only its cell for n allows installing.
    for (const HarnessProfile& p : m.installable("m")) ids.append(p.id);
    EXPECT_EQ(ids, (QStringList{"a", "b"}));
    EXPECT_TRUE(m.installable("nowhere").isEmpty());
    // Two conditions must hold: the harness has the source "custom" and the machine is not
    // "server". The next two checks break one of them each.
    EXPECT_TRUE(HarnessMatrix::installsOnly(m.harnesses[2], "m"));
    EXPECT_FALSE(HarnessMatrix::installsOnly(m.harnesses[2], "server"));
    EXPECT_FALSE(HarnessMatrix::installsOnly(m.harnesses[0], "m"));
    // The id follows the key alone, so a renamed machine keeps its identity, while equality also
    // compares the label and notices the change.
    EXPECT_EQ(HarnessMachine("k", "A").id(), HarnessMachine("k", "B").id());
    EXPECT_NE(HarnessMachine("k", "A"), HarnessMachine("k", "B"));
    // The lookup knows a name only for "server". For "x" it returns nothing, and the id itself
    // becomes the label.
    const auto fallback = HarnessMachine::fallback({"server", "x"}, [](const QString& id) {
        return id == "server" ? std::optional<QString>("Home server") : std::nullopt;
    });
    EXPECT_EQ(fallback, (QList<HarnessMachine>{{"server", "Home server"}, {"x", "x"}}));
}

// The byte reader must accept exactly what the value reader accepts and read
// the same matrix; a refused answer names the same fault.
TEST(HarnessMatrixDecoding, ReadingTheBytesAgreesWithReadingTheValue)
{
    // No document is marked as good or bad, because the value reader decides that. They aim at
    // places where two parsers easily drift apart: unknown nested fields, nulls for optional
    // values, repeated keys, wrong types at several depths, text after the closing brace and an
    // escaped control character.
    const char* const documents[] = {
        R"({"machines":[{"key":"server","label":"Home","x":1}],"harnesses":[{"id":"a","label":"A","source":"custom"}],
            "cells":[{"machine":"server","cli":"a","installed":true,"version":"1.0","canInstall":false,"reason":"r",
                      "auth":{"state":"signed_in","detail":"d"},"checking":false,"more":[{"n":null}]}],
            "refreshedAt":"2026-12-18T10:00:00Z","refresh":{"running":true}})",
        R"({"machines":[],"harnesses":[],"cells":[{"machine":"m","cli":"c","installed":null,"auth":null,"version":null}],"refresh":null})",
        R"({"machines":[],"harnesses":[],"cells":[{"machine":"m","cli":"c","cli":"d"}]})",
        R"({"machines":[],"harnesses":[],"cells":[],"cells":[{"machine":"m","cli":"c"}]})",
        R"({"machines":[],"harnesses":[],"cells":[{"machine":"m","cli":"c","auth":{"state":1}}]})",
        R"({"machines":[],"harnesses":[],"cells":[{"machine":"m","cli":null}]})",
        R"({"machines":[{"key":"m","label":2}],"harnesses":[],"cells":[]})",
        R"({"machines":{},"harnesses":[],"cells":[]})",
        R"({"machines":[],"harnesses":[],"cells":[5]})",
        R"({"machines":[],"harnesses":[],"cells":[],"refreshedAt":3})",
        R"({"machines":[],"harnesses":[],"cells":[]} x)",
        R"({"machines":[],"harnesses":[],"cells":[{"machine":"m\u0002","cli":"c"}]})",
    };
    for (const char* document : documents) {
        const QByteArray bytes(document);
        std::optional<HarnessMatrix> byValue;
        // Filled only when the value reader refuses the document, and then compared with the byte
        // reader's message.
        QString valueError;
        try {
            byValue = HarnessMatrix::fromJson(json::parse(bytes));
        } catch (const JsonError& e) {
            valueError = QString::fromUtf8(e.what());
        }
        if (byValue) {
            EXPECT_EQ(HarnessMatrix::fromBytes(bytes), *byValue) << document;
        } else {
            try {
                HarnessMatrix::fromBytes(bytes);
                // Reached only if the byte reader accepted what the value reader refused. The
                // catch below handles the expected path and compares the messages.
                ADD_FAILURE() << "the bytes were read: " << document;
            } catch (const JsonError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), valueError) << document;
            }
        }
    }
    // The loop shows only that the two readers agree, and it would pass even if both kept the
    // first of two equal keys. This pins the result itself: the last one wins.
    EXPECT_EQ(HarnessMatrix::fromBytes(R"({"machines":[],"harnesses":[],"cells":[{"machine":"m","cli":"c","cli":"d"}]})").cells[0].cli, "d");
}

} // namespace
