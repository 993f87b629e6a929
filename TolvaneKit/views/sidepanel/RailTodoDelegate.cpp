/*
 * Lays out, paints and hit-tests to-do and test rows as cards, and swaps in a live widget for the
 * row being edited. Painting, measuring and hit testing each recompute the geometry from the row
 * value and the width, so they agree when given equal widths and nothing has to be invalidated.
 * `createEditor` records the widget and its row key; until `destroyEditor` clears them, that row
 * takes its height from the widget and is not painted. Clicks on painted rows leave as the `hit`
 * signal, while the editors' own signals are forwarded.
 */
#include "TolvaneKit/views/sidepanel/RailTodoDelegate.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/views/sidepanel/RailCard.h"
#include "TolvaneKit/views/sidepanel/RailStatePill.h"
#include "TolvaneKit/views/sidepanel/RailTodoListModel.h"
#include "TolvaneKit/views/sidepanel/RailTodoRowViews.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <array>
#include <cmath>

namespace tolvane {

namespace {

constexpr double kTodoCheckSize = 30;
constexpr double kTodoCheckGap = 10;
constexpr double kTodoButtonHeight = 44;
constexpr double kTodoButtonSpacing = 8;

QFont todoTitleFont() { return DesignFont::system(15); }
QFont todoTestTitleFont() { return DesignFont::system(15, QFont::Medium); }
QFont todoSmallFont() { return DesignFont::system(12); }
QFont todoWhereFont() { return DesignFont::system(12.5); }
QFont todoHelperFont() { return DesignFont::system(11.5); }
QFont todoButtonFont() { return DesignFont::system(13.5, QFont::Medium); }
QFont todoChangeFont() { return DesignFont::system(12.5, QFont::Medium); }

/// `text` wrapped at `width` as a label wraps it (paragraphs kept).
QStringList todoLines(const QString& text, const QFont& font, double width)
{
    QStringList lines;
    // Each paragraph gets its own layout, because QTextLayout does not break at a newline
    // character by itself.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        bool any = false;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(std::max(10.0, width));
            // The space at which a line broke still belongs to that line's range; trimming drops
            // it.
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
            any = true;
        }
        layout.endLayout();
        // A paragraph without a line still gets an empty entry, so a blank line keeps its height
        // where callers multiply the entry count by the line spacing.
        if (!any) lines.append(QString());
    }
    return lines;
}

double lineSpacing(const QFont& font)
{
    return QFontMetricsF(font).lineSpacing();
}

// An answer button of an open test: what it says, what a click on it reports, and its place in the
// content box.
struct TodoButton {
    QString title;
    RailTodoDelegate::Hit hit;
    QRectF rect;
};

/// Where everything of a painted row sits, relative to the card's content
/// box (the card less its padding).
struct TodoGeometry {
    double contentWidth = 0;
    double textLeft = 0;
    double textWidth = 0;
    QStringList titleLines;
    // Negative means there is no date line, which is what `paint` tests; a real one starts at 4 or
    // lower down.
    double dateTop = -1;
    double dateHeight = 0;
    QStringList hintLines;
    double hintsTop = 0;
    QStringList whereLines;
    double whereTop = 0;
    QStringList helperLines;
    double helperTop = 0;
    QStringList subtitleLines;
    double subtitleTop = 0;
    QList<TodoButton> buttons;
    QRectF check;
    QRectF change;
    double height = 0;
};

