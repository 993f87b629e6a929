/*
 * Checks the update banner widget against a real store driven by the rig's fake release and clock.
 * A banner built with a fixed state shows just that state, while one built with std::nullopt
 * follows the store, so a check, a dismissal or "Later" shows and hides it. Tests on the following
 * kind place it in a shown parent, because the banner changes its own visibility. The last test
 * separates wall time from running time to pin how a postponement ends after sleep.
 */
#include "TolvaneMac/update/DesktopUpdateBanner.h"
#include "tests/TolvaneMac/update/DesktopUpdateRig.h"

#include <gtest/gtest.h>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

using namespace tolvane;

namespace {

class DesktopUpdateBannerTest : public test::DesktopUpdateRig {
protected:
    // Asks whether the child would show if the banner itself did, so the answer does not depend on
    // the banner's own visibility. A name that is not found counts as not visible.
    static bool visibleIn(const QWidget& banner, const char* name)
    {
        const QWidget* w = banner.findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisibleTo(&banner);
    }
};

TEST_F(DesktopUpdateBannerTest, EachStateShowsItsTextsAndButtons)
{
    DesktopUpdateStore& s = make();
    using State = DesktopUpdateBannerState;
    struct Row {
        State state;
        const char* label;
        bool buttons;
        const char* primary;
    };
    const Row rows[] = {
        {State::ready("1.5.0+313"), "Tolvane 1.5.0+313 is ready.", true, "Restart Tolvane"},
        {State::failed("Disk full."), "The Tolvane update did not finish.", true, "Try again"},
        {State::restarting(), "Restarting Tolvane…", false, ""},
    };
    for (const Row& r : rows) {
        // The fixed state overrides the store, which has checked nothing here and would give a
        // hidden banner.
        DesktopUpdateBanner banner(s, r.state);
        banner.show();
        QApplication::processEvents();
        EXPECT_TRUE(visibleIn(banner, "desktop-update-banner")) << r.label;
        // Only the end of the text is compared, which leaves room for something in front of the
        // sentence.
        EXPECT_TRUE(banner.findChild<QLabel*>("desktop-update-label")->text().endsWith(QString::fromUtf8(r.label))) << r.label;
        EXPECT_EQ(banner.findChild<QLabel*>("desktop-update-note")->text(), r.state.note());
        EXPECT_EQ(visibleIn(banner, "desktop-update-restart"), r.buttons) << r.label;
        EXPECT_EQ(visibleIn(banner, "desktop-update-later"), r.buttons) << r.label;
        if (r.buttons) {
            EXPECT_EQ(banner.findChild<QAbstractButton*>("desktop-update-restart")->text(), QString::fromUtf8(r.primary));
        }
        EXPECT_FALSE(visibleIn(banner, "desktop-update-downloading")) << "nothing downloads";
        EXPECT_FALSE(visibleIn(banner, "desktop-update-check-result"));
    }
}

TEST_F(DesktopUpdateBannerTest, TheLastManualCheckShowsUntilDismissed)
{
    DesktopUpdateStore& s = make();
    QWidget rail; // the banner shows and hides itself inside its parent
    DesktopUpdateBanner banner(s, std::nullopt, &rail);
    rail.show();
    QApplication::processEvents();
    EXPECT_FALSE(banner.isVisible()) << "nothing to say takes no space";
    offer("current");
    check();
    // The banner is up for the check result alone; the update card inside it stays hidden because
    // nothing newer was offered.
    EXPECT_TRUE(banner.isVisible());
    EXPECT_FALSE(visibleIn(banner, "desktop-update-banner"));
    ASSERT_TRUE(visibleIn(banner, "desktop-update-check-result"));
    auto* dismiss = banner.findChild<QAbstractButton*>("desktop-update-dismiss");
    ASSERT_TRUE(dismiss);
    EXPECT_EQ(dismiss->accessibleName(), "Dismiss");
    dismiss->click();
    // Dismissing clears the result in the store and not just in the widget, and with nothing left
    // to say the banner hides itself.
    EXPECT_EQ(s.checkResult(), std::nullopt);
    EXPECT_FALSE(banner.isVisible());
}

TEST_F(DesktopUpdateBannerTest, LaterEndsAtTheWallClockDeadlineEvenWithoutItsTick)
{
    DesktopUpdateStore& s = make();
    check();
    ASSERT_TRUE(s.updateReady());
    QWidget rail;
    DesktopUpdateBanner banner(s, std::nullopt, &rail);
    rail.show();
    QApplication::processEvents();
    ASSERT_TRUE(visibleIn(banner, "desktop-update-banner"));
    banner.findChild<QAbstractButton*>("desktop-update-later")->click();
    EXPECT_FALSE(banner.isVisible());
    // The machine slept through the six hours: the wall clock moved, running time did not.
    clock.advanceWallOnly(DesktopUpdateStore::kLaterSeconds * 1000);
    // The store works out the state from the wall clock at each call, so it already answers ready.
    // The tick has not moved yet, because the expiry task sleeps on running time.
    EXPECT_EQ(s.bannerState(), DesktopUpdateBannerState::ready("1.5.0+313"));
    EXPECT_EQ(s.laterTick(), 0);
    // The expiry task's next wake (at most a minute of running time) notices it.
    clock.advance(60'000);
    EXPECT_EQ(s.laterTick(), 1);
    EXPECT_TRUE(visibleIn(banner, "desktop-update-banner"));
}

} // namespace
