// The supervisor's shared views on their own: the approval card by tool, its
// working and error states, the two-step clear of finished cards, and a watch
// card whose status goes stale on the clock without new data.
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/views/supervisor/SupervisorApprovalCardView.h"
#include "TolvaneKit/views/supervisor/SupervisorClearFinishedControl.h"
#include "TolvaneKit/views/supervisor/SupervisorWatchCard.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Builds a card for one tool. The id reappears in the error line's object name, and the machine is
// one that has no friendly name, which the raw id check relies on.
SupervisorApprovalCard viewsCard(const QString& tool, QMap<QString, QString> args = {})
{
    SupervisorApprovalCard card;
    card.id = "apr-1";
    card.tool = tool;
    card.session = SupervisorSession{MachineID("unknown-box"), CLIKind("claude"), "s1"};
    card.args = SupervisorActionArgs(std::move(args));
    return card;
}

TEST(SupervisorViewsTest, ApprovalCardsByTool)
{
    struct Case {
        QString tool;
        QString title;
        QString icon;
    };
    // Tool names are matched by exact case. "Send" is not "send", so it gets the fallback for
    // unknown tools: "Review " plus the name, and the shield icon.
    const QList<Case> cases{
        {"send", "Send message", "paperplane"},           {"resume", "Resume session", "play.circle"},
        {"handoff", "Continue in another CLI", "arrow.triangle.branch"}, {"kill", "End session", "stop.circle"},
        {"create", "Start new session", "plus.circle"},   {"google_cloud", "Paid Google Cloud action", "cloud"},
        {"Send", "Review Send", "checkmark.shield"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.toStdString());
        SupervisorApprovalCardView view(viewsCard(c.tool), false, std::nullopt);
        EXPECT_EQ(SupervisorApprovalCardView::actionTitle(c.tool), c.title);
        EXPECT_EQ(SupervisorApprovalCardView::actionIcon(c.tool), c.icon);
        // Of these tools only kill marks its approve button as destructive.
        EXPECT_EQ(view.approveButton()->property("destructive").toBool(), c.tool == "kill");
    }
}

TEST(SupervisorViewsTest, ApprovalCardShowsTheExactActionWorkAndError)
{
    SupervisorApprovalCardView view(viewsCard("send"), false, std::nullopt);
    // The label is looked up again on each call, so the helper still works if setInputs() replaces
    // it.
    const auto summary = [&] { return view.findChild<QLabel*>("supervisor-approval-summary")->text(); };
    EXPECT_EQ(summary(), "Exact action: {}");
    // The view is not shown in this test, so isVisible() would be false for each child. isHidden()
    // tells whether the child itself was hidden.
    EXPECT_TRUE(view.detailsToggle()->isHidden()) << "no arguments: nothing to disclose";
    EXPECT_TRUE(view.errorLine()->isHidden());
    EXPECT_EQ(view.approveButton()->accessibleName(), "Approve & run");
    QSignalSpy approve(&view, &SupervisorApprovalCardView::approveRequested);
    view.approveButton()->click();
    EXPECT_EQ(approve.count(), 1);

    // Working and error are independent inputs: both buttons are disabled while the error line
    // shows. The summary counts the text, so "hello" gives 5 characters.
    view.setInputs(viewsCard("send", {{"text", "hello"}}), true, QStringLiteral("Session is gone."));
    EXPECT_EQ(summary(), QStringLiteral("Exact action: send 5 characters \u2014 hello"));
    EXPECT_FALSE(view.detailsToggle()->isHidden());
    EXPECT_EQ(view.approveButton()->text(), QStringLiteral("Running\u2026"));
    EXPECT_FALSE(view.approveButton()->isEnabled());
    EXPECT_FALSE(view.denyButton()->isEnabled());
    EXPECT_FALSE(view.errorLine()->isHidden());
    EXPECT_EQ(view.errorLine()->objectName(), "supervisor-approval-error-apr-1");
    EXPECT_EQ(view.errorLine()->text(), "Session is gone.");
    bool namesRawMachine = false;
    for (QLabel* label : view.findChildren<QLabel*>()) namesRawMachine = namesRawMachine || label->text().startsWith(QStringLiteral("unknown-box \u00B7 "));
    EXPECT_TRUE(namesRawMachine) << "a machine the registry does not know shows its raw id";
}

