// The machine page's controls against the stand-in server: the typed
// confirmation of disconnect and removal, connect at one press, the
// reconnect run and its counts, and what a wrongly shaped answer shows.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/views/machines/MachineDisconnectControl.h"
#include "TolvaneKit/views/machines/MachineOfflineReconnect.h"
#include "TolvaneKit/views/machines/MachineRemovalControl.h"

#include "support/RunTask.h"
#include "tests/TolvaneKit/stores/machines/MachineClientTest.h"

#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Adds two things to the client fixture: an error outbox that writes into a temporary folder, and
// a clock that moves only when a test advances it. Reports can then be counted on the server, and
// the reconnect run can be stepped through without real waiting.
class MachineControlsTest : public test::MachineClientTest {
protected:
    void SetUp() override
    {
        MachineClientTest::SetUp();
        // The report route is set up for every test here, since a failing control posts to it and
        // several tests count those hits.
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
        outbox = std::make_unique<ErrorOutbox>(dir.path(), client(), &clock);
    }
    void TearDown() override
    {
        // The outbox was built from client(), so it goes before the base class tears its own parts
        // down.
        outbox.reset();
        MachineClientTest::TearDown();
    }
    // The context carries bare pointers to the clock and the outbox. Controls built from it are
    // locals of the test body, so they are gone before TearDown resets the outbox.
    MachineControlContext context() { return {client(), &clock, outbox.get()}; }
    // Looks through all descendants by object name and gives null when there is no match. Most
    // callers dereference the result directly, so a renamed part crashes the test instead of
    // failing an expectation.
    template <class W> static W* part(QWidget* control, const QString& name) { return control->findChild<W*>(name); }

    QTemporaryDir dir;
    ManualClock clock;
    std::unique_ptr<ErrorOutbox> outbox;
};

} // namespace

// Walks the whole path: icon, explanation, typed name, request, then connecting again. The typed
// name matches in composed or decomposed form, while a trailing space, a different case or a
// missing accent keeps the button disabled.
TEST_F(MachineControlsTest, DisconnectNeedsTheNameTypedExactlyInAnyUnicodeForm)
{
    const QString name = QString::fromUtf8("Caf\xC3\xA9"); // precomposed é
    int reloads = 0;
    // The key holds a space on purpose, so that the request path further down shows whether it is
    // percent-encoded. The false says that the machine starts out connected.
    MachineDisconnectControl control(context(), "pc 7", name, false, [&reloads]() -> QCoro::Task<void> {
        ++reloads;
        co_return;
    });
    // isVisible() on the connect button below is true only when its whole parent chain is shown,
    // so the control must really be on screen.
    control.show();
    QSignalSpy confirmations(&control, &MachineConfirmControl::confirmationChanged);
    auto* icon = part<QToolButton>(&control, control.partName("button"));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->accessibleName(), QString::fromUtf8("Disconnect Caf\xC3\xA9"));
    icon->click();
    EXPECT_EQ(control.step(), MachineConfirmControl::Step::explain);
    part<QPushButton>(&control, control.partName("continue"))->click();
    auto* field = part<QLineEdit>(&control, control.partName("field"));
    auto* confirm = part<QPushButton>(&control, control.partName("confirm"));
    EXPECT_EQ(confirm->text(), QString::fromUtf8("Disconnect Caf\xC3\xA9"));
    struct Case {
        QString typed;
        bool enables;
    } cases[] = {
        {QString::fromUtf8("Cafe\xCC\x81"), true}, // e + combining acute
        {QString::fromUtf8("Caf\xC3\xA9 "), false},
        {QString::fromUtf8("caf\xC3\xA9"), false},
        {QStringLiteral("Cafe"), false},
        {name, true},
    };
    // One field is retyped through all the cases, so the button has to switch off again after a
    // match as well as on: true, false, false, false, true.
    for (const Case& c : cases) {
        field->setText(c.typed);
        EXPECT_EQ(confirm->isEnabled(), c.enables) << c.typed.toStdString();
    }

    server().routeJson("POST", "/api/home/machines/pc 7/connection",
                       QJsonObject{{"ok", true}, {"machine", QJsonObject{{"key", "pc 7"}, {"disconnected", true}}}});
    // Confirms with the decomposed spelling, which proves that the match holds for the press
    // itself and not only for the enabled state.
    field->setText(QString::fromUtf8("Cafe\xCC\x81"));
    confirm->click();
    // Counts on the click having set busy before it returns; otherwise this wait could pass before
    // the request has gone out.
    ASSERT_TRUE(test::waitUntil([&] { return !control.busy(); }));
    // The route was registered with a plain space, but the raw path must carry %20.
    EXPECT_EQ(server().requests().last().rawPathAndQuery, "/api/home/machines/pc%207/connection");
    EXPECT_EQ(server().requests().last().body, R"({"connected":false})");
    EXPECT_TRUE(control.disconnected());
    EXPECT_EQ(control.step(), MachineConfirmControl::Step::closed);
    EXPECT_EQ(reloads, 1);
    // The last signal has to carry false, because the panel closed after the answer.
    EXPECT_EQ(confirmations.last().first().toBool(), false);

    // Connect goes at once, with no confirmation.
    auto* connectButton = control.findChild<QPushButton*>("machine-connect-pc 7");
    ASSERT_TRUE(connectButton && connectButton->isVisible());
    // This answer has no "machine" object, unlike the one before, and a bare "ok" is still enough
    // for the control to count as connected.
    server().routeJson("POST", "/api/home/machines/pc 7/connection", QJsonObject{{"ok", true}});
    connectButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return !control.busy() && !control.disconnected(); }));
    EXPECT_EQ(server().requests().last().body, R"({"connected":true})");
    EXPECT_EQ(reloads, 2);
}

