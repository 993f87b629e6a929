/*
 * Runs the cleanup settings pane against a simulated home server and checks what its review rows
 * and preview list show and allow. The server's answers have to be in place before makePane(),
 * because the pane loads by itself and no test asks it to. After that a test waits with idle()
 * until the store is neither loading nor saving, and only then looks up the pane's widgets by
 * object name. The first two tests replace the preview answer, while the last one works on the
 * demo data.
 */
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/settings/CleanupRetentionStore.h"
#include "TolvaneKit/views/settings/cleanup/CleanupPreviewList.h"
#include "TolvaneKit/views/settings/cleanup/CleanupPreviewSection.h"
#include "TolvaneKit/views/settings/cleanup/CleanupRetentionSettingsView.h"
#include "TolvaneKit/views/settings/cleanup/CleanupReviewSection.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "homesim/demo/ChecksCleanupDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace tolvane;
using homesim::SimResponse;

namespace {

class CleanupRetentionViews : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the installers below already use server().
        HomesimTest::SetUp();
        // Hands each demo handler back unchanged, so the demo routes answer without a wrapper
        // around them.
        const auto open = [](homesim::DemoHandler h) { return h; };
        homesim::installDraftsDemo(server(), open);
        homesim::installChecksCleanupDemo(server(), open);
    }
    // Without an argument the router provider is empty, which is the case of a device that cannot
    // open a parent conversation. The fixture keeps the pane; the returned pointer ends with it or
    // with the next makePane().
    CleanupRetentionSettingsView* makePane(CleanupReviewSection::RouterProvider router = {})
    {
        auto* store = new CleanupRetentionStore(
            APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false), nullptr);
        pane = std::make_unique<CleanupRetentionSettingsView>(store, std::move(router));
        pane->resize(760, 2400);
        pane->show();
        return pane.get();
    }
    bool idle() const
    {
        return test::waitUntil([&] { return !pane->store()->loading() && !pane->store()->saving(); });
    }
    QWidget* reviewRow(const QString& agentId) const
    {
        QApplication::processEvents(); // rows added to a shown pane appear with the next pass of events
        for (QWidget* row : pane->findChildren<QWidget*>("cleanup-review-row"))
            if (row->property("rowId").toString().endsWith(QLatin1Char(':') + agentId)) return row;
        return nullptr;
    }
    // As a member of the derived fixture it is destroyed before the members of the base class.
    std::unique_ptr<CleanupRetentionSettingsView> pane;
};

TEST_F(CleanupRetentionViews, ReviewRowsOfferOnlyWhatEachHelperAllows)
{
    server().route("POST", "/api/home/agents/cleanup-preview", [](const homesim::SimRequest&) {
        // The two entries differ on purpose. The first has neither title nor parent and may be
        // deleted; the second has markup in its title, a parent, and "Supported" with a capital,
        // which must not count as permission to delete.
        const QJsonArray queue{
            QJsonObject{{"machine", "m"}, {"cli", "c"}, {"id", "untitled"}, {"providerDelete", "supported"}},
            QJsonObject{{"machine", "m"}, {"cli", "c"}, {"id", "other-cli"}, {"title", "<b>Not bold</b>"},
                        {"providerDelete", "Supported"}, {"reason", "Held for review."},
                        {"parent", QJsonObject{{"machine", "m"}, {"cli", "c"}, {"id", "p"}}}},
        };
        return SimResponse::json(QJsonObject{{"approvalDigest", "d"}, {"registry", QJsonArray{}}, {"reviewQueue", queue}});
    });
    makePane();
    ASSERT_TRUE(idle());
    QWidget* untitled = reviewRow("untitled");
    ASSERT_TRUE(untitled);
    // findChildren() lists the labels of a row in the order they were added, so these checks rely
    // on the title being the first one.
    EXPECT_EQ(untitled->findChildren<QLabel*>().first()->text(), "untitled") << "the agent id stands in for the title";
    EXPECT_TRUE(untitled->findChild<QPushButton*>("cleanup-delete-now")->isEnabled());
    // The button exists in every row and is hidden where the entry names no parent, so the lookup
    // itself does not return null.
    EXPECT_FALSE(untitled->findChild<QPushButton*>("cleanup-open-parent")->isVisible()) << "no parent, no button";
    QWidget* other = reviewRow("other-cli");
    ASSERT_TRUE(other);
    QLabel* title = other->findChildren<QLabel*>().first();
    EXPECT_EQ(title->textFormat(), Qt::PlainText) << "server texts are plain text";
    EXPECT_EQ(title->text(), "<b>Not bold</b>");
    EXPECT_FALSE(other->findChild<QPushButton*>("cleanup-delete-now")->isEnabled()) << "only exactly \"supported\"";

    // Open parent without a router (or one that declines) says so under the row.
    QTest::mouseClick(other->findChild<QPushButton*>("cleanup-open-parent"), Qt::LeftButton);
    QLabel* status = other->findChild<QLabel*>("cleanup-row-status");
    ASSERT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), "Parent conversation could not open on this device.");
    // Neither showing the rows nor pressing Open parent may keep or delete a helper.
    EXPECT_EQ(server().hitCount("/api/home/agents/keep") + server().hitCount("/api/home/delete-saved"), 0);
}

