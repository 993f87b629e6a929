// The sign-in card and its waiting form over the demo fleet's sign-in routes:
// a pasted code refused then accepted, a masked API key refused with "start
// again", the device code, the unsupported and auto-start rules, the page
// (its row model, the open row's card kept across reloads, the embedded
// form), and the pills' stacking and look. Writes the cli-sign-in screens when
// TOLVANE_SCREENS_DIR is set.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/clisignin/CLISignInStore.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "TolvaneKit/views/clisignin/CLISignInCard.h"
#include "TolvaneKit/views/clisignin/CLISignInPill.h"
#include "TolvaneKit/views/clisignin/CLISignInPillRow.h"
#include "TolvaneKit/views/clisignin/CLISignInRowList.h"
#include "TolvaneKit/views/clisignin/CLISignInRowModel.h"
#include "TolvaneKit/views/clisignin/CLISignInSettingsView.h"
#include "TolvaneKit/views/clisignin/CLISignInWaiting.h"
#include "homesim/demo/CLISignInDemo.h"

#include "support/CookieAuth.h"
#include "support/FakePlatform.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace tolvane;

namespace {

// Pending events run first so that layout and text changes are in the picture. One copy goes to a
// snapshots folder beside the test binary, and a second one to TOLVANE_SCREENS_DIR when that is
// set. Nothing compares the pictures, so a changed look fails no test through this function.
void cliSignInScreen(QWidget* widget, const QString& name)
{
    QApplication::processEvents();
    const QPixmap picture = widget->grab();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(dir);
    picture.save(dir + QStringLiteral("/cli-sign-in-") + name + QStringLiteral(".png"));
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        picture.save(screens + QStringLiteral("/cli-sign-in-") + name + QStringLiteral(".png"));
    }
}