// Calls changeConnection directly, which skips the typed confirmation, so that only the handling
// of the answer is under test.
TEST_F(MachineControlsTest, RefusedAndWronglyShapedConnectionAnswers)
{
    // A refusal without "error" shows the control's own sentence; one with "error" shows the
    // server's words unchanged.
    struct Case {
        QJsonObject answer;
        QString shown;
    } cases[] = {
        {{{"ok", false}}, "The connection could not be updated."},
        {{{"ok", false}, {"error", "The machine is being removed."}}, "The machine is being removed."},
    };
    // The server keeps its hit count across the loop, so the expected number of reports grows with
    // each case: 1, then 2.
    int reports = 0;
    for (const Case& c : cases) {
        // Starts disconnected and asks to connect, so a control that changed its state before
        // reading the answer would be caught by the disconnected() check.
        MachineDisconnectControl control(context(), "pc-7", "PC", true, {});
        server().routeJson("POST", "/api/home/machines/pc-7/connection", c.answer);
        control.changeConnection(true);
        ASSERT_TRUE(test::waitUntil([&] { return !control.busy(); }));
        EXPECT_EQ(control.error(), c.shown);
        EXPECT_TRUE(control.disconnected()) << "a failure changes nothing";
        ++reports;
        // The report is a request of its own, so the end of busy() does not prove that it has
        // arrived.
        ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == reports; }));
        const QJsonObject report = server().requestsTo("/api/app-log").last().json().toObject();
        EXPECT_EQ(report.value("kind"), "machine_connection_error");
        // The detail joins the machine key and the shown text, for example "pc-7: The machine is
        // being removed."
        EXPECT_EQ(report.value("detail").toString(), "pc-7: " + c.shown);
    }
    // An answer without "ok" is the client's decoding error, not the refusal text.
    MachineDisconnectControl control(context(), "pc-7", "PC", true, {});
    server().routeJson("POST", "/api/home/machines/pc-7/connection", QJsonObject{{"error", "x"}});
    control.changeConnection(true);
    ASSERT_TRUE(test::waitUntil([&] { return !control.busy(); }));
    // Stops here when there is no error, because the next two lines dereference the optional.
    ASSERT_TRUE(control.error());
    EXPECT_NE(*control.error(), "The connection could not be updated.");
    // The "error" text of an answer without "ok" must not reach the user as if it were a proper
    // refusal.
    EXPECT_NE(*control.error(), "x");
}

