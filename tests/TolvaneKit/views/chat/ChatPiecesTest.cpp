// The small chat pieces: the markdown table layout and view, the styled text
// view, the delivery mark in each state, the send progress line on a manual
// clock, the held-message card and action row, and the anchor chip titles.
#include "TolvaneKit/components/ReadableTextView.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/stores/attachments/AttachmentProgressCenter.h"
#include "TolvaneKit/stores/drafts/OutgoingSendProgress.h"
#include "TolvaneKit/views/chat/HeldDraftCard.h"
#include "TolvaneKit/views/chat/HeldMessageActions.h"
#include "TolvaneKit/views/chat/MarkdownTableLayout.h"
#include "TolvaneKit/views/chat/OutgoingSendProgressLine.h"
#include "TolvaneKit/views/chat/SessionAnswerAnchorChip.h"
#include "TolvaneKit/views/chat/SessionDeliveryMarkView.h"
#include "TolvaneKit/views/chat/SessionMarkdownTableView.h"
#include "TolvaneKit/views/chat/SweepLine.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"

#include <QtGui/QAccessible>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFragment>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <qcoro/qcorotimer.h>

using namespace tolvane;

namespace {

/// A cell of a fixed ideal size whose height grows when it is narrower than its ideal width.
class FixedCell final : public QWidget {
public:
    FixedCell(int width, int height)
        : m_width(width)
        , m_height(height)
    {
        // The policy flag matches hasHeightForWidth below: a layout may consult either one before
        // it asks for a height at a given width, so the two have to agree.
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }
    QSize sizeHint() const override { return {m_width, m_height}; }
    bool hasHeightForWidth() const override { return true; }
    // The division rounds up, so a cell grows by whole multiples of its height. A cell of 500 by
    // 20 placed at 360 gives (500 + 359) / 360 = 2, so 40. The std::max keeps a width of zero from
    // dividing by zero.
    int heightForWidth(int width) const override { return m_height * ((m_width + width - 1) / std::max(1, width)); }

private:
    int m_width;
    int m_height;
};

/// Presses the left button at `from`, drags to `to` and releases there.
void drag(QWidget* widget, QPoint from, QPoint to)
{
    // sendEvent delivers synchronously, so the event can live on the stack and the widget has
    // handled each step before the next one is sent. Both local and global positions are filled
    // in, since a handler may read either.
    auto send = [widget](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    // Qt reports the buttons held after the event, so a release of the only pressed button carries
    // NoButton, while the press and the move carry LeftButton.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST(MarkdownTableLayout, MeasuresColumnsRowsAndCap)
{
    struct Case {
        const char* name;
        int columns;
        QList<QSize> cells;
        std::vector<int> widths;
        std::vector<int> rows;
    };
    // In the five-cell case the first column holds widths 10, 30 and 50 and the second 20 and 40,
    // which gives 50 and 40. The rows pair heights 5 with 6 and 7 with 8 and leave 9 alone, which
    // gives 6, 8 and 9. In the capped case the 500 wide cell wraps to a height of 40 at 360, so
    // its neighbour's 44 sets the row.
    const QList<Case> cases{
        {"zero columns act as one", 0, {{50, 10}, {70, 12}}, {70}, {10, 12}},
        {"negative columns act as one", -3, {{50, 10}}, {50}, {10}},
        {"five cells in two columns: three rows", 2, {{10, 5}, {20, 6}, {30, 7}, {40, 8}, {50, 9}}, {50, 40}, {6, 8, 9}},
        {"a wide cell is capped and wraps", 2, {{500, 20}, {80, 44}}, {360, 80}, {44}},
        {"row height is the tallest cell", 2, {{10, 20}, {10, 44}}, {10, 10}, {44}},
    };
    for (const Case& c : cases) {
        QWidget host;
        // The 360 is the widest a column may become, here in every case. Only the case with a cell
        // of 500 reaches it; the other columns take the width of their widest cell.
        auto* layout = new MarkdownTableLayout(c.columns, 360, &host);
        for (const QSize& s : c.cells) layout->addWidget(new FixedCell(s.width(), s.height()));
        EXPECT_EQ(layout->metrics().columnWidths, c.widths) << c.name;
        EXPECT_EQ(layout->metrics().rowHeights, c.rows) << c.name;
        // The expected size is the plain sum of the columns and of the rows, so any spacing or
        // margin added by the layout would fail the comparison.
        int w = 0, h = 0;
        for (int x : c.widths) w += x;
        for (int x : c.rows) h += x;
        EXPECT_EQ(layout->sizeHint(), QSize(w, h)) << c.name;
        // Whatever room the parent offers, cells are placed by the metrics.
        layout->setGeometry(QRect(0, 0, 30, 30));
        // The first cell must get the full column width and row height, not its own hint. In the
        // five-cell case it asks for 10 by 5 and is given 50 by 6.
        EXPECT_EQ(layout->itemAt(0)->geometry().size(), QSize(c.widths[0], c.rows[0])) << c.name;
    }
    // Without cells a table takes no space and has no rows, even when columns are declared.
    QWidget empty;
    auto* none = new MarkdownTableLayout(3, 360, &empty);
    EXPECT_EQ(none->sizeHint(), QSize(0, 0));
    EXPECT_TRUE(none->metrics().rowHeights.empty());
}

TEST(SessionMarkdownTableView, CellsHeadersAndLabel)
{
    SessionMarkdownTable table;
    table.headers = {QStringLiteral("Step"), QStringLiteral("Before"), QStringLiteral("After")};
    // The second row is one cell short and the alignments one entry short of the three headers, so
    // the view has to cope with both lists running out early.
    table.rows = {{QStringLiteral("Import"), QStringLiteral("94 s"), QStringLiteral("**41 s**")},
                  {QStringLiteral("Profile"), QStringLiteral("38 s")}};
    table.alignments = {SessionMarkdownTable::Alignment::left, SessionMarkdownTable::Alignment::right};
    SessionMarkdownTableView view(table);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Table with 3 columns and 2 rows"));
    // Header cells first, then every body row padded to the column count.
    EXPECT_EQ(view.gridLayout()->count(), 9);
    // The indexes below rely on the cells being children in row order. With three columns, index 5
    // is the last cell of the first body row (3 headers + 2), and index 8 is the cell added to
    // fill up the short second row.
    const QList<ReadableTextView*> texts = view.widget()->findChildren<ReadableTextView*>();
    ASSERT_EQ(texts.size(), 9);
    EXPECT_EQ(texts[0]->plainText(), QStringLiteral("Step"));
    EXPECT_EQ(texts[5]->plainText(), QStringLiteral("41 s")); // inline markdown kept as style
    EXPECT_EQ(texts[8]->plainText(), QString());
    EXPECT_GT(view.sizeHint().width(), 60);
    for (int w : view.gridLayout()->metrics().columnWidths) EXPECT_LE(w, 360);
}

TEST(SessionMarkdownTableView, EachCellIsOnePaddedAlignedTextOnACardThatPaintsTheRows)
{
    SessionMarkdownTable table;
    table.headers = {QStringLiteral("Step"), QStringLiteral("Time")};
    table.alignments = {SessionMarkdownTable::Alignment::left, SessionMarkdownTable::Alignment::right};
    // Each row serves a later check: the first is plain text to select, the second ends in a link
    // to click, and the third is long enough to push its column to the cap and make its row taller
    // than its neighbour needs.
    table.rows = {{QStringLiteral("Import"), QStringLiteral("94 s")},
                  {QStringLiteral("Profile"), QStringLiteral("see [the log](https://example.com/log)")},
                  {QStringLiteral("A last step whose name is long enough to wrap inside the widest column a table "
                                  "allows, so that its row is taller than the time beside it"),
                   QStringLiteral("132 s")}};
    SessionMarkdownTableView view(table);
    view.resize(900, view.sizeHint().height());
    view.show();
    QWidget* card = view.widget();
    // Activating the layout places the cells at once. Otherwise the geometry checks would depend
    // on a layout request that is still waiting in the event queue.
    card->layout()->activate();
    const QList<ReadableTextView*> cells = card->findChildren<ReadableTextView*>();
    ASSERT_EQ(cells.size(), 8);
    // The eight texts are the card's only direct child widgets, so the header tint and the row
    // lines have to be painted by the card and cannot be separate widgets.
    EXPECT_EQ(card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 8);

    // Cells fill the grid; their text sits inside 8 points of padding, by the
    // column's alignment, centred vertically in the row.
    const MarkdownTableLayout::Metrics& m = view.gridLayout()->metrics();
    ASSERT_EQ(m.columnWidths.size(), 2u);
    ASSERT_EQ(m.rowHeights.size(), 4u);
    // A running sum of the heights with one entry more than there are rows. Row r starts at
    // rowTops[r] and its last pixel line is rowTops[r + 1] - 1, which is where the separator is
    // looked for below.
    std::vector<int> rowTops{0};
    for (int h : m.rowHeights) rowTops.push_back(rowTops.back() + h);
    const int second = m.columnWidths[0];
    for (int i = 0; i < 8; ++i) {
        // Cells run left to right and then down: index 5 is row 2, column 1, the cell with the
        // link, and index 7 is the time beside the long text.
        const int row = i / 2;
        const int column = i % 2;
        EXPECT_EQ(cells[i]->geometry(), QRect(column ? second : 0, rowTops[row], m.columnWidths[column],
                                              m.rowHeights[row]))
            << i;
        // QRect::right() is the last pixel inside the rectangle, one less than left plus width, so
        // the right-aligned check adds one before it compares with the padding edge.
        const QRect box = cells[i]->textRect();
        if (column == 0) EXPECT_EQ(box.left(), 8) << i;
        else EXPECT_EQ(box.right() + 1, cells[i]->width() - 8) << i;
        // Compares the spare space above the text with that below it, after 8 points of padding on
        // each side. An odd remainder cannot be split evenly: 7 spare pixels become 3 and 4, hence
        // the tolerance of one.
        EXPECT_LE(std::abs((box.top() - 8) - (cells[i]->height() - 8 - box.bottom() - 1)), 1) << i;
    }
    EXPECT_EQ(m.columnWidths[0], SessionMarkdownTableView::maximumColumnWidth);
    EXPECT_GT(m.rowHeights[3], cells[7]->textRect().height() + 16); // the short time is centred in a tall row

    // The card draws the header tint and a line under every row but the last,
    // in the colours of the scheme it is drawn in, and the texts follow.
    const int x = second + 3; // the empty left of a right-aligned column, clear of the rounded corners
    // Checks the card's painting and returns the darkest and the lightest grey in the first header
    // cell. The palette colours are resolved again on each call, so the same checks hold for
    // whichever scheme is in force at that moment.
    auto colours = [&](const char* scheme) {
        const QImage image = card->grab().toImage();
        const QColor surface = RedesignPalette::surface.resolve(card);
        const QColor tint = RedesignPalette::surface2.resolve(card);
        const QColor line = RedesignPalette::line.resolve(card);
        EXPECT_EQ(image.pixelColor(x, 3).rgb(), tint.rgb()) << scheme;
        EXPECT_EQ(image.pixelColor(x, rowTops[1] - 1).rgb(), line.rgb()) << scheme;
        for (int row = 1; row < 4; ++row) {
            EXPECT_EQ(image.pixelColor(x, rowTops[row] + 2).rgb(), surface.rgb()) << scheme << " row " << row;
            // Each body row is sampled twice, just below its top and on its last pixel line. Rows
            // 1 and 2 end in a line; row 3 is the last and must show bare surface there.
            EXPECT_EQ(image.pixelColor(x, rowTops[row + 1] - 1).rgb(), (row < 3 ? line : surface).rgb())
                << scheme << " row " << row;
        }
        // The extremes start at the opposite ends of the range, so the first pixel read replaces
        // both.
        int lightest = 0;
        int darkest = 255;
        // textRect is in the cell's own coordinates while the image is of the card. Adding the
        // cell's position is enough because the cells are direct children of the card.
        const QRect text = cells[0]->textRect().translated(cells[0]->pos());
        for (int py = text.top(); py <= text.bottom(); ++py)
            for (int px = text.left(); px <= text.right(); ++px) {
                lightest = std::max(lightest, qGray(image.pixel(px, py)));
                darkest = std::min(darkest, qGray(image.pixel(px, py)));
            }
        return std::pair{darkest, lightest};
    };
    const auto [lightDarkest, lightLightest] = colours("light");
    // Text is recognised by contrast: dark glyphs must bring the darkest pixel under 80 in the
    // light scheme, and light glyphs must bring the lightest over 180 in the dark one. The margins
    // leave room for softened glyph edges.
    EXPECT_LT(lightDarkest, 80);
    Appearance::setSchemeOverride(&view, ColorScheme::dark);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, Qt::black);
    view.setPalette(palette);
    const auto [darkDarkest, darkLightest] = colours("dark");
    EXPECT_GT(darkLightest, 180);
    Appearance::setSchemeOverride(&view, ColorScheme::unknown);

    // A cell's link opens through the table; a drag selects a cell's text;
    // a cell reads as its text to assistive clients.
    QSignalSpy links(&view, &SessionMarkdownTableView::linkActivated);
    ReadableTextView* linked = cells[5];
    const QRect box = linked->textRect();
    // The link is the end of a right-aligned text, so a point four pixels in from the right edge
    // of the text falls on its last word, whatever the font's widths are.
    const QPoint onLink(box.right() - 4, box.center().y());
    QTest::mouseClick(linked, Qt::LeftButton, Qt::NoModifier, onLink);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.at(0).at(0).toUrl(), QUrl(QStringLiteral("https://example.com/log")));
    // This point lies in the padding of the same cell, so the click must not reach the link and
    // the count stays at one.
    QTest::mouseClick(linked, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(links.size(), 1);
    const QRect step = cells[2]->textRect();
    // The drag starts and ends one pixel inside the text, close enough to both edges for the whole
    // word to be selected.
    drag(cells[2], QPoint(step.left() + 1, step.center().y()), QPoint(step.right() - 1, step.center().y()));
    EXPECT_EQ(cells[2]->selectedText(), QStringLiteral("Import"));
    // Qt keeps and owns the interface it returns, so the test does not delete it. The check for
    // null comes first because the next line uses the pointer.
    QAccessibleInterface* cellAccess = QAccessible::queryAccessibleInterface(cells[0]);
    ASSERT_NE(cellAccess, nullptr);
    EXPECT_EQ(cellAccess->text(QAccessible::Name), QStringLiteral("Step"));
    QAccessibleInterface* tableAccess = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(tableAccess, nullptr);
    // The row count in the name covers body rows only: the table shows four rows, and the header
    // is left out.
    EXPECT_EQ(tableAccess->text(QAccessible::Name), QStringLiteral("Table with 2 columns and 3 rows"));
}

TEST(ReadableTextView, BuildsRunsIntoFormats)
{
    ReadableText text;
    text.append(QStringLiteral("plain "));
    text.append(QStringLiteral("bold"), {std::nullopt, ReadableText::StronglyEmphasized});
    text.append(QStringLiteral(" "));
    text.append(QStringLiteral("code"), {std::nullopt, ReadableText::Code});
    text.append(QStringLiteral(" "));
    text.append(QStringLiteral("link"), {QUrl(QStringLiteral("https://example.com/a")), ReadableText::NoIntent});
    // The line break inside the run starts a second text block, which is why the document must
    // count two.
    text.append(QStringLiteral("\n<img src=x>"));
    ReadableTextView view;
    view.setText(text);
    const QTextDocument& doc = view.document();
    EXPECT_EQ(doc.blockCount(), 2);
    // Formats are keyed by the text of their fragment, so the runs checked below need distinct
    // texts. The repeated single spaces overwrite each other, which does no harm because nothing
    // looks them up.
    QHash<QString, QTextCharFormat> formats;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) formats.insert(it.fragment().text(), it.fragment().charFormat());
    EXPECT_EQ(formats.value(QStringLiteral("bold")).fontWeight(), QFont::DemiBold);
    // Either sign of a monospaced font is accepted: the flag on the format, or the font that the
    // system actually picks for it.
    EXPECT_TRUE(formats.value(QStringLiteral("code")).fontFixedPitch() ||
                QFontInfo(formats.value(QStringLiteral("code")).font()).fixedPitch());
    EXPECT_EQ(formats.value(QStringLiteral("link")).anchorHref(), QStringLiteral("https://example.com/a"));
    // Markup in a text stays text: nothing is parsed as HTML or loaded.
    EXPECT_TRUE(formats.contains(QStringLiteral("<img src=x>")));
    EXPECT_GT(view.heightForWidth(80), view.heightForWidth(800));
}

TEST(ReadableTextView, HeightsAndDrawingFollowTheWidthWhateverWasAskedBefore)
{
    // The view keeps its document laid out at the last width it needed (at
    // its natural width where nothing wraps): heights and pictures must be
    // those of a document laid out at the asked width, in any order of asking.
    ReadableText styled;
    styled.append(QStringLiteral("Package 12: "));
    styled.append(QStringLiteral("no advisories"), {std::nullopt, ReadableText::StronglyEmphasized});
    styled.append(QStringLiteral("; the pinned version "));
    styled.append(QStringLiteral("1.4.2"), {std::nullopt, ReadableText::Code});
    styled.append(QStringLiteral(" is current.\nlicence unchanged"));
    const ReadableText texts[] = {
        ReadableText(QStringLiteral("short")),
        styled,
        ReadableText(QStringLiteral("one long paragraph that wraps at every narrower width the transcript may offer it, "
                                    "and then some more words to make a third line")),
        ReadableText(QStringLiteral("שלום עולם, זו שורה בעברית")),
    };
    for (const ReadableText& text : texts) {
        ReadableTextView view;
        view.setText(text);
        const int ideal = view.idealSize().width();
        ASSERT_GT(ideal, 0);
        // The order jumps between wide and narrow on purpose and comes back to its first width at
        // the end. A height left over from an earlier width would show up, and the widths one
        // pixel either side of the ideal probe the edge where wrapping begins.
        const int widths[] = {ideal + 40, 60, ideal, 1, ideal - 1, 640, ideal + 1, 200, ideal + 40};
        for (const int width : widths) {
            QTextDocument reference;
            // A QTextDocument has a margin of its own by default, which would add to the height of
            // the reference, so it is set to zero before the height is compared.
            reference.setDocumentMargin(0);
            ReadableTextView::build(reference, text, {}, view.font(), Qt::black, Qt::blue);
            reference.setTextWidth(std::max(1, width));
            // Line heights may be fractional. Rounding up gives the smallest whole height that
            // does not cut off the last line.
            EXPECT_EQ(view.heightForWidth(width), int(std::ceil(reference.size().height())))
                << text.text().toStdString() << " at " << width;
            (void)view.idealSize();
        }
        // Drawn at a width it fits unwrapped, at one it wraps, and wide again.
        for (const int width : {ideal + 40, std::max(1, ideal / 2), ideal + 40}) {
            // The fresh view has been asked about one width only, while the other carries the
            // history of all the widths above. Equal pictures show that the history leaves no
            // trace in the drawing.
            ReadableTextView fresh;
            fresh.setText(text);
            fresh.resize(width, fresh.heightForWidth(width));
            view.resize(width, view.heightForWidth(width));
            ASSERT_EQ(view.size(), fresh.size()) << text.text().toStdString() << " at " << width;
            EXPECT_EQ(view.grab().toImage(), fresh.grab().toImage()) << text.text().toStdString() << " at " << width;
        }
    }
}

TEST(ReadableTextView, MarginsAndAlignmentPlaceTheTextItsHeightAndItsHits)
{
    // Padded and aligned, the text draws, measures and takes a drag in its
    // box as a bare view of the box's size does, and nothing draws around it.
    const ReadableText text(QStringLiteral("alpha beta gamma delta"));
    ReadableTextView bare;
    bare.setText(text);
    const QSize ideal = bare.idealSize();
    ASSERT_GT(ideal.width(), 40);
    const int wide = ideal.width() + 120;
    const int tall = ideal.height() + 40;
    struct Case {
        const char* name;
        Qt::Alignment alignment;
        QMargins margins;
        QSize size;
        QRect box; // the text's rectangle
    };
    const QMargins pad(8, 8, 8, 8);
    const int wrapped = ideal.width() / 2;
    const int wrappedHeight = bare.heightForWidth(wrapped);
    ASSERT_GT(wrappedHeight, ideal.height());
    // Take an ideal size of 100 by 20, so the view is 220 by 60. Centred, the box starts at 8 +
    // (220 - 16 - 101) / 2 = 59 across and 20 down. Right and bottom with margins 4, 6, 10 and 2,
    // it starts at 220 - 10 - 101 = 109 across and 60 - 2 - 20 = 38 down.
    const QList<Case> cases{
        {"default: the contents rectangle", Qt::AlignLeft | Qt::AlignTop, {}, {wide, tall}, {0, 0, wide, tall}},
        {"default inside margins", Qt::AlignLeft | Qt::AlignTop, {3, 5, 7, 9}, {wide, tall},
         {3, 5, wide - 10, tall - 14}},
        {"left, centred vertically", Qt::AlignLeft | Qt::AlignVCenter, pad, {wide, tall},
         {8, (tall - ideal.height()) / 2, ideal.width() + 1, ideal.height()}},
        {"centred", Qt::AlignHCenter | Qt::AlignVCenter, pad, {wide, tall},
         {8 + (wide - 16 - ideal.width() - 1) / 2, (tall - ideal.height()) / 2, ideal.width() + 1, ideal.height()}},
        {"right and bottom", Qt::AlignRight | Qt::AlignBottom, {4, 6, 10, 2}, {wide, tall},
         {wide - 10 - ideal.width() - 1, tall - 2 - ideal.height(), ideal.width() + 1, ideal.height()}},
        {"narrower than the text: wraps in the whole width", Qt::AlignRight | Qt::AlignVCenter, pad,
         {wrapped + 16, wrappedHeight + 30}, {8, 15, wrapped, wrappedHeight}},
    };
    for (const Case& c : cases) {
        ReadableTextView view;
        view.setContentsMargins(c.margins);
        view.setAlignment(c.alignment);
        view.setText(text);
        // With the default alignment the text box is the whole contents rectangle. With any other
        // alignment used here it closes around the text and is one pixel wider than the ideal
        // width, and the size hint has to include that pixel.
        const int extra = c.alignment == (Qt::AlignLeft | Qt::AlignTop) ? 0 : 1;
        EXPECT_EQ(view.sizeHint(), QSize(ideal.width() + extra + c.margins.left() + c.margins.right(),
                                         ideal.height() + c.margins.top() + c.margins.bottom()))
            << c.name;
        // The height asked for the outer width must be the height of the text at its box width
        // plus the top and bottom margins, so margins count on both axes.
        EXPECT_EQ(view.heightForWidth(c.size.width()),
                  bare.heightForWidth(c.box.width()) + c.margins.top() + c.margins.bottom())
            << c.name;
        view.resize(c.size);
        ASSERT_EQ(view.textRect(), c.box) << c.name;

        ReadableTextView alone;
        alone.setText(text);
        alone.resize(c.box.size());
        // The expected picture is put together from two others: a view of the full size without
        // text supplies the background, and the bare view's picture is laid over it at the box.
        // Any stray drawing in the margins makes the images differ.
        ReadableTextView empty;
        empty.resize(c.size);
        QImage expected = empty.grab().toImage();
        {
            QPainter painter(&expected);
            painter.drawImage(c.box.topLeft(), alone.grab().toImage());
        }
        EXPECT_EQ(view.grab().toImage(), expected) << c.name;

        const int y = c.box.top() + 3;
        drag(&view, QPoint(c.box.left() + 1, y), QPoint(c.box.right() - 1, y));
        // These are the same points as in the drag above, moved by the corner of the box:
        // box.right() - 1 equals box.left() + width - 2.
        drag(&alone, QPoint(1, 3), QPoint(c.box.width() - 2, 3));
        // Checked first because two empty selections would also compare equal and prove nothing.
        EXPECT_FALSE(view.selectedText().isEmpty()) << c.name;
        EXPECT_EQ(view.selectedText(), alone.selectedText()) << c.name;
    }

    // A link anywhere in its box opens; the padding around it is not the link.
    ReadableText linkText;
    linkText.append(QStringLiteral("release notes"), {QUrl(QStringLiteral("https://example.com/notes")), ReadableText::NoIntent});
    ReadableTextView link;
    link.setContentsMargins(pad);
    link.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    link.setText(linkText);
    // The extra 200 by 40 leaves empty room to the left of the right-aligned text, where the
    // second click below can miss it.
    link.resize(link.sizeHint() + QSize(200, 40));
    QSignalSpy opened(&link, &ReadableTextView::linkActivated);
    QTest::mouseClick(&link, Qt::LeftButton, Qt::NoModifier, link.textRect().center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toUrl(), QUrl(QStringLiteral("https://example.com/notes")));
    QTest::mouseClick(&link, Qt::LeftButton, Qt::NoModifier, QPoint(link.textRect().left() - 20, 4));
    EXPECT_EQ(opened.size(), 1);
}

TEST(TolvaneLinkRouter, RoutesOpensOrRefuses)
{
    using O = TolvaneLinkRouter::Outcome;
    // The app's own scheme stays inside, web and mail addresses go outside, and file and script
    // addresses are refused.
    EXPECT_EQ(TolvaneLinkRouter::classify(QUrl(QStringLiteral("tolvane://session/x"))), O::routedInside);
    EXPECT_EQ(TolvaneLinkRouter::classify(QUrl(QStringLiteral("https://example.com"))), O::openedOutside);
    EXPECT_EQ(TolvaneLinkRouter::classify(QUrl(QStringLiteral("mailto:a@example.com"))), O::openedOutside);
    EXPECT_EQ(TolvaneLinkRouter::classify(QUrl(QStringLiteral("file:///etc/passwd"))), O::refused);
    EXPECT_EQ(TolvaneLinkRouter::classify(QUrl(QStringLiteral("javascript:alert(1)"))), O::refused);
}

// The default client id is the key that ties a receipt to an entry in the send progress store, so
// tests that begin a send under "c-1" meet this event. Passing std::nullopt makes a receipt that
// cannot be matched.
SessionConversationEvent receiptEvent(const QString& status, std::optional<QString> clientID = QStringLiteral("c-1"))
{
    SessionConversationEvent e;
    e.eventID = QStringLiteral("r-1");
    e.type = QStringLiteral("input.receipt");
    e.source = QStringLiteral("protocol");
    SessionConversationReceipt receipt;
    receipt.status = status;
    receipt.clientEventID = clientID;
    e.receipt = receipt;
    return e;
}

QCoro::Task<bool> succeed()
{
    co_return true;
}

QStringList visibleButtons(QWidget& view)
{
    QStringList names;
    for (QAbstractButton* b : view.findChildren<QAbstractButton*>())
        if (!b->isHidden()) names.append(b->text());
    return names;
}

TEST(SessionDeliveryMarkView, StatesAndButtons)
{
    using Kind = SessionDeliveryMark::Kind;
    OutgoingSendProgress sends;
    AttachmentProgressCenter center;
    ManualClock clock;
    SessionDeliveryMarkView::Actions all{[] { return succeed(); }, [] { return succeed(); }, [] {}};
    struct Case {
        Kind kind;
        QString label;
        QStringList buttons;
    };
    const QList<Case> cases{
        {Kind::delivered, QStringLiteral("✓ Delivered"), {}},
        {Kind::sent, QStringLiteral("✓ Sent"), {}},
        {Kind::waiting, QStringLiteral("Waiting for the CLI"), {}},
        {Kind::queued, QStringLiteral("Queued"), {}},
        {Kind::notDelivered, QStringLiteral("Not delivered"), {QStringLiteral("Send again"), QStringLiteral("Edit")}},
        {Kind::notSent, QStringLiteral("Not sent"), {QStringLiteral("Try again"), QStringLiteral("Edit")}},
        {Kind::sending, QStringLiteral("Sending…"), {}},
    };
    for (const Case& c : cases) {
        // No send has begun yet at this point, so the sending case finds no progress entry and
        // falls back to its text. Beginning the send before this loop would change that row.
        SessionDeliveryMark mark{c.kind, receiptEvent(QStringLiteral("x"))};
        SessionDeliveryMarkView view(mark, all, {&sends, &center, &clock});
        EXPECT_EQ(view.objectName(), QStringLiteral("chat-delivery-mark"));
        EXPECT_EQ(view.shownLabel(), c.label) << c.label.toStdString();
        QStringList buttons = visibleButtons(view);
        EXPECT_EQ(buttons, c.buttons) << c.label.toStdString();
    }
    // Not delivered without a send-again action: the text and "Edit" only.
    SessionDeliveryMarkView editOnly({Kind::notDelivered, receiptEvent(QStringLiteral("failed"))}, {{}, {}, [] {}},
                                     {&sends, &center, &clock});
    // Of the three actions only the last is set, and the button for it is the only one left. An
    // empty action takes its button away instead of leaving one that does nothing.
    EXPECT_EQ(visibleButtons(editOnly), QStringList{QStringLiteral("Edit")});

    // Sending with a progress entry: the line takes the text's place.
    clock.setNow(QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC));
    sends.begin(QStringLiteral("c-1"), {}, QStringLiteral("workstation"), clock.now());
    SessionDeliveryMarkView sending({Kind::sending, receiptEvent(QStringLiteral("sending"))}, {}, {&sends, &center, &clock});
    ASSERT_NE(sending.progressLine(), nullptr);
    EXPECT_EQ(sending.shownLabel(), QString());
    // The view is already built when the send finishes, so it has to follow the store itself. The
    // text must be back straight away, without a turn of the event loop.
    sends.finish(QStringLiteral("c-1"));
    EXPECT_EQ(sending.shownLabel(), QStringLiteral("Sending…"));
    // Without any client id there is no line at all.
    SessionDeliveryMarkView anonymous({Kind::sending, receiptEvent(QStringLiteral("sending"), std::nullopt)}, {},
                                      {&sends, &center, &clock});
    EXPECT_EQ(anonymous.progressLine(), nullptr);
    EXPECT_EQ(anonymous.shownLabel(), QStringLiteral("Sending…"));
}