// Runs the real store and card against the demo routes of a local server, with a hand-driven clock
// and a fake opener and clipboard. Card tests call show() and then work through find(), text(),
// press() and type(). Page tests build their own CLISignInSettingsView from pageServices() and
// leave flow and card null.
class CLISignInCardTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the lines below add routes to its server and build
        // a client from its address.
        test::HomesimTest::SetUp();
        homesim::installCLISignInDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
        errors = std::make_unique<ErrorOutbox>(outboxDir.path(), client(), &clock);
        platform = test::fakePlatform();
        clock.setNow(QDateTime::currentDateTimeUtc()); // the demo's links expire on the wall clock
    }
    void TearDown() override
    {
        // Taken down in the reverse order of use: the card points at the store, and the store was
        // given the outbox. All three go before the base fixture ends.
        card.reset();
        flow.reset();
        errors.reset();
        test::HomesimTest::TearDown();
    }
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    CLISignInCard& show(const QString& machine, const QString& cli, bool autoStart = false)
    {
        // The store is made before the card because the card gets only a raw pointer to it. The
        // fixture keeps both alive until TearDown.
        flow = std::make_unique<CLISignInStore>(client(), CLISignInTarget{machine, cli}, *errors, clock,
                                                [](const QString&) { return std::optional<QString>(); });
        CLISignInCard::Options options;
        options.autoStart = autoStart;
        options.closable = true;
        options.opener = platform.services.urlOpener.get();
        options.clipboard = platform.services.clipboard.get();
        options.clock = &clock;
        card = std::make_unique<CLISignInCard>(flow.get(), options);
        card->resize(520, 420);
        card->show();
        return *card;
    }
    template <class W = QWidget> W* find(const QString& name)
    {
        // Hidden widgets are passed over, so a non-null result means the widget is on show in the
        // card now. The tests use this in waitUntil to tell which step the card has reached.
        for (W* w : card->findChildren<W*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    QString text(const QString& name)
    {
        // A missing label, a hidden one and one without text all give an empty string. Waiting for
        // non-empty text therefore waits for the label to appear with something in it.
        auto* label = find<QLabel>(name);
        return label ? label->text() : QString();
    }
    bool press(const QString& name)
    {
        // Returns false for a button that is absent, hidden or disabled, so
        // ASSERT_TRUE(press(...)) also checks that a user could press it. The click goes through
        // mouse events rather than a direct call to click().
        auto* button = find<QPushButton>(name);
        if (!button || !button->isEnabled()) return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    void type(const QString& value)
    {
        auto* field = find<QLineEdit>("cli-sign-in-field");
        // A failed ASSERT leaves only this helper, not the test that called it. The field is
        // cleared first, so the keys replace earlier text instead of adding to it.
        ASSERT_TRUE(field);
        field->clear();
        QTest::keyClicks(field, value);
    }

    // The services hold plain pointers to the prefetch, the outbox and the clock. The prefetch
    // belongs to the calling test and must be declared before the page, so that it is destroyed
    // after it.
    CLISignInSettingsView::Services pageServices(SettingsStatusPrefetch& prefetch)
    {
        CLISignInSettingsView::Services services{{client()}};
        services.list.prefetch = &prefetch;
        services.list.errors = errors.get();
        services.list.clock = &clock;
        // The directory lists two machines, server and workstation, which is why the page tests
        // wait for machines().size() == 2. Each call builds a new directory; rows are looked up by
        // id, and order holds the sequence.
        services.list.machines = [] {
            auto directory = std::make_shared<MachineDirectory>();
            for (const auto& [id, name] : QList<QPair<QString, QString>>{{"server", "Home server"}, {"workstation", "Workstation"}}) {
                MachineRow row(MachineID(id), name, std::nullopt, MachineOS::linux, QString(), 0, false, false);
                directory->rows.insert(row.id, row);
                directory->order.append(row.id);
            }
            return std::shared_ptr<const MachineDirectory>(directory);
        };
        return services;
    }

    /// A role of the page's item with that id, as text.
    static QString pageValue(CLISignInSettingsView& page, const QString& id, int role)
    {
        // An invalid index yields an empty value, so "" can mean either a role without text or an
        // id that is not in the model. Where "" is expected, check the row's presence separately
        // if that matters.
        return page.rowModel()->indexOfId(id).data(role).toString();
    }
    static QString label(CLISignInSettingsView& page, const QString& name)
    {
        auto* l = page.findChild<QLabel*>(name);
        return l && l->isVisible() ? l->text() : QString();
    }
    /// Clicks a pill of a row where the delegate paints it, as a user does.
    static void clickPagePart(CLISignInSettingsView& page, const CLISignInTarget& target, CLISignInRowDelegate::Part part)
    {
        CLISignInRowList* list = page.rowList();
        const QModelIndex index = page.rowModel()->indexOfTarget(target);
        ASSERT_TRUE(index.isValid()) << target.id().toStdString();
        // The row is scrolled into view and events are run before its rectangle is read, because
        // scrolling moves the painted parts. The pills are painted and not widgets, so the click
        // goes to the list's viewport at the centre of the part's rectangle.
        list->scrollTo(index);
        QApplication::processEvents();
        const QRect where = list->partRect(index, part);
        ASSERT_FALSE(where.isEmpty()) << target.id().toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where.center());
    }

    // The order of these members matters when they are destroyed: the outbox uses the directory
    // and the clock, the store uses the outbox and the clock, and the card uses the store and the
    // platform fakes. Each is declared after what it uses.
    QTemporaryDir outboxDir;
    ManualClock clock;
    std::unique_ptr<ErrorOutbox> errors;
    test::FakePlatform platform;
    std::unique_ptr<CLISignInStore> flow;
    std::unique_ptr<CLISignInCard> card;
};

TEST_F(CLISignInCardTest, APastedCodeIsRefusedKeptThenAccepted)
{
    show("server", "gemini");
    ASSERT_TRUE(test::waitUntil([&] { return find("cli-sign-in-start") != nullptr; }));
    EXPECT_EQ(server().hitCount("/api/home/cli-sign-in/start"), 0) << "no auto start in a sheet";
    EXPECT_EQ(text("cli-sign-in-title"), "Sign in to Gemini CLI on Server");
    ASSERT_TRUE(press("cli-sign-in-start"));
    ASSERT_TRUE(test::waitUntil([&] { return find("cli-sign-in-field") != nullptr; }));
    EXPECT_EQ(find<QPushButton>("cli-sign-in-finish")->text(), "Finish sign-in");
    EXPECT_EQ(find<QPushButton>("cli-sign-in-close")->text(), "Cancel");
    EXPECT_EQ(text("cli-sign-in-validity"), "The link works for 15 more minutes.");

    // The blanks around the word are deliberate. The field must keep them after the refusal, while
    // the request body checked below carries the trimmed "wrong".
    type("  wrong ");
    ASSERT_TRUE(press("cli-sign-in-finish"));
    ASSERT_TRUE(test::waitUntil([&] { return !text("cli-sign-in-message").isEmpty(); }));
    EXPECT_EQ(text("cli-sign-in-message"), "⚠ Could not finish sign-in: That was not accepted. Check it and paste it again.");
    EXPECT_EQ(find<QLineEdit>("cli-sign-in-field")->text(), "  wrong ") << "a failed submit keeps what was typed";
    EXPECT_EQ(server().requestsTo("/api/home/cli-sign-in/submit").last().body, R"({"machine":"server","cli":"gemini","code":"wrong"})");
    cliSignInScreen(card.get(), "paste-code");

    type("4/0AX-code");
    ASSERT_TRUE(press("cli-sign-in-finish"));
    // The card reaches its done state through the same field and button as the refused try, which
    // shows that a refusal does not end a pasted-code flow.
    ASSERT_TRUE(test::waitUntil([&] { return !text("cli-sign-in-done").isEmpty(); }));
    EXPECT_EQ(text("cli-sign-in-done"), "✓ Gemini CLI on Server is signed in.");
    EXPECT_EQ(card->field(), "") << "a successful submit empties the entry";
    EXPECT_EQ(find<QPushButton>("cli-sign-in-close")->text(), "Close");
}

TEST_F(CLISignInCardTest, AnAPIKeyIsMaskedAndARefusalThatAsksToStartAgainEndsTheFlow)
{
    // This pair of machine and CLI asks for a key instead of a link, so the entry is masked, the
    // button says "Save key" and the validity line speaks of the form and not of a link.
    show("workstation", "opencode");
    ASSERT_TRUE(test::waitUntil([&] { return find("cli-sign-in-long-lived") != nullptr; }));
    EXPECT_EQ(find<QPushButton>("cli-sign-in-long-lived")->text(), "Save the key for new sessions");
    ASSERT_TRUE(press("cli-sign-in-start"));
    ASSERT_TRUE(test::waitUntil([&] { return find("cli-sign-in-field") != nullptr; }));
    auto* field = find<QLineEdit>("cli-sign-in-field");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<QPushButton>("cli-sign-in-finish")->text(), "Save key");
    EXPECT_FALSE(find("cli-sign-in-link")) << "no link for a key";
    // Only the start is compared, because the number of minutes is not what this test is about.
    EXPECT_TRUE(text("cli-sign-in-validity").startsWith("This form stays open for "));
    cliSignInScreen(card.get(), "api-key");

    // Pressing with an empty entry gives a hint and leaves the flow running, so the same field can
    // still be used in the next step.
    ASSERT_TRUE(press("cli-sign-in-finish"));
    ASSERT_TRUE(test::waitUntil([&] { return !text("cli-sign-in-message").isEmpty(); }));
    EXPECT_EQ(text("cli-sign-in-message"), "⚠ Paste it first, then tap Save key.");

    // The demo answers this word with a refusal that asks to start again. Unlike "wrong" in the
    // test above, it ends the flow: the error line shows the bare reason, and the message line
    // shows the same reason behind "Could not finish sign-in:".
    type("expired");
    ASSERT_TRUE(press("cli-sign-in-finish"));
    ASSERT_TRUE(test::waitUntil([&] { return !text("cli-sign-in-error").isEmpty(); }));
    EXPECT_EQ(text("cli-sign-in-error"), "The sign-in expired. Start again.");
    EXPECT_EQ(text("cli-sign-in-message"), "⚠ Could not finish sign-in: The sign-in expired. Start again.");
    auto* again = find<CLISignInPill>("cli-sign-in-start-again");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->prominent());
    cliSignInScreen(card.get(), "failed");

    ASSERT_TRUE(press("cli-sign-in-start-again"));
    ASSERT_TRUE(test::waitUntil([&] { return find("cli-sign-in-field") != nullptr; }));
    // Starting again cancels the old flow on the server, exactly once, before the test sees a new
    // entry field.
    EXPECT_EQ(server().hitCount("/api/home/cli-sign-in/cancel"), 1);
    EXPECT_EQ(find<QLineEdit>("cli-sign-in-field")->text(), "") << "start again empties the entry";
}

