// The "Cleanup & retention" pane through the main window against the demo
// fleet: turning auto-clean on while the server keeps it off ends with the
// switch off and "Auto-clean off."; Keep posts, reloads and shows "Kept.";
// a delete asks first and Cancel sends nothing; a preview, the tick and
// "Delete 2 helpers" post the digest and the two ids; a failed apply keeps
// the choices and the tick; Open parent hands the parent's address to the
// window's link router.
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/SettingsV2SettingHighlight.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/stores/settings/CleanupRetentionStore.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneKit/views/settings/InlineSettingsError.h"
#include "TolvaneKit/views/settings/cleanup/CleanupPreviewList.h"
#include "TolvaneKit/views/settings/cleanup/CleanupPreviewSection.h"
#include "TolvaneKit/views/settings/cleanup/CleanupRetentionSettingsView.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsV2MacRoot.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/settings/SettingsDesktopTest.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>

namespace tolvane {
namespace {

using homesim::SimResponse;

// Drives the cleanup pane with real mouse clicks and checks each result from two sides: what the
// widgets show, and which requests the simulated server recorded. A test first calls open(), then
// reaches the pane through openPane() or, in the first test, through a settings link. After an
// action it waits with paneIdle() or on a request count before it reads labels, because the store
// works asynchronously. Rows and widgets are mostly looked up afresh by object name, since a
// reload may replace them.
class CleanupRetentionDesktop : public test::SettingsDesktopTest {
protected:
    void open()
    {
        openWindowAndSettings();
    }
    // Pending events run first, so a pane that is just being shown is found. Hidden panes are
    // passed over, and null means that none is on screen yet, which lets tests poll this.
    CleanupRetentionSettingsView* pane() const
    {
        QApplication::processEvents();
        for (auto* p : settings()->findChildren<CleanupRetentionSettingsView*>())
            if (p->isVisible()) return p;
        return nullptr;
    }
    // Null comes back when no pane is visible or when the name and type don't match. Most callers
    // use the result unchecked, so the pane must already be up. Hidden children are found too,
    // which is how a test can ask whether a label went away.
    template <class W> W* in(const QString& name) const { return pane() ? pane()->findChild<W*>(name) : nullptr; }
    // A missing pane counts as not idle. The wait ends at once when neither flag is set, so where
    // work might not have started yet, the tests first wait for the request or the status text and
    // only then call this.
    bool paneIdle() const
    {
        return test::waitUntil([&] { return pane() && !pane()->store()->loading() && !pane()->store()->saving(); });
    }
    void openPane()
    {
        ASSERT_TRUE(test::openSettingsTab(settings(), "sessions", "cleanup-retention"));
        ASSERT_TRUE(paneIdle());
    }
    /// The review row's button `name` for the helper `agentId`.
    QPushButton* rowButton(const QString& agentId, const char* name) const
    {
        // The colon makes the whole last part of the row id match: "helper-api-audit" fits an id
        // ending in ":helper-api-audit", while "audit" alone would not. The pane must be open, as
        // pane() is used without a null check.
        for (QWidget* row : pane()->findChildren<QWidget*>("cleanup-review-row"))
            if (row->property("rowId").toString().endsWith(QLatin1Char(':') + agentId))
                return row->findChild<QPushButton*>(QString::fromLatin1(name));
        return nullptr;
    }
    // Null while the row isn't there. Keep reloads the list, so its test polls this and checks for
    // null before it reads the text.
    QLabel* rowStatus(const QString& agentId) const
    {
        for (QWidget* row : pane()->findChildren<QWidget*>("cleanup-review-row"))
            if (row->property("rowId").toString().endsWith(QLatin1Char(':') + agentId))
                return row->findChild<QLabel*>("cleanup-row-status");
        return nullptr;
    }
    void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button);
        // Qt ignores a click on a disabled button, so this stops here with the button's text
        // instead of letting a later check fail for an unclear reason.
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        // Walks up to the nearest enclosing scroll area and brings the button into view before the
        // click. Buttons with no scroll area above them, such as those of a plain dialog, are
        // clicked where they are.
        for (QWidget* up = button->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                area->ensureWidgetVisible(button);
                break;
            }
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QApplication::processEvents();
    }
    // Waits for a visible box, so one that was already dismissed isn't returned by the second
    // delete. On a timeout the result is null and callers must assert it. This relies on the click
    // returning while the box is still open.
    QMessageBox* confirmation() const
    {
        QMessageBox* box = nullptr;
        test::waitUntil([&] {
            for (auto* b : settings()->findChildren<QMessageBox*>("cleanup-delete-confirmation"))
                if (b->isVisible()) box = b;
            return box != nullptr;
        });
        return box;
    }
    // The bodies of the requests recorded for a path, as objects. A body that isn't a JSON object
    // becomes an empty object, so a comparison with the expected fields fails rather than the
    // parse.
    QList<QJsonObject> posted(const char* path)
    {
        QList<QJsonObject> out;
        for (const auto& r : server().requestsTo(QString::fromLatin1(path))) out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }
    static void screen(QWidget* widget, const QString& name)
    {
        // Without this variable no picture is written and the tests run the same. With it, the
        // whole top-level window of the widget is saved, not only the widget.
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QApplication::processEvents();
        QDir().mkpath(screens);
        widget->window()->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

};

} // namespace

