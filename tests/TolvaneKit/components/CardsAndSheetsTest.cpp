/*
 * Checks the cards, sheets, headers and rail pieces of the component library: which optional parts
 * are created, how long text shrinks or wraps, what a click or Escape triggers, and which colours
 * apply. Sheets are given a counting lambda as their close action, so a test can tell a call of
 * the action from a window that really closes. Tests that send Escape first wait for their window
 * to become active. Layout checks set a size and activate the layout by hand, without showing a
 * window. The last test changes the shared `Appearance` object and restores it at its end.
 */
#include "Snapshot.h"

#include "TolvaneKit/components/DesignQtPalette.h"

#include "TolvaneKit/components/ChoiceSurface.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/FittedLabel.h"
#include "TolvaneKit/components/RailBrandHeader.h"
#include "TolvaneKit/components/RailLayout.h"
#include "TolvaneKit/components/RailSheetContainer.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SettingsEmbeddedCard.h"
#include "TolvaneKit/components/SheetCloseButton.h"
#include "TolvaneKit/components/SheetHeader.h"
#include "TolvaneKit/components/SheetSectionTitle.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneKit/components/TNCard.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/components/TNRow.h"
#include "TolvaneKit/components/TNSectionHeader.h"
#include "TolvaneKit/components/TNSheet.h"
#include "TolvaneKit/components/TNSheetStyle.h"
#include "TolvaneKit/design/Appearance.h"

#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace tolvane;

// Separates a missing text from an empty one: `std::nullopt` creates no label, while an empty
// string still creates one.
TEST(TNCard, TitleRowOnlyWithATitleAndToneColours)
{
    TNCard bare(std::nullopt, QStringLiteral("person.badge.key"), std::nullopt, TNCard::Tone::plain, new QLabel("x"));
    EXPECT_EQ(bare.titleLabel(), nullptr);
    EXPECT_EQ(bare.symbolView(), nullptr); // a symbol without a title is not shown
    EXPECT_EQ(bare.messageLabel(), nullptr);

    // The empty `QString` values stand for a title and a message that are present; only the symbol
    // is really missing.
    TNCard empty(QString(), std::nullopt, QString(), TNCard::Tone::accent);
    ASSERT_NE(empty.titleLabel(), nullptr); // present but empty still takes its place
    ASSERT_NE(empty.messageLabel(), nullptr);
    EXPECT_EQ(empty.symbolView(), nullptr);

    TNCard plain(QStringLiteral("Signed out"), QStringLiteral("person.badge.key"), std::nullopt, TNCard::Tone::plain);
    ASSERT_NE(plain.symbolView(), nullptr);
    EXPECT_EQ(plain.symbolView()->color(), RedesignPalette::accent); // plain symbols are in the accent
    EXPECT_EQ(TNCard::edgeColor(TNCard::Tone::plain), RedesignPalette::line);
    // The toned edges are the tone's colour made partly transparent, 0.4 for accent and 0.45 for
    // danger, while the plain edge uses the line colour as it is.
    EXPECT_EQ(TNCard::edgeColor(TNCard::Tone::accent), RedesignPalette::accent.opacity(0.4));
    EXPECT_EQ(TNCard::edgeColor(TNCard::Tone::danger), RedesignPalette::danger.opacity(0.45));
    EXPECT_EQ(TNCard::symbolColor(TNCard::Tone::danger), RedesignPalette::danger);
}