TEST_F(CleanupRetentionViews, AnEmptyQueueAndAnEmptyPreviewSayWhatTheyHold)
{
    server().route("POST", "/api/home/agents/cleanup-preview", [](const homesim::SimRequest&) {
        // The answer has no reviewQueue key at all, and the pane has to read that as an empty
        // queue.
        return SimResponse::json(QJsonObject{{"approvalDigest", "abc"}, {"registry", QJsonArray{}}});
    });
    makePane();
    ASSERT_TRUE(idle());
    EXPECT_EQ(pane->findChild<QLabel*>("cleanup-review-heading")->text(), "Needs your review (0)");
    EXPECT_TRUE(pane->findChild<QLabel*>("cleanup-review-empty")->isVisible());
    EXPECT_EQ(pane->findChild<QLabel*>("cleanup-counts")->text(),
              QStringLiteral("All helpers: 0 \u00b7 Set to Delete: 0 \u00b7 Needs review: 0 \u00b7 Earlier sessions matched by title: 0"));
    EXPECT_FALSE(pane->findChild<QListView*>("cleanup-preview-rows")->isVisible());
    auto* apply = pane->findChild<TNPillButton*>("cleanup-apply");
    EXPECT_EQ(apply->text(), "Delete 0 helpers");
    // With nothing set to delete the button still states its count but cannot be pressed.
    EXPECT_FALSE(apply->isEnabled());
    // The ellipsis is added even to this three-letter digest.
    EXPECT_EQ(pane->findChild<QLabel*>("cleanup-digest")->text(), QStringLiteral("Approval digest abc\u2026"));
    EXPECT_TRUE(pane->findChild<QLabel*>("cleanup-first-notice")->isVisible());
}

TEST_F(CleanupRetentionViews, ChangingOneChoiceRepaintsOneRow)
{
    makePane();
    ASSERT_TRUE(idle());
    auto* rows = pane->findChild<QListView*>("cleanup-preview-rows");
    ASSERT_TRUE(rows->isVisible());
    auto* delegate = pane->previewSection()->rowsDelegate();
    QModelIndex row;
    for (int i = 0; i < rows->model()->rowCount(); ++i)
        if (rows->model()->index(i, 0).data(CleanupPreviewModel::IdRole).toString() == "studio:codex:helper-flaky-upload")
            row = rows->model()->index(i, 0);
    ASSERT_TRUE(row.isValid());
    ASSERT_TRUE(row.data(CleanupPreviewModel::EditableRole).toBool());
    // Rows outside the viewport are not painted, so the row has to be on screen for its repaint to
    // be counted.
    rows->scrollTo(row);
    QTest::qWait(100);
    // Taken after the first paints and the scrolling have died down. The second wait proves the
    // number is stable; otherwise a late paint could pass for the one expected below.
    const qint64 settled = delegate->paintCount();
    ASSERT_GT(settled, 1) << "several rows are on screen";
    QTest::qWait(50);
    ASSERT_EQ(delegate->paintCount(), settled) << "nothing is drawn while nothing changes";
    // What a press on the row's "Skip this time" segment does.
    ASSERT_TRUE(rows->model()->setData(row, false, CleanupPreviewModel::ChoiceRole));
    QTest::qWait(100);
    // The index is a plain QModelIndex and still usable here because the change touched the row's
    // data and did not rebuild the rows.
    EXPECT_FALSE(row.data(CleanupPreviewModel::ChoiceRole).toBool());
    // Refreshing the whole list would add one paint for each row on screen, not a single one.
    EXPECT_EQ(delegate->paintCount() - settled, 1) << "only the changed row is drawn again";
    // The button's count follows the changed choice, and one helper takes the singular.
    EXPECT_EQ(pane->findChild<TNPillButton*>("cleanup-apply")->text(), "Delete 1 helper");
}

} // namespace
