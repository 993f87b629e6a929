/*
 * Checks small building blocks of the interface one at a time: version lines, brand colours,
 * approval text, pad placement, clipboard flavours, sheet fonts and a spinner. Many cases hand
 * literal input to a calculation and compare the whole result, so they need no set-up. Others
 * touch state that outlives a single call, namely the registered version dictionary, the clipboard
 * and the active window, and there the order of the steps matters. The Google Cloud cases follow a
 * text from its split into pieces to the labels made from those pieces.
 */
#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/AppVersionIdentity.h"
#include "TolvaneKit/components/CLIBrandColor.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/components/DPadPlacement.h"
#include "TolvaneKit/components/DPadRoamingBounds.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/GoogleCloudApproval.h"
#include "TolvaneKit/components/GoogleCloudApprovalDetail.h"
#include "TolvaneKit/components/RichClipboard.h"
#include "TolvaneKit/design/TitleSheetType.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <limits>

using namespace tolvane;

TEST(AppVersionIdentity, ReadsTextValuesAndFormats)
{
    const AppVersionIdentity known(QVariantMap{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.4.2")},
        {QStringLiteral("CFBundleVersion"), QStringLiteral("318")}});
    EXPECT_EQ(known, AppVersionIdentity(QStringLiteral("1.4.2"), QStringLiteral("318")));
    EXPECT_EQ(known.display(), QStringLiteral("1.4.2 (318)"));
    EXPECT_EQ(known.settingsBottomLine(), QStringLiteral("Tolvane 1.4.2 (build 318)"));
    EXPECT_EQ(known.railLine(QStringLiteral("Mac")), QStringLiteral("Mac 1.4.2 (318)"));
    // An empty prefix is not special: the separating space stays, so the line starts with a blank.
    EXPECT_EQ(known.railLine(QString()), QStringLiteral(" 1.4.2 (318)"));
    EXPECT_EQ(QStringLiteral("Tolvane Desktop · ") + known.display(), QStringLiteral("Tolvane Desktop · 1.4.2 (318)"));

    const AppVersionIdentity empty{QVariantMap{}};
    EXPECT_EQ(empty.display(), QStringLiteral("? (?)"));
    EXPECT_EQ(empty.settingsBottomLine(), QStringLiteral("Tolvane ? (build ?)"));

    // A number is not text; each value is read on its own; empty text stays empty.
    const AppVersionIdentity mixed(QVariantMap{{QStringLiteral("CFBundleShortVersionString"), QString()},
        {QStringLiteral("CFBundleVersion"), 318}});
    EXPECT_EQ(mixed.version, QString());
    EXPECT_EQ(mixed.build, QStringLiteral("?"));
}

TEST(AppVersionIdentity, MainWindowTitleFromTheRegisteredDictionary)
{
    // The dictionary is static state shared by the whole process, so the title can be asked for
    // without an instance.
    AppVersionIdentity::setMainInfoDictionary({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.4.2")},
        {QStringLiteral("CFBundleVersion"), QStringLiteral("318")}});
    EXPECT_EQ(AppVersionIdentity::mainWindowTitle(), QStringLiteral("Tolvane Desktop · 1.4.2 (318)"));
    // Registering an empty map replaces the earlier one instead of merging with it. It also leaves
    // no version behind for tests that run later in the same process.
    AppVersionIdentity::setMainInfoDictionary({});
    EXPECT_EQ(AppVersionIdentity::mainWindowTitle(), QStringLiteral("Tolvane Desktop · ? (?)"));
}

TEST(CLIBrandColor, ParsesSixHexDigitsBetweenHashes)
{
    const QColor claude(217, 119, 87);
    // Hashes are stripped from both ends and letter case is ignored. Comparing rgb() looks at
    // 8-bit channels, so the way QColor stores the colour internally plays no part.
    for (const char* text : {"#d97757", "d97757", "##d97757#", "#D97757"})
        EXPECT_EQ(CLIBrandColor::fromCatalogueColor(QString::fromLatin1(text)).rgb(), claude.rgb()) << text;
    const QColor grey = CLIBrandColor::fallback();
    EXPECT_EQ(grey.rgb(), QColor::fromRgbF(0.42f, 0.42f, 0.42f).rgb());
    // Each of these must give the fallback: five digits, seven digits, letters outside hex, and a
    // hash in the middle. "0x1234" and "+d9775" are six characters long, so a length check alone
    // lets them through, and a general number parser may take the prefix or the sign. Every
    // character has to be a hex digit.
    for (const char* text : {"#d9775", "#d977570", "#zz7757", "0x1234", "", "#", "d9#757", "+d9775"})
        EXPECT_EQ(CLIBrandColor::fromCatalogueColor(QString::fromLatin1(text)), grey) << text;
    EXPECT_EQ(CLIBrandColor::fromCatalogueColor(std::nullopt), grey);
}