TEST(OutgoingSendProgressLine, CaptionsOnAManualClock)
{
    OutgoingSendProgress sends;
    AttachmentProgressCenter center;
    ManualClock clock;
    clock.setNow(QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC));
    OutgoingSendProgressLine line(QStringLiteral("c-9"), &sends, &center, &clock);
    line.show();
    // The line hides itself while the store has no entry for its id, even after an explicit
    // show().
    EXPECT_FALSE(line.hasEntry());
    EXPECT_TRUE(line.isHidden());

    sends.begin(QStringLiteral("c-9"), {QStringLiteral("up-1")}, QStringLiteral("workstation"), clock.now());
    EXPECT_TRUE(line.isVisible());
    EXPECT_EQ(line.captionText(), QStringLiteral("Uploading…"));
    // The clock moves only when told to: 1.5 s after the start the percentage is still held back,
    // and the next step brings the total to 2.5 s.
    clock.advance(1500);
    EXPECT_EQ(line.captionText(), QStringLiteral("Uploading…"));
    // The tick at 2.5 s shows the percentage without any progress change.
    clock.advance(1000);
    EXPECT_EQ(line.captionText(), QStringLiteral("Uploading… 0%"));
    // Percentages are cut off, not rounded: 0.999 gives 99%, so the caption does not claim 100%
    // before the upload is complete.
    center.update(QStringLiteral("up-1"), 0.999);
    EXPECT_EQ(line.captionText(), QStringLiteral("Uploading… 99%"));
    EXPECT_FALSE(line.showsSweep());
    sends.markDelivering(QStringLiteral("c-9"));
    EXPECT_EQ(line.captionText(), QStringLiteral("Sending to workstation…"));
    EXPECT_TRUE(line.showsSweep());
    sends.finish(QStringLiteral("c-9"));
    EXPECT_FALSE(line.hasEntry());
    EXPECT_TRUE(line.isHidden());
    // Ticks stop after the first 2.5 seconds.
    EXPECT_EQ(clock.pendingSleepers(), 0);

    OutgoingSendStage uploading{OutgoingSendStage::Kind::uploading, 0};
    // The bar keeps a small minimum of 0.03 so that it can be seen at zero progress, and a failed
    // send fills it whatever progress had been reached.
    EXPECT_DOUBLE_EQ(OutgoingSendProgressLine::barValue(uploading), 0.03);
    EXPECT_DOUBLE_EQ(OutgoingSendProgressLine::barValue({OutgoingSendStage::Kind::failed, 0}), 1);
    OutgoingSendProgress::Entry entry{{}, QStringLiteral("m"), clock.now(), false};
    // The percentage appears only once more than two seconds have passed: 2001 ms shows it, while
    // exactly 2000 ms in the next check does not.
    EXPECT_EQ(OutgoingSendProgressLine::caption({OutgoingSendStage::Kind::uploading, 0.427}, entry, clock.now().addMSecs(2001)),
              QStringLiteral("Uploading… 42%"));
    EXPECT_EQ(OutgoingSendProgressLine::caption({OutgoingSendStage::Kind::uploading, 0.427}, entry, clock.now().addMSecs(2000)),
              QStringLiteral("Uploading…"));
}