TEST(SupervisorViewsTest, ClearingFinishedCardsTakesTwoSteps)
{
    // With nothing finished the control hides itself, and the first count above 0 brings it back.
    SupervisorClearFinishedControl control(0, false);
    EXPECT_TRUE(control.isHidden());
    control.setInputs(1, false);
    EXPECT_FALSE(control.isHidden());
    EXPECT_EQ(control.findChild<QLabel*>("supervisor-finished-count")->text(), "1 finished approval");
    control.setInputs(2, false);
    EXPECT_EQ(control.clearButton()->text(), "Clear finished (2)");
    QSignalSpy clear(&control, &SupervisorClearFinishedControl::clearRequested);
    control.clearButton()->click();
    EXPECT_TRUE(control.confirming());
    control.cancelButton()->click();
    EXPECT_FALSE(control.confirming());
    // Cancelling leaves the confirmation without emitting the request.
    EXPECT_EQ(clear.count(), 0);
    control.clearButton()->click();
    EXPECT_EQ(control.confirmButton()->text(), "Confirm clearing 2");
    // The second argument marks the clear as running: the confirmation stays open but cannot be
    // pressed twice.
    control.setInputs(2, true);
    EXPECT_FALSE(control.confirmButton()->isEnabled());
    control.setInputs(2, false); // a failed clear leaves the confirmation
    control.confirmButton()->click();
    EXPECT_EQ(clear.count(), 1);
    // Confirming only emits the request. The control stays in its confirmation until a new count
    // arrives.
    EXPECT_TRUE(control.confirming());
    control.setInputs(1, false); // the count changed: back to the button
    EXPECT_FALSE(control.confirming());
}

TEST(SupervisorViewsTest, AWatchCardGoesStaleOnTheClockAndRemovesAfterConfirming)
{
    ManualClock clock;
    SupervisorWatch watch;
    watch.session = SupervisorSession{MachineID("server"), CLIKind("codex"), "w1"};
    watch.enabled = true;
    // The last check is stamped from the same manual clock, so its age starts at zero.
    watch.checkedAt = clock.now().toString(Qt::ISODateWithMs);
    SupervisorWatchCard card(watch, 30, false, clock);
    EXPECT_EQ(card.displayTitle(), "w1");
    EXPECT_EQ(card.statusLine()->text(), "Watching");
    EXPECT_EQ(card.toggleButton()->text(), "Turn watch off");
    EXPECT_EQ(card.toggleButton()->accessibleName(), "Turn watch off for w1");
    // With a 30 second interval this is exactly three intervals, and the card still counts as
    // fresh. At 100 seconds it no longer does.
    clock.advance(90'000);
    EXPECT_EQ(card.statusLine()->text(), "Watching") << "90 s is not yet overdue";
    clock.advance(10'000);
    // No new input was given between the two readings; the card updates itself when the clock
    // moves.
    EXPECT_EQ(card.statusLine()->text(), "Waiting for a fresh check");

    // The check is still 100 seconds old, yet the line speaks of the pause: paused takes
    // precedence over stale.
    watch.pausedAt = "2026-01-01T12:00:00Z";
    card.setInputs(watch, 30, false);
    EXPECT_EQ(card.statusLine()->text(), QStringLiteral("Paused \u2014 waiting for it to come back"));
    // pausedAt stays set, so this shows that a watch turned off takes precedence over a paused
    // one.
    watch.enabled = false;
    // The last argument marks work in progress and disables the toggle, whose label already
    // follows the new state.
    card.setInputs(watch, 30, true);
    EXPECT_EQ(card.statusLine()->text(), "Watch off");
    EXPECT_EQ(card.toggleButton()->text(), "Turn watch on");
    EXPECT_FALSE(card.toggleButton()->isEnabled());

    card.setInputs(watch, 30, false);
    QSignalSpy removed(&card, &SupervisorWatchCard::removeRequested);
    card.removeButton()->click();
    // The first press swaps the remove button for the confirmation and emits nothing.
    EXPECT_TRUE(card.removeButton()->isHidden());
    card.cancelRemoveButton()->click();
    EXPECT_EQ(removed.count(), 0);
    card.removeButton()->click();
    card.confirmRemoveButton()->click();
    EXPECT_EQ(removed.count(), 1);
    // Confirming emits the request once and returns the card to its normal buttons. Taking the
    // card away is left to whoever receives the signal.
    EXPECT_FALSE(card.removeButton()->isHidden());
}

} // namespace
} // namespace tolvane