// The press sends one post and each of the 18 waits is followed by another, which makes 19 posts
// before the block gives up.
TEST_F(MachineControlsTest, ReconnectFollowsRestartingEighteenTimesThenGivesUp)
{
    int posts = 0;
    server().route("POST", "/api/home/machines/render/reconnect", [&posts](const homesim::SimRequest&) {
        ++posts;
        return SimResponse::json(QJsonObject{{"ok", true}, {"state", "restarting"}});
    });
    MachineOfflineReconnect block(context(), "render", "Render node", QStringLiteral("It stopped answering."), {});
    EXPECT_EQ(block.reasonText(), "It stopped answering.");
    block.findChild<QPushButton*>("machine-reconnect-render")->click();
    for (int n = 1; n <= MachineOfflineReconnect::maxChecks; ++n) {
        // A sleeper on the clock shows that the last answer was read and the next wait has begun.
        // Advancing earlier would move the time while nobody is waiting, and the run could then
        // stay asleep.
        ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 1; })) << n;
        // The 18 is written out, so a change of maxChecks has to be made here as well.
        EXPECT_EQ(block.status(), QStringLiteral("Restarting the connection to Render node… (%1 of 18)").arg(n));
        // At wait n exactly n posts have gone out: the press makes the first, and each advance
        // leads to one more.
        EXPECT_EQ(posts, n);
        clock.advance(MachineOfflineReconnect::checkIntervalMs);
    }
    // The 18th advance lets post 19 go out. Its answer still says "restarting", but no further
    // wait follows.
    ASSERT_TRUE(test::waitUntil([&] { return !block.checking(); }));
    EXPECT_EQ(block.status(), "Still not connected.");
    EXPECT_EQ(posts, 19);
    // The reconnect posts only: the process's interaction recorder may post
    // its batch of the suite's requests to the same server meanwhile.
    const QList<homesim::SimRequest> reconnects = server().requestsTo("/api/home/machines/render/reconnect");
    ASSERT_EQ(reconnects.size(), 19);
    // Only the first post asks for a reconnect, with an empty object; the later ones carry "check"
    // and ask how it is going.
    EXPECT_EQ(reconnects.first().body, "{}");
    EXPECT_EQ(reconnects.last().body, R"({"check":true})");
}

// None of these answers may count as connected: a missing state, a state in capitals, a refusal,
// and an "online" without "ok".
TEST_F(MachineControlsTest, ReconnectAnswersThatDoNotSayConnected)
{
    // An empty status marks the decoding failure, whose exact wording is left open; only the
    // sentence before it is checked.
    struct Case {
        SimResponse answer;
        QString status;
    } cases[] = {
        {SimResponse::json(QJsonObject{{"ok", true}}), "Still not connected."},
        {SimResponse::json(QJsonObject{{"ok", true}, {"state", "ONLINE"}, {"reason", "The helper is updating."}}), "Still not connected."},
        {SimResponse::json(QJsonObject{{"ok", false}, {"error", "No route to the computer"}}),
         "Could not reconnect Render node: Network error: No route to the computer"},
        {SimResponse::json(QJsonObject{{"state", "online"}}), ""}, // no "ok": a decoding failure
    };
    for (const Case& c : cases) {
        server().script("POST", "/api/home/machines/render/reconnect", c.answer);
        int changed = 0;
        MachineOfflineReconnect block(context(), "render", "Render node", std::nullopt, [&changed]() -> QCoro::Task<void> {
            ++changed;
            co_return;
        });
        block.reconnect();
        // Nobody advances the clock in this test, so an answer that led to another wait would keep
        // checking() true and fail here.
        ASSERT_TRUE(test::waitUntil([&] { return !block.checking(); }));
        if (c.status.isEmpty()) EXPECT_TRUE(block.status().startsWith("Could not reconnect Render node: "));
        else EXPECT_EQ(block.status(), c.status);
        EXPECT_EQ(changed, 0) << "never reported as connected";
    }
    // A reason that comes with the state "offline" replaces the text shown so far, here the
    // fallback used because the block was given no reason.
    server().script("POST", "/api/home/machines/render/reconnect",
                    SimResponse::json(QJsonObject{{"ok", true}, {"state", "offline"}, {"reason", "Its helper is updating."}}));
    MachineOfflineReconnect block(context(), "render", "Render node", std::nullopt, {});
    EXPECT_EQ(block.reasonText(), MachineOfflineReconnect::fallbackReason());
    block.reconnect();
    ASSERT_TRUE(test::waitUntil([&] { return !block.checking(); }));
    EXPECT_EQ(block.reasonText(), "Its helper is updating.");
}