// Stacks the parts of a row from the top, with `y` as the running bottom edge, and stores where
// each part starts. The fonts used here have to match those in `paint`, since the lines are broken
// here and drawn there without further wrapping.
TodoGeometry todoGeometry(const RailTodoRowValue& row, int width)
{
    TodoGeometry g;
    // The floor matters for tiny widths: a width of 0 would otherwise give a negative content
    // width.
    g.contentWidth = std::max(40.0, double(width) - 2 * RailCard::padding);
    double y = 0;
    switch (row.kind) {
    case RailTodoRowValue::Kind::todo: {
        g.check = QRectF(0, 0, kTodoCheckSize, kTodoCheckSize);
        g.textLeft = kTodoCheckSize + kTodoCheckGap;
        // With a content width of 300, the text starts at 40 and gets 260.
        g.textWidth = std::max(10.0, g.contentWidth - g.textLeft);
        g.titleLines = todoLines(row.title, todoTitleFont(), g.textWidth);
        y = lineSpacing(todoTitleFont()) * g.titleLines.size();
        // Subtitle and pill share this line, so either one brings it in, and the taller one sets
        // its height.
        if (!row.subtitle.isEmpty() || !row.pill.isEmpty()) {
            y += 4;
            g.dateTop = y;
            g.dateHeight = lineSpacing(todoSmallFont());
            if (!row.pill.isEmpty()) g.dateHeight = std::max(g.dateHeight, double(RailStatePill::size(row.pill).height()));
            y += g.dateHeight;
        }
        if (!row.hints.isEmpty()) {
            y += 4;
            g.hintsTop = y;
            // Joined by newlines, the hints become paragraphs: each starts on its own line and
            // long ones wrap.
            g.hintLines = todoLines(row.hints.join(QLatin1Char('\n')), todoSmallFont(), g.textWidth);
            y += lineSpacing(todoSmallFont()) * g.hintLines.size();
        }
        // A row with little text is still as tall as its check box.
        y = std::max(y, kTodoCheckSize);
        break;
    }
    case RailTodoRowValue::Kind::openTest: {
        g.textWidth = g.contentWidth;
        g.titleLines = todoLines(row.title, todoTestTitleFont(), g.textWidth);
        y = lineSpacing(todoTestTitleFont()) * g.titleLines.size() + 8;
        g.whereTop = y;
        g.whereLines = todoLines(row.whereExpect, todoWhereFont(), g.textWidth);
        y += lineSpacing(todoWhereFont()) * g.whereLines.size();
        if (!row.helper.isEmpty()) {
            y += 8;
            g.helperTop = y;
            g.helperLines = todoLines(row.helper, todoHelperFont(), g.textWidth);
            y += lineSpacing(todoHelperFont()) * g.helperLines.size();
        }
        y += 8;
        const QFontMetricsF metrics(todoButtonFont());
        double x = 0;
        double top = y;
        const std::array<std::pair<QString, RailTodoDelegate::Hit>, 3> buttons{{
            {QStringLiteral("Working"), RailTodoDelegate::Hit::working},
            {QStringLiteral("Not working"), RailTodoDelegate::Hit::notWorking},
            {QStringLiteral("Can't test"), RailTodoDelegate::Hit::cantTest},
        }};
        for (const auto& [title, hit] : buttons) {
            // The title is centred later, so the extra 30 becomes about 15 on either side.
            const double w = std::ceil(metrics.horizontalAdvance(title)) + 30;
            // Wraps to a new button row when the next one does not fit. With a content width of
            // 260 and widths 85, 110 and 95, the second starts at 93 and ends at 203; the third
            // would run from 211 to 306, so it moves to x 0, 52 further down. The test for `x > 0`
            // keeps a button wider than the card from leaving an empty row above it.
            if (x > 0 && x + w > g.contentWidth) {
                x = 0;
                top += kTodoButtonHeight + kTodoButtonSpacing;
            }
            g.buttons.append({title, hit, QRectF(x, top, w, kTodoButtonHeight)});
            x += w + kTodoButtonSpacing;
        }
        y = top + kTodoButtonHeight;
        break;
    }
    case RailTodoRowValue::Kind::answeredTest: {
        // Reserves the right edge for "Change" first, then gives the text the rest less a gap of
        // 8. For a word 45 wide in a content width of 300, the area is 61 wide, starts at 239 and
        // leaves 231 for the text.
        const double changeWidth = std::ceil(QFontMetricsF(todoChangeFont()).horizontalAdvance(QStringLiteral("Change"))) + 16;
        g.change = QRectF(g.contentWidth - changeWidth, 0, changeWidth, kTodoButtonHeight);
        g.textWidth = std::max(10.0, g.contentWidth - changeWidth - 8);
        g.titleLines = todoLines(row.title, todoTestTitleFont(), g.textWidth);
        y = lineSpacing(todoTestTitleFont()) * g.titleLines.size() + 3;
        g.subtitleTop = y;
        g.subtitleLines = todoLines(row.subtitle, todoSmallFont(), g.textWidth);
        y += lineSpacing(todoSmallFont()) * g.subtitleLines.size();
        // "Change" is 44 tall from the top of the content box, so short texts must not make the
        // card lower than that.
        y = std::max(y, kTodoButtonHeight);
        break;
    }
    }
    // Rounded up to a whole number, so the conversion to int in `cardHeight` cuts nothing off.
    g.height = std::ceil(y + 2 * RailCard::padding);
    return g;
}