TEST(CLIBrandColor, FollowsTheCatalogueEntryOnEveryRead)
{
    std::optional<QString> entry = QStringLiteral("#10a37f");
    // The lambda captures entry by reference, so assigning to entry below changes what the next
    // lookup returns. A colour cached per kind would still be the green one at the second check.
    const auto lookup = [&](const QString& key) {
        return key == QLatin1String("codex") ? entry : std::nullopt;
    };
    EXPECT_EQ(CLIBrandColor::forKind(QStringLiteral("codex"), lookup).rgb(), QColor(16, 163, 127).rgb());
    entry = QStringLiteral("#4285f4");
    EXPECT_EQ(CLIBrandColor::forKind(QStringLiteral("codex"), lookup).rgb(), QColor(66, 133, 244).rgb());
    EXPECT_EQ(CLIBrandColor::forKind(QStringLiteral("other"), lookup), CLIBrandColor::fallback());
}

// A CLI kind's brand colour is its catalogue profile's colour.
TEST(CLIBrandColor, ReadFromTheKindsCatalogueProfile)
{
    const HarnessCatalog& bundled = HarnessCatalogStore::bundled();
    EXPECT_EQ(CLIBrandColor::of(CLIKind("claude"), bundled).rgb(), QColor(217, 119, 87).rgb());
    EXPECT_EQ(CLIBrandColor::of(CLIKind("dsh"), bundled).rgb(), QColor(0x4d, 0x6b, 0xfe).rgb());
    EXPECT_EQ(CLIBrandColor::of(CLIKind("not-in-catalogue"), bundled), CLIBrandColor::fallback());
    // The edit is made on a copy, which keeps the shared bundled catalogue intact and shows that
    // the colour comes from the catalogue passed in.
    HarnessCatalog changed = bundled;
    for (HarnessProfile& p : changed.harnesses)
        if (p.id == QLatin1String("claude")) p.color = QStringLiteral("#4285f4");
    EXPECT_EQ(CLIBrandColor::of(CLIKind("claude"), changed).rgb(), QColor(66, 133, 244).rgb());
}

TEST(GoogleCloudApproval, SplitsProseAndCode)
{
    using Segment = GoogleCloudApproval::Segment;
    using L = QList<Segment>;
    const QString dot = QString(QChar(0x00B7));
    // Backticks switch between prose and code. The text between the two code spans is " · project
    // ", which trims to "project", and the empty piece after the last backtick yields no segment.
    EXPECT_EQ(GoogleCloudApproval::segments(QStringLiteral("Run `gcloud run deploy` ") + dot
                  + QStringLiteral(" project `demo`")),
        (L{{QStringLiteral("Run"), false}, {QStringLiteral("gcloud run deploy"), true}, {QStringLiteral("project"), false},
            {QStringLiteral("demo"), true}}));
    EXPECT_EQ(GoogleCloudApproval::segments(QStringLiteral("  plain text \n")), (L{{QStringLiteral("plain text"), false}}));
    EXPECT_EQ(GoogleCloudApproval::segments(QStringLiteral("`a``b`")),
        (L{{QStringLiteral("a"), true}, {QStringLiteral("b"), true}}));
    // A backtick that is never closed still opens code, which then runs to the end of the text.
    EXPECT_EQ(GoogleCloudApproval::segments(QStringLiteral("x `tail")),
        (L{{QStringLiteral("x"), false}, {QStringLiteral("tail"), true}}));
    // Code made only of spaces is dropped, as is the blank prose after it, but code with content
    // keeps its outer spaces because they may matter in a command.
    EXPECT_EQ(GoogleCloudApproval::segments(QStringLiteral("`   ` ` spaced `")),
        (L{{QStringLiteral(" spaced "), true}}));
    // Only spaces, middle dots and line feeds are trimmed.
    EXPECT_EQ(GoogleCloudApproval::segments(QStringLiteral("\tx\t")), (L{{QStringLiteral("\tx\t"), false}}));
    EXPECT_TRUE(GoogleCloudApproval::segments(QString()).isEmpty());
    // Two empty code spans surround prose made only of trimmed characters, so nothing is left and
    // the list is empty.
    EXPECT_TRUE(GoogleCloudApproval::segments(QStringLiteral("`` ") + dot + QStringLiteral("\n``")).isEmpty());
    EXPECT_EQ(GoogleCloudApproval::label, QStringLiteral("Paid Google Cloud action"));
    EXPECT_EQ(GoogleCloudApproval::tool, QStringLiteral("google_cloud"));
}

