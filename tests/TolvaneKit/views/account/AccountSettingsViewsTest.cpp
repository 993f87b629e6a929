// The appearance switch and the profile page over a profile store against
// the stand-in server's profile routes (a manual clock for the retry).
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/rail/AccountAvatar.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/views/account/AppearanceSettingsView.h"
#include "TolvaneKit/views/account/AvatarCropView.h"
#include "TolvaneKit/views/account/ProfileSettingsView.h"
#include "homesim/demo/AccountProfileDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include "TolvaneKit/components/DesignQtPalette.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

// Drives the profile page and the dark mode switch as real widgets over one profile store, and
// checks each outcome both through the widgets' accessors and through the requests the server
// recorded. SetUp installs the profile routes first and then builds the store that calls them. The
// store and the profile page share one manual clock, so the retry moves only when a test advances
// it. Loads and saves are asynchronous: after a click, a test waits until the store is no longer
// saving, or until the page shows the result, before it reads the request that was sent.
class AccountSettingsViewsTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        state = std::make_shared<homesim::AccountProfileDemoState>();
        // The wrapper returns each handler unchanged, so the profile routes run with nothing
        // placed around them.
        state->install(server(), [](homesim::HomeServer::Handler h) { return h; });
        // The lambda below copies this address. It can be called long after SetUp has returned,
        // when a reference to a local would dangle.
        const QUrl base = baseUrl();
        AccountProfileStore::Options options;
        options.clock = &clock;
        store = std::make_unique<AccountProfileStore>(
            [base] { return APIClient(base, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }, options);
    }
    // The parsed bodies of the profile PUTs alone, reads left out. A body that is no JSON object
    // becomes an empty object, so a malformed save still counts and then fails the comparison of
    // its fields.
    QList<QJsonObject> puts()
    {
        QList<QJsonObject> out;
        for (const homesim::SimRequest& r : server().requestsTo("/api/home/account-profile"))
            if (r.method == "PUT") out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }
    int gets()
    {
        int n = 0;
        // The comparison yields 0 or 1, so only GET requests raise the count.
        for (const homesim::SimRequest& r : server().requestsTo("/api/home/account-profile")) n += r.method == "GET";
        return n;
    }
    // The page comes back shown but not necessarily loaded, because the profile arrives
    // asynchronously. Tests that read or type into the fields wait for loaded() first.
    std::unique_ptr<ProfileSettingsView> makeProfileView(bool showsSignOut = false, std::function<void()> signOut = {})
    {
        ProfileSettingsView::Options options;
        options.store = store.get();
        options.clock = &clock;
        options.filePicker = &picker;
        options.showsSignOut = showsSignOut;
        options.onSignOut = std::move(signOut);
        auto view = std::make_unique<ProfileSettingsView>(options);
        view->show();
        return view;
    }
    // Declared before the store, which was given its address: members are destroyed in reverse
    // order, so the clock outlives the store.
    ManualClock clock;
    test::FakeFilePicker picker;
    std::shared_ptr<homesim::AccountProfileDemoState> state;
    std::unique_ptr<AccountProfileStore> store;
};

