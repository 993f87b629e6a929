// The remote diagnostics view over scripted answers: the first view while
// the evidence loads, each machine's lines, failures before and after a good
// answer, a missing machine list, and the buttons while a request runs.
#include "TolvaneMac/settings/MacRemoteConnectionDiagnosticsView.h"

#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneMac/auth/FleetError.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <qcoro/qcorotimer.h>

#include <chrono>

using namespace tolvane;

namespace {

/// Answers the view's requests one at a time, when the test says so.
class RemoteViewServer {
public:
    // One call as the view made it. It is recorded before the answer is given, so a test can
    // inspect a request that is still waiting.
    struct Sent {
        QString path;
        QByteArray method;
        double timeout = 0;
    };
    QList<Sent> sent;
    // Taken from the front, one for each request. A test must queue an answer before its request
    // gets that far, because takeFirst() needs a list that is not empty. A byte array is returned
    // as the body; a FleetError is thrown.
    QList<std::variant<QByteArray, FleetError>> answers;

    // The returned function captures this, so the server must outlive the view; the tests declare
    // it first for that reason. Path, method and timeout are taken by value, so they live in the
    // coroutine's own frame and stay valid while it is suspended.
    MacRemoteConnectionDiagnosticsView::Request request()
    {
        return [this](QString path, QByteArray method, double timeout) -> QCoro::Task<QByteArray> {
            sent.append({path, method, timeout});
            // Read once for each request. Without it the coroutine runs to its answer without
            // suspending; with it the request waits until the release count differs from the one
            // it saw on arrival.
            if (held) {
                // Polled, not a timer's signal: Qt hands a private signal's tag as a null reference.
                const int at = releases;
                while (releases == at) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            }
            // Held in a local, so the pointer from get_if() stays valid until the throw has copied
            // the error. The exception reaches the view where it awaits the request.
            const auto answer = answers.takeFirst();
            if (const auto* failure = std::get_if<FleetError>(&answer)) throw *failure;
            co_return std::get<QByteArray>(answer);
        };
    }
    bool held = false;
    /// Fires once to let a held request answer.
    int releases = 0;
    // A count and not a flag: a waiting request looks for a change from the value it saw, so a
    // release made before the request began does not let it through.
    void release() { ++releases; }
};

// Wraps the machines in a complete answer. The generatedAt field has to be there, as an answer
// without it counts as a failure in the tests below.
QByteArray remoteViewAnswer(const QJsonArray& machines)
{
    return QJsonDocument(QJsonObject{{"ok", true}, {"generatedAt", "g"}, {"machines", machines}}).toJson();
}

// Builds one machine entry. Passing QJsonValue::Undefined leaves the lastAttempt or catalog key
// out altogether, which is different from sending null. The label is the id in capitals, so a row
// that showed the id by mistake would be noticed.
QJsonObject remoteViewMachine(const QString& id, const QString& state, const QJsonValue& lastAttempt, const QJsonValue& catalog)
{
    QJsonObject listener{{"recentAttempts", QJsonArray{}}, {"state", state}};
    if (!lastAttempt.isUndefined()) listener.insert("lastAttempt", lastAttempt);
    QJsonObject machine{{"machine", id}, {"label", id.toUpper()}, {"listener", listener}};
    if (!catalog.isUndefined()) machine.insert("catalog", catalog);
    return machine;
}

// A missing label reads as an empty string, and a null QString equals "". An expected "" therefore
// covers both a label that was never made and one without text.
QString remoteViewText(QWidget* root, const QString& name)
{
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

} // namespace

TEST(MacRemoteConnectionDiagnosticsViewTest, AttemptAndCatalogLines)
{
    RemoteConnectionDiagnostic::Attempt attempt;
    attempt.method = "POST";
    attempt.path = "/trigger";
    attempt.ms = 1204;
    struct Case {
        bool ok;
        std::optional<QString> error;
        const char* line;
    };
    // The ok flag decides the ending first: when it is true, an error text is not shown. When it
    // is false, the error is shown if there is one, else the word "failed".
    const QList<Case> cases{
        {true, std::nullopt, "POST /trigger \u00B7 1204ms \u00B7 ok"},
        {true, QStringLiteral("ignored"), "POST /trigger \u00B7 1204ms \u00B7 ok"},
        {false, QStringLiteral("HTTP 502"), "POST /trigger \u00B7 1204ms \u00B7 HTTP 502"},
        {false, std::nullopt, "POST /trigger \u00B7 1204ms \u00B7 failed"},
    };
    for (const Case& c : cases) {
        attempt.ok = c.ok;
        attempt.error = c.error;
        EXPECT_EQ(MacRemoteConnectionDiagnosticsView::attemptLine(attempt), QString::fromUtf8(c.line));
    }
    RemoteConnectionDiagnostic::Catalog catalog;
    catalog.liveCount = 3;
    catalog.resumableCount = 2;
    EXPECT_EQ(MacRemoteConnectionDiagnosticsView::catalogLine(catalog), QStringLiteral("Session catalog: 3 live \u00B7 2 resumable"));
    // Only the stale flag changes between the two checks, so the extra part at the end of the line
    // comes from it alone.
    catalog.stale = true;
    EXPECT_EQ(MacRemoteConnectionDiagnosticsView::catalogLine(catalog), QStringLiteral("Session catalog: 3 live \u00B7 2 resumable \u00B7 stale"));
}

// The first view: the title, the progress line and two disabled buttons,
// then one row per machine with its state's symbol, attempt and catalog.
TEST(MacRemoteConnectionDiagnosticsViewTest, RowsShowStateAttemptAndCatalog)
{
    RemoteViewServer server;
    // Set before the view is shown, so the first request stays open and the loading state can be
    // checked for as long as needed.
    server.held = true;
    // There is no error key here, so the failed attempt must read "GET /live · 9ms · failed" in
    // its row.
    const QJsonObject attempt{{"at", "a"}, {"method", "GET"}, {"path", "/live"}, {"ok", false}, {"ms", 9}};
    const QJsonObject stale{{"stale", true}, {"reconciling", QJsonArray{}}, {"liveCount", 1}, {"resumableCount", 0}};
    // Four entries, of which three give rows. "Reachable" with a capital and an empty state both
    // get the failure symbol, since only the exact word "reachable" earns the check mark. The last
    // entry has neither label nor listener and must not spoil the others.
    server.answers.append(remoteViewAnswer(QJsonArray{
        remoteViewMachine("up", "reachable", QJsonValue::Undefined, QJsonValue::Undefined),
        remoteViewMachine("caps", "Reachable", attempt, stale),
        remoteViewMachine("blank", "", QJsonValue::Undefined, QJsonValue::Undefined),
        QJsonObject{{"machine", "broken"}},
    }));
    MacRemoteConnectionDiagnosticsView view(server.request());
    view.show();
    // Checked without a wait: the request goes out during show(). The assertion also guards the
    // sent[0] lookups that follow.
    ASSERT_EQ(server.sent.size(), 1);
    EXPECT_EQ(server.sent[0].method, "GET");
    EXPECT_EQ(server.sent[0].path, "/api/home/connection-diagnostics");
    EXPECT_EQ(server.sent[0].timeout, 30);
    EXPECT_TRUE(view.findChild<QWidget*>("remote-diagnostics-progress")->isVisible());
    EXPECT_FALSE(view.findChild<QPushButton*>("remote-diagnostics-refresh")->isEnabled());
    EXPECT_FALSE(view.findChild<QPushButton*>("remote-diagnostics-probe")->isEnabled());
    EXPECT_FALSE(view.findChild<QWidget*>("remote-diagnostics-empty")->isVisible()) << "nothing but progress while loading";

    server.release();
    // The wait lets the event loop run, which the held request needs to wake from its sleep and
    // see the release.
    ASSERT_TRUE(test::waitUntil([&] { return !view.isLoading(); }));
    EXPECT_FALSE(view.findChild<QWidget*>("remote-diagnostics-progress")->isVisible());
    struct Row {
        const char* id;
        const char* symbol;
        const char* attempt;
        const char* catalog;
    };
    const QList<Row> rows{
        {"up", "checkmark.circle.fill", "No listener test has completed since the server started.", ""},
        {"caps", "xmark.octagon.fill", "GET /live \u00B7 9ms \u00B7 failed", "Session catalog: 1 live \u00B7 0 resumable \u00B7 stale"},
        {"blank", "xmark.octagon.fill", "No listener test has completed since the server started.", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        QWidget* row = view.findChild<QWidget*>(QStringLiteral("remote-diagnostics-machine-") + r.id);
        ASSERT_TRUE(row);
        // The labels have the same object names in every row, so the search starts from the row
        // and not from the view.
        auto* label = row->findChild<SymbolLabel*>("remote-diagnostics-label");
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QString::fromLatin1(r.id).toUpper());
        EXPECT_EQ(label->mark()->symbol(), r.symbol);
        EXPECT_EQ(remoteViewText(row, "remote-diagnostics-attempt"), QString::fromUtf8(r.attempt));
        EXPECT_EQ(remoteViewText(row, "remote-diagnostics-catalog"), QString::fromUtf8(r.catalog));
    }
    EXPECT_FALSE(view.findChild<QWidget*>("remote-diagnostics-machine-broken")) << "an entry that does not read is left out";
}

TEST(MacRemoteConnectionDiagnosticsViewTest, FailuresShowTheirTextAndKeepTheLastList)
{
    RemoteViewServer server;
    // Queued before show(), because this server is not held and the request takes its answer at
    // once.
    server.answers.append(FleetError::http(503, "restarting"));
    MacRemoteConnectionDiagnosticsView view(server.request());
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return !view.isLoading(); }));
    // The first answer fails: the empty text and the red line together.
    EXPECT_TRUE(view.findChild<QWidget*>("remote-diagnostics-empty")->isVisible());
    auto* error = view.findChild<SymbolLabel*>("remote-diagnostics-error");
    EXPECT_TRUE(error->isVisible());
    // Compared with the description of an equal error, so the test asks for the error's own text
    // without fixing its wording.
    EXPECT_EQ(error->text(), FleetError::http(503, "restarting").errorDescription());
    EXPECT_TRUE(view.findChild<QPushButton*>("remote-diagnostics-probe")->isEnabled());

    // The same rule holds for each click: queue the answer first, then press the button that sends
    // the request.
    server.answers.append(remoteViewAnswer(QJsonArray{remoteViewMachine("m1", "reachable", QJsonValue::Undefined, QJsonValue::Undefined)}));
    view.findChild<QPushButton*>("remote-diagnostics-probe")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !view.isLoading(); }));
    EXPECT_EQ(server.sent.last().method, "POST");
    // The probe is a POST with a limit of 12, while the plain load in the test above is a GET with
    // 30.
    EXPECT_EQ(server.sent.last().timeout, 12);
    EXPECT_FALSE(error->isVisible()) << "a new request clears it";
    EXPECT_TRUE(view.findChild<QWidget*>("remote-diagnostics-machine-m1"));

    // Three ways to fail: the request throws, the body is not JSON, and the body is JSON but lacks
    // a required field. All of them must end in the same state of the view.
    const QList<std::pair<const char*, std::variant<QByteArray, FleetError>>> failures{
        {"a status", FleetError::http(500, "boom")},
        {"not JSON", QByteArray("<html>")},
        {"no generatedAt", QByteArray(R"({"ok":true})")},
    };
    // The rounds share one view, so the m1 row loaded by the probe has to survive three failures
    // in a row.
    for (const auto& [what, answer] : failures) {
        SCOPED_TRACE(what);
        server.answers.append(answer);
        view.findChild<QPushButton*>("remote-diagnostics-refresh")->click();
        ASSERT_TRUE(test::waitUntil([&] { return !view.isLoading(); }));
        EXPECT_TRUE(error->isVisible());
        EXPECT_FALSE(error->text().isEmpty());
        EXPECT_TRUE(view.findChild<QWidget*>("remote-diagnostics-machine-m1")) << "the last good list stays";
        EXPECT_FALSE(view.findChild<QWidget*>("remote-diagnostics-empty")->isVisible());
    }
}

// No "machines" key: an empty list, not the empty text.
TEST(MacRemoteConnectionDiagnosticsViewTest, AnAnswerWithoutMachinesIsAnEmptyList)
{
    RemoteViewServer server;
    // generatedAt is present, and that alone separates this answer from the "no generatedAt"
    // failure above. Missing machines are accepted; a missing generatedAt is not.
    server.answers.append(QByteArray(R"({"ok":true,"generatedAt":"g"})"));
    MacRemoteConnectionDiagnosticsView view(server.request());
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return !view.isLoading(); }));
    // An assertion, because the next line reads through the snapshot.
    ASSERT_TRUE(view.snapshot());
    EXPECT_TRUE(view.snapshot()->machines.isEmpty());
    // The empty text is for a view that has never had a good answer, as after the first failure
    // above. A good answer with no machines shows the list area instead.
    EXPECT_FALSE(view.findChild<QWidget*>("remote-diagnostics-empty")->isVisible());
    EXPECT_TRUE(view.findChild<QWidget*>("remote-diagnostics-scroll")->isVisible());
}