// Checks the closing sentences first, then a removal that stops at the session listing and
// succeeds on a second press.
TEST_F(MachineControlsTest, RemovalSentencesAndAFailedRemoval)
{
    EXPECT_EQ(MachineRemovalControl::resultSentence("Lab", {true, std::nullopt, std::nullopt}), "Lab was removed from Tolvane.");
    // The first value false adds the uninstall advice, and the third adds the Tailscale sentence
    // only when it is exactly "manual_approval". The text "n" does not appear in the result.
    EXPECT_EQ(MachineRemovalControl::resultSentence("Lab", {false, QStringLiteral("n"), QStringLiteral("manual_approval")}),
              "Lab was removed from Tolvane. Uninstall Tolvane on that computer to remove its helper. Ask Tolvane to remove "
              "its Tailscale device and review the approval card.");
    EXPECT_EQ(MachineRemovalControl::resultSentence("Lab", {true, std::nullopt, QStringLiteral("Manual_Approval")}),
              "Lab was removed from Tolvane.");

    // The sessions are asked for before anything is deleted, so this refusal ends the removal
    // although no DELETE route has been set up yet.
    server().routeJson("GET", "/api/home/machines/lab/sessions", QJsonObject{{"ok", false}, {"error", "Listing is down."}});
    QString told;
    MachineRemovalControl control(context(), "lab", "Lab", [&told](QString sentence) -> QCoro::Task<void> {
        told = sentence;
        co_return;
    });
    control.show();
    part<QToolButton>(&control, control.partName("button"))->click();
    part<QPushButton>(&control, control.partName("continue"))->click();
    part<QLineEdit>(&control, control.partName("field"))->setText("Lab ");
    EXPECT_FALSE(part<QPushButton>(&control, control.partName("confirm"))->isEnabled()) << "a trailing space is refused";
    part<QLineEdit>(&control, control.partName("field"))->setText("Lab");
    part<QPushButton>(&control, control.partName("confirm"))->click();
    // Waits for the error as well as for the end of busy, so that a state from before the request
    // cannot pass.
    ASSERT_TRUE(test::waitUntil([&] { return !control.busy() && control.error(); }));
    EXPECT_EQ(control.error(), "Listing is down.");
    EXPECT_EQ(control.step(), MachineConfirmControl::Step::confirm) << "the panel stays open for another try";
    // The callback is for a finished removal only; a failure is shown in the control itself.
    EXPECT_TRUE(told.isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 1; }));
    EXPECT_EQ(server().requestsTo("/api/app-log").last().json().toObject().value("kind"), "machine_removal_error");

    server().routeJson("GET", "/api/home/machines/lab/sessions", QJsonObject{{"ok", true}});
    server().routeJson("DELETE", "/api/home/machines/lab", QJsonObject{{"ok", true}, {"pcCleaned", true}});
    // Presses the same button again without retyping, since the panel and the name in its field
    // survived the failure.
    part<QPushButton>(&control, control.partName("confirm"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !control.busy() && control.step() == MachineConfirmControl::Step::closed; }));
    EXPECT_EQ(told, "Lab was removed from Tolvane.");
}