TEST_F(AccountSettingsViewsTest, TheSwitchShowsTheStoreElseTheWindowAndWritesOnlyLightOrDark)
{
    AppearanceSettingsView view(store.get(), false);
    view.show();
    EXPECT_EQ(view.toggle()->accessibleName(), "Dark mode");
    // The scheme is read, not assumed, so the test holds on a light and on a dark desktop. With a
    // dark window the first click must send "light" and the second "dark"; with a light window it
    // is the other way round.
    const bool windowDark = Appearance::of(&view) == ColorScheme::dark;
    EXPECT_EQ(view.showsDark(), windowDark); // no profile: the window's scheme
    test::runTask(store->refresh());
    EXPECT_EQ(view.showsDark(), windowDark); // no appearance in the profile either

    view.toggle()->click(); // to the other look
    EXPECT_EQ(view.showsDark(), !windowDark); // at once, before the answer
    EXPECT_FALSE(view.toggle()->isEnabled());
    // The switch is disabled during a save, so the second click has to wait for the first save to
    // end.
    ASSERT_TRUE(test::waitUntil([&] { return !store->saving(); }));
    EXPECT_TRUE(view.toggle()->isEnabled());
    // This has to stop the test on failure, since last() may not be called on an empty list.
    ASSERT_EQ(puts().size(), 1);
    EXPECT_EQ(puts().last(), (QJsonObject{{"appearance", windowDark ? "light" : "dark"}}));
    view.toggle()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !store->saving(); }));
    EXPECT_EQ(puts().last(), (QJsonObject{{"appearance", windowDark ? "dark" : "light"}}));
    EXPECT_EQ(view.showsDark(), windowDark);

    // A refused save: the look goes back and the reason shows under the switch.
    state->failSaves(1);
    view.toggle()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !store->saving(); }));
    EXPECT_EQ(view.showsDark(), windowDark);
    EXPECT_EQ(view.errorText(), "The profile store is not answering.");
    // A successful read clears the reason left by the refused save.
    test::runTask(store->refresh());
    EXPECT_TRUE(view.errorText().isEmpty());
}

TEST_F(AccountSettingsViewsTest, TheNameIsCutToEightyUserVisibleCharacters)
{
    auto view = makeProfileView();
    // Loading puts the stored name into the field, so typing earlier could be overwritten.
    ASSERT_TRUE(test::waitUntil([&] { return view->loaded(); }));
    struct Case {
        QString typed;
        QString kept;
    };
    // Two surrogate pairs and a joiner make 2 + 1 + 2 code units. Of 81 such emoji, 80 must stay,
    // which is 400 code units; a limit counted in code units would keep only 16 of them.
    const QString emoji = QString::fromUtf8("\U0001F469\u200D\U0001F4BB"); // one grapheme, five code units
    const Case cases[] = {
        {QString(90, 'a'), QString(80, 'a')},
        {QString(80, 'b'), QString(80, 'b')},
        {emoji.repeated(81), emoji.repeated(80)},
        {QStringLiteral("<b>Ada</b>"), QStringLiteral("<b>Ada</b>")},
    };
    for (const Case& c : cases) {
        // setText() emits textChanged but not textEdited, so this also shows that the limit holds
        // for text set by the program, not just for typed keys.
        view->nameField()->setText(c.typed);
        EXPECT_EQ(view->nameField()->text(), c.kept);
    }
}

