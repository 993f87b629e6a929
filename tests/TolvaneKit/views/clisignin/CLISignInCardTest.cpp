// The sign-in card and its waiting form over the demo fleet's sign-in routes:
// a pasted code refused then accepted, a masked API key refused with "start
// again", the device code, the unsupported and auto-start rules, the page,
// and the pills' stacking and look. Writes the cli-sign-in screens when
// TOLVANE_SCREENS_DIR is set.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/clisignin/CLISignInStore.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "TolvaneKit/views/clisignin/CLISignInCard.h"
#include "TolvaneKit/views/clisignin/CLISignInPill.h"
#include "TolvaneKit/views/clisignin/CLISignInPillRow.h"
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
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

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

class CLISignInCardTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        homesim::installCLISignInDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
        errors = std::make_unique<ErrorOutbox>(outboxDir.path(), client(), &clock);
        platform = test::fakePlatform();
        clock.setNow(QDateTime::currentDateTimeUtc()); // the demo's links expire on the wall clock
    }
    void TearDown() override
    {
        card.reset();
        flow.reset();
        errors.reset();
        test::HomesimTest::TearDown();
    }
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    CLISignInCard& show(const QString& machine, const QString& cli, bool autoStart = false)
    {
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
        for (W* w : card->findChildren<W*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    QString text(const QString& name)
    {
        auto* label = find<QLabel>(name);
        return label ? label->text() : QString();
    }
    bool press(const QString& name)
    {
        auto* button = find<QPushButton>(name);
        if (!button || !button->isEnabled()) return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    void type(const QString& value)
    {
        auto* field = find<QLineEdit>("cli-sign-in-field");
        ASSERT_TRUE(field);
        field->clear();
        QTest::keyClicks(field, value);
    }

    CLISignInSettingsView::Services pageServices(SettingsStatusPrefetch& prefetch)
    {
        CLISignInSettingsView::Services services{{client()}};
        services.list.prefetch = &prefetch;
        services.list.errors = errors.get();
        services.list.clock = &clock;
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

    type("  wrong ");
    ASSERT_TRUE(press("cli-sign-in-finish"));
    ASSERT_TRUE(test::waitUntil([&] { return !text("cli-sign-in-message").isEmpty(); }));
    EXPECT_EQ(text("cli-sign-in-message"), "⚠ Could not finish sign-in: That was not accepted. Check it and paste it again.");
    EXPECT_EQ(find<QLineEdit>("cli-sign-in-field")->text(), "  wrong ") << "a failed submit keeps what was typed";
    EXPECT_EQ(server().requestsTo("/api/home/cli-sign-in/submit").last().body, R"({"machine":"server","cli":"gemini","code":"wrong"})");
    cliSignInScreen(card.get(), "paste-code");

    type("4/0AX-code");
    ASSERT_TRUE(press("cli-sign-in-finish"));
    ASSERT_TRUE(test::waitUntil([&] { return !text("cli-sign-in-done").isEmpty(); }));
    EXPECT_EQ(text("cli-sign-in-done"), "✓ Gemini CLI on Server is signed in.");
    EXPECT_EQ(card->field(), "") << "a successful submit empties the entry";
    EXPECT_EQ(find<QPushButton>("cli-sign-in-close")->text(), "Close");
}

TEST_F(CLISignInCardTest, AnAPIKeyIsMaskedAndARefusalThatAsksToStartAgainEndsTheFlow)
{
    show("workstation", "opencode");
    ASSERT_TRUE(test::waitUntil([&] { return find("cli-sign-in-long-lived") != nullptr; }));
    EXPECT_EQ(find<QPushButton>("cli-sign-in-long-lived")->text(), "Save the key for new sessions");
    ASSERT_TRUE(press("cli-sign-in-start"));
    ASSERT_TRUE(test::waitUntil([&] { return find("cli-sign-in-field") != nullptr; }));
    auto* field = find<QLineEdit>("cli-sign-in-field");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<QPushButton>("cli-sign-in-finish")->text(), "Save key");
    EXPECT_FALSE(find("cli-sign-in-link")) << "no link for a key";
    EXPECT_TRUE(text("cli-sign-in-validity").startsWith("This form stays open for "));
    cliSignInScreen(card.get(), "api-key");

    ASSERT_TRUE(press("cli-sign-in-finish"));
    ASSERT_TRUE(test::waitUntil([&] { return !text("cli-sign-in-message").isEmpty(); }));
    EXPECT_EQ(text("cli-sign-in-message"), "⚠ Paste it first, then tap Save key.");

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
    EXPECT_EQ(server().hitCount("/api/home/cli-sign-in/cancel"), 1);
    EXPECT_EQ(find<QLineEdit>("cli-sign-in-field")->text(), "") << "start again empties the entry";
}

TEST_F(CLISignInCardTest, AutoStartRunsOnceAndADeviceCodeFinishesByItself)
{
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
    CLISignInCard& c = show("studio-mac", "claude", true);
    ASSERT_TRUE(test::waitUntil([&] { return find("cli-sign-in-provider") != nullptr; }));
    EXPECT_FALSE(c.autoStarted());
    EXPECT_EQ(server().hitCount("/api/home/cli-sign-in/start"), 0);
    ASSERT_TRUE(press("cli-sign-in-start"));
    ASSERT_TRUE(test::waitUntil([&] { return find("cli-sign-in-code") != nullptr; }));
    EXPECT_EQ(server().requestsTo("/api/home/cli-sign-in/start").last().json().toObject().value("provider").toString(), "anthropic");
    bool closed = false;
    QObject::connect(card.get(), &CLISignInCard::closeRequested, [&] { closed = true; });
    ASSERT_TRUE(press("cli-sign-in-close"));
    ASSERT_TRUE(test::waitUntil([&] { return find("cli-sign-in-start") != nullptr; }));
    EXPECT_FALSE(closed) << "a running flow is cancelled, the card stays";
    EXPECT_EQ(server().hitCount("/api/home/cli-sign-in/cancel"), 1);
    ASSERT_TRUE(press("cli-sign-in-close"));
    EXPECT_TRUE(closed);
}

TEST_F(CLISignInCardTest, ALinkThatIsNotHttpsIsShownAndCopiedButNotOpened)
{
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

    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const auto line = [&](qint64 seconds, CLISignInStatus::Kind kind) {
        CLISignInStatus s;
        s.kind = kind;
        s.expiresAt = QString::number(now.toSecsSinceEpoch() + seconds);
        return CLISignInWaiting::validityLine(s, now);
    };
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
    ASSERT_TRUE(test::waitUntil([&] { return page.store() && page.store()->machines().size() == 2; }));
    QApplication::processEvents();
    const auto label = [&](const QString& name) {
        auto* l = page.findChild<QLabel*>(name);
        return l && l->isVisible() ? l->text() : QString();
    };
    EXPECT_EQ(label("cli-row-state-workstation-opencode"), "Signed out");
    EXPECT_EQ(label("cli-row-state-workstation-codex"), "Signed in");
    EXPECT_TRUE(page.findChild<QWidget*>("cli-row-server-codex"));
    EXPECT_FALSE(page.findChild<QWidget*>("cli-row-server-claude")) << "signed in: no button";
    EXPECT_TRUE(page.findChild<QWidget*>("cli-row-menu-server-claude"));
    EXPECT_EQ(label("cli-list-last-checked"), "Last checked just now");
    clock.advance(CLISignInSettingsView::checkedLineTickMs);
    ASSERT_TRUE(test::waitUntil([&] { return label("cli-list-last-checked") == "Last checked 1 min ago"; }));
    cliSignInScreen(&page, "page");
}

TEST_F(CLISignInCardTest, ThePagesEmptyPlacesHoldWhatLaterWorkPutsThere)
{
    SettingsStatusPrefetch prefetch(clock);
    CLISignInSettingsView::Services services = pageServices(prefetch);
    services.updatePill = [](const CLISignInRow& row, QWidget* parent) -> QWidget* {
        if (row.target.cli != "codex") return nullptr;
        auto* pill = new QLabel("Update", parent);
        pill->setObjectName("update-pill-" + row.target.machine + "-" + row.target.cli);
        return pill;
    };
    CLISignInSettingsView page(std::move(services));
    page.resize(640, 760);
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return page.store() && page.store()->machines().size() == 2; }));
    QApplication::processEvents();

    // The update pill leads its row's pills; rows it gives nothing for have none.
    auto* update = page.findChild<QLabel*>("update-pill-server-codex");
    auto* signIn = page.findChild<QWidget*>("cli-row-server-codex");
    ASSERT_TRUE(update && signIn);
    EXPECT_EQ(update->parentWidget(), signIn->parentWidget());
    EXPECT_EQ(update->parentWidget()->layout()->indexOf(update), 0);
    EXPECT_EQ(update->parentWidget()->layout()->indexOf(signIn), 1);
    EXPECT_FALSE(page.findChild<QLabel*>("update-pill-server-claude"));

    const auto slot = [&](const char* id) { return page.findChild<QWidget*>(id); };
    for (const char* id : {"cli-list-add-manage-slot", "cli-list-updates-slot", "cli-list-all-settings-slot"}) {
        ASSERT_TRUE(slot(id)) << id;
        EXPECT_FALSE(slot(id)->isVisible()) << id << " is empty";
    }
    auto* manage = new QPushButton("Add or manage CLIs");
    page.setSlotContent(CLISignInSettingsView::Slot::addManage, manage);
    auto* settings = new QPushButton("Settings for all CLIs");
    page.setSlotContent(CLISignInSettingsView::Slot::allSettings, settings);
    QApplication::processEvents();
    EXPECT_TRUE(manage->isVisible());
    EXPECT_TRUE(settings->isVisible());
    const auto top = [&](QWidget* w) { return w->mapTo(&page, QPoint(0, 0)).y(); };
    auto* machines = page.findChild<QWidget*>("cli-list-machines");
    EXPECT_LT(top(manage), top(machines)) << "above the machines";
    EXPECT_GT(top(settings), top(machines)) << "after the machines";

    QPointer<QPushButton> replaced(manage);
    auto* other = new QPushButton("Other");
    page.setSlotContent(CLISignInSettingsView::Slot::addManage, other);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(replaced) << "the slot's previous content goes";
    EXPECT_TRUE(other->isVisible());
    page.setSlotContent(CLISignInSettingsView::Slot::addManage, nullptr);
    EXPECT_FALSE(slot("cli-list-add-manage-slot")->isVisible());
}

TEST(CLISignInPillLook, PillsStackWhenTheyDoNotFitAndShowTheirState)
{
    QWidget holder;
    auto* row = new CLISignInPillRow(&holder);
    auto* a = new CLISignInPill("Open sign-in page", true, true, "a", &holder);
    auto* b = new CLISignInPill("Copy link", false, true, "b", &holder);
    row->addWidget(a);
    row->addWidget(b);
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
    EXPECT_EQ(row->heightForWidth(wide - 1), a->sizeHint().height() + b->sizeHint().height() + CLISignInPillRow::gap);
    EXPECT_EQ(a->size(), a->sizeHint()) << "a pill keeps its size";

    EXPECT_EQ(a->textColor(), QColor(Qt::black)) << "prominent wins over destructive";
    EXPECT_NE(b->textColor(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(a->drawOpacity(), 1.0);
    a->setEnabled(false);
    EXPECT_DOUBLE_EQ(a->drawOpacity(), 0.45);
    b->setDown(true);
    EXPECT_DOUBLE_EQ(b->drawOpacity(), 0.7);
}

} // namespace
