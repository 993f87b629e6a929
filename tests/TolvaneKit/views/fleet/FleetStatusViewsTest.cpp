// What each status widget size shows for each result: the message cards of
// a failure and of a missing sign-in (the rectangular size never shows the
// failure text), the report's headline, its first session or supporting line
// and stamp, the medium size's first two attention rows, and the fallbacks
// of items without a title, an elapsed time or a note. Server texts are
// plain text.
#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/views/fleet/FleetAttentionRow.h"
#include "TolvaneKit/views/fleet/FleetHeadlineLabel.h"
#include "TolvaneKit/views/fleet/FleetStamp.h"
#include "TolvaneKit/views/fleet/FleetStatusMediumView.h"
#include "TolvaneKit/views/fleet/FleetStatusRectangularView.h"
#include "TolvaneKit/views/fleet/FleetStatusSmallView.h"
#include "TolvaneKit/views/fleet/FleetWidgetChrome.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QLabel>

namespace tolvane {
namespace {

using Item = DozozazivizStatus::Item;

Item fleetViewsItem(std::optional<QString> session, std::optional<QString> elapsed, std::optional<QString> machine,
                    std::optional<QString> note = std::nullopt, std::optional<QString> state = QStringLiteral("waiting"))
{
    Item item;
    item.session = std::move(session);
    item.elapsed = std::move(elapsed);
    item.machine = std::move(machine);
    item.note = std::move(note);
    item.state = std::move(state);
    item.cli = QStringLiteral("codex");
    return item;
}

// Builds a report whose counts stay the same in every test, so a headline that differs between
// tests comes from the attention list or the pending flag. With these counts an empty list reads
// "All clear", one waiting item reads "2 waiting" (the 2 is a count, since the list holds a single
// item) and a stuck first item reads "1 stuck".
DozozazivizStatus fleetViewsReport(QList<Item> attention, bool pending = false, std::optional<QString> at = QStringLiteral("6:40 AM"))
{
    DozozazivizStatus report;
    report.generatedAtET = std::move(at);
    report.counts = DozozazivizStatus::Counts{3, 2, 4, 0, 0, 9};
    report.attention = std::move(attention);
    report.pending = pending;
    return report;
}

/// The text of the one label named `name` under `root`; "<none>" when there is none.
QString fleetViewsText(const QWidget& root, const char* name)
{
    // findChildren searches the whole subtree, so a label nested in a card or a row is found as
    // well.
    const QList<QLabel*> labels = root.findChildren<QLabel*>(QString::fromLatin1(name));
    // No match or several give a text such as "<0 labels>" or "<2 labels>". The comparison in the
    // test then fails and prints the count, where taking the first match would hide a duplicated
    // name.
    if (labels.size() != 1) return QStringLiteral("<%1 labels>").arg(labels.size());
    return labels.first()->text();
}

// Tests for existence, not visibility: a hidden widget still counts as present. An EXPECT_FALSE on
// this therefore demands that the view holds no such widget, and hiding it would not be enough.
bool fleetViewsHas(const QWidget& root, const char* name)
{
    return root.findChild<QWidget*>(QString::fromLatin1(name)) != nullptr;
}

} // namespace

// Runs the same checks over both results that carry no report, with signIn choosing the expected
// texts. The small and medium sizes share the card's object names, so one inner loop covers both;
// the rectangular size has names of its own and is checked apart.
TEST(FleetStatusViews, FailureAndSignInShowTheMessageCards)
{
    // Kept outside the loop because its text is needed in both rounds, also in the sign-in round,
    // where result itself has no failure text to compare with.
    const FleetStatusResult failed = FleetStatusResult::failed(QStringLiteral("Network error: The server could not be reached."));
    for (const FleetStatusResult& result : {failed, FleetStatusResult::needsSignIn()}) {
        const bool signIn = result.isSignInNeeded();
        const FleetStatusSmallView small(result);
        const FleetStatusMediumView medium(result);
        // The casts give both elements one type, without which the braced list could not be
        // deduced for the loop.
        for (const QWidget* view : {static_cast<const QWidget*>(&small), static_cast<const QWidget*>(&medium)}) {
            EXPECT_EQ(fleetViewsText(*view, "fleet-widget-message-title"), signIn ? "Open Tolvane" : "Fleet status unavailable");
            EXPECT_EQ(fleetViewsText(*view, "fleet-widget-message-detail"),
                      signIn ? "Sign in so the widget can read your fleet." : *failed.failure());
            // Checked for null before use, since a missing symbol would otherwise crash the run
            // instead of failing this test.
            const auto* mark = view->findChild<SymbolView*>("fleet-widget-message-symbol");
            ASSERT_NE(mark, nullptr);
            EXPECT_EQ(mark->symbol(), signIn ? "lock.fill" : "exclamationmark.triangle.fill");
            // The stamp tells the age of a report, and neither of these results has one.
            EXPECT_FALSE(fleetViewsHas(*view, "fleet-stamp"));
        }
        const FleetStatusRectangularView rectangular(result);
        EXPECT_EQ(fleetViewsText(rectangular, "fleet-rectangular-message"), signIn ? "Open Tolvane to sign in" : "Fleet status unavailable");
        const auto* mark = rectangular.findChild<SymbolView*>("fleet-rectangular-message-symbol");
        ASSERT_NE(mark, nullptr);
        // The rectangular size uses the outlined triangle for a failure, the cards above the
        // filled one; only the lock is the same in both.
        EXPECT_EQ(mark->symbol(), signIn ? "lock.fill" : "exclamationmark.triangle");
        // Goes through every label instead of the message label alone, so the failure text would
        // be caught wherever in the view it turned up.
        for (const QLabel* label : rectangular.findChildren<QLabel*>())
            EXPECT_NE(label->text(), *failed.failure()) << "the rectangular size never shows the failure text";
    }
}

// One report is shown in all three sizes. Its first item is stuck, carries a note and has markup
// in its title; the second has no note and so takes the subtitle fallback; the third is there to
// show that the medium size stops after two rows.
TEST(FleetStatusViews, AReportWithThreeSessionsShowsTheFirstInSmallAndTwoRowsInMedium)
{
    const QList<Item> three{fleetViewsItem(QStringLiteral("Render the <b>video</b>"), QStringLiteral("12m"), QStringLiteral("studio-mac"),
                                           QStringLiteral("encoder step"), QStringLiteral("stuck")),
                            fleetViewsItem(QStringLiteral("Fix the backup"), QStringLiteral("5m"), QStringLiteral("server")),
                            fleetViewsItem(QStringLiteral("Third"), std::nullopt, QStringLiteral("build-box"))};
    const FleetStatusResult result = FleetStatusResult::status(fleetViewsReport(three));

    const FleetStatusSmallView small(result);
    // The number is taken from the list here: one of the three items has the state "stuck", and no
    // count in the report is 1. It also outranks the two waiting items.
    EXPECT_EQ(fleetViewsText(small, "fleet-small-headline"), "1 stuck");
    EXPECT_EQ(small.findChild<SymbolView*>("fleet-small-symbol")->symbol(), "exclamationmark.triangle.fill");
    EXPECT_EQ(fleetViewsText(small, "fleet-small-session"), "Render the <b>video</b>");
    // text() returns the raw string in any format, so the comparison above would pass even if the
    // title were drawn in bold. Qt's default, AutoText, would read the tags as rich text; this
    // line is what pins the plain rendering.
    EXPECT_EQ(small.findChild<QLabel*>("fleet-small-session")->textFormat(), Qt::PlainText);
    EXPECT_EQ(fleetViewsText(small, "fleet-small-detail"), "12m \u00B7 studio-mac");
    // The session lines and the supporting line exclude each other in the small size; the clear
    // and pending reports below check the opposite case.
    EXPECT_FALSE(fleetViewsHas(small, "fleet-small-supporting"));
    EXPECT_EQ(fleetViewsText(small, "fleet-stamp"), "as of 6:40 AM");

    const FleetStatusMediumView medium(result);
    EXPECT_EQ(fleetViewsText(medium, "fleet-medium-headline"), "1 stuck");
    EXPECT_EQ(fleetViewsText(medium, "fleet-medium-supporting"), "\u00B7 3 working \u00B7 4 idle");
    const QList<FleetAttentionRow*> rows = medium.findChildren<FleetAttentionRow*>();
    // Has to be an ASSERT, because the lines below index rows[0] and rows[1].
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->item(), three[0]);
    EXPECT_EQ(rows[1]->item(), three[1]);
    EXPECT_EQ(rows[0]->subtitleLabel()->text(), "encoder step");
    EXPECT_EQ(rows[1]->subtitleLabel()->text(), "codex \u00B7 server");
    ASSERT_NE(rows[0]->pill(), nullptr);
    EXPECT_EQ(rows[0]->pill()->text(), "12m");
    // The quiet line belongs to a report with nothing to list, so it must be absent next to rows.
    EXPECT_FALSE(fleetViewsHas(medium, "fleet-medium-quiet"));
    EXPECT_EQ(fleetViewsText(medium, "fleet-stamp"), "as of 6:40 AM");

