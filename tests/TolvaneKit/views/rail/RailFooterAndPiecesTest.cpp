// The account footer, the quiet-refresh dot, the selected card, the round
// button on its floating surface, the avatar and the machine icon.
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/filterable/FilterablePopoverMenuList.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/components/rail/AccountAvatar.h"
#include "TolvaneKit/components/rail/FloatingControlSurface.h"
#include "TolvaneKit/components/rail/MachineDisplayIcon.h"
#include "TolvaneKit/components/rail/QuietRefreshDot.h"
#include "TolvaneKit/components/rail/RailSelectedCard.h"
#include "TolvaneKit/components/rail/SessionRoundButton.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/stores/settings/SettingsV2DeepLink.h"
#include "TolvaneKit/views/rail/RailAccountFooter.h"
#include "TolvaneKit/views/rail/RailSymbolButton.h"
#include "tests/TolvaneKit/components/Snapshot.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

using namespace tolvane;

namespace {

// Exercises the rail's small widgets with real mouse and key events, then compares their state,
// texts, colours and snapshots. FooterFixture wires a footer to a settings link, a notification
// hub and a manual clock, and collects notices and signals in one log, so a test can compare the
// order of effects and not just their presence. Its pick() goes the whole way a user would: open
// the account menu, type a query, press Return. The dot tests move time only by advancing a manual
// clock, so delays and pulse values come out exact.
void railPiecesShowActive(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// Builds a valid avatar address whose only variable is the picture's size, so a refusal can be put
// down to the dimensions.
QString pngDataURL(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

/// A footer with its menu opened and filtered to one row, ready for Return.
struct FooterFixture {
    // The footer receives plain pointers to the clock, the hub and the link, and its signal
    // handlers write to the log. All four are declared before it, so they are still alive when it
    // is destroyed.
    ManualClock clock;
    NotificationHub hub;
    SettingsV2DeepLink link;
    QStringList log;
    std::unique_ptr<RailAccountFooter> footer;

    // A null profile store is allowed and gives the footer its signed-in look without a name.
    explicit FooterFixture(AccountProfileStore* profile = nullptr)
    {
        RailAccountFooter::Options o;
        o.profile = profile;
        o.settingsLink = &link;
        o.hub = &hub;
        o.clock = &clock;
        footer = std::make_unique<RailAccountFooter>(o);
        // The notice and both signals append to the same list, so the list's order is the order in
        // which the footer acted.
        hub.observe(SettingsV2DeepLink::notificationName(), &hub, [this](const QVariant& object) {
            log << QStringLiteral("notice ") + object.toUrl().toString();
        });
        // Reads the link while the signal is being delivered. An entry with nothing after "waiting
        // " means that no link was pending at that moment.
        QObject::connect(footer.get(), &RailAccountFooter::settingsRequested, footer.get(), [this] {
            log << QStringLiteral("settings, waiting ") + (link.pendingURL() ? link.pendingURL()->toString() : QString());
        });
        // Notes whether the menu was still up when the signal arrived; "yes" needs both the
        // presented flag and a visible popover.
        QObject::connect(footer.get(), &RailAccountFooter::signOutRequested, footer.get(), [this] {
            log << QStringLiteral("sign out, menu open ") + (footer->isMenuPresented() && footer->popover()->isVisible()
                                                                 ? QStringLiteral("yes")
                                                                 : QStringLiteral("no"));
        });
        footer->resize(280, 52);
    }

    // The query must match exactly one row. A failed ASSERT leaves only this function, so the
    // caller carries on and its own log comparison fails too.
    void pick(const QString& query)
    {
        railPiecesShowActive(footer.get());
        QTest::mouseClick(footer->accountButton(), Qt::LeftButton);
        ASSERT_TRUE(footer->isMenuPresented());
        // The popover is a window of its own, so it has to become active after the footer did, or
        // the typed keys may not reach its search field.
        QApplication::setActiveWindow(footer->popover());
        ASSERT_TRUE(QTest::qWaitForWindowActive(footer->popover()));
        QLineEdit* field = footer->menu()->list()->searchBar()->field();
        QTest::keyClicks(field, query);
        // With a single row left, Return can pick no other, so the result does not depend on the
        // order of the rows.
        ASSERT_EQ(footer->menu()->list()->flatItems().size(), 1) << query.toStdString();
        QTest::keyClick(field, Qt::Key_Return);
    }
};

} // namespace

TEST(RailAccountFooter, SettingsRowsLeaveTheLinkAndPostItBeforeAskingForSettings)
{
    const struct {
        const char* query;
        const char* link;
    } cases[] = {{"Profile", "tolvane://settings/general/profile"},
                 {"devices", "tolvane://settings/general/account-devices"}};
    for (const auto& c : cases) {
        // A new fixture for each case, so a link left pending by one row cannot satisfy the check
        // of the next.
        FooterFixture f;
        f.pick(QString::fromUtf8(c.query));
        const QString link = QString::fromUtf8(c.link);
        EXPECT_EQ(f.log, (QStringList{"notice " + link, "settings, waiting " + link})) << c.query;
        EXPECT_EQ(f.link.pendingURL(), QUrl(link));
        // Closing may need more turns of the event loop, so it is waited for and not checked
        // straight away.
        EXPECT_TRUE(test::waitUntil([&] { return !f.footer->isMenuPresented(); }));
    }
}

TEST(RailAccountFooter, SignOutRunsAfterTheMenuClosedAndTheGearOnlyAsks)
{
    FooterFixture f;
    const QList<FilterableMenuAction> rows = f.footer->accountMenuActions();
    // Asserted, because the indices below would read past the end of a shorter list.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].title, "Sign out");
    EXPECT_TRUE(rows[2].isDestructive);
    EXPECT_EQ(rows[0].accessibilityIdentifier, "menu-profile-avatar");
    EXPECT_EQ(rows[1].systemImage, "laptopcomputer.and.iphone");
    f.pick(QStringLiteral("Sign"));
    // The "no" is the point: a handler of the sign-out signal runs when the menu is already gone.
    EXPECT_EQ(f.log, QStringList{"sign out, menu open no"});
    EXPECT_FALSE(f.link.pendingURL());

    // Removes the sign-out entry, so that the gear's click has to account for the whole log.
    f.log.clear();
    f.link.setPendingURL(QUrl(QStringLiteral("tolvane://settings/general/profile")));
    QTest::mouseClick(f.footer->gearButton(), Qt::LeftButton);
    EXPECT_EQ(f.log, QStringList{"settings, waiting tolvane://settings/general/profile"})
        << "the gear leaves the waiting link as it was and posts nothing";
    EXPECT_EQ(f.footer->gearButton()->accessibleName(), "Settings");
    EXPECT_EQ(f.footer->accountButton()->accessibleName(), "Profile options");
}

TEST(RailAccountFooter, NameAndAvatarFollowTheProfile)
{
    // Without a profile store the name falls back to a fixed text and no picture is shown.
    FooterFixture none;
    EXPECT_EQ(none.footer->nameText(), "Signed in");
    EXPECT_FALSE(none.footer->avatar()->showsPicture());
    EXPECT_EQ(AccountAvatar::monogram(std::nullopt), "");
    test::snapshot(none.footer.get(), QStringLiteral("rail-account-footer-signed-in"), ColorScheme::light, QSize(280, 52));

    AccountProfile profile;
    profile.account = QStringLiteral("owner");
    profile.displayName = QStringLiteral("<b>ada</b> lovelace");
    // The name is not read as markup: in "<b>ada</b> lovelace" the "<" is skipped and the tag's
    // own b is the first letter, which gives B and not A.
    EXPECT_EQ(AccountAvatar::monogram(profile), "B") << "the first letter or digit, upper case";
    profile.displayName = QStringLiteral("ada lovelace");
    EXPECT_EQ(AccountAvatar::monogram(profile), "A");

    // Picture decoding: a PNG data address, else the monogram.
    EXPECT_TRUE(AccountAvatar::decodeDataURL(pngDataURL(QSize(40, 40))).has_value());
    // Three different refusals follow: characters outside base64, a media type other than PNG, and
    // an address that is not a data address.
    EXPECT_FALSE(AccountAvatar::decodeDataURL(QStringLiteral("data:image/png;base64,!!!")).has_value());
    EXPECT_FALSE(AccountAvatar::decodeDataURL(QStringLiteral("data:image/jpeg;base64,AAAA")).has_value());
    EXPECT_FALSE(AccountAvatar::decodeDataURL(QStringLiteral("https://example.com/a.png")).has_value());
    // It comes from the same helper as the 40 by 40 picture that decodes, so only the dimensions
    // can cause the refusal.
    EXPECT_FALSE(AccountAvatar::decodeDataURL(pngDataURL(QSize(4000, 2))).has_value()) << "too wide to decode";
    AccountAvatar avatar(std::nullopt, 36);
    profile.avatarDataURL = pngDataURL(QSize(40, 40));
    avatar.setProfile(profile);
    EXPECT_TRUE(avatar.showsPicture());
    // Well-formed base64 that holds no PNG. The picture set just before must disappear and not
    // stay on after the failed decode.
    profile.avatarDataURL = QStringLiteral("data:image/png;base64,AAAA");
    avatar.setProfile(profile);
    EXPECT_FALSE(avatar.showsPicture());
    // The avatar has no spoken name of its own; in the footer the account button carries one.
    EXPECT_TRUE(avatar.accessibleName().isEmpty());
}

TEST(QuietRefreshDot, AppearsOnlyAfterTheDelayOnTheInjectedClock)
{
    ManualClock clock;
    QuietRefreshDot dot(clock);
    EXPECT_EQ(dot.size(), QSize(6, 6)) << "it keeps its space while hidden";
    EXPECT_EQ(dot.objectName(), "rail-quiet-refresh-dot");

    // A refresh that ends within 0.3 s never shows it.
    QSignalSpy shown(&dot, &QuietRefreshDot::shownChanged);
    dot.setRefreshing(true);
    clock.advance(250);
    dot.setRefreshing(false);
    // 250 ms is short of the 300 ms delay. The further 1000 ms show that the pending appearance
    // was cancelled and not merely late.
    clock.advance(1000);
    EXPECT_FALSE(dot.isShown());
    // The spy would also catch a short show and hide that isShown() misses at the end.
    EXPECT_EQ(shown.count(), 0);

    // A flip within the delay starts it again from the last change.
    dot.setRefreshing(true);
    clock.advance(200);
    dot.setRefreshing(false);
    // Off and on again at 200 ms moves the moment of appearance from 300 to 500 ms: still hidden
    // at 400, shown at 500.
    dot.setRefreshing(true);
    clock.advance(200);
    EXPECT_FALSE(dot.isShown()) << "400 ms after the first start, 200 after the last";
    clock.advance(100);
    EXPECT_TRUE(dot.isShown());
    EXPECT_EQ(dot.accessibleName(), "Refreshing sessions");
    EXPECT_TRUE(dot.isPulsing());

    // It goes at once when the refresh ends.
    dot.setRefreshing(false);
    EXPECT_FALSE(dot.isShown());
    EXPECT_TRUE(dot.accessibleName().isEmpty());
    // There is no fade-out: the opacity is 0 as soon as setRefreshing(false) returns.
    EXPECT_EQ(dot.currentOpacity(), 0);
}

TEST(QuietRefreshDot, ReduceMotionGivesAStillDotAndThePulseFollowsTheWallClock)
{
    ManualClock clock;
    // The pulse depends on the time of day, so the test fixes it. This start is exactly
    // 1,000,000,000 periods of 1600 ms, which puts it at the beginning of a pulse.
    clock.setNow(QDateTime::fromMSecsSinceEpoch(1'600'000'000'000));
    QuietRefreshDot dot(clock, true);
    dot.setRefreshing(true);
    clock.advance(300);
    ASSERT_TRUE(dot.isShown());
    EXPECT_FALSE(dot.isPulsing());
    EXPECT_DOUBLE_EQ(dot.currentOpacity(), 0.35);
    clock.advance(400);
    EXPECT_DOUBLE_EQ(dot.currentOpacity(), 0.35) << "still";
    dot.setReduceMotion(false);
    // Two switches stop the pulse, with different results: reduced motion holds the dot at 0.35,
    // while inactive animations hold it at 1.0.
    dot.setAnimationActive(false);
    EXPECT_FALSE(dot.isPulsing());
    EXPECT_DOUBLE_EQ(dot.currentOpacity(), 1.0) << "animations off: full opacity, no pulse";
    dot.setAnimationActive(true);
    EXPECT_TRUE(dot.isPulsing());

    // One period lasts 1600 ms: 1.0 at the start, 0.35 at 800 and 1.0 again at 1600. Halfway, at
    // 400 and 1200, the value is (1.0 + 0.35) / 2 = 0.675. 3200 + 800 lies two whole periods
    // further on and must equal the value at 800.
    const struct {
        qint64 ms;
        double opacity;
    } pulse[] = {{0, 1.0}, {800, 0.35}, {1600, 1.0}, {400, 0.675}, {1200, 0.675}, {3200 + 800, 0.35}};
    for (const auto& p : pulse) EXPECT_NEAR(QuietRefreshDotLook::pulseOpacity(p.ms), p.opacity, 1e-9) << p.ms;
    EXPECT_EQ(QuietRefreshDotLook::color(ColorScheme::light), QColor(107, 106, 100));
    EXPECT_EQ(QuietRefreshDotLook::color(ColorScheme::dark), QColor(155, 154, 148));
}

TEST(RailSelectedCard, LooksByStateAndAppearance)
{
    using S = ColorScheme;
    // In the light appearance a highlight alone takes the selected fill at 0.6 opacity but keeps
    // the plain border and has no shadow. When both flags are set, the selected look wins. The
    // shadow belongs to the light selected card; the dark one has none.
    const struct {
        bool selected, highlighted;
        S scheme;
        QColor fill, border;
        double shadow;
    } cases[] = {
        {false, false, S::light, QColor(0xFF, 0xFF, 0xFF), QColor(0xE4, 0xE3, 0xDD), 0},
        {true, true, S::light, QColor(0xEF, 0xEE, 0xE9), QColor(0xCF, 0xCE, 0xC7), 0.18},
        {false, true, S::light, QColor::fromRgbF(0xEF / 255.f, 0xEE / 255.f, 0xE9 / 255.f, 0.6f), QColor(0xE4, 0xE3, 0xDD), 0},
        {true, false, S::dark, QColor(0x1F, 0x1F, 0x1F), QColor(0x3A, 0x3A, 0x3A), 0},
    };
    for (const auto& c : cases) {
        const RailSelectedCard card{c.selected, c.highlighted, 8};
        // rgba() reduces both sides to 8 bits per channel, so a colour built from fractions can
        // equal one computed another way. The border check below leaves alpha out.
        EXPECT_EQ(card.fill(c.scheme).rgba(), c.fill.rgba());
        EXPECT_EQ(card.border(c.scheme).rgb(), c.border.rgb());
        EXPECT_DOUBLE_EQ(card.shadowOpacity(c.scheme), c.shadow);
    }
    // The card reaches 6 beyond the row at top and bottom, so 40 becomes 52. The third field
    // widens it on both sides: with 8, x is 10 - 8 = 2 and the width is 100 + 16 = 116.
    EXPECT_EQ(RailSelectedCard({false, false, 0}).cardRect(QRectF(10, 10, 100, 40)), QRectF(10, 4, 100, 52));
    EXPECT_EQ(RailSelectedCard({false, false, 8}).cardRect(QRectF(10, 10, 100, 40)), QRectF(2, 4, 116, 52));

    auto* content = new QWidget;
    content->setMinimumSize(200, 40);
    RailSelectedCardFrame frame(content);
    frame.setSelected(true);
    EXPECT_TRUE(frame.card().isSelected);
    // The size is the 200 by 40 content plus 8 at each side and 6 above and below.
    test::snapshot(&frame, QStringLiteral("rail-selected-card"), ColorScheme::light, QSize(216, 52));
}

TEST(SessionRoundButton, FloatsAsA48PointCircleAndCallsOnce)
{
    SessionRoundButton button(QStringLiteral("xmark"), QStringLiteral("Close sessions"), QStringLiteral("rail-drawer-close"));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    button.show();
    EXPECT_EQ(button.circleRect().size(), QSizeF(48, 48));
    EXPECT_EQ(button.toolTip(), "Close sessions");
    EXPECT_EQ(button.accessibleName(), "Close sessions");
    EXPECT_EQ(button.objectName(), "rail-drawer-close");
    // The identifier changes the object name alone; the spoken name must stay.
    button.setIdentifier(QStringLiteral("session-header-sidebar"));
    EXPECT_EQ(button.objectName(), "session-header-sidebar");
    EXPECT_EQ(button.accessibleName(), "Close sessions");
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.circleRect().center().toPoint());
    // This point lies in the widget's corner, outside the round shape, so the click must not
    // count.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 1) << "only the circle takes clicks";

    // Both fills are 0.92 opaque and are compared as 8-bit values; the borders are opaque and
    // compared as whole colours.
    EXPECT_EQ(FloatingControlSurface::fill(ColorScheme::light).rgba(), QColor::fromRgbF(1, 1, 1, 0.92f).rgba());
    EXPECT_EQ(FloatingControlSurface::fill(ColorScheme::dark).rgba(),
              QColor::fromRgbF(0x24 / 255.f, 0x24 / 255.f, 0x24 / 255.f, 0.92f).rgba());
    EXPECT_EQ(FloatingControlSurface::border(ColorScheme::light), QColor(0xD4, 0xD3, 0xCC));
    EXPECT_EQ(FloatingControlSurface::border(ColorScheme::dark), QColor(0x33, 0x33, 0x33));
    test::snapshot(&button, QStringLiteral("session-round-button"), ColorScheme::light);
    test::snapshot(&button, QStringLiteral("session-round-button"), ColorScheme::dark);
}

TEST(MachineDisplayIcon, IdentifiersChooseTheirDrawing)
{
    EXPECT_EQ(MachineDisplayIcon::symbolFor(QStringLiteral("server")), "server.rack");
    EXPECT_EQ(MachineDisplayIcon::symbolFor(QStringLiteral("macbook")), "laptopcomputer");
    EXPECT_EQ(MachineDisplayIcon::symbolFor(QStringLiteral("desktopcomputer")), "desktopcomputer");
    // An identifier outside the known set gets the server drawing and is not passed on as a symbol
    // name.
    EXPECT_EQ(MachineDisplayIcon::symbolFor(QStringLiteral("../../etc/passwd")), "server.rack");
    MachineDisplayIcon icon(QStringLiteral("macbook"), 28);
    EXPECT_EQ(icon.size(), QSize(28, 28));
    const QImage image = test::snapshot(&icon, QStringLiteral("machine-display-icon"), ColorScheme::light);
    // Looks for one pixel that is not fully transparent and differs from the top left corner,
    // taken as the background. An empty or evenly filled picture leaves this false, and both loops
    // stop at the first hit.
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
        for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) > 0 && image.pixel(x, y) != image.pixel(0, 0);
    EXPECT_TRUE(drawn);
}
