// The access buttons of a live row in the rail's machine sections: which
// buttons a session gets, where they sit (a hidden one leaves no space) and
// what a press at a point meets.
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneMac/sessionactions/MacSessionAccessButtons.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace tolvane {
namespace {

using AccessButton = MacSessionAccessButtons::Button;

// The session id is fixed at "s-1", so a row for "server" and "claude" has the target id
// "server|claude|s-1". A test can vary just the machine, the CLI and whether the session is live.
FleetSearchSession accessSession(const QString& machine, const QString& cli, bool live)
{
    FleetSearchSession::Fields f;
    f.machine = MachineID(machine);
    f.cli = CLIKind(cli);
    f.sessionID = QStringLiteral("s-1");
    f.title = QStringLiteral("Fix the build");
    f.live = live;
    return FleetSearchSession(std::move(f));
}

TEST(MacSessionAccessButtons, ALiveSessionGetsViewOnlyWithATerminalAndKillOnlyElsewhere)
{
    // The shown column is about the optional, the buttons column about its content. A live
    // "openrouter" row still returns a value, only with an empty list, while a session that is not
    // live returns nothing at all. The local "workstation" row keeps view-only but loses kill.
    const struct {
        const char* machine;
        const char* cli;
        bool live;
        bool local;
        bool shown;
        QList<AccessButton> buttons;
    } cases[] = {
        {"server", "claude", true, false, true, {AccessButton::viewOnly, AccessButton::kill}},
        {"workstation", "claude", true, true, true, {AccessButton::viewOnly}},
        {"server", "openrouter", true, false, true, {}},
        {"server", "claude", false, false, false, {}},
        {"studio-mac", "codex", true, false, true, {AccessButton::viewOnly, AccessButton::kill}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " " + c.cli);
        const std::optional<MacSessionAccessButtons> access =
            MacSessionAccessButtons::forRow(accessSession(c.machine, c.cli, c.live), c.local);
        ASSERT_EQ(access.has_value(), c.shown);
        // An expected nullopt ends the case here, because the checks below dereference the
        // optional.
        if (!access) continue;
        EXPECT_EQ(access->shown(), c.buttons);
        EXPECT_EQ(access->target.id(), QString::fromLatin1(c.machine) + "|" + c.cli + "|s-1");
        EXPECT_EQ(access->target.title, "Fix the build");
    }
}

TEST(MacSessionAccessButtons, ShownButtonsSitAtTheTrailingEndAndAHiddenOneLeavesNoSpace)
{
    // The two flags after the target are view-only and kill, in that order.
    const SessionAccessTarget target{MachineID("server"), CLIKind("claude"), "s-1", "Fix"};
    // QRectF::right() is x plus width, so the trailing edge is at 160 here and the vertical centre
    // at 50. The exact comparisons below rely on this; an integer QRect would give 159.
    const QRectF area(100, 40, 60, 20);
    const MacSessionAccessButtons both{target, true, true};
    const MacSessionAccessButtons killOnly{target, false, true};
    const MacSessionAccessButtons none{target, false, false};

    // The list runs from leading to trailing, view-only first, yet the squares are anchored at the
    // trailing edge: kill ends at 160 and view-only stands one spacing in front of it.
    const auto twoRects = both.layout(area);
    ASSERT_EQ(twoRects.size(), 2);
    EXPECT_EQ(twoRects[0].first, AccessButton::viewOnly);
    EXPECT_EQ(twoRects[1].first, AccessButton::kill);
    EXPECT_DOUBLE_EQ(twoRects[1].second.right(), area.right());
    EXPECT_DOUBLE_EQ(twoRects[1].second.left() - twoRects[0].second.right(), MacSessionAccessButtons::spacing);
    EXPECT_DOUBLE_EQ(twoRects[0].second.center().y(), area.center().y());

    const auto oneRect = killOnly.layout(area);
    ASSERT_EQ(oneRect.size(), 1);
    EXPECT_EQ(oneRect[0].first, AccessButton::kill);
    // Kill keeps the very same rectangle with or without view-only, so hiding a button does not
    // move the one behind it.
    EXPECT_EQ(oneRect[0].second, twoRects[1].second) << "nothing in front of it";
    EXPECT_DOUBLE_EQ(killOnly.width(), MacSessionAccessButtons::buttonSize);
    EXPECT_TRUE(none.layout(area).isEmpty());
    EXPECT_DOUBLE_EQ(none.width(), 0);

    // Presses: each symbol, the gap between them split in half, nothing outside.
    const QPointF eye = twoRects[0].second.center();
    // The centres come from the layout of both buttons and are reused for the other two variants,
    // so a press lands where a button would have been.
    const QPointF stop = twoRects[1].second.center();
    EXPECT_EQ(both.hitTest(area, eye), AccessButton::viewOnly);
    EXPECT_EQ(both.hitTest(area, stop), AccessButton::kill);
    // Two units past the view-only square is still in its half of the gap, and two units before
    // kill is in the other half. With a spacing under 2 this point would already lie inside the
    // kill square.
    EXPECT_EQ(both.hitTest(area, QPointF(twoRects[0].second.right() + 2, eye.y())), AccessButton::viewOnly);
    EXPECT_EQ(both.hitTest(area, QPointF(twoRects[1].second.left() - 2, eye.y())), AccessButton::kill);
    // x is 101, inside the area but in front of the first button: the free leading space of the
    // area is not pressable.
    EXPECT_EQ(both.hitTest(area, QPointF(area.left() + 1, eye.y())), std::nullopt);
    EXPECT_EQ(killOnly.hitTest(area, eye), std::nullopt) << "no hidden view-only button to press";
    EXPECT_EQ(none.hitTest(area, stop), std::nullopt);

    EXPECT_EQ(MacSessionAccessButtons::label(AccessButton::viewOnly), "View only here");
    EXPECT_EQ(MacSessionAccessButtons::label(AccessButton::kill), "Kill session");
    EXPECT_EQ(both.identifier(AccessButton::kill), "session-access-kill-server|claude|s-1");
}

// Each shown button draws its symbol inside its own square, and nothing is
// drawn where no button is.
TEST(MacSessionAccessButtons, PaintsEachShownSymbolInItsSquare)
{
    const SessionAccessTarget target{MachineID("server"), CLIKind("claude"), "s-1", "Fix"};
    // Counts the pixels with any alpha in a rectangle. The edges are cut down to whole pixels, and
    // the right and bottom ones are left out, so neighbouring squares do not share a column.
    const auto inked = [](const QImage& image, const QRectF& r) {
        int n = 0;
        for (int y = int(r.top()); y < int(r.bottom()); ++y)
            for (int x = int(r.left()); x < int(r.right()); ++x) n += qAlpha(image.pixel(x, y)) > 0;
        return n;
    };
    const QRectF area(0, 0, 40, 20);
    for (const MacSessionAccessButtons& buttons : {MacSessionAccessButtons{target, true, true}, MacSessionAccessButtons{target, false, true}}) {
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined content, so without this fill the pixel counts would mean
        // nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        buttons.paint(painter, area, ColorScheme::light);
        // Painting has to be finished before the image is read pixel by pixel.
        painter.end();
        const auto rects = buttons.layout(area);
        // More than 20 touched pixels are asked for, so a stray dot does not pass as a symbol.
        for (const auto& [button, r] : rects) EXPECT_GT(inked(image, r), 20) << int(button);
        // The strip in front of the buttons must stay empty. It ends one pixel early, so a soft
        // edge right beside a symbol does not count; for the kill-only variant it also covers the
        // place view-only would take.
        EXPECT_EQ(inked(image, QRectF(0, 0, area.right() - buttons.width() - 1, 20)), 0);
    }
}

} // namespace
} // namespace tolvane