// The title and the message deal with a lack of room differently: the title stays on one line,
// shrinks and is then cut, while the message wraps and makes the card taller.
TEST(TNCard, LongTitleShrinksThenCutsAndLongMessageGrows)
{
    const QString longTitle = QStringLiteral("A very long title that cannot fit into the card at all, not even scaled");
    TNCard card(longTitle, std::nullopt, QStringLiteral("short"), TNCard::Tone::plain);
    // `heightForWidth` returns -1 when a widget has no height that depends on its width; in that
    // case the card gets a height of 120.
    card.resize(260, card.heightForWidth(260) > 0 ? card.heightForWidth(260) : 120);
    // The card is not shown, so its layout is run by hand; until then the title does not have its
    // final width.
    card.layout()->activate();
    EXPECT_TRUE(card.titleLabel()->shownText().endsWith(QChar(0x2026)));
    // Shrinking stops at 0.8 of the label's own font: a 15-point title would end at 12 points, and
    // what still does not fit is cut with the ellipsis checked above.
    EXPECT_NEAR(card.titleLabel()->shownFont().pointSizeF(), card.titleLabel()->font().pointSizeF() * 0.8, 0.01);

    const QString longMessage = QString(QStringLiteral("words that wrap ")).repeated(30);
    TNCard shortCard(QStringLiteral("t"), std::nullopt, QStringLiteral("one line"), TNCard::Tone::plain);
    TNCard tallCard(QStringLiteral("t"), std::nullopt, longMessage, TNCard::Tone::plain);
    // The long message has 30 × 16 = 480 characters. The margin of 40 makes sure the extra height
    // comes from wrapped lines and not from a small difference in padding.
    EXPECT_GT(tallCard.heightForWidth(300), shortCard.heightForWidth(300) + 40);
}

// The text must come through unchanged, both on screen and to assistive tools, which are also told
// that it is a heading.
TEST(TNSectionHeader, KeepsCaseAndIsAHeading)
{
    TNSectionHeader header(QStringLiteral("lower case title"));
    EXPECT_EQ(header.text(), QStringLiteral("lower case title"));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&header);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Heading);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("lower case title"));
}

// The sheet only reports that the user wants to close it; hiding the window is left to the
// action's owner. Since this action just counts, the window must still be visible after two calls.
TEST(TNSheet, CloseButtonAndEscapeCallTheActionButNeverCloseTheSheet)
{
    QWidget host;
    int closes = 0;
    auto* sheet = new TNSheet(QStringLiteral("Settings"), [&] { ++closes; }, new QLabel(QStringLiteral("Body")));
    // The window is declared after its host and so is destroyed first. In the opposite order the
    // host would try to delete a child that lives on the stack.
    SheetWindow window(sheet, &host);
    host.show();
    window.present();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_NE(sheet->closeButton(), nullptr);
    EXPECT_EQ(sheet->closeButton()->accessibleName(), QStringLiteral("Close"));
    sheet->closeButton()->click();
    EXPECT_EQ(closes, 1);
    // The key goes to the content and not to the window, which shows that Escape works from inside
    // the sheet.
    QTest::keyClick(sheet->content(), Qt::Key_Escape);
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(window.isVisible());
    window.close();
}

// An empty action means that the sheet cannot be dismissed: the close button is not created, and
// Escape leaves the window open.
TEST(TNSheet, WithoutAnActionThereIsNoButtonAndEscapeDoesNothing)
{
    QWidget host;
    auto* sheet = new TNSheet(QStringLiteral("Read only"), {}, new QLabel(QStringLiteral("Body")));
    SheetWindow window(sheet, &host);
    host.show();
    window.present();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(sheet->closeButton(), nullptr);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    window.close();
}