TEST(GoogleCloudApprovalDetail, OnlyCodeIsSelectable)
{
    // The text splits into prose, code, prose, so index 1 is the command. That label alone may be
    // selected with the mouse and uses the monospaced family.
    GoogleCloudApprovalDetail detail(QStringLiteral("Run `gcloud run deploy` now"));
    ASSERT_EQ(detail.segmentLabels().size(), 3);
    EXPECT_EQ(detail.segmentLabels()[0]->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_TRUE(detail.segmentLabels()[1]->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(detail.segmentLabels()[1]->font().family(), DesignFont::monospaced(12).family());
    EXPECT_EQ(detail.segmentLabels()[2]->textInteractionFlags(), Qt::NoTextInteraction);
    GoogleCloudApprovalDetail empty(QStringLiteral("`` \n"));
    EXPECT_TRUE(empty.segmentLabels().isEmpty());
}

TEST(DPadPlacement, RangesRestAndFractions)
{
    // The pad is 120 across, so its centre keeps 60 plus the margin of 10 from the edges: x runs
    // from 70 to 230 and y from 70 to 530. The rest position uses 14 at the bottom instead, giving
    // 600 - 14 - 60 = 526.
    const DPadPlacement p({300, 600}, {120, 120}, 10, 14, 0);
    EXPECT_EQ(p.usableHeight(), 600);
    EXPECT_EQ(p.restCenter(), QPointF(230, 526));
    EXPECT_EQ(p.clamp({0, 0}), QPointF(70, 70));
    EXPECT_EQ(p.clamp({1000, 1000}), QPointF(230, 530));
    EXPECT_EQ(p.center(QPointF(0.5, 0.5)), QPointF(150, 300));
    // A fraction outside the unit range, or one that is not a number, counts as no stored position
    // and leads back to rest. It is not pulled to the nearest edge.
    EXPECT_EQ(p.center(QPointF(-0.1, 0.5)), p.clamp(p.restCenter()));
    EXPECT_EQ(p.center(QPointF(std::numeric_limits<double>::quiet_NaN(), 0.5)), p.clamp(p.restCenter()));
    EXPECT_EQ(p.center(std::nullopt), QPointF(230, 526));
    // The point is clamped before it becomes a fraction, so (1000, -5) is stored as the corner
    // (230, 70) and comes back as exactly that.
    const auto stored = p.fraction({1000, -5});
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(p.center(stored), QPointF(230, 70));

    // An obstruction of 550 would leave only 50 of the height. The usable height stops at 140, the
    // pad plus a margin of 10 on both sides, so y has the single value 70.
    const DPadPlacement obstructed({300, 600}, {120, 120}, 10, 14, 550);
    EXPECT_EQ(obstructed.usableHeight(), 140);
    EXPECT_EQ(obstructed.clamp({100, 0}).y(), 70);
    EXPECT_EQ(obstructed.clamp({100, 500}).y(), 70);

    // A width of 100 cannot hold the pad and its margins, which need 140. The range would be
    // inverted, so the centre goes to the middle, 50.
    const DPadPlacement narrow({100, 600}, {120, 120}, 10, 14, 0);
    EXPECT_EQ(narrow.clamp({3, 300}).x(), 50);

    // Without a size there is nothing to clamp against or divide by: points pass through
    // unchanged, fractions are ignored and none can be made.
    const DPadPlacement empty({0, 0}, {120, 120}, 10, 14, 0);
    EXPECT_EQ(empty.clamp({-7, 9}), QPointF(-7, 9));
    EXPECT_EQ(empty.center(QPointF(0.5, 0.5)), empty.restCenter());
    EXPECT_FALSE(DPadPlacement({0, 600}, {120, 120}, 10, 14, 0).fraction({1, 1}).has_value());
    EXPECT_EQ(p, DPadPlacement({300, 600}, {120, 120}, 10, 14, 0));
    EXPECT_FALSE(p == obstructed);
}

TEST(DPadRoamingBounds, AreaAndAvoidance)
{
    const QRectF root(0, 0, 400, 800);
    const QRectF terminal(0, 100, 400, 500);
    // The area starts at the terminal's top but runs past its bottom to the root's bottom less the
    // inset: 800 - 30 - 100 = 670. A negative inset counts as zero, which gives 700.
    EXPECT_EQ(DPadRoamingBounds::area(root, terminal, 30, std::nullopt), QRectF(0, 100, 400, 670));
    EXPECT_EQ(DPadRoamingBounds::area(root, terminal, -5, std::nullopt), QRectF(0, 100, 400, 700));
    // A keyboard counts only when it reaches the bottom and spans at least 80% of the width.
    EXPECT_EQ(DPadRoamingBounds::area(root, terminal, 30, QRectF(0, 500, 280, 300)).height(), 670);
    // This keyboard ends at 798, short of the root's 800, so it is ignored. The next one ends at
    // 800 and cuts the area at its top edge: 500 - 100 = 400.
    EXPECT_EQ(DPadRoamingBounds::area(root, terminal, 30, QRectF(0, 500, 400, 298)).height(), 670);
    EXPECT_EQ(DPadRoamingBounds::area(root, terminal, 30, QRectF(0, 500, 400, 300)).height(), 400);
    EXPECT_EQ(DPadRoamingBounds::area(QRectF(0, 0, 200, 800), QRectF(300, 0, 200, 800), 0, std::nullopt).width(), 0);

    // The pad would overlap the obstacle, which spans y 300 to 400. Moving up to 240 puts its
    // lower edge at 290, a gap of 10. With the same gap below, y would be 460, equally far from
    // 350, so this case also fixes that upward wins.
    const QPointF result = DPadRoamingBounds::clamp({120, 350}, QRectF(0, 0, 400, 800), {100, 100}, QRectF(20, 300, 200, 100));
    EXPECT_EQ(result, QPointF(120, 240));
    EXPECT_EQ(DPadRoamingBounds::clamp({300, 700}, QRectF(0, 0, 400, 800), {100, 100}, QRectF(20, 300, 200, 100)),
        QPointF(300, 700));
}

TEST(RichClipboard, ExactlyTheFlavoursAsked)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership of this object in setMimeData, so the test must not delete it.
    // Its image flavour is there to show that a later copy replaces everything.
    auto* old = new QMimeData;
    old->setData(QStringLiteral("image/png"), QByteArray("png"));
    old->setText(QStringLiteral("old"));
    clipboard->setMimeData(old);

    RichClipboard::copy(QStringLiteral("**bold**"), QStringLiteral("<b>bold</b>"));
    const QMimeData* data = clipboard->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/html")}));
    EXPECT_EQ(data->text(), QStringLiteral("**bold**"));
    EXPECT_EQ(data->html(), QStringLiteral("<b>bold</b>"));

    // Passing an empty HTML string is not the same as leaving the argument out: both flavours are
    // still offered here, while the call with one argument offers plain text only. The data is
    // fetched again after each copy because the earlier pointer may no longer be valid.
    RichClipboard::copy(QString(), QString());
    EXPECT_EQ(clipboard->mimeData()->formats(), (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/html")}));
    EXPECT_EQ(clipboard->mimeData()->text(), QString());

    RichClipboard::copy(QStringLiteral("plain"));
    EXPECT_EQ(clipboard->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(clipboard->text(), QStringLiteral("plain"));
}

TEST(TitleSheetType, FontsAreMadeOnceAtTheirSizes)
{
    // Comparing addresses shows that both calls return the same font object, not equal copies.
    EXPECT_EQ(&TitleSheetType::row(), &TitleSheetType::row());
    EXPECT_DOUBLE_EQ(TitleSheetType::row().pointSizeF(), DesignFont::qtPointSize(15));
    EXPECT_EQ(TitleSheetType::title().weight(), QFont::DemiBold);
    EXPECT_EQ(TitleSheetType::rowHeight, 44);
}

TEST(ActivitySpinner, TurnsOnlyWhileShownInTheActiveWindow)
{
    // Two windows take turns being active; the spinner lives in the first.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* spinner = new ActivitySpinner(&window, 12);
    layout->addWidget(spinner);
    QWidget other;
    window.show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(spinner->isAnimating()) << "shown in the active window";
    const int before = spinner->step();
    // The step is polled for up to two seconds, so the test does not depend on the exact frame
    // interval.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spinner->step() != before; }, 2000)) << "the spokes turn";

    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(spinner->isAnimating()) << "another window is active";

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(spinner->isAnimating()) << "active again";

    spinner->hide();
    EXPECT_FALSE(spinner->isAnimating()) << "hidden";
    spinner->show();
    EXPECT_TRUE(spinner->isAnimating()) << "shown again in the active window";
}