TEST_F(CleanupRetentionDesktop, ALinkLightsThePolicyAndControlsWaitForTheFirstLoad)
{
    // The delay holds the pane in its loading state long enough for the checks below. Seven days
    // differs from the 1 that the spin box shows before the answer, so the later check for 7
    // proves that the server's value arrived.
    server().script("GET", "/api/home/cleanup-policy",
                    SimResponse::json(QJsonObject{{"policy", QJsonObject{{"retentionDays", 7}}}}).withDelay(400));
    open();
    ASSERT_TRUE(settings()->openURL(QUrl("tolvane://settings/sessions/cleanup-retention?setting=sessions.cleanup.policy")));
    ASSERT_TRUE(test::waitUntil([&] { return pane() != nullptr; }));
    EXPECT_TRUE(in<QLabel>("cleanup-loading")->isVisible());
    EXPECT_EQ(in<QLabel>("cleanup-loading")->text(), QStringLiteral("Loading cleanup settings\u2026"));
    EXPECT_FALSE(in<AccentSwitch>("cleanup-auto-apply")->isEnabled());
    EXPECT_FALSE(in<QPushButton>("cleanup-save-retention")->isEnabled());
    EXPECT_EQ(in<QSpinBox>("cleanup-retention-days")->value(), 1);
    // Each active mark adds 1 to the sum. The marks carry the setting id from the link as their
    // object name, and they are counted while the controls are still disabled, so the highlight
    // must not depend on the load.
    int lit = 0;
    for (auto* mark : settings()->findChildren<SettingsV2SettingHighlight*>("sessions.cleanup.policy")) lit += mark->active();
    EXPECT_EQ(lit, 2) << "the switch and Save retention";
    ASSERT_TRUE(paneIdle());
    EXPECT_FALSE(in<QLabel>("cleanup-loading")->isVisible());
    EXPECT_TRUE(in<AccentSwitch>("cleanup-auto-apply")->isEnabled());
    EXPECT_EQ(in<QSpinBox>("cleanup-retention-days")->value(), 7);
    screen(settings(), "settings-cleanup");
}

TEST_F(CleanupRetentionDesktop, TurningAutoCleanOnWhileTheServerKeepsItOffShowsOff)
{
    open();
    openPane();
    auto* toggle = in<AccentSwitch>("cleanup-auto-apply");
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->trackRect().center());
    EXPECT_FALSE(toggle->isOn()) << "the switch shows the saved policy until the server answers";
    ASSERT_TRUE(paneIdle());
    // The raw body is compared, so the post may hold only the changed field: a retentionDays sent
    // along would fail here.
    EXPECT_EQ(server().requestsTo("/api/home/cleanup-policy").last().body, R"({"autoApply":true})");
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(in<QLabel>("cleanup-status")->text(), "Auto-clean off.");
}

