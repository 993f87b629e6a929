// The composer's connectors sheet over its own store against the demo fleet
// on the stand-in server: the rows' trailing controls, the filter's
// sections, load failures, the tool details and their failures. With
// TOLVANE_SCREENS_DIR set the sheet is written there as connectors-sheet.png
// and connector-tools.png.
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/components/filterable/FilterableRowsView.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"
#include "TolvaneKit/stores/connectors/ConnectorsStore.h"
#include "TolvaneKit/views/connections/GoogleClientSection.h"
#include "TolvaneKit/views/connectors/ConnectorToolModel.h"
#include "TolvaneKit/views/connectors/ConnectorToolsDetailView.h"
#include "TolvaneKit/views/connectors/ConnectorsSheet.h"
#include "TolvaneKit/views/connectors/GoogleConnectorRow.h"
#include "tests/TolvaneKit/stores/connections/ConnectionsStoreFixture.h"
#include "tests/TolvaneKit/stores/connectors/ConnectorsStoreFixture.h"

#include "support/FakePlatform.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

using namespace tolvane;

namespace {

using Trailing = GoogleConnectorRow::Trailing;

// Uses the id as the title too and leaves the other fields at their defaults, so each test sets
// just the fields its rule reads.
ConnectorItem connectorsTestRow(const QString& id, ConnectorItem::Kind kind, bool connected)
{
    ConnectorItem item;
    item.id = id;
    item.kind = kind;
    item.title = id;
    item.connected = connected;
    return item;
}

// Runs a real sheet against the base fixture's server while sign-in, clipboard and link opening go
// to fakes. Anything that must affect the first load has to be scripted before open(), which
// returns once that load has reached the rows.
class ConnectorsSheetView : public test::ConnectorsStoreFixture {
protected:
    // The sheet was built from the base fixture's client and outbox, so it has to go before the
    // base class takes its own parts down.
    void TearDown() override
    {
        sheet.reset();
        ConnectorsStoreFixture::TearDown();
    }
    // Returns void because ASSERT_TRUE can only be used in a function without a return value.
    void open()
    {
        ConnectorsSheet::Services services;
        services.errors = outbox.get();
        services.webAuth = &webAuth;
        services.clipboard = &clipboard;
        services.opener = &opener;
        // Only counts the filter events. The callback captures the fixture, whose counter is
        // declared before the sheet and so outlives it.
        services.recorder = FilterableRecorder([this](const FilterableFilterEvent&) { ++filterEvents; });
        sheet = std::make_unique<ConnectorsSheet>(client(), services);
        sheet->resize(580, 720);
        sheet->show();
        ASSERT_TRUE(test::waitUntil([&] { return settled(); }));
    }
    /// The first load ended and the sheet's rows follow the store.
    bool settled()
    {
        // The sheet follows the store on a later turn of the event loop, so pending events are run
        // before the two are compared.
        QCoreApplication::processEvents();
        const ConnectorsStore& store = sheet->store();
        // The load flags show that the store is at rest, and the comparisons then show that the
        // sheet has caught up. The order counts: Google connectors come before the MCP ones.
        // Google rows are separate widgets, hence the extra check that their number equals that of
        // the displayed section.
        return store.loaded() && !store.loading() && !store.loadingGoogleTools()
            && sheet->list()->items() == store.googleConnectors() + store.mcpConnectors()
            && sheet->googleRows().size() == sectionRows("google");
    }
    // Returns 0 for a missing section as well as for an empty one, so a test that means "present
    // but empty" must check sectionIDs() too.
    qsizetype sectionRows(const QString& id) const
    {
        for (const auto& s : sheet->list()->displayedSections())
            if (s.id == id) return s.items.size();
        return 0;
    }
    QStringList sectionIDs() const
    {
        QStringList out;
        for (const auto& s : sheet->list()->displayedSections()) out.append(s.id);
        return out;
    }
    // Reads the filtered list across all sections, in display order.
    QStringList shownIDs() const
    {
        QStringList out;
        for (const ConnectorItem& item : sheet->list()->flatItems()) out.append(item.id);
        return out;
    }
    // Returns the first match, hidden or not, and nullptr when there is none. Use shown() where a
    // replaced widget of the same name may still exist.
    template <class T = QWidget> T* find(const QString& name) const { return sheet->findChild<T*>(name); }
    /// Any widget of that name showing (a replaced block lingers hidden until its deferred deletion).
    bool shown(const QString& name) const
    {
        for (QWidget* w : sheet->findChildren<QWidget*>(name))
            if (w->isVisibleTo(sheet.get())) return true;
        return false;
    }
    // Replaces the whole query instead of adding to it, so successive calls in one test are
    // independent. Real key clicks send the text through the field one letter at a time, as a user
    // would.
    void type(const QString& text)
    {
        QLineEdit* field = sheet->list()->searchBar()->field();
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, text);
        QCoreApplication::processEvents();
    }
    // Gives nullptr when the filter has removed the row, so callers assert on the result before
    // using it.
    GoogleConnectorRow* googleRow(const QString& id) const
    {
        for (GoogleConnectorRow* row : sheet->googleRows())
            if (row->connector().id == id) return row;
        return nullptr;
    }
    /// Clicks the painted row of a visible item.
    void clickItem(const QString& id)
    {
        FilterableRowsModel* model = sheet->list()->body()->model();
        const QList<ConnectorItem>& flat = sheet->list()->flatItems();
        for (int row = 0; row < model->rowCount(); ++row) {
            const auto entry = model->entryAt(row);
            // The model also holds entries that are not items, so a model row is not an item
            // number. Only for an item entry is entry.index used as a position in the flat list.
            if (entry.kind == FilterableRowsModel::Kind::item && flat.at(entry.index).id == id) {
                QListView* view = sheet->list()->body()->view();
                // visualRect() is relative to the viewport, so the row is scrolled into view
                // first; otherwise the click could land outside the visible area.
                view->scrollTo(model->index(row));
                const QRect rect = view->visualRect(model->index(row));
                // Item views receive their mouse events on the viewport, not on the view itself.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
                return;
            }
        }
        // Records the failure without leaving the test. openAndSettle() then finds no new details,
        // and the caller's own assertion stops the test.
        ADD_FAILURE() << "no visible row " << id.toStdString();
    }
    ConnectorToolsDetailView* openAndSettle(const QString& id)
    {
        clickItem(id);
        ConnectorToolsDetailView* details = sheet->openDetails();
        if (!details) return nullptr;
        // The result of the wait is ignored on purpose: after a timeout the face is still loading,
        // and the caller's check of the face reports it.
        test::waitUntil([&] { return details->face() != ConnectorToolsDetailView::Face::loading; });
        return details;
    }
    void screen(const QString& name)
    {
        const QString dir = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        // Ordinary runs write no files, and no test depends on a picture having been saved.
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        sheet->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    test::ScriptedWebAuth webAuth;
    test::FakeClipboard clipboard;
    test::FakeURLOpener opener;
    int filterEvents = 0;
    // Declared last so that it is destroyed before the fakes it holds pointers to.
    std::unique_ptr<ConnectorsSheet> sheet;
};

} // namespace