/// An act that completes when the test says so.
struct PendingAct {
    QStringList calls;
    bool done = false;
    ChatHeldAct act()
    {
        // The word is recorded before the first suspension, so calls is up to date as soon as the
        // act is started. The returned function points back at this object, which therefore has to
        // outlive every card holding it; the tests declare it before the cards for that reason.
        return [this](QString word) -> QCoro::Task<bool> {
            calls.append(word);
            while (!done) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return true;
        };
    }
};

QAbstractButton* buttonNamed(QWidget& root, const QString& name)
{
    // Returns null when there is no such button, which one test uses to show that a button is
    // absent.
    return root.findChild<QAbstractButton*>(name);
}

TEST(HeldDraftCard, OneActAtATime)
{
    PendingAct pending;
    bool opened = false;
    HeldDraftCard card(QStringLiteral("git status"), true, [&opened] { opened = true; }, pending.act());
    EXPECT_EQ(card.objectName(), QStringLiteral("held-draft-card"));
    EXPECT_NE(card.findChild<QLabel*>(), nullptr);
    EXPECT_NE(card.findChild<QWidget*>(QStringLiteral("held-draft-text")), nullptr);
    QAbstractButton* clear = buttonNamed(card, QStringLiteral("held-clear-and-send"));
    QAbstractButton* cancel = buttonNamed(card, QStringLiteral("held-cancel"));
    ASSERT_TRUE(clear && cancel);
    EXPECT_EQ(clear->text(), QStringLiteral("Clear it and send"));
    // The click runs the handler up to the first suspension of the act, so the label has already
    // changed when click() returns.
    clear->click();
    EXPECT_EQ(clear->text(), QStringLiteral("Working…"));
    cancel->click(); // ignored while the first act runs
    EXPECT_EQ(cancel->text(), QStringLiteral("Don't send"));
    pending.done = true;
    // The act sleeps in 5 ms steps on the event loop, so setting the flag alone finishes nothing.
    // Waiting here runs the loop until the card is free again, for two seconds at most.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card.busy(); }, 2000));
    // A single entry proves that the cancel click during the first act was dropped and not kept
    // for later.
    EXPECT_EQ(pending.calls, QStringList{QStringLiteral("clear_and_send")});
    EXPECT_EQ(clear->text(), QStringLiteral("Clear it and send"));
    buttonNamed(card, QStringLiteral("held-open-terminal"))->click();
    EXPECT_TRUE(opened);
    buttonNamed(card, QStringLiteral("held-copy-draft"))->click();
    EXPECT_EQ(buttonNamed(card, QStringLiteral("held-copy-draft"))->text(), QStringLiteral("Copied"));

    HeldDraftCard cleared(QStringLiteral("x"), false, [] {}, pending.act());
    // The second argument alone decides about the terminal button: it is missing here although a
    // callback was passed.
    EXPECT_EQ(buttonNamed(cleared, QStringLiteral("held-open-terminal")), nullptr);
}