TEST_F(CleanupRetentionDesktop, KeepPostsReloadsAndShowsKeptAndDeleteAsksFirst)
{
    open();
    openPane();
    EXPECT_EQ(in<QLabel>("cleanup-review-heading")->text(), "Needs your review (3)");
    EXPECT_FALSE(rowButton("helper-bench-run", "cleanup-delete-now")->isEnabled()) << "a running helper";
    EXPECT_FALSE(rowButton("helper-release-notes", "cleanup-keep")->isEnabled());
    EXPECT_EQ(rowButton("helper-release-notes", "cleanup-keep")->text(), "Kept");
    // Opening the pane has already read the preview, so the count is taken as a base. One more
    // than the base after Keep means exactly one reload.
    const int previews = server().hitCount("/api/home/agents/cleanup-preview");
    click(rowButton("helper-api-audit", "cleanup-keep"));
    ASSERT_TRUE(paneIdle());
    ASSERT_EQ(posted("/api/home/agents/keep").size(), 1);
    EXPECT_EQ(posted("/api/home/agents/keep").first().value("id"), "helper-api-audit");
    EXPECT_EQ(server().hitCount("/api/home/agents/cleanup-preview"), previews + 1) << "reloaded";
    ASSERT_TRUE(test::waitUntil([&] { return rowStatus("helper-api-audit") && rowStatus("helper-api-audit")->text() == "Kept."; }));
    EXPECT_EQ(rowButton("helper-api-audit", "cleanup-keep")->text(), "Kept");

    click(rowButton("helper-api-audit", "cleanup-delete-now"));
    QMessageBox* box = confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Delete this saved conversation?");
    click(box->findChild<QPushButton*>("cleanup-delete-cancel"));
    // The condition is never true, so this simply lets 200 ms of events pass. Without it a count
    // of 0 would prove little, as a wrongly sent delete might not have reached the server yet.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(server().hitCount("/api/home/delete-saved"), 0) << "Cancel sends nothing";
    // Cancel must also clear the row that the store holds for deletion, so that the next delete
    // starts afresh.
    EXPECT_FALSE(pane()->store()->deleteRow());

    click(rowButton("helper-api-audit", "cleanup-delete-now"));
    box = confirmation();
    ASSERT_TRUE(box);
    click(box->findChild<QPushButton*>("cleanup-delete-confirm"));
    // The request is awaited first because the store could still look idle right after the click.
    // Then paneIdle() covers the rest of the work before the heading is read.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/delete-saved") == 1; }));
    ASSERT_TRUE(paneIdle());
    EXPECT_EQ(posted("/api/home/delete-saved").first(),
              (QJsonObject{{"machine", "studio"}, {"cli", "gemini"}, {"id", "helper-api-audit"}}));
    // Keep left its row in the list, where Delete was then clicked, so only the delete lowers the
    // count: 3 - 1 = 2.
    EXPECT_EQ(in<QLabel>("cleanup-review-heading")->text(), "Needs your review (2)");
}