TEST_F(CLISignInCardTest, AutoStartRunsOnceAndADeviceCodeFinishesByItself)
{
    // The third argument turns auto start on, so the code appears without any press on the start
    // button.
    show("server", "codex", true);
    ASSERT_TRUE(test::waitUntil([&] { return text("cli-sign-in-code") == "WDJB-MJHT"; }));
    EXPECT_TRUE(card->autoStarted());
    EXPECT_EQ(text("cli-sign-in-link"), "https://auth.example.com/codex/device");
    cliSignInScreen(card.get(), "device-code");
    press("cli-sign-in-copy-link");
    EXPECT_EQ(platform.clipboard->text(), "https://auth.example.com/codex/device");
    EXPECT_EQ(text("cli-sign-in-message"), "✓ Link copied.");

    bool signedIn = false;
    QObject::connect(card.get(), &CLISignInCard::signedIn, [&] { signedIn = true; });
    // Each round moves the manual clock on by one poll interval, then gives the request up to 200
    // ms of real time to come back. Ten rounds limit the wait to about two seconds. A round
    // without an answer is no failure; only the check after the loop decides.
    for (int i = 0; i < 10 && !signedIn; ++i) {
        clock.advance(CLISignInStore::pollIntervalMs);
        test::waitUntil([&] { return signedIn; }, std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(signedIn);
    EXPECT_EQ(text("cli-sign-in-done"), "✓ Codex on Server is signed in.");
    // Cancelling nothing more: a done card does not start again by itself.
    EXPECT_EQ(server().hitCount("/api/home/cli-sign-in/start"), 1);
}

TEST_F(CLISignInCardTest, ProvidersHoldBackAutoStartAndARunningFlowCancelsInsteadOfClosing)
{
    // Auto start is asked for here as well, but this CLI offers a choice of provider, so the card
    // waits for a press. The start request then carries "anthropic" although the test never
    // touches the choice, which means it was already selected.
    CLISignInCard& c = show("studio-mac", "claude", true);
    ASSERT_TRUE(test::waitUntil([&] { return find("cli-sign-in-provider") != nullptr; }));
    EXPECT_FALSE(c.autoStarted());
    EXPECT_EQ(server().hitCount("/api/home/cli-sign-in/start"), 0);
    ASSERT_TRUE(press("cli-sign-in-start"));
    ASSERT_TRUE(test::waitUntil([&] { return find("cli-sign-in-code") != nullptr; }));
    EXPECT_EQ(server().requestsTo("/api/home/cli-sign-in/start").last().json().toObject().value("provider").toString(), "anthropic");
    bool closed = false;
    QObject::connect(card.get(), &CLISignInCard::closeRequested, [&] { closed = true; });
    // The same button does two things. The first press cancels the running flow and brings the
    // start button back; the second, with nothing running, asks to be closed.
    ASSERT_TRUE(press("cli-sign-in-close"));
    ASSERT_TRUE(test::waitUntil([&] { return find("cli-sign-in-start") != nullptr; }));
    EXPECT_FALSE(closed) << "a running flow is cancelled, the card stays";
    EXPECT_EQ(server().hitCount("/api/home/cli-sign-in/cancel"), 1);
    ASSERT_TRUE(press("cli-sign-in-close"));
    EXPECT_TRUE(closed);
}

TEST_F(CLISignInCardTest, ALinkThatIsNotHttpsIsShownAndCopiedButNotOpened)
{
    // The status is filled in by hand and given straight to the form, so the test does not depend
    // on the server ever sending such a link.
    CLISignInStatus status;
    status.state = "waiting";
    status.kind = CLISignInStatus::Kind::linkWait;
    status.url = "file:///etc/passwd";
    CLISignInStore store(client(), {"server", "codex"}, *errors, clock, [](const QString&) { return std::optional<QString>(); });
    CLISignInWaiting form(&store, status, QString(), platform.services.urlOpener.get(), platform.services.clipboard.get(), clock.now());
    form.show();
    auto* open = form.findChild<QPushButton*>("cli-sign-in-open");
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->isEnabled());
    form.findChild<QPushButton*>("cli-sign-in-copy-link")->click();
    EXPECT_EQ(platform.clipboard->text(), "file:///etc/passwd");
    EXPECT_TRUE(platform.urlOpener->opened.isEmpty());
    EXPECT_FALSE(form.findChild<QPushButton*>("cli-sign-in-finish")) << "a link wait has no entry";

    // A fixed moment is passed in as now, so the lines do not depend on when the test runs.
    // expiresAt is a string of whole seconds since the epoch, which line() builds from an offset.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const auto line = [&](qint64 seconds, CLISignInStatus::Kind kind) {
        CLISignInStatus s;
        s.kind = kind;
        s.expiresAt = QString::number(now.toSecsSinceEpoch() + seconds);
        return CLISignInWaiting::validityLine(s, now);
    };
    // Minutes are rounded to the nearest: 89 s is 1.48 minutes and reads 1, while 90 s is 1.5 and
    // reads 2. At 0 s the line is empty, and 600 s reads 10.
    EXPECT_EQ(line(89, CLISignInStatus::Kind::linkCode), "The link works for 1 more minute.");
    EXPECT_EQ(line(90, CLISignInStatus::Kind::linkCode), "The link works for 2 more minutes.");
    EXPECT_EQ(line(0, CLISignInStatus::Kind::linkCode), "");
    EXPECT_EQ(line(600, CLISignInStatus::Kind::apiKey), "This form stays open for 10 more minutes.");
}