// trailing() decides from the item and four flags alone, so the whole table runs without a widget,
// a store or a server.
TEST(ConnectorRowRules, GoogleTrailingControlTable)
{
    using Status = ConnectorServiceStatus::State;
    struct Case {
        const char* name;
        bool connected;
        bool canConnect;
        std::optional<Status> kind;
        // The flags stand in this order: catalogue failed, catalogue loaded, status failed, client
        // saved.
        GoogleConnectorRow::State state;
        Trailing expected;
    };
    // Connected rows look only at the catalogue, where a failure outranks an earlier load. Other
    // rows put a failed status first, since nothing else about them is certain then. Connect needs
    // both a service that can connect and a saved client; without the client a plain unconnected
    // row shows nothing, while a blocked one still says so.
    const Case cases[] = {
        {"connected, catalogue failed", true, true, Status::connected, {true, true, false, true}, Trailing::catalogRetry},
        {"connected, catalogue loaded", true, true, Status::connected, {false, true, false, true}, Trailing::toolCount},
        {"connected, catalogue not loaded yet", true, true, Status::connected, {false, false, false, true}, Trailing::none},
        {"connected rows ignore a failed status", true, false, Status::connected, {false, true, true, false}, Trailing::toolCount},
        {"not connected, status failed", false, true, Status::notConnected, {false, true, true, true}, Trailing::statusRetry},
        {"status Retry wins over Unavailable", false, false, Status::blocked, {false, false, true, false}, Trailing::statusRetry},
        {"needs access with a client", false, true, Status::needsAccess, {false, true, false, true}, Trailing::connect},
        {"can connect but no client", false, true, Status::notConnected, {false, true, false, false}, Trailing::none},
        {"blocked without a client", false, true, Status::blocked, {false, true, false, false}, Trailing::unavailable},
        {"unavailable, cannot connect", false, false, Status::unavailable, {false, true, false, true}, Trailing::unavailable},
        {"not connected, no status", false, false, std::nullopt, {false, true, false, true}, Trailing::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectorItem item = connectorsTestRow(QStringLiteral("google-drive"), ConnectorItem::Kind::google, c.connected);
        item.canConnectDirectly = c.canConnect;
        item.statusKind = c.kind;
        EXPECT_EQ(GoogleConnectorRow::trailing(item, c.state), c.expected);
    }
}

TEST(ConnectorRowRules, SectionsFollowTheQuery)
{
    ConnectorItem drive = connectorsTestRow(QStringLiteral("google-drive"), ConnectorItem::Kind::google, true);
    drive.title = QStringLiteral("Google Drive");
    // Both Google rows share this address, so a query for it must return the two of them and leave
    // out the MCP row.
    drive.accountEmail = QStringLiteral("owner@example.com");
    ConnectorItem gmail = connectorsTestRow(QStringLiteral("google-gmail"), ConnectorItem::Kind::google, true);
    gmail.title = QStringLiteral("Gmail");
    gmail.accountEmail = QStringLiteral("owner@example.com");
    ConnectorItem files = connectorsTestRow(QStringLiteral("mcp-files"), ConnectorItem::Kind::mcp, true);
    files.title = QStringLiteral("Files");
    files.subtitle = QStringLiteral("Connected · 2 tools");
    const QList<ConnectorItem> google{drive, gmail};
    const QList<ConnectorItem> mcp{files};

    struct Case {
        const char* query;
        QStringList sections;
        QStringList rows;
    };
    // A query of spaces counts as blank. With a real query, sections left without a match are
    // dropped, so "zzzz" yields no sections at all rather than two empty ones.
    const Case cases[] = {
        {"", {"google", "mcp"}, {"google-drive", "google-gmail", "mcp-files"}},
        {"   ", {"google", "mcp"}, {"google-drive", "google-gmail", "mcp-files"}},
        {"gm", {"google"}, {"google-gmail"}},
        {"files", {"mcp"}, {"mcp-files"}},
        // The account address matches Google rows only.
        {"owner@example", {"google"}, {"google-drive", "google-gmail"}},
        {"zzzz", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        QStringList ids;
        QStringList rows;
        for (const auto& s : ConnectorsSheet::sections(google, mcp, QString::fromUtf8(c.query))) {
            ids.append(s.id);
            for (const ConnectorItem& item : s.items) rows.append(item.id);
        }
        EXPECT_EQ(ids, c.sections);
        // Rows are compared as sorted copies, because the order of matches within a section is not
        // what this test fixes. The order of the sections is compared as it stands.
        QStringList expected = c.rows;
        QStringList sortedRows = rows;
        expected.sort();
        sortedRows.sort();
        EXPECT_EQ(sortedRows, expected);
    }
    // Blank: both sections, even an empty one.
    const auto blank = ConnectorsSheet::sections(google, {}, QString());
    // An assertion rather than an expectation, since the next lines read index 1.
    ASSERT_EQ(blank.size(), 2);
    EXPECT_EQ(blank.at(1).title, "External MCP servers");
    EXPECT_TRUE(blank.at(1).items.isEmpty());
}

TEST(ConnectorRowRules, ToolTitlesAndHeader)
{
    ConnectorToolModel model;
    // The three tools cover a missing title, a real title and an empty title. The first and the
    // last must both fall back to the tool's name.
    model.setTools({ConnectorToolItem::make(std::nullopt, QStringLiteral("list_files"), std::nullopt, QString(), std::nullopt),
                    ConnectorToolItem::make(std::nullopt, QStringLiteral("get_issue"), QStringLiteral("Read issue"), QStringLiteral("d"), std::nullopt),
                    ConnectorToolItem::make(std::nullopt, QStringLiteral("raw"), QString(), QString(), std::nullopt)});
    ASSERT_EQ(model.rowCount(), 3);
    // A tool without a title shows its name as the title too.
    EXPECT_EQ(model.index(0).data(ConnectorToolModel::TitleRole).toString(), "list_files");
    EXPECT_EQ(model.index(1).data(ConnectorToolModel::TitleRole).toString(), "Read issue");
    EXPECT_EQ(model.index(2).data(ConnectorToolModel::TitleRole).toString(), "raw");
    // The identifier is built from the name, not from the shown title, so it stays the same when a
    // title is reworded.
    EXPECT_EQ(model.index(1).data(ConnectorToolModel::IdentifierRole).toString(), "connector-tool-get_issue");
    EXPECT_EQ(ConnectorToolsDetailView::toolsHeader(0), "Tools (0) · Read-only");
    EXPECT_EQ(ConnectorToolsDetailView::toolsHeader(1), "Tools (1) · Read-only");
}

TEST_F(ConnectorsSheetView, ListsTheGoogleServicesAndTheDemoServers)
{
    open();
    EXPECT_EQ(sectionIDs(), (QStringList{"google", "mcp"}));
    EXPECT_EQ(shownIDs(), (QStringList{"google-drive", "google-gmail", "google-calendar", "mcp-files", "mcp-tracker", "mcp-rack"}));
    ASSERT_EQ(sheet->googleRows().size(), 3);
    // Connected Drive with the catalogue loaded: its tool count; the demo's
    // Calendar needs access and the client is saved: Connect.
    ASSERT_TRUE(googleRow("google-drive"));
    EXPECT_EQ(googleRow("google-drive")->shownTrailing(), Trailing::toolCount);
    // The expected text is computed from the store's own count, so the demo catalogue can change
    // size. first() is Drive, as the order checked above guarantees.
    EXPECT_EQ(googleRow("google-drive")->pillText(), ConnectorItem::countText(sheet->store().googleConnectors().first().toolCount));
    ASSERT_TRUE(googleRow("google-calendar"));
    EXPECT_EQ(googleRow("google-calendar")->shownTrailing(), Trailing::connect);
    EXPECT_TRUE(find<QWidget>("connector-row-google-gmail"));
    EXPECT_FALSE(shown("connectors-mcp-error"));
    // The client is already saved here, so the section that asks for one must stay away.
    EXPECT_FALSE(shown("google-client-section"));
    screen(QStringLiteral("connectors-sheet"));
}

TEST_F(ConnectorsSheetView, TypingGmKeepsGmailAndANonMatchShowsNoSections)
{
    open();
    type(QStringLiteral("gm"));
    EXPECT_EQ(sectionIDs(), QStringList{"google"});
    EXPECT_EQ(shownIDs(), QStringList{"google-gmail"});
    // The Google row widgets have to follow the filter along with the list's data, which is why
    // their number is checked separately.
    ASSERT_EQ(sheet->googleRows().size(), 1);
    EXPECT_EQ(sheet->googleRows().first()->connector().title, "Gmail");
    type(QStringLiteral("tracker"));
    EXPECT_EQ(shownIDs(), QStringList{"mcp-tracker"});
    EXPECT_TRUE(sheet->googleRows().isEmpty());
    type(QStringLiteral("qqqqzz"));
    EXPECT_TRUE(sectionIDs().isEmpty());
    EXPECT_TRUE(sheet->list()->isShowingEmptyState());
    // Only a lower bound is checked, because the exact number depends on how keystrokes are
    // grouped into filter events.
    EXPECT_GT(filterEvents, 0);
}

TEST_F(ConnectorsSheetView, AnMCPLoadErrorStandsAboveTheRowsShownBefore)
{
    open();
    // Scripted after open(), so three good rows are already there to be kept. The failure serves a
    // single request: the second refresh below succeeds without a new script.
    script("servers", "500");
    // Calls the button's click slot by name, so the test does not depend on where the button is
    // laid out.
    QMetaObject::invokeMethod(find<TNPillButton>("connectors-refresh"), "click");
    ASSERT_TRUE(test::waitUntil([&] { return sheet->store().error().has_value() && settled(); }));
    // A second wait, because the store has the error before the sheet has built the line that
    // shows it.
    ASSERT_TRUE(test::waitUntil([&] { return shown("connectors-mcp-error"); }));
    EXPECT_TRUE(find<SymbolLabel>("connectors-mcp-error")->text().startsWith("Could not load MCP servers: "));
    // The failed refresh must not empty the section: files, tracker and rack stay listed below the
    // error.
    EXPECT_EQ(sectionRows("mcp"), 3);
    // The next good load takes the error away.
    QMetaObject::invokeMethod(find<TNPillButton>("connectors-refresh"), "click");
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->store().error().has_value() && settled(); }));
    // Waits for the widget to be gone, not merely hidden, which takes until its deferred deletion
    // has run.
    EXPECT_TRUE(test::waitUntil([&] { return !find<QWidget>("connectors-mcp-error"); }));
}