// A list normally paints a frame and a base colour of its own. All three settings checked here
// have to hold for the sheet's colour to show through.
TEST(TNSheetStyle, ListsShowTheSheetColour)
{
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    auto* list = new QListWidget;
    list->addItem(QStringLiteral("one"));
    layout->addWidget(list);
    TNSheetStyle::apply(&root);
    EXPECT_EQ(list->frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(list->viewport()->autoFillBackground());
    EXPECT_EQ(list->palette().color(QPalette::Base).alpha(), 0);
    const QImage image = test::snapshot(&root, QStringLiteral("sheet-style-list"), ColorScheme::dark, QSize(120, 80));
    // With one item in the list, this point near the lower edge lies below the row, so no item
    // text or highlight can affect the colour.
    EXPECT_EQ(image.pixelColor(60, 70).rgb(), RedesignPalette::sheet.resolve(ColorScheme::dark).rgb());
}

// Covers the header alone and then inside a container. The one counter is shared by all three
// headers, but only the one in the container is ever triggered.
TEST(SheetHeader, NoteIdentifiersCloseLabelAndEscape)
{
    int dismissals = 0;
    SheetHeader withNote(QStringLiteral("Filters"), QStringLiteral("2 active"), std::nullopt,
        QStringLiteral("Close filters"), QStringLiteral("rail-search-close"), [&] { ++dismissals; });
    ASSERT_NE(withNote.noteLabel(), nullptr);
    // The third argument names the note label; without it the object name stays empty.
    EXPECT_EQ(withNote.noteLabel()->objectName(), QString());
    EXPECT_EQ(withNote.closeButton()->objectName(), QStringLiteral("rail-search-close"));
    EXPECT_EQ(withNote.closeButton()->accessibleName(), QStringLiteral("Close filters"));
    EXPECT_EQ(withNote.closeButton()->sizeHint(), QSize(44, 44));

    SheetHeader plain(QStringLiteral("Share link"), std::nullopt, std::nullopt, QStringLiteral("Close share link"),
        QStringLiteral("share-link-close"), [&] { ++dismissals; });
    EXPECT_EQ(plain.noteLabel(), nullptr);

    // This header is created on the heap because the container takes it in as a child.
    auto* header = new SheetHeader(QStringLiteral("Share link"), std::nullopt, std::nullopt,
        QStringLiteral("Close share link"), QStringLiteral("share-link-close"), [&] { ++dismissals; });
    auto* field = new QLineEdit;
    RailSheetContainer container(header, QStringLiteral("share-link-scroll"), QStringLiteral("share-link-sheet"), field,
        new QLabel(QStringLiteral("footer")));
    container.resize(360, 400);
    container.show();
    container.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&container));
    // The focus goes to a text field on purpose, so Escape has to be handled for the container as
    // a whole and not just by the close button.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape); // focus elsewhere: Escape still closes
    EXPECT_EQ(dismissals, 1);
    // Clicking a corner of the 44-point square counts as well.
    QTest::mouseClick(header->closeButton(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(dismissals, 2);
}

// Checks that the given identifiers end up as object names, by which the parts can be found, and
// that the footer is held at the lower edge even when the body is short.
TEST(RailSheetContainer, IdentifiersAndFooterAtTheBottom)
{
    auto* header = new SheetHeader(QStringLiteral("RUDEZ"), std::nullopt, std::nullopt, QStringLiteral("Close RUDEZ"),
        QStringLiteral("session-rudez-close"), [] {});
    auto* footer = new QLabel(QStringLiteral("footer"));
    RailSheetContainer container(header, QStringLiteral("session-rudez-scroll"), QStringLiteral("session-rudez-sheet"),
        new QLabel(QStringLiteral("short")), footer);
    container.resize(320, 420);
    container.layout()->activate();
    EXPECT_EQ(container.objectName(), QStringLiteral("session-rudez-sheet"));
    EXPECT_EQ(container.scrollArea()->objectName(), QStringLiteral("session-rudez-scroll"));
    EXPECT_NE(container.findChild<QWidget*>(QStringLiteral("session-rudez-close")), nullptr);
    // The footer ends 16 points above the lower edge. `QRect::bottom()` is the last row inside the
    // rectangle, hence the extra 1: 420 - 16 - 1 = 403.
    EXPECT_EQ(footer->geometry().bottom(), 420 - 16 - 1);
    // The expected colour is the light one although the test sets no scheme, so it relies on the
    // appearance being light when it runs.
    EXPECT_EQ(container.palette().color(QPalette::Highlight), ConsolePalette::accent.resolve(ColorScheme::light));
}

// Gathers small rules that need no window: the upper-casing of titles, the colours of a choice and
// the constant answers of the rail layout.
TEST(RailPieces, SectionTitleChoiceSurfaceAndLayoutRules)
{
    SheetSectionTitle title(QStringLiteral("Machine straße"));
    // In upper case "ß" becomes "SS", so the shown title is one character longer than the text
    // passed in.
    EXPECT_EQ(title.text(), QStringLiteral("MACHINE STRASSE"));

    const ChoiceSurface selected{true, 10};
    const ChoiceSurface idle{false, 10};
    EXPECT_EQ(selected.strokeColor(ColorScheme::dark), ConsolePalette::accent.resolve(ColorScheme::dark));
    EXPECT_EQ(idle.strokeColor(ColorScheme::dark), ConsolePalette::line.resolve(ColorScheme::dark));
    // The tolerance leaves room for alpha stored in 8 bits: 0.14 × 255 is about 35.7, and rounded
    // to 36 it reads back as 0.141.
    EXPECT_NEAR(selected.fillColor(ColorScheme::light).alphaF(), 0.14, 0.003);
    const QColor faint = idle.fillColor(ColorScheme::dark);
    EXPECT_NEAR(faint.alphaF(), 0.04, 0.003);
    // The mask removes the alpha byte, so only the colour is compared: an idle choice in the dark
    // scheme is filled with very faint white.
    EXPECT_EQ(faint.rgb() & 0xFFFFFF, 0xFFFFFFu);

    // Both answers must be false for a compact window and for a wide one, so the argument makes no
    // difference.
    for (const bool compact : {false, true}) {
        EXPECT_FALSE(RailLayout::pinsFleetBar(compact));
        EXPECT_FALSE(RailLayout::showsFleetSectionInRail(compact));
    }
}

// Assistive tools get the product name and the whole subtitle as one name, even where the drawn
// subtitle has to be cut.
TEST(RailBrandHeader, OneElementWithProductAndSubtitle)
{
    auto* logo = new QLabel;
    RailBrandHeader header(QStringLiteral("Mac 1.4.2 (318) and a subtitle long enough to be cut"), logo, new QLabel("x"));
    EXPECT_EQ(header.titleBlock()->accessibleName(),
        QStringLiteral("Tolvane, Mac 1.4.2 (318) and a subtitle long enough to be cut"));
    // The header sets the logo's size itself; the label passed in had none.
    EXPECT_EQ(logo->size(), QSize(32, 32));
    header.resize(220, header.sizeHint().height());
    // The taller of logo and text block decides, plus 16 points of padding: a text block of 30
    // gives 32 + 16 = 48, one of 40 gives 56.
    EXPECT_EQ(header.sizeHint().height(), std::max(32, header.titleBlock()->sizeHint().height()) + 16);
}

namespace {
// Builds a column with a section header, one card for each tone and an embedded card with two
// rows. The panel has no parent, so the caller has to delete it; the widgets inside go with it.
QWidget* cardGallery()
{
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setSpacing(12);
    column->addWidget(new TNSectionHeader(QStringLiteral("Connections")));
    column->addWidget(new TNCard(QStringLiteral("Claude is signed out"), QStringLiteral("person.badge.key"),
        std::nullopt, TNCard::Tone::accent, new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Sign in"))));
    column->addWidget(new TNCard(QStringLiteral("Google Drive"), QStringLiteral("exclamationmark.triangle.fill"),
        QStringLiteral("Drive could not be reached. Your files are safe; try again in a moment."),
        TNCard::Tone::danger));
    column->addWidget(new TNCard(QStringLiteral("Plain card"), std::nullopt, QStringLiteral("A message."),
        TNCard::Tone::plain));
    auto* row = new QLabel(QStringLiteral("A list row on the group colour"));
    // This styles an existing label as a row and does not wrap it, so the same pointer is then
    // handed to the card.
    TNRow::apply(row);
    column->addWidget(new SettingsEmbeddedCard({new QLabel(QStringLiteral("Display name")), row}));
    return panel;
}
} // namespace

// Builds all widgets anew for each scheme, so nothing from the light pass can carry over into the
// dark one. The assertions cover only the picture sizes, in device pixels: at a ratio of 2, the
// 420 × 560 cards give 840 × 1120.
TEST(CardSnapshots, CardsSheetsAndRailSheetInLightAndDark)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        std::unique_ptr<QWidget> panel(cardGallery());
        panel->setAutoFillBackground(true);
        DesignQtPalette::follow(panel.get());
        EXPECT_EQ(test::snapshot(panel.get(), QStringLiteral("cards"), scheme, QSize(420, 560)).size(),
            QSize(420, 560) * panel->devicePixelRatioF());

        TNSheet sheet(QStringLiteral("New session"), [] {}, new QLabel(QStringLiteral("Content of the sheet")));
        DesignQtPalette::follow(&sheet);
        EXPECT_EQ(test::snapshot(&sheet, QStringLiteral("tn-sheet"), scheme, QSize(380, 160)).size(),
            QSize(380, 160) * sheet.devicePixelRatioF());

        auto* body = new QWidget;
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->addWidget(new SheetSectionTitle(QStringLiteral("Machine")));
        bodyLayout->addWidget(new QLabel(QStringLiteral("Choices go here")));
        // The stretch keeps the title and the label together at the top of the body when the sheet
        // is taller than they need.
        bodyLayout->addStretch();
        RailSheetContainer rail(new SheetHeader(QStringLiteral("Filters"), QStringLiteral("2 active"),
                                    QStringLiteral("rail-filter-active-count"), QStringLiteral("Close filters"),
                                    QStringLiteral("rail-search-close"), [] {}),
            QStringLiteral("rail-filters-scroll"), QStringLiteral("rail-filters-sheet"), body,
            new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Reset")));
        DesignQtPalette::follow(&rail);
        EXPECT_EQ(test::snapshot(&rail, QStringLiteral("rail-sheet"), scheme, QSize(360, 260)).size(),
            QSize(360, 260) * rail.devicePixelRatioF());
    }
}

// A separate window inherits no palette from its parent: sheet windows, popups
// and any other window the application shows follow the appearance themselves.
TEST(DesignQtPalette, EverySeparateWindowFollowsTheAppearance)
{
    // There is one `Appearance` for the whole process, so both schemes are noted here and put back
    // at the end; otherwise later tests would run with the changed ones.
    Appearance* appearance = Appearance::instance();
    const ColorScheme account = appearance->accountScheme();
    const ColorScheme portal = appearance->portalScheme();
    // The two schemes are made to differ, so a window that followed the portal instead of the
    // account would show the wrong text colour.
    appearance->setPortalScheme(ColorScheme::light);
    appearance->setAccountScheme(ColorScheme::dark);
    const QColor darkText = DesignQtPalette::palette(ColorScheme::dark).color(QPalette::WindowText);
    const QColor lightText = DesignQtPalette::palette(ColorScheme::light).color(QPalette::WindowText);
    // If the two text colours were equal, the checks below could not tell one scheme from the
    // other.
    ASSERT_NE(darkText, lightText);
    {
        QWidget host;
        host.show();
        auto* frame = new QLabel(QStringLiteral("Sheet"));
        SheetWindow sheet(frame, &host);
        // The sheet window already has the dark colour before `followEveryWindow` is called, so it
        // follows the appearance without that help.
        EXPECT_EQ(sheet.palette().color(QPalette::WindowText), darkText);

        // This has to come before the dialogs are shown, since they do nothing themselves to pick
        // up the design's colours.
        DesignQtPalette::followEveryWindow();
        QDialog plain(&host); // a window nobody styled
        auto* text = new QLabel(QStringLiteral("Plain"), &plain);
        plain.show();
        // The label is checked and not the dialog, which shows that the palette is also passed
        // down to children inside the window.
        EXPECT_EQ(text->palette().color(QPalette::WindowText), darkText);

        QDialog own(&host); // a window with a palette of its own keeps it
        QPalette mine;
        mine.setColor(QPalette::WindowText, Qt::red);
        // Setting the palette before `show()` is the point here: a window that already has its own
        // colours when it appears must not have them replaced.
        own.setPalette(mine);
        own.show();
        EXPECT_EQ(own.palette().color(QPalette::WindowText), QColor(Qt::red));

        // Both windows are already open, so this checks that a change of scheme reaches them at
        // once, without being shown again.
        appearance->setAccountScheme(ColorScheme::light);
        EXPECT_EQ(sheet.palette().color(QPalette::WindowText), lightText);
        EXPECT_EQ(text->palette().color(QPalette::WindowText), lightText);
    }
    // By this point the block above has ended and its windows are gone, so restoring the schemes
    // does not recolour any of them.
    appearance->setAccountScheme(account);
    appearance->setPortalScheme(portal);
}