    const FleetStatusRectangularView rectangular(result);
    EXPECT_EQ(fleetViewsText(rectangular, "fleet-rectangular-headline"), "1 stuck");
    EXPECT_EQ(fleetViewsText(rectangular, "fleet-rectangular-session"), "Render the <b>video</b>");
    EXPECT_EQ(fleetViewsText(rectangular, "fleet-rectangular-elapsed"), "12m");
    // With a Fixed policy the layout keeps the elapsed time at its hinted width, so when space is
    // short a long session title has to give way and "12m" stays whole.
    EXPECT_EQ(rectangular.findChild<QLabel*>("fleet-rectangular-elapsed")->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

// Each size has its own wording for a missing title: "a session" in small, "session" in
// rectangular and "Untitled session" in the attention row. Changing one of them must not be taken
// as changing the others.
TEST(FleetStatusViews, ItemsWithoutTitleElapsedOrNoteFallBack)
{
    // The first item has no title and no elapsed time; its note is empty.
    const Item bare = fleetViewsItem(std::nullopt, std::nullopt, QStringLiteral("build-box"), QString());
    const FleetStatusResult result = FleetStatusResult::status(fleetViewsReport({bare}));

    const FleetStatusSmallView small(result);
    EXPECT_EQ(fleetViewsText(small, "fleet-small-headline"), "2 waiting");
    EXPECT_EQ(fleetViewsText(small, "fleet-small-session"), "a session");
    EXPECT_EQ(fleetViewsText(small, "fleet-small-detail"), "build-box") << "no leading separator";

    const FleetStatusRectangularView rectangular(result);
    EXPECT_EQ(fleetViewsText(rectangular, "fleet-rectangular-session"), "session");
    // Without an elapsed time the label is left out altogether, so no empty fixed-width label
    // takes room from the title.
    EXPECT_FALSE(fleetViewsHas(rectangular, "fleet-rectangular-elapsed"));

    // The row is built directly, without the medium view around it, which lets its title, pill and
    // subtitle be read through its own accessors.
    const FleetAttentionRow row(bare);
    EXPECT_EQ(row.titleLabel()->text(), "Untitled session");
    EXPECT_EQ(row.pill(), nullptr);
    // The note is present but empty. It must count as no note, or the subtitle would be blank
    // instead of falling back to cli and machine.
    EXPECT_EQ(row.subtitleLabel()->text(), "codex \u00B7 build-box");
    // With cli and machine unset too, the joined subtitle has to be empty, with no separator left
    // over.
    Item nothing;
    EXPECT_EQ(FleetAttentionRow(nothing).subtitleLabel()->text(), "");
}

// Runs reports without attention items through all three sizes. The rows of the table differ in
// the pending flag and in whether the list is empty or absent, and name labels each failure with
// the row it came from.
TEST(FleetStatusViews, PendingAndClearReports)
{
    struct Case {
        const char* name;
        DozozazivizStatus report;
        const char* headline;
        const char* quiet;
        const char* supporting;
        bool stamp;
    };
    DozozazivizStatus clearNoAttention = fleetViewsReport({});
    // An absent list is a different value from the empty one that fleetViewsReport({}) sets; both
    // must read as "All clear".
    clearNoAttention.attention.reset();
    const QList<Case> cases{
        {"pending", fleetViewsReport({}, true), "Waking up", "The dozozaziviz hasn\u2019t swept the fleet yet.", "waiting for the first sweep", false},
        {"clear", fleetViewsReport({}), "All clear", "Nothing is waiting on you.", "3 working \u00B7 4 idle", true},
        {"no attention list", clearNoAttention, "All clear", "Nothing is waiting on you.", "3 working \u00B7 4 idle", true},
    };
    for (const Case& c : cases) {
        const FleetStatusResult result = FleetStatusResult::status(c.report);
        const FleetStatusSmallView small(result);
        EXPECT_EQ(fleetViewsText(small, "fleet-small-headline"), c.headline) << c.name;
        EXPECT_EQ(fleetViewsText(small, "fleet-small-supporting"), c.supporting) << c.name;
        EXPECT_FALSE(fleetViewsHas(small, "fleet-small-session")) << c.name;
        EXPECT_EQ(fleetViewsHas(small, "fleet-stamp"), c.stamp) << c.name;

        const FleetStatusMediumView medium(result);
        EXPECT_EQ(fleetViewsText(medium, "fleet-medium-quiet"), c.quiet) << c.name;
        // The quiet line stands in place of the rows, so neither an empty nor an absent list may
        // leave a row behind.
        EXPECT_TRUE(medium.findChildren<FleetAttentionRow*>().isEmpty()) << c.name;
        EXPECT_EQ(fleetViewsHas(medium, "fleet-stamp"), c.stamp) << c.name;

        const FleetStatusRectangularView rectangular(result);
        EXPECT_EQ(fleetViewsText(rectangular, "fleet-rectangular-supporting"), c.supporting) << c.name;
    }
}

// Checks the two stages of fit() in turn: down to the minimum scale the text stays whole and only
// the font gets smaller; below that the font stays at the minimum and the text is cut. The last
// part checks the same inside a real small widget.
TEST(FleetStatusViews, TheHeadlineShrinksBeforeItIsCut)
{
    const QFont font = DesignFont::system(24, QFont::Bold);
    for (const QString& text : {QStringLiteral("Waking up"), QStringLiteral("All clear"), QStringLiteral("12 waiting")}) {
        // The unscaled width is the reference for both stages. If it were 100, the loop would try
        // widths from 100 down to just above 65, and the cut below would use 30.
        const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
        // Every width the minimum scale can reach (with a little room for hinting).
        for (qreal width = natural; width > natural * 0.65; width -= 1.0) {
            // 0.6 is the minimum scale: a 24 point font may shrink to 14.4 points. The loop ends
            // at 0.65 because glyph widths do not scale exactly with the point size, so a width
            // right at the limit might not fit.
            const FleetHeadlineLabel::Fit line = FleetHeadlineLabel::fit(text, font, width, 0.6);
            EXPECT_EQ(line.text, text) << text.toStdString() << " at " << width << " of " << natural;
            EXPECT_LE(QFontMetricsF(line.font).horizontalAdvance(line.text), width) << text.toStdString() << " at " << width;
            // The 0.01 absorbs floating-point rounding of the point size.
            EXPECT_GE(line.font.pointSizeF(), font.pointSizeF() * 0.6 - 0.01);
        }
        // At 0.3 of the natural width even the smallest allowed font needs about twice the room,
        // so cutting cannot be avoided.
        const FleetHeadlineLabel::Fit cut = FleetHeadlineLabel::fit(text, font, natural * 0.3, 0.6);
        EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
        // A cut text keeps the minimum size: the font may neither shrink further nor grow back
        // once the text is shorter.
        EXPECT_NEAR(cut.font.pointSizeF(), font.pointSizeF() * 0.6, 0.01);
    }

    // In the small widget's width the longest headline shows whole.
    FleetStatusSmallView small(FleetStatusResult::status(fleetViewsReport({}, true)));
    small.resize(142, 142);
    // The label gets its final width only when the widget is shown and its layout has run, so the
    // events are processed before the fitted text is read.
    small.show();
    QCoreApplication::processEvents();
    const auto* headline = small.findChild<FleetHeadlineLabel*>("fleet-small-headline");
    ASSERT_NE(headline, nullptr);
    // Reads the fitted text, not text(): the full headline would compare equal even if an ellipsis
    // were drawn.
    EXPECT_EQ(headline->shown().text, "Waking up");
}

// Covers a time that is absent and one that is present but empty. Both give the dash, so the stamp
// cannot end in a bare "as of ".
TEST(FleetStatusViews, TheStampHasADashWithoutATime)
{
    for (const std::optional<QString>& at : {std::optional<QString>(), std::optional<QString>(QString())})
        EXPECT_EQ(FleetStamp(fleetViewsReport({}, false, at)).text(), "as of \u2014");
    EXPECT_EQ(FleetStamp(fleetViewsReport({})).text(), "as of 6:40 AM");
}

// Counts the calls of the content factory over two chromes, one with a report and one with a
// failure.
TEST(FleetStatusViews, TheChromeBuildsTheContentOnlyForAReport)
{
    int built = 0;
    // The counter is captured by reference, so it must outlive both chromes. The new widget gets
    // the parent it is handed and is deleted by it.
    const FleetWidgetChrome::Content content = [&built](const DozozazivizStatus&, QWidget* parent) {
        ++built;
        return new QWidget(parent);
    };
    const FleetWidgetChrome report(FleetStatusResult::status(fleetViewsReport({})), content);
    EXPECT_NE(report.content(), nullptr);
    const FleetWidgetChrome failed(FleetStatusResult::failed(QStringLiteral("x")), content);
    EXPECT_EQ(failed.content(), nullptr);
    // Checked after both chromes exist: one call for the report and none for the failure. A null
    // content() alone would not show that the factory was left uncalled.
    EXPECT_EQ(built, 1);
}

} // namespace tolvane