TEST_F(ConnectorsSheetView, AGoogleStatusFailureOffersRetryOnRowsThatAreNotConnected)
{
    // Has to come before open(), so that even the first status request fails and no earlier good
    // status is in place.
    scriptConnections("status", "500", -1);
    open();
    ASSERT_TRUE(test::waitUntil([&] { return shown("connectors-google-status-error"); }));
    EXPECT_TRUE(find<SymbolLabel>("connectors-google-status-error-text")->text().startsWith("Could not load Google connection status: "));
    for (GoogleConnectorRow* row : sheet->googleRows()) {
        SCOPED_TRACE(row->connector().id.toStdString());
        // Connected rows are skipped because their trailing control follows the catalogue and
        // ignores a failed status.
        if (!row->connector().connected) {
            EXPECT_EQ(row->shownTrailing(), Trailing::statusRetry);
        }
    }
}

TEST_F(ConnectorsSheetView, OpeningARowShowsItsToolsAndBackReturns)
{
    open();
    ConnectorToolsDetailView* details = openAndSettle(QStringLiteral("mcp-files"));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->titleLabel()->text(), "Files");
    EXPECT_EQ(details->face(), ConnectorToolsDetailView::Face::listed);
    EXPECT_EQ(details->toolModel()->rowCount(), 2);
    EXPECT_EQ(details->toolsHeaderLabel()->text(), "Tools (2) · Read-only");
    EXPECT_EQ(details->toolModel()->index(0).data(ConnectorToolModel::NameRole).toString(), "list_files");
    screen(QStringLiteral("connector-tools"));
    QMetaObject::invokeMethod(details->findChild<TNPillButton*>("connector-detail-back"), "click");
    QCoreApplication::processEvents();
    // Depth 0 means that the list is on top again with no details open above it.
    EXPECT_EQ(sheet->depth(), 0);

    // A Google row opens from its own button.
    GoogleConnectorRow* gmail = googleRow("google-gmail");
    ASSERT_TRUE(gmail);
    // clickItem() aims at rows painted by the list view, whereas a Google row is a widget with its
    // own button, so that button is clicked directly.
    QTest::mouseClick(gmail->openButton(), Qt::LeftButton);
    // Fetched again because the earlier pointer belongs to the details that Back has closed.
    details = sheet->openDetails();
    ASSERT_TRUE(details);
    ASSERT_TRUE(test::waitUntil([&] { return details->face() == ConnectorToolsDetailView::Face::listed; }));
    EXPECT_EQ(details->toolModel()->rowCount(), 3);
}

