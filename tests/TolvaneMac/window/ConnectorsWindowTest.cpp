// The connectors sheet in the main window over the demo fleet, as the owner
// reaches it: a conversation's "+" → "Connectors" lists Drive, Gmail,
// Calendar and the demo MCP servers; typing "gm" keeps Gmail; an MCP load
// error stands above the rows shown before; opening a row shows its tools;
// "Done" closes the sheet.
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/components/filterable/FilterableRowsView.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/stores/connectors/ConnectorsStore.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/views/composer/ComposerPlusMenu.h"
#include "TolvaneKit/views/connectors/ConnectorToolModel.h"
#include "TolvaneKit/views/connectors/ConnectorToolsDetailView.h"
#include "TolvaneKit/views/connectors/ConnectorsSheet.h"
#include "TolvaneKit/views/connectors/GoogleConnectorRow.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/attachments/MacAttachmentSources.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/MacSessionConversationComposerDock.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/window/ConversationTabSupport.h"
#include "tests/support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// openSheet passes this target to selectChatTab together with the conversation's title, so the
// target and that title have to be changed together.
const SessionConversationTarget kConnectorsChat{QStringLiteral("server"), QStringLiteral("codex"),
                                                QStringLiteral("7c2e9d40-release-24")};

// Runs the whole app with a real main window, so the sheet is reached by clicks and not built by
// hand. The conversation workspaces live in a registry shared by the process, which is why SetUp
// and TearDown both handle it.
class ConnectorsWindow : public test::AppShellTest {
protected:
    // The factory is installed before openSheet builds the app, so the conversation stores made
    // for the chat tab take their time from the fixture's clock.
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    // The window goes first, because its views use stores that the registry holds. The shared
    // factory is then cleared as well: it carries a pointer to this fixture's clock and would
    // otherwise outlive it into the next test.
    void TearDown() override
    {
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        AppShellTest::TearDown();
    }
    /// "+" → "Connectors" in the chat's composer; the sheet once its first load is shown.
    ConnectorsSheet* openSheet()
    {
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        // The fleet is loaded to the end before the window exists, so the tab selection below does
        // not race with the machine list.
        test::runTask(context->machines().refresh());
        window = test::shownMainWindow(*app);
        MacSessionConversationView* view = test::selectChatTab(*window, kConnectorsChat, QStringLiteral("Cut the 2.4 release"));
        if (!view) return nullptr;
        // Each step that finds nothing returns null instead of asserting, since a gtest ASSERT
        // cannot be used in a function that returns a value. The caller asserts on the pointer.
        auto* plus = view->dock()->composerCard()->findChild<MacAttachmentSources*>();
        if (!plus) return nullptr;
        QTest::mouseClick(plus, Qt::LeftButton);
        if (!plus->plusMenu() || !plus->plusMenu()->showsExtra()) return nullptr;
        auto* row = plus->plusMenu()->extraRow()->findChild<QAbstractButton*>();
        if (!row) return nullptr;
        QTest::mouseClick(row, Qt::LeftButton);
        ConnectorsSheet* sheet = nullptr;
        // The sheet is looked up anew on each round, because it need not exist yet when the click
        // returns.
        test::waitUntil([&] {
            sheet = window->findChild<ConnectorsSheet*>();
            return sheet && sheet->isVisible() && settled(sheet);
        });
        return sheet;
    }
    // True once no load is running and the list widget has taken over what the store holds. The
    // store can finish before the list is updated, hence the comparison of items; it also fixes
    // the order, Google connectors before MCP ones. Events are processed first so that queued
    // updates count.
    static bool settled(ConnectorsSheet* sheet)
    {
        QApplication::processEvents();
        const ConnectorsStore& store = sheet->store();
        return store.loaded() && !store.loading() && !store.loadingGoogleTools()
            && sheet->list()->items() == store.googleConnectors() + store.mcpConnectors();
    }
    // The ids that pass the current filter, in list order, so comparing them checks the order too.
    static QStringList shownIDs(ConnectorsSheet* sheet)
    {
        QStringList out;
        for (const ConnectorItem& item : sheet->list()->flatItems()) out.append(item.id);
        return out;
    }
    // Saves a picture only when TOLVANE_SCREENS_DIR is set; "connector-tools" becomes
    // connector-tools.png in that directory. The result of saving is not checked, so a picture
    // that cannot be written fails no test.
    void screen(QWidget* widget, const QString& name)
    {
        QApplication::processEvents();
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QDir().mkpath(screens);
        widget->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Signs in on its own and tells the demo server how to answer a connector route from now on.
    // The ASSERT leaves only this helper; the test that called it carries on.
    void scriptConnectors(const QString& route, const QString& answer)
    {
        const QByteArray cookie = signInToDemo(QString::fromLatin1(test::kShellDemoPassword));
        ASSERT_EQ(send("POST", QStringLiteral("/api/homesim/connectors/script"),
                       QJsonDocument(QJsonObject{{"route", route}, {"answer", answer}}).toJson(),
                       {{"Cookie", cookie}, {"Content-Type", "application/json"}})
                      .status,
                  200);
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(ConnectorsWindow, PlusConnectorsListsFiltersOpensToolsAndCloses)
{
    ConnectorsSheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    // Closing may hide the dialog or delete it. The QPointer turns null in the second case, so the
    // last check can accept either.
    QPointer<QWidget> dialog(sheet->window());
    EXPECT_GE(dialog->width(), ConnectorsSheet::kMinimumWidth);
    EXPECT_EQ(shownIDs(sheet), (QStringList{"google-drive", "google-gmail", "google-calendar", "mcp-files", "mcp-tracker", "mcp-rack"}));
    screen(dialog, QStringLiteral("connectors-sheet"));

    // The search field has the focus: typing "gm" keeps Gmail alone.
    QLineEdit* field = sheet->list()->searchBar()->field();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Filter connectors"));
    QTest::keyClicks(field, QStringLiteral("gm"));
    QApplication::processEvents();
    EXPECT_EQ(shownIDs(sheet), QStringList{"google-gmail"});
    ASSERT_EQ(sheet->googleRows().size(), 1);
    EXPECT_EQ(sheet->googleRows().first()->connector().title, QStringLiteral("Gmail"));
    // Two backspaces undo the two typed letters. The filter must be empty again before the error
    // step, which looks for MCP rows in the list.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    QApplication::processEvents();
    EXPECT_EQ(shownIDs(sheet).size(), 6);

    // The MCP list fails on Refresh: the error stands above the rows known before.
    scriptConnectors(QStringLiteral("servers"), QStringLiteral("500"));
    QTest::mouseClick(sheet->findChild<TNPillButton*>(QStringLiteral("connectors-refresh")), Qt::LeftButton);
    // settled() alone could already hold before the refresh has begun, so the wait also asks for
    // the error.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->store().error().has_value() && settled(sheet); }));
    FilterableRowsModel* model = sheet->list()->body()->model();
    QListView* list = sheet->list()->body()->view();
    // The block heading the MCP section (scrolled to, as the owner would), then its rows.
    int mcpTop = -1;
    int firstMCPRow = -1;
    // Section index 1 is the MCP section, as Google's comes first with index 0. The first matching
    // row is kept, the later ones are skipped.
    for (int r = 0; r < model->rowCount(); ++r) {
        const FilterableRowsModel::Entry entry = model->entryAt(r);
        if (entry.kind == FilterableRowsModel::Kind::sectionTop && entry.index == 1) mcpTop = r;
        if (firstMCPRow < 0 && model->index(r).data(FilterableRowsModel::IdentifierRole).toString().startsWith(QStringLiteral("connector-row-mcp-")))
            firstMCPRow = r;
    }
    ASSERT_GE(mcpTop, 0);
    // This also catches missing MCP rows: firstMCPRow would still be -1, and no mcpTop of 0 or
    // more is below that.
    EXPECT_LT(mcpTop, firstMCPRow);
    list->scrollTo(model->index(mcpTop));
    SymbolLabel* error = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        error = sheet->findChild<SymbolLabel*>(QStringLiteral("connectors-mcp-error"));
        return error && error->isVisible();
    }));
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("Could not load MCP servers: ")));
    EXPECT_TRUE(shownIDs(sheet).contains(QStringLiteral("mcp-files")));
    screen(dialog, QStringLiteral("connectors-sheet-mcp-error"));

    // Opening the "Issue tracker" row shows its three tools.
    int trackerRow = -1;
    // The row is found by its identifier, so the test does not depend on how many headings or
    // error blocks stand above it.
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r).data(FilterableRowsModel::IdentifierRole).toString() == QStringLiteral("connector-row-mcp-tracker")) trackerRow = r;
    ASSERT_GE(trackerRow, 0);
    list->scrollTo(model->index(trackerRow));
    // visualRect gives viewport coordinates, so the row must be scrolled into view first and the
    // click must go to the viewport, not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(trackerRow)).center());
    // The details are read without waiting, so the click itself must open them. Only the loading
    // of the tools is waited for.
    ConnectorToolsDetailView* details = sheet->openDetails();
    ASSERT_TRUE(details);
    ASSERT_TRUE(test::waitUntil([&] { return details->face() == ConnectorToolsDetailView::Face::listed; }));
    EXPECT_EQ(details->toolModel()->rowCount(), 3);
    EXPECT_EQ(details->toolsHeaderLabel()->text(), QStringLiteral("Tools (3) · Read-only"));
    EXPECT_EQ(details->toolModel()->index(0).data(ConnectorToolModel::TitleRole).toString(), QStringLiteral("Search issues"));
    screen(dialog, QStringLiteral("connector-tools"));

    // "Done" closes the sheet.
    QTest::mouseClick(sheet->findChild<TNPillButton*>(QStringLiteral("connectors-done")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
}

} // namespace
} // namespace tolvane