TEST(HeldMessageActions, QueuedOffersOnlyDontSend)
{
    PendingAct pending;
    auto names = [](QWidget& w) {
        QStringList out;
        // Unlike visibleButtons, this lists hidden buttons too, so the checks below require that
        // unwanted buttons do not exist at all.
        for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) out.append(b->text());
        return out;
    };
    // The first two flags are both set, and the second wins: only "Don't send" is offered. With
    // the second one cleared, the first brings in the fix and terminal buttons.
    HeldMessageActions queued(true, true, [] {}, pending.act());
    EXPECT_EQ(names(queued), QStringList{QStringLiteral("Don't send")});
    HeldMessageActions fixable(true, false, [] {}, pending.act());
    EXPECT_EQ(names(fixable), (QStringList{QStringLiteral("Fix and send"), QStringLiteral("Open terminal"),
                                           QStringLiteral("Cancel this message")}));
    HeldMessageActions plain(false, false, {}, pending.act());
    EXPECT_EQ(names(plain), QStringList{QStringLiteral("Cancel this message")});
    // Set before the click, so the act never has to sleep and is over when click() returns. No
    // waiting is needed before the calls are read.
    pending.done = true;
    buttonNamed(plain, QStringLiteral("held-cancel"))->click();
    EXPECT_EQ(pending.calls, QStringList{QStringLiteral("cancel")});
}