TEST_F(AccountSettingsViewsTest, SaveIsOffUntilAProfileAndANameAndSendsTheAvatarShown)
{
    // The first reads fail: "Loading…" until the store has an error, then the retry every 10 s.
    server().script("GET", "/api/home/account-profile", homesim::SimResponse::error(503, "busy"), 2);
    auto view = makeProfileView();
    EXPECT_FALSE(view->saveButton()->isEnabled());
    // One sleeper means that the first read has failed and the retry is now waiting on the clock.
    // Advancing before that point would not count towards its ten seconds.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() == 1; }));
    EXPECT_EQ(view->accountText(), "Not available right now");
    EXPECT_EQ(view->errorText(), "busy");
    EXPECT_EQ(gets(), 1);
    // One millisecond short of the interval must not cause a read; the single millisecond after it
    // must.
    clock.advance(9'999);
    EXPECT_EQ(gets(), 1);
    clock.advance(1);
    // Both conditions matter: the second request may have reached the server while its failure is
    // not yet handled, and time advanced then would miss the next sleeper.
    ASSERT_TRUE(test::waitUntil([&] { return gets() == 2 && clock.pendingSleepers() == 1; }));
    // Both scripted errors are used up by now, so the third read gets the real profile.
    clock.advance(10'000);
    ASSERT_TRUE(test::waitUntil([&] { return view->loaded(); }));
    EXPECT_EQ(gets(), 3);
    EXPECT_EQ(view->accountText(), "owner");
    EXPECT_EQ(view->nameField()->text(), "Demo Owner");
    EXPECT_TRUE(view->saveButton()->isEnabled());

    // A name of whitespace alone counts as no name, although the field is not empty.
    for (const QString& blank : {QStringLiteral(""), QStringLiteral("   "), QStringLiteral("\n\t ")}) {
        view->nameField()->setText(blank);
        EXPECT_FALSE(view->saveButton()->isEnabled()) << blank.toStdString();
    }
    // Spaces around the name are saved as typed; a removed avatar is sent as null.
    state->changeElsewhere(QJsonObject{{"avatarDataURL", "data:image/png;base64,AAAA"}}, false);
    // Brings the changed profile into the store before the page appears again and copies it into
    // its fields.
    test::runTask(store->refresh());
    view->hide();
    view->show(); // a new appearance fills the fields again
    ASSERT_TRUE(test::waitUntil([&] { return view->editedAvatar().has_value(); }));
    view->nameField()->setText(" Ada ");
    view->removeButton()->click();
    EXPECT_TRUE(puts().isEmpty()); // only the preview changed
    view->saveButton()->click();
    EXPECT_FALSE(view->saveButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !store->saving(); }));
    // The removal travels as an explicit null. The server drops the key on receiving it, which the
    // check of the stored profile below confirms.
    EXPECT_EQ(puts().last(), (QJsonObject{{"displayName", " Ada "}, {"avatarDataURL", QJsonValue::Null}}));
    EXPECT_EQ(view->messageText(), "Profile saved across your devices.");
    EXPECT_FALSE(state->profile().contains("avatarDataURL"));

    // A failed save keeps the earlier message above the red reason.
    state->failSaves(1);
    view->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !store->saving(); }));
    EXPECT_EQ(view->messageText(), "Profile saved across your devices.");
    EXPECT_EQ(view->errorText(), "The profile store is not answering.");
}

TEST_F(AccountSettingsViewsTest, APickedPictureIsCroppedAndSavedWithTheServersName)
{
    QTemporaryDir dir;
    auto view = makeProfileView(true, [] {});
    ASSERT_TRUE(test::waitUntil([&] { return view->loaded(); }));
    ASSERT_TRUE(view->signOutButton());

    // No picture: the reason in red, logged, no crop view.
    const QString text = dir.filePath("notes.png");
    {
        // The file object lives in its own block so that it is closed and flushed before the page
        // opens the file. The name ends in .png, yet the content decides that it is refused.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    picker.nextOpen = {text};
    // Capturing has to begin before the click, and the filter below expects the failure to be
    // logged exactly once.
    Log::Capture log;
    view->uploadButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !view->errorText().isEmpty(); }));
    EXPECT_EQ(view->errorText(), "Could not read that photo.");
    EXPECT_EQ(log.lines().filter("avatar upload failed: Could not read that photo.").size(), 1);
    EXPECT_FALSE(view->cropView());

    // A picture: cropped, shown at once, saved with the name the server holds.
    const QString photo = dir.filePath("photo.png");
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(photo));
    picker.nextOpen = {photo};
    // An unsaved edit, made to show that saving the avatar neither sends this text nor clears it
    // from the field.
    view->nameField()->setText("Typed but not saved");
    view->uploadButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return view->cropView() != nullptr; }));
    EXPECT_TRUE(view->errorText().isEmpty()); // the photo error is gone once a picture was read
    view->cropView()->useButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return view->messageText() == "Avatar saved."; }));
    EXPECT_TRUE(view->preview()->showsPicture());
    const QJsonObject sent = puts().last();
    EXPECT_EQ(sent.value("displayName"), "Demo Owner");
    EXPECT_TRUE(sent.value("avatarDataURL").toString().startsWith("data:image/png;base64,"));
    EXPECT_EQ(view->nameField()->text(), "Typed but not saved");
}