TEST_F(CLISignInCardTest, ThePageListsTheFleet)
{
    SettingsStatusPrefetch prefetch(clock);
    CLISignInSettingsView::Services services = pageServices(prefetch);
    services.brand = [](const CLIKind&) { return QColor(217, 119, 87); };
    CLISignInSettingsView page(std::move(services));
    page.resize(640, 760);
    page.show();
    // The page loads by itself after show(). Two machines in the store mean that the list has
    // arrived, and the events run next let the view catch up.
    ASSERT_TRUE(test::waitUntil([&] { return page.store() && page.store()->machines().size() == 2; }));
    QApplication::processEvents();
    EXPECT_EQ(pageValue(page, "cli-row-item-workstation-opencode", CLISignInRowModel::StateLineRole), "Signed out");
    EXPECT_EQ(pageValue(page, "cli-row-item-workstation-codex", CLISignInRowModel::StateLineRole), "Signed in");
    EXPECT_EQ(pageValue(page, "cli-row-item-server-codex", CLISignInRowModel::ActionRole), "Sign in");
    EXPECT_EQ(pageValue(page, "cli-row-item-server-claude", CLISignInRowModel::ActionRole), "") << "signed in: no button";
    EXPECT_TRUE(page.rowModel()->indexOfId("cli-row-item-server-claude").data(CLISignInRowModel::MenuRole).toBool());
    EXPECT_EQ(label(page, "cli-list-last-checked"), "Last checked just now");
    // The check time is the demo's wall-clock answer, a little after the
    // test's clock was set: half a minute past one tick reads "1 min" either way.
    clock.advance(CLISignInSettingsView::checkedLineTickMs + 30'000);
    ASSERT_TRUE(test::waitUntil([&] { return label(page, "cli-list-last-checked") == "Last checked 1 min ago"; }))
        << label(page, "cli-list-last-checked").toStdString();

    // A screen reader hears each row's label, version and state.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page.rowList());
    ASSERT_TRUE(list);
    QStringList heard;
    for (int i = 0; i < list->childCount(); ++i) heard.append(list->child(i)->text(QAccessible::Name));
    EXPECT_TRUE(heard.contains("Codex, Version 0.61.0, Signed out")) << heard.join(" | ").toStdString();
    cliSignInScreen(&page, "page");
}

TEST_F(CLISignInCardTest, ThePagesEmptyPlacesHoldWhatLaterWorkPutsThere)
{
    SettingsStatusPrefetch prefetch(clock);
    CLISignInSettingsView::Services services = pageServices(prefetch);
    // Returning nullopt means no pill for that row. Only the codex rows get one, so the checks
    // below cover a row with both pills, a row with the update pill alone and a row with none.
    services.updatePill = [](const CLISignInRow& row) -> std::optional<QString> {
        if (row.target.cli != "codex") return std::nullopt;
        return QString("Update");
    };
    CLISignInSettingsView page(std::move(services));
    page.resize(640, 760);
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return page.store() && page.store()->machines().size() == 2; }));
    QApplication::processEvents();

    // The update pill leads its row's pills; rows it gives nothing for have none.
    const auto pills = [&](const QString& id) { return page.rowModel()->indexOfId(id).data(CLISignInRowModel::PillsRole).toStringList(); };
    EXPECT_EQ(pills("cli-row-item-server-codex"), (QStringList{"Update", "Sign in"}));
    EXPECT_EQ(pills("cli-row-item-workstation-codex"), QStringList{"Update"});
    EXPECT_EQ(pills("cli-row-item-server-claude"), QStringList{});
    QSignalSpy updates(&page, &CLISignInSettingsView::updateRequested);
    clickPagePart(page, {"server", "codex"}, CLISignInRowDelegate::Part::update);
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates.first().first().value<CLISignInTarget>(), (CLISignInTarget{"server", "codex"}));
    EXPECT_FALSE(page.store()->open()) << "the update pill does not open the card";

    const auto slot = [&](const char* id) { return page.findChild<QWidget*>(id); };
    for (const char* id : {"cli-list-add-manage-slot", "cli-list-updates-slot", "cli-list-all-settings-slot"}) {
        ASSERT_TRUE(slot(id)) << id;
        EXPECT_FALSE(slot(id)->isVisible()) << id << " is empty";
    }
    // The button is made without a parent because the page takes it over: when other content
    // replaces it below, the page deletes it. Do not delete it here or put it on the stack.
    auto* manage = new QPushButton("Add or manage CLIs");
    page.setSlotContent(CLISignInSettingsView::Slot::addManage, manage);
    auto* settings = new QPushButton("Settings for all CLIs");
    page.setSlotContent(CLISignInSettingsView::Slot::allSettings, settings);
    QApplication::processEvents();
    EXPECT_TRUE(manage->isVisible());
    EXPECT_TRUE(settings->isVisible());
    // Both positions are mapped into the page's coordinates, since y values of widgets with
    // different parents cannot be compared directly.
    const auto top = [&](QWidget* w) { return w->mapTo(&page, QPoint(0, 0)).y(); };
    auto* machines = page.rowList();
    EXPECT_LT(top(manage), top(machines)) << "above the machines";
    EXPECT_GT(top(settings), top(machines)) << "after the machines";

    QPointer<QPushButton> replaced(manage);
    auto* other = new QPushButton("Other");
    page.setSlotContent(CLISignInSettingsView::Slot::addManage, other);
    QApplication::processEvents();
    // The old content is deleted later, not at once, and processEvents() alone does not run such
    // deletions. Sending the DeferredDelete events by hand lets the QPointer turn null before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(replaced) << "the slot's previous content goes";
    EXPECT_TRUE(other->isVisible());
    // A null widget empties the slot, which then hides itself again as it was at the start.
    page.setSlotContent(CLISignInSettingsView::Slot::addManage, nullptr);
    EXPECT_FALSE(slot("cli-list-add-manage-slot")->isVisible());
}