TEST_F(ConnectorsSheetView, FailedAndMalformedToolListsShowTheirErrorNotAnEmptyList)
{
    open();
    // "rack" answers "ok": false with a sentence.
    ConnectorToolsDetailView* details = openAndSettle(QStringLiteral("mcp-rack"));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->face(), ConnectorToolsDetailView::Face::failed);
    // The server's own sentence stands between a fixed opening and a fixed hint, so the user
    // learns the cause and the next step.
    EXPECT_EQ(details->toolsErrorLine()->text(), "Could not load tools: The server is switched off on the home server. Tap Retry to try again.");

    // One malformed tool in the list: a failed load with Retry.
    server().script("GET", QStringLiteral("/api/home/mcp/servers/rack/tools"),
                    homesim::SimResponse::json(QJsonObject{{"tools", QJsonArray{QJsonObject{{"name", "ok_tool"}}, 7}}}));
    // Retry now gets a list with one valid tool and the number 7. Showing only ok_tool would hide
    // the damage, so the whole load has to fail and the model has to stay empty.
    QMetaObject::invokeMethod(details->findChild<TNPillButton*>("connector-tools-retry"), "click");
    // Opening the details made the first request and Retry makes the second. Without the count of
    // 2 the wait could end before the retry has begun, while no server is marked as loading yet.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->store().loadingServerIDs().isEmpty() && hits("/api/home/mcp/servers/rack/tools") == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(details->face(), ConnectorToolsDetailView::Face::failed);
    // Only the opening is compared, which leaves the wording of the decoding error free to change.
    EXPECT_TRUE(details->toolsErrorLine()->text().startsWith("Could not load tools: "));
    EXPECT_EQ(details->toolModel()->rowCount(), 0);
}