TEST_F(CleanupRetentionDesktop, PreviewTickAndDeleteTwoHelpersPostsTheDigestAndTheIds)
{
    open();
    openPane();
    click(in<QPushButton>("cleanup-preview"));
    ASSERT_TRUE(paneIdle());
    EXPECT_EQ(in<QLabel>("cleanup-status")->text(), "Preview ready. Nothing is deleted until you confirm.");
    auto* apply = in<TNPillButton>("cleanup-apply");
    EXPECT_EQ(apply->text(), "Delete 2 helpers");
    EXPECT_FALSE(apply->isEnabled()) << "not before the confirmation";
    EXPECT_EQ(in<QLabel>("cleanup-counts")->text(),
              QStringLiteral("All helpers: 5 \u00b7 Set to Delete: 2 \u00b7 Needs review: 1 \u00b7 Earlier sessions matched by title: 1"));
    // The full digest is taken from the store as the common reference: the label shows its first
    // 16 characters and an ellipsis, while the apply request further down must carry all of it.
    const QString digest = pane()->store()->report()->approvalDigest;
    EXPECT_EQ(in<QLabel>("cleanup-digest")->text(), QStringLiteral("Approval digest ") + digest.left(16) + QStringLiteral("\u2026"));
    click(in<QCheckBox>("cleanup-confirm"));
    EXPECT_TRUE(apply->isEnabled());
    screen(settings(), "settings-cleanup-preview");

    // A failed apply keeps the choices and the tick.
    auto* rows = in<QListView>("cleanup-preview-rows");
    // The row is found by its id, so the test doesn't depend on the order of the list. The index
    // is reused after the failed apply, which works only while the model keeps its rows in place.
    QModelIndex first;
    for (int i = 0; i < rows->model()->rowCount(); ++i)
        if (rows->model()->index(i, 0).data(CleanupPreviewModel::IdRole).toString() == "studio:codex:helper-flaky-upload")
            first = rows->model()->index(i, 0);
    ASSERT_TRUE(first.isValid());
    rows->scrollTo(first);
    // The two choices are painted by the delegate and aren't widgets, so the click needs a
    // computed rectangle. visualRect() is in viewport coordinates, hence the click on viewport(),
    // and the row must be scrolled into view first. Here false picks the segment that leaves the
    // helper out, true the one that deletes it.
    const QRect skip = CleanupPreviewDelegate::segmentRect(rows->visualRect(first), false);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, skip.center());
    EXPECT_FALSE(first.data(CleanupPreviewModel::ChoiceRole).toBool());
    EXPECT_EQ(apply->text(), "Delete 1 helper");
    // The scripted error answers one apply only; the second click below reaches the demo server's
    // normal reply.
    server().script("POST", "/api/home/supervisor/orchestration-cleanup-apply", SimResponse::error(500, "disk full"));
    click(apply);
    ASSERT_TRUE(paneIdle());
    auto* error = in<InlineSettingsError>("cleanup-inline-error");
    ASSERT_TRUE(error->isVisible());
    EXPECT_TRUE(error->message().startsWith("Not applied: ")) << error->message().toStdString();
    EXPECT_TRUE(in<QCheckBox>("cleanup-confirm")->isChecked());
    EXPECT_FALSE(first.data(CleanupPreviewModel::ChoiceRole).toBool());

    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      CleanupPreviewDelegate::segmentRect(rows->visualRect(first), true).center());
    EXPECT_EQ(apply->text(), "Delete 2 helpers");
    // No new tick is needed, because the failed apply left it set and changing a choice didn't
    // clear it.
    click(apply);
    ASSERT_TRUE(test::waitUntil([&] { return in<QLabel>("cleanup-status")->text().startsWith("Done: "); }));
    ASSERT_TRUE(paneIdle());
    // The failed attempt was recorded too, so last() picks the successful one.
    const QJsonObject body = posted("/api/home/supervisor/orchestration-cleanup-apply").last();
    EXPECT_EQ(body.value("approvalDigest").toString(), digest);
    // The array comparison depends on order, and each id is the full machine, CLI and helper form,
    // not the bare helper id.
    EXPECT_EQ(body.value("ids").toArray(), (QJsonArray{"studio:claude:helper-rename-keys", "studio:codex:helper-flaky-upload"}));
    EXPECT_TRUE(in<QLabel>("cleanup-status")->text().startsWith("Done: 2 deleted, 0 skipped. Receipt: cleanup-"));
    // Unlike the failure, a success uses up the confirmation and leaves nothing chosen, so another
    // delete needs new choices and a new tick.
    EXPECT_FALSE(in<QCheckBox>("cleanup-confirm")->isChecked());
    EXPECT_EQ(in<TNPillButton>("cleanup-apply")->text(), "Delete 0 helpers");
}

TEST_F(CleanupRetentionDesktop, OpenParentHandsTheParentAddressToTheWindowsRouter)
{
    open();
    openPane();
    click(rowButton("helper-api-audit", "cleanup-open-parent"));
    TolvaneLinkRouter* taken = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // The window may hold more than one router; the one with a browser is the one that
        // accepted the link.
        for (auto* router : window->findChildren<TolvaneLinkRouter*>())
            if (router->browser()) taken = router;
        return taken != nullptr;
    }));
    const QUrlQuery query(taken->browser()->url);
    EXPECT_EQ(query.queryItemValue("openChat"), "1");
    EXPECT_EQ(query.queryItemValue("id"), "conv-api");
    // Full decoding compares the title as plain text, with no percent escape left for its space.
    EXPECT_EQ(query.queryItemValue("title", QUrl::FullyDecoded), "Parent conversation");
    EXPECT_FALSE(rowStatus("helper-api-audit")->isVisible()) << "no failure text when the router took it";
    // Both counts are zero or more, so a sum of 0 shows that neither a delete nor a keep was sent.
    EXPECT_EQ(server().hitCount("/api/home/delete-saved") + server().hitCount("/api/home/agents/keep"), 0);
}

} // namespace tolvane