TEST_F(AccountSettingsViewsTest, AFileOverTwentyMebibytesIsNotRead)
{
    QTemporaryDir dir;
    const QString big = dir.filePath("big.png");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing the empty file gives it a size of 25 MiB, above the limit, without writing any
        // picture data.
        ASSERT_TRUE(f.resize(25LL * 1024 * 1024));
    }
    auto view = makeProfileView();
    picker.nextOpen = {big};
    // There is no wait between this click and the checks, so the refusal has to happen within the
    // click itself.
    view->uploadButton()->click();
    EXPECT_EQ(view->errorText(), "Could not read that photo."); // decided before any read
    EXPECT_FALSE(view->cropView());
}

} // namespace

namespace {

// Saves a picture of the widget only when the screens directory is set. Without it the tests still
// run all their other checks, and the wait still lets pending events through.
void accountScreen(QWidget* widget, const QString& name)
{
    QTest::qWait(250); // the switch's knob finishes its slide
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (screens.isEmpty()) return;
    QDir().mkpath(screens);
    EXPECT_TRUE(widget->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png")));
}

TEST_F(AccountSettingsViewsTest, ScreensOfTheProfilePageInBothLooksAndOfTheCrop)
{
    // The stored appearance stays "light" for both rounds, so in the dark round the switch must
    // follow the profile against the window's scheme.
    state->changeElsewhere(QJsonObject{{"displayName", "Ada Lovelace"}, {"appearance", "light"}}, false);
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The host owns both panes as its children, so each round destroys them with it and the
        // next round starts with new widgets over the same store.
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(20);
        ProfileSettingsView::Options options;
        options.store = store.get();
        options.clock = &clock;
        options.filePicker = &picker;
        options.showsSignOut = true;
        auto* profile = new ProfileSettingsView(options, &host);
        column->addWidget(profile);
        auto* look = new AppearanceSettingsView(store.get(), false, &host);
        column->addWidget(look);
        column->addStretch(1);
        DesignQtPalette::follow(&host);
        Appearance::setSchemeOverride(&host, scheme);
        host.resize(520, 640);
        host.show();
        ASSERT_TRUE(test::waitUntil([&] { return profile->loaded(); }));
        EXPECT_EQ(profile->accountText(), "owner");
        EXPECT_EQ(profile->nameField()->text(), "Ada Lovelace");
        EXPECT_EQ(profile->preview()->profile()->initials(), "AL");
        EXPECT_EQ(look->showsDark(), false); // the profile says light, whatever the window
        accountScreen(&host, scheme == ColorScheme::dark ? QStringLiteral("settings-profile-dark") : QStringLiteral("settings-profile"));
        // The override belongs to this host and is taken back before the host is destroyed at the
        // end of the round.
        Appearance::setSchemeOverride(&host, ColorScheme::unknown);
    }

    QImage picture(1024, 768, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    {
        // The painter has its own block because painting must have ended before the picture is
        // handed on.
        QPainter painter(&picture);
        painter.setBrush(QColor(250, 210, 60));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(512, 384), 260, 260);
        painter.setBrush(QColor(30, 30, 30));
        painter.drawEllipse(QPointF(430, 320), 40, 40);
        painter.drawEllipse(QPointF(594, 320), 40, 40);
    }
    AvatarCropView crop(picture, [](QString) -> QCoro::Task<void> { co_return; });
    DesignQtPalette::follow(&crop);
    // At zoom 1.4 the kept square has a side of 768 / 1.4, about 549 pixels, and starts near (238,
    // 110). The circle, from 252 to 772 across and 124 to 644 down, therefore fits inside it.
    crop.setFrame(1.4, 0.5, 0.5);
    crop.show();
    accountScreen(&crop, QStringLiteral("avatar-crop"));
}

} // namespace