TEST_F(ConnectorsSheetView, WithoutAClientTheSectionShowsAndGoogleDetailsAskForItFirst)
{
    // Puts the server into a state without a saved client. It must succeed before the sheet opens,
    // or the first load would still find one.
    ASSERT_EQ(signedIn("POST", QStringLiteral("/api/homesim/connections/fresh"), QJsonObject{}).status, 200);
    open();
    ASSERT_TRUE(test::waitUntil([&] { return sheet->store().showsClientSetupCard(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown("google-client-section"));
    // Connect would start a sign-in that needs the client, so no row may offer it, whatever its
    // status is.
    for (GoogleConnectorRow* row : sheet->googleRows()) EXPECT_NE(row->shownTrailing(), Trailing::connect);
    GoogleConnectorRow* drive = googleRow("google-drive");
    ASSERT_TRUE(drive);
    QTest::mouseClick(drive->openButton(), Qt::LeftButton);
    ConnectorToolsDetailView* details = sheet->openDetails();
    ASSERT_TRUE(details);
    // The request to add a client first concerns only a service that could be connected now, so
    // the check applies just to such a row.
    if (!drive->connector().connected && drive->connector().canConnectDirectly) {
        auto* first = details->findChild<TNPillButton*>("connector-detail-add-client-first");
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->isVisibleTo(details));
        // The button is there to explain what is missing, so it is visible but cannot be pressed.
        EXPECT_FALSE(first->isEnabled());
        EXPECT_TRUE(details->clientSection() && details->clientSection()->isVisibleTo(details));
    }
}

TEST_F(ConnectorsSheetView, ConnectFromARowRunsOneSignInForThatService)
{
    open();
    GoogleConnectorRow* calendar = googleRow("google-calendar");
    // Checks the row before its button, because a row without an action to offer might have none.
    ASSERT_TRUE(calendar && calendar->actionButton());
    QTest::mouseClick(calendar->actionButton(), Qt::LeftButton);
    // The start request has to be answered before the sign-in page can open, so the test waits for
    // the page rather than checking right after the click.
    ASSERT_TRUE(test::waitUntil([&] { return webAuth.opened.size() == 1; }));
    EXPECT_EQ(webAuth.schemes, QStringList{"tolvane"});
    const QJsonArray services = lastBody(QStringLiteral("/api/connections/google/start")).value("services").toArray();
    // Tests that the pressed service is among those requested and leaves open whether others are
    // sent with it.
    EXPECT_TRUE(services.contains(QJsonValue("calendar")));
    // Opening nothing: the Connect button lies outside the row's button.
    EXPECT_EQ(sheet->depth(), 0);
}

TEST_F(ConnectorsSheetView, TheMCPSectionSaysWhenItLoadsAndWhenTheServerListsNone)
{
    // The first load under way: "Loading MCP servers…" heads the section.
    script("servers", "stall");
    // open() cannot be used here: it waits for the first load to end, and the stalled request
    // keeps that from happening. The sheet is built by hand with only the services this part
    // needs.
    ConnectorsSheet::Services services;
    services.errors = outbox.get();
    services.webAuth = &webAuth;
    sheet = std::make_unique<ConnectorsSheet>(client(), services);
    sheet->resize(580, 720);
    sheet->show();
    // Waits until the request has reached the server, so that the note is checked while a load is
    // truly under way.
    ASSERT_TRUE(test::waitUntil([&] { return hits(QStringLiteral("/api/home/mcp/servers")) == 1; }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(test::waitUntil([&] { return find<QLabel>("connectors-mcp-loading") != nullptr; }));
    EXPECT_EQ(find<QLabel>("connectors-mcp-loading")->text(), "Loading MCP servers…");
    EXPECT_EQ(sectionIDs(), (QStringList{"google", "mcp"}));
    // Removes the stalled sheet first. The assignment in open() would build the new sheet before
    // destroying the old one, and both would run at once.
    sheet.reset();

    // A server with no MCP servers: both sections, the MCP one with its sentence only.
    server().script("GET", QStringLiteral("/api/home/mcp/servers"), homesim::SimResponse::json(QJsonObject{{"servers", QJsonArray{}}}), -1);
    open();
    EXPECT_EQ(sectionIDs(), (QStringList{"google", "mcp"}));
    // Together with the section ids above, this shows a section that is present but has no rows.
    EXPECT_EQ(sectionRows("mcp"), 0);
    // The sheet follows the store on the next turn of the loop: the sentence replaces the loading note then.
    ASSERT_TRUE(test::waitUntil([&] { return shown("connectors-mcp-empty") && !shown("connectors-mcp-loading"); }));
    EXPECT_EQ(find<QLabel>("connectors-mcp-empty")->text(), "No external MCP servers registered yet.");
}

TEST_F(ConnectorsSheetView, ReturnOnTheHighlightedRowOpensItLikeAClick)
{
    open();
    type(QStringLiteral("tracker"));
    ASSERT_EQ(shownIDs(), QStringList{"mcp-tracker"});
    // The key goes to the search field, where the focus is while typing. The single match must
    // already be highlighted, since no arrow key is pressed first.
    QTest::keyClick(sheet->list()->searchBar()->field(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ConnectorToolsDetailView* details = sheet->openDetails();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->liveConnector().id, "mcp-tracker");
    EXPECT_EQ(details->titleLabel()->text(), "Issue tracker");
    // One level deep: Return must open the details once, exactly as a click does.
    EXPECT_EQ(sheet->depth(), 1);
}

TEST_F(ConnectorsSheetView, AGoogleDetailConnectsAndShowsItsBusyLabelWhileTheSignInStarts)
{
    open();
    GoogleConnectorRow* calendar = googleRow("google-calendar");
    ASSERT_TRUE(calendar);
    QTest::mouseClick(calendar->openButton(), Qt::LeftButton);
    ConnectorToolsDetailView* details = sheet->openDetails();
    ASSERT_TRUE(details);
    auto* connect = details->findChild<TNPillButton*>("connector-detail-connect");
    ASSERT_TRUE(connect && connect->isVisibleTo(details));
    // With a client saved, the two buttons exclude each other. The hidden one still has to exist,
    // because the result of the lookup is used directly.
    EXPECT_FALSE(details->findChild<TNPillButton*>("connector-detail-add-client-first")->isVisibleTo(details));
    EXPECT_EQ(connect->text(), "Connect");
    // The start request never answers: the store stays connecting.
    scriptConnections("start", "stall");
    QTest::mouseClick(connect, Qt::LeftButton);
    // The busy label follows the store's connecting state, so that state is awaited first and the
    // event loop then lets the button catch up.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->store().connectionsStore().connecting(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(connect->text(), "Connecting Google…");
    EXPECT_FALSE(connect->isEnabled());
    // Waits for the first request to arrive, so the count below cannot be mistaken for one caused
    // by the second press.
    ASSERT_TRUE(waitForHits(QStringLiteral("/api/connections/google/start"), 1));
    // A second press starts nothing more.
    QTest::mouseClick(connect, Qt::LeftButton);
    // A request that should not happen cannot be waited for. The condition is never true, so this
    // spends the full 100 milliseconds, giving a wrongly sent second request time to arrive.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(hits(QStringLiteral("/api/connections/google/start")), 1);
    // The address of the sign-in page comes with the answer to the start request, so without that
    // answer no page may open.
    EXPECT_TRUE(webAuth.opened.isEmpty());
}