void todoDrawLines(QPainter& painter, const QStringList& lines, const QFont& font, const QColor& color, double left, double top)
{
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    double y = top;
    for (const QString& line : lines) {
        // Drawing at a point places the baseline there, so the ascent is added to the line's top.
        painter.drawText(QPointF(left, y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
}

// Only the first two answers have a colour of their own; "Can't test" takes the muted default.
QColor todoButtonTint(RailTodoDelegate::Hit hit, const QWidget* widget)
{
    switch (hit) {
    case RailTodoDelegate::Hit::working: return RedesignPalette::statusLive.resolve(widget);
    case RailTodoDelegate::Hit::notWorking: return RedesignPalette::danger.resolve(widget);
    default: return RedesignPalette::muted.resolve(widget);
    }
}

} // namespace

RailTodoDelegate::RailTodoDelegate(RailStore* store, RailTestNoteState* noteState, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_store(store)
    , m_noteState(noteState)
{
}

int RailTodoDelegate::cardHeight(const RailTodoRowValue& row, int width)
{
    return int(todoGeometry(row, width).height);
}

// Gives the row its card height plus the gap, or the editor's height plus the gap while the row is
// being edited. A row the model does not know gets height 0.
QSize RailTodoDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The floor keeps the text from being wrapped into a very tall column when the option's
    // rectangle is still empty or narrow.
    const int width = std::max(120, option.rect.width());
    const auto* model = qobject_cast<const RailTodoListModel*>(index.model());
    const RailTodoRowValue* row = model ? model->rowValue(index.row()) : nullptr;
    if (!row) return QSize(width, 0);
    // The match is by key, not by index, so the editor's height stays with its row when rows move.
    if (m_editor && row->key == m_editorKey) {
        const int h = m_editor->hasHeightForWidth() ? m_editor->heightForWidth(width) : m_editor->sizeHint().height();
        return QSize(width, h + rowGap);
    }
    return QSize(width, cardHeight(*row, width) + rowGap);
}

void RailTodoDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const RailTodoListModel*>(index.model());
    const RailTodoRowValue* row = model ? model->rowValue(index.row()) : nullptr;
    // The open editor shows this row itself, and it does not fill its background, so a card
    // painted here would show through behind it.
    if (!row || (m_editor && row->key == m_editorKey)) return;
    const QWidget* widget = option.widget;
    const TodoGeometry g = todoGeometry(*row, option.rect.width());
    // The card takes its height from the geometry, because the option's rectangle also contains
    // the gap below it.
    const QRectF card(option.rect.x(), option.rect.y(), option.rect.width(), g.height);
    painter->save();
    // Holds for everything drawn up to `restore`, the card included.
    if (row->done) painter->setOpacity(0.72);
    RailCard::paint(*painter, card, widget);
    painter->setRenderHint(QPainter::Antialiasing);
    // Waiting and focus share one outline. A waiting row keeps its own colour even with focus,
    // which then shows only in the width, 1.5 instead of 1.
    if (row->waiting || (option.state & QStyle::State_HasFocus)) {
        QColor border = (row->waiting ? RedesignPalette::statusNeedsYou : RedesignPalette::accent).resolve(widget);
        if (row->waiting) border.setAlphaF(0.65f);
        painter->setPen(QPen(border, option.state & QStyle::State_HasFocus ? 1.5 : 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), RailCard::cornerRadius, RailCard::cornerRadius);
    }
    const QPointF origin = card.topLeft() + QPointF(RailCard::padding, RailCard::padding);
    const QColor muted = RedesignPalette::muted.resolve(widget);
    const QColor text = RedesignPalette::text.resolve(widget);
    switch (row->kind) {
    case RailTodoRowValue::Kind::todo: {
        const QRectF check = g.check.translated(origin);
        SymbolIcon::paint(*painter, QRectF(check.center() - QPointF(11, 11), QSizeF(22, 22)),
                          row->done ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                          (row->done ? RedesignPalette::statusLive : RedesignPalette::muted).resolve(widget));
        const double left = origin.x() + g.textLeft;
        QFont titleFont = todoTitleFont();
        // Strike-out does not change the widths of the glyphs, so the lines measured with the
        // plain font still fit.
        titleFont.setStrikeOut(row->done);
        todoDrawLines(*painter, g.titleLines, titleFont, row->done ? muted : text, left, origin.y());
        if (g.dateTop >= 0) {
            const double top = origin.y() + g.dateTop;
            double right = left + g.textWidth;
            if (!row->pill.isEmpty()) {
                const QSize pill = RailStatePill::size(row->pill);
                RailStatePill::paint(*painter, QPointF(right - pill.width(), top + (g.dateHeight - pill.height()) / 2), row->pill,
                                     RedesignPalette::statusNeedsYou.resolve(widget));
                // The subtitle ends 6 before the pill: with text from 40 to 300 and a pill 70
                // wide, it is elided at 224.
                right -= pill.width() + 6;
            }
            const QFontMetricsF metrics(todoSmallFont());
            painter->setFont(todoSmallFont());
            painter->setPen(row->waiting ? RedesignPalette::statusNeedsYou.resolve(widget) : muted);
            // Centres the text on the date line, which a pill can make taller than the font: a
            // line of 21 and a font height of 15 move the text down by 3.
            painter->drawText(QPointF(left, top + (g.dateHeight - metrics.height()) / 2 + metrics.ascent()),
                              metrics.elidedText(row->subtitle, Qt::ElideRight, std::max(0.0, right - left)));
        }
        if (!g.hintLines.isEmpty())
            todoDrawLines(*painter, g.hintLines, todoSmallFont(), RedesignPalette::statusNeedsYou.resolve(widget), left,
                          origin.y() + g.hintsTop);
        break;
    }
    case RailTodoRowValue::Kind::openTest: {
        todoDrawLines(*painter, g.titleLines, todoTestTitleFont(), text, origin.x(), origin.y());
        todoDrawLines(*painter, g.whereLines, todoWhereFont(), muted, origin.x(), origin.y() + g.whereTop);
        if (!g.helperLines.isEmpty())
            todoDrawLines(*painter, g.helperLines, todoHelperFont(), muted, origin.x(), origin.y() + g.helperTop);
        painter->setFont(todoButtonFont());
        for (const TodoButton& button : g.buttons) {
            const QColor tint = todoButtonTint(button.hit, widget);
            QColor border = tint;
            border.setAlphaF(0.7f);
            const QRectF r = button.rect.translated(origin).adjusted(0.5, 0.5, -0.5, -0.5);
            painter->setPen(QPen(border, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(r, 10, 10);
            painter->setPen(tint);
            painter->drawText(r, Qt::AlignCenter, button.title);
        }
        break;
    }
    case RailTodoRowValue::Kind::answeredTest: {
        QFont titleFont = todoTestTitleFont();
        titleFont.setStrikeOut(true);
        todoDrawLines(*painter, g.titleLines, titleFont, muted, origin.x(), origin.y());
        todoDrawLines(*painter, g.subtitleLines, todoSmallFont(), row->problem ? RedesignPalette::danger.resolve(widget) : muted,
                      origin.x(), origin.y() + g.subtitleTop);
        painter->setFont(todoChangeFont());
        painter->setPen(RedesignPalette::accent.resolve(widget));
        painter->drawText(g.change.translated(origin), Qt::AlignCenter, QStringLiteral("Change"));
        break;
    }
    }
    painter->restore();
}

// Maps a point in view coordinates to the part of the painted row under it. It has to get the same
// rectangle as `paint`, since the wrapped lines and the button rows depend on its width.
RailTodoDelegate::Hit RailTodoDelegate::hitTest(const RailTodoRowValue& row, const QRect& rect, const QPoint& point)
{
    const TodoGeometry g = todoGeometry(row, rect.width());
    const QPointF local = QPointF(point) - QPointF(rect.topLeft()) - QPointF(RailCard::padding, RailCard::padding);
    // The gap below the card belongs to the item but not to the card, so a click there does
    // nothing.
    if (QPointF(point).y() - rect.top() > g.height) return Hit::none;
    switch (row.kind) {
    case RailTodoRowValue::Kind::todo:
        // The check area reaches 4 beyond the box on each side, from -4 to 34, so a point at -3,
        // 10 still counts. Anywhere else on the card, padding included, means expand.
        return g.check.adjusted(-4, -4, 4, 4).contains(local) ? Hit::check : Hit::expand;
    case RailTodoRowValue::Kind::openTest:
        for (const TodoButton& button : g.buttons)
            if (button.rect.contains(local)) return button.hit;
        return Hit::none;
    case RailTodoRowValue::Kind::answeredTest:
        return g.change.contains(local) ? Hit::change : Hit::none;
    }
    return Hit::none;
}

// Turns a left button release on a painted row into `hit`. Returning true marks the event as
// handled; releases that meet no target return false.
bool RailTodoDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    // Only the release acts, so a press alone triggers nothing; other events keep the base class
    // behaviour.
    if (event->type() != QEvent::MouseButtonRelease) return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* todoModel = qobject_cast<const RailTodoListModel*>(model);
    const RailTodoRowValue* row = todoModel ? todoModel->rowValue(index.row()) : nullptr;
    if (!row || mouse->button() != Qt::LeftButton) return false;
    const Hit what = hitTest(*row, option.rect, mouse->position().toPoint());
    if (what == Hit::none) return false;
    Q_EMIT hit(row->key, what);
    return true;
}

// Creates the widget that stands in for the row, a to-do row or a test row depending on the entry,
// and records it. It is filled later by `setEditorData`. One editor is tracked at a time: a newer
// one replaces the record.
QWidget* RailTodoDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const RailTodoListModel*>(index.model());
    const RailTodoListEntry* entry = model ? model->entry(index.row()) : nullptr;
    if (!entry) return nullptr;
    QWidget* editor = nullptr;
    // Qt declares this function const, while the forwarding connections need a receiver that is
    // not const.
    auto* self = const_cast<RailTodoDelegate*>(this);
    if (entry->isTodo()) {
        auto* row = new RailTodoEntryRow(m_store, parent);
        connect(row, &RailTodoEntryRow::toggleExpandRequested, self, &RailTodoDelegate::collapseRequested);
        editor = row;
    } else {
        auto* row = new RailTodoTestRow(m_store, m_noteState, parent);
        // Queued, so the forwarded signal goes out only after the row's own handler has returned
        // to the event loop. A listener can then resize or close the editor without doing so in
        // the middle of that handler.
        connect(row, &RailTodoTestRow::noteStateChanged, self, &RailTodoDelegate::noteStateChanged, Qt::QueuedConnection);
        connect(row, &RailTodoTestRow::answerRequested, self, &RailTodoDelegate::answerRequested);
        editor = row;
    }
    editor->setAutoFillBackground(false);
    m_editor = editor;
    // This id has to equal the `key` of the row's value, because `sizeHint` and `paint` compare
    // the two.
    m_editorKey = entry->id();
    return editor;
}

// Qt's item views call this after creating the editor and again when the row's data changes, so an
// open editor follows the model. Widget and entry must be of the same kind; otherwise the editor
// is left as it is.
void RailTodoDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const RailTodoListModel*>(index.model());
    const RailTodoListEntry* entry = model ? model->entry(index.row()) : nullptr;
    if (!entry) return;
    if (auto* row = qobject_cast<RailTodoEntryRow*>(editor); row && entry->todo()) row->setTodo(*entry->todo(), true);
    else if (auto* test = qobject_cast<RailTodoTestRow*>(editor); test && entry->test()) test->setTest(*entry->test());
}

void RailTodoDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Leaves out the gap that `sizeHint` added, so the editor covers just the card's area.
    editor->setGeometry(option.rect.adjusted(0, 0, 0, -rowGap));
}

void RailTodoDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // The row is painted again from now on, even before the widget is gone.
    if (editor == m_editor) {
        // Cleared only for the tracked widget, so the late removal of an older editor does not
        // wipe the record of a newer one. It comes before the base call, which leaves the widget
        // to be deleted later.
        m_editor = nullptr;
        m_editorKey.clear();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

// Goes past the filter of QStyledItemDelegate, which would commit or close the editor on Tab,
// Enter, Escape or loss of focus. The editor holds several controls, so keys and focus changes
// have to reach them without ending the edit.
bool RailTodoDelegate::eventFilter(QObject* object, QEvent* event)
{
    return QObject::eventFilter(object, event);
}

} // namespace tolvane