TEST_F(CLISignInCardTest, TheOpenRowsCardSitsUnderItAndKeepsTypedTextAcrossReloads)
{
    SettingsStatusPrefetch prefetch(clock);
    CLISignInSettingsView page(pageServices(prefetch));
    page.resize(640, 760);
    page.show();
    // Waiting for loading to end as well keeps the first load from being mistaken for the reload
    // that is counted further down.
    ASSERT_TRUE(test::waitUntil([&] { return page.store() && page.store()->machines().size() == 2 && !page.store()->loading(); }));
    QApplication::processEvents();

    clickPagePart(page, {"server", "gemini"}, CLISignInRowDelegate::Part::action);
    ASSERT_TRUE(test::waitUntil([&] { return page.openCard() != nullptr; }));
    // This name hides the fixture's card, which stays null here, so find(), text(), press() and
    // type() cannot be used in this test. A QPointer is used because the card's deletion is part
    // of what is checked.
    QPointer<CLISignInCard> card(page.openCard());
    EXPECT_EQ(pageValue(page, "cli-row-item-server-gemini", CLISignInRowModel::ActionRole), "") << "the open row shows its card, not its button";
    ASSERT_TRUE(page.rowModel()->indexOfId("cli-row-card-server-gemini").isValid());
    QLineEdit* field = nullptr;
    // The entry appears without a press on a start button: a card opened from the page starts its
    // flow by itself, unlike the one show() makes by default.
    ASSERT_TRUE(test::waitUntil([&] {
        field = card->findChild<QLineEdit*>("cli-sign-in-field");
        return field && field->isVisible();
    }));
    QApplication::processEvents();
    const QRect row = page.rowList()->visualRect(page.rowModel()->indexOfId("cli-row-item-server-gemini"));
    const QRect cardItem = page.rowList()->visualRect(page.rowModel()->cardIndex());
    // QRect::bottom() is the last pixel row inside the rectangle. A row at y 100 that is 40 high
    // has bottom 139, so an item directly below it starts at 140.
    EXPECT_EQ(cardItem.top(), row.bottom() + 1) << "the card's item follows its row";
    EXPECT_TRUE(cardItem.contains(card->geometry())) << "the card covers its item";
    EXPECT_GE(card->height(), card->minimumSizeHint().height()) << "the item is as tall as the card needs";
    QTest::keyClicks(field, "half-typed");

    // The number of finished runs is read before the click. Checking loading() alone could succeed
    // before the reload had even begun; a higher count proves that one has finished.
    const int runs = page.store()->runsDone();
    QTest::mouseClick(page.findChild<QPushButton*>("cli-list-check-again"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return page.store()->runsDone() > runs && !page.store()->loading(); }));
    QApplication::processEvents();
    ASSERT_TRUE(card) << "the reload keeps the card";
    EXPECT_EQ(page.openCard(), card.data());
    // The field pointer was taken before the reload, so this also shows that the same line edit is
    // still in place and was not rebuilt with copied text.
    EXPECT_EQ(field->text(), "half-typed");
    EXPECT_TRUE(card->isVisible());

    // The keyboard opens a row as a click does, and the other card goes.
    page.rowList()->setFocus();
    page.rowList()->setCurrentIndex(page.rowModel()->indexOfId("cli-row-item-server-codex"));
    QTest::keyClick(page.rowList(), Qt::Key_Return);
    // The new card can appear while the old one still waits for its deletion, so the wait compares
    // pointers and the deferred deletion is then run by hand.
    ASSERT_TRUE(test::waitUntil([&] { return page.openCard() && page.openCard() != card.data(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(card);
    EXPECT_EQ(pageValue(page, "cli-row-item-server-gemini", CLISignInRowModel::ActionRole), "Sign in");
}

TEST_F(CLISignInCardTest, TheEmbeddedFormIsAPanelPerMachineThatItsHostScrolls)
{
    SettingsStatusPrefetch prefetch(clock);
    // Both variants keep the list from scrolling. They differ only in who scrolls the tall column:
    // the host, or a scroll area that the page brings along.
    for (const bool ownScroll : {false, true}) {
        CLISignInSettingsView page(pageServices(prefetch), std::nullopt, CLISignInSettingsView::Form::embedded, ownScroll);
        page.resize(640, 400);
        page.show();
        ASSERT_TRUE(test::waitUntil([&] { return page.store() && page.store()->machines().size() == 2 && !page.store()->loading(); }));
        QApplication::processEvents();
        CLISignInRowList* list = page.rowList();
        EXPECT_TRUE(list->rowDelegate()->panels());
        EXPECT_FALSE(list->scrolls());
        EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "the list never scrolls in the embedded form";
        // If the last item ends inside the viewport, the rows above it fit too, so no row is cut
        // off although the list has no scroll bar.
        const QRect last = list->visualRect(page.rowModel()->index(page.rowModel()->rowCount() - 1));
        EXPECT_LE(last.bottom(), list->viewport()->height()) << "every row is laid out inside the list's own height";
        EXPECT_FALSE(page.findChild<QLabel*>("cli-list-title")) << "the host gives the title";
        auto* scroller = page.findChild<QScrollArea*>("cli-list-scroll");
        EXPECT_EQ(scroller != nullptr, ownScroll);
        if (ownScroll) {
            EXPECT_GT(list->height(), 400 - 40) << "taller than the page: the column scrolls instead";
            cliSignInScreen(&page, "page-embedded");
        }
    }
    // The default form serves as the contrast: its list scrolls by itself and draws no panels.
    // These settings can be read without showing the page.
    CLISignInSettingsView listed(pageServices(prefetch));
    EXPECT_TRUE(listed.rowList()->scrolls());
    EXPECT_FALSE(listed.rowList()->rowDelegate()->panels());
}

TEST(CLISignInRowModelItems, MachinesRowsAndTheOpenCardBecomeItems)
{
    // Leaving out the state leaves auth unset, which is different from "signed_out". The qwen row
    // uses this together with a rejected sign-in.
    const auto row = [](const char* machine, const char* cli, std::optional<QString> state, bool rejected = false) {
        CLISignInRow r;
        r.target = {machine, cli};
        r.label = QString::fromUtf8(cli).toUpper();
        r.version = "1.0";
        if (state) r.auth = HarnessMatrix::Auth{*state, std::nullopt};
        r.signInRejected = rejected;
        return r;
    };
    CLISignInMachine server{"server", "Home server", {row("server", "codex", "signed_out"), row("server", "claude", "signed_in"),
                                                      row("server", "qwen", std::nullopt, true)}};
    CLISignInMachine empty{"kiosk", "Kiosk", {}};
    CLISignInMachine off{"box", "Build box", {}, "Disconnected — Tolvane is not checking this machine.", true};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // items() works from its arguments alone, so no server or page is needed. Three machines,
    // three rows and one open card give seven items, at these places: 0 server, 1 codex, 2 claude,
    // 3 its card, 4 qwen, 5 kiosk, 6 box.
    const QList<CLISignInRowModel::Item> items =
        CLISignInRowModel::items({server, empty, off}, CLISignInTarget{"server", "claude"}, now);

    QStringList ids;
    for (const auto& item : items) ids.append(item.id);
    EXPECT_EQ(ids, (QStringList{"cli-machine-server", "cli-row-item-server-codex", "cli-row-item-server-claude", "cli-row-card-server-claude",
                                "cli-row-item-server-qwen", "cli-machine-kiosk", "cli-machine-box"}));
    struct Expect {
        int at;
        const char* action;
        bool menu;
        CLISignInRowModel::Tone tone;
        CLISignInRowModel::Place place;
    };
    // The numbers are places in that list; 3 is left out because it is the card. Claude is both
    // signed in and open, so it has no action. Qwen's rejected sign-in gives "Sign in again" in
    // the danger tone and no menu, and as the machine's final row it is placed last.
    for (const Expect& e : QList<Expect>{{1, "Sign in", true, CLISignInRowModel::Tone::muted, CLISignInRowModel::Place::middle},
                                         {2, "", true, CLISignInRowModel::Tone::green, CLISignInRowModel::Place::middle},
                                         {4, "Sign in again", false, CLISignInRowModel::Tone::danger, CLISignInRowModel::Place::last}}) {
        EXPECT_EQ(items[e.at].action, e.action) << e.at;
        EXPECT_EQ(items[e.at].menu, e.menu) << e.at;
        EXPECT_EQ(items[e.at].tone, e.tone) << e.at;
        EXPECT_EQ(items[e.at].place, e.place) << e.at;
    }
    EXPECT_TRUE(items[2].open);
    EXPECT_EQ(items[0].place, CLISignInRowModel::Place::first);
    EXPECT_EQ(items[5].note, "No CLI here has a sign-in Tolvane can run.");
    EXPECT_EQ(items[5].place, CLISignInRowModel::Place::only);
    EXPECT_EQ(items[6].note, "Disconnected — Tolvane is not checking this machine.") << "a note wins over the no-sign-in line";
    EXPECT_TRUE(items[6].disconnected);

    // The same items with one changed state: one item changes, nothing is reset.
    CLISignInRowModel model;
    // The model is filled before the spies are attached, so the first fill is not counted among
    // the resets.
    model.setItems(items);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // This changes the server's row but not the list already in the model. The ids and their order
    // stay the same, so the model can report a single changed row, number 1, and the view need not
    // be rebuilt.
    server.rows[0].auth = HarnessMatrix::Auth{"signed_in", std::nullopt};
    model.setItems(CLISignInRowModel::items({server, empty, off}, CLISignInTarget{"server", "claude"}, now));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().first().toModelIndex().row(), 1);
    EXPECT_EQ(model.index(1).data(CLISignInRowModel::StateLineRole).toString(), "Signed in");
    // Closing the card removes an item: the list is rebuilt.
    model.setItems(CLISignInRowModel::items({server, empty, off}, std::nullopt, now));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_FALSE(model.cardIndex().isValid());
}

TEST(CLISignInPillLook, PillsStackWhenTheyDoNotFitAndShowTheirState)
{
    // The holder is never shown; the test sets the row's geometry by hand. Being on the stack, it
    // deletes the row and both pills when the test ends.
    QWidget holder;
    auto* row = new CLISignInPillRow(&holder);
    auto* a = new CLISignInPill("Open sign-in page", true, true, "a", &holder);
    auto* b = new CLISignInPill("Copy link", false, true, "b", &holder);
    row->addWidget(a);
    row->addWidget(b);
    // This is the exact width at which both pills fit side by side. With hints of 120 and 80 and a
    // gap of 10 it would be 210: b starts at x 130, and at 209 the row stacks and b moves to x 0.
    const int wide = a->sizeHint().width() + b->sizeHint().width() + CLISignInPillRow::gap;
    row->setGeometry(QRect(0, 0, wide, 40));
    EXPECT_FALSE(row->stacked());
    EXPECT_EQ(a->geometry().y(), b->geometry().y());
    EXPECT_EQ(b->geometry().x(), a->sizeHint().width() + CLISignInPillRow::gap);
    row->setGeometry(QRect(0, 0, wide - 1, 200));
    EXPECT_TRUE(row->stacked());
    EXPECT_EQ(a->geometry().x(), 0);
    EXPECT_EQ(b->geometry().x(), 0);
    EXPECT_EQ(b->geometry().y(), a->sizeHint().height() + CLISignInPillRow::gap);
    // heightForWidth() must agree with the stacked layout: both heights and one gap. Otherwise a
    // parent would give the row too little room at that width.
    EXPECT_EQ(row->heightForWidth(wide - 1), a->sizeHint().height() + b->sizeHint().height() + CLISignInPillRow::gap);
    EXPECT_EQ(a->size(), a->sizeHint()) << "a pill keeps its size";

    // Pill a is made with both flags set and pill b only with the second, so the two colours show
    // which flag wins.
    EXPECT_EQ(a->textColor(), QColor(Qt::black)) << "prominent wins over destructive";
    EXPECT_NE(b->textColor(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(a->drawOpacity(), 1.0);
    a->setEnabled(false);
    EXPECT_DOUBLE_EQ(a->drawOpacity(), 0.45);
    // setDown() gives the pressed look without mouse events. Pill a is the disabled one and b the
    // pressed one, so the two opacities are tested apart.
    b->setDown(true);
    EXPECT_DOUBLE_EQ(b->drawOpacity(), 0.7);
}

} // namespace