TEST(SessionAnswerAnchorChip, Titles)
{
    using K = SessionAnswerAnchorChip::Kind;
    EXPECT_EQ(SessionAnswerAnchorChip::title(K::answer, QStringLiteral("x"), true), QStringLiteral("Answer ↓"));
    // Loading takes precedence over a question text that is already known, while the answer title
    // above ignores both the text and the loading flag.
    EXPECT_EQ(SessionAnswerAnchorChip::title(K::question, QStringLiteral("q"), true), QStringLiteral("Loading…"));
    EXPECT_EQ(SessionAnswerAnchorChip::title(K::question, std::nullopt, false), QStringLiteral("↑ Your question"));
    // Space at the ends is dropped and the line break with its neighbouring space becomes one
    // blank, so the title stays on one line.
    EXPECT_EQ(SessionAnswerAnchorChip::title(K::question, QStringLiteral("  a\n b "), false),
              QStringLiteral("↑ Your question: a b"));
    // One character over the limit of 60: the title keeps 59 and ends in an ellipsis, so the
    // shortened question is again 60 characters long.
    const QString long61 = QString(61, QLatin1Char('x'));
    EXPECT_EQ(SessionAnswerAnchorChip::title(K::question, long61, false),
              QStringLiteral("↑ Your question: ") + QString(59, QLatin1Char('x')) + QStringLiteral("…"));
}

} // namespace
