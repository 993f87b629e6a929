/*
 * Turns the frame a terminal view shows into plain text, keeping a cell column for each character,
 * and serves it to assistive technology in two ways. Qt pulls it through the accessible interface
 * that the factory makes, and a watcher pushes the differences when the view gets a paint event.
 * Both use the same row builder and the same offset rule: a row takes its text length plus one for
 * the newline. Queries build the text anew, so an answer reflects the frame and scroll position of
 * that moment. A view must be attached first, since that installs the factory and makes the
 * watcher.
 */
#include "TolvaneKit/components/terminal/TerminalAccessible.h"

#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/models/terminal/TerminalScrollback.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>

#include <algorithm>
#include <cmath>

namespace tolvane::TerminalAccessibility {

namespace {

/// One shown row: its text and, for each text offset, the cell column it starts at.
struct ShownRow {
    QString text;
    QList<int> columns;
};

// Text and columns keep equal length in the result, so an index into one is an index into the
// other. A null line gives an empty row, padded with blanks if the caret stands in it.
ShownRow shownRow(const TerminalLine* line, int padToColumn)
{
    ShownRow row;
    int column = 0;
    if (line) {
        row.text.reserve(qsizetype(line->cells.size()));
        for (; column < int(line->cells.size()); ++column) {
            const char32_t c = line->cells[std::size_t(column)];
            // A wide character fills two cells but gives text once, so a column number is skipped:
            // a wide character at cell 0 followed by x gives columns 0 and 2.
            if (c == TerminalLine::wideContinuation) continue;
            if (c == 0) {
                row.text.append(QLatin1Char(' '));
            } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
                // A surrogate half or a value past the Unicode range would make the string
                // malformed, so the replacement character takes its place and its offset.
                row.text.append(QChar(0xFFFD));
            } else if (QChar::requiresSurrogates(c)) {
                row.text.append(QChar(QChar::highSurrogate(c)));
                row.text.append(QChar(QChar::lowSurrogate(c)));
                // Offsets count UTF-16 units, so both halves of the pair need an entry; the append
                // after the branches adds the second.
                row.columns.append(column);
            } else {
                row.text.append(QChar(char16_t(c)));
            }
            row.columns.append(column);
        }
    }
    // Trailing blanks carry nothing, except up to the caret.
    qsizetype keep = row.text.size();
    while (keep > 0 && row.text.at(keep - 1) == QLatin1Char(' ') && row.columns.at(keep - 1) >= padToColumn) --keep;
    // With the caret at column 4, a row of ab and three blanks keeps four units: the blank at
    // column 4 goes, those at 2 and 3 stay, and the caret lands on offset 4.
    row.text.truncate(keep);
    row.columns.resize(keep);
    for (int c = row.columns.isEmpty() ? 0 : row.columns.constLast() + 1; c < padToColumn; ++c) {
        row.text.append(QLatin1Char(' '));
        row.columns.append(c);
    }
    return row;
}

/// The shown rows top to bottom, and the caret's row and column (row -1: not shown).
QList<ShownRow> shownRows(const TerminalView& view, int* caretRow = nullptr, int* caretColumn = nullptr)
{
    QList<ShownRow> rows;
    const TerminalFramePtr& frame = view.shownFrame();
    if (caretRow) *caretRow = -1;
    if (!frame) return rows;
    const qint64 first = view.firstVisibleLine();
    const int cursorRow = frame->cursorVisible ? int(frame->scrollbackEnd + frame->cursorRow - first) : -1;
    if (caretRow && cursorRow >= 0 && cursorRow < frame->rows) {
        *caretRow = cursorRow;
        if (caretColumn) *caretColumn = frame->cursorColumn;
    }
    // A row is added even where no line is found, so list indices stay equal to the row numbers
    // that cellAt returns.
    for (int r = 0; r < frame->rows; ++r) {
        const qint64 number = first + r;
        const qint64 onScreen = number - frame->scrollbackEnd;
        TerminalLinePtr line;
        if (onScreen >= 0) line = onScreen < qint64(frame->lines.size()) ? frame->lines[std::size_t(onScreen)] : nullptr;
        else if (view.emulator() && view.emulator()->scrollback()) line = view.emulator()->scrollback()->lineAt(number);
        rows.append(shownRow(line.get(), r == cursorRow ? frame->cursorColumn : 0));
    }
    return rows;
}

/// The rows joined by "\n", down to the last row with text or the caret's row.
QString joined(const QList<ShownRow>& rows, int caretRow)
{
    // Rows are cut from the tail alone, so the offsets of those that remain do not shift and other
    // methods can count over the full list.
    qsizetype end = rows.size();
    while (end > 0 && end - 1 > caretRow && rows.at(end - 1).text.isEmpty()) --end;
    QString text;
    for (qsizetype i = 0; i < end; ++i) {
        if (i > 0) text.append(QLatin1Char('\n'));
        text.append(rows.at(i).text);
    }
    return text;
}

/// The row and cell column of a text offset (clamped to the text).
QPoint cellOfOffset(const QList<ShownRow>& rows, int offset)
{
    int start = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const ShownRow& row = rows.at(r);
        // The newline's offset belongs to the row it ends: with rows ab and cd, offset 2 gives
        // column 2 of row 0, and offset 3 gives column 0 of row 1.
        if (offset <= start + row.text.size()) {
            const int within = offset - start;
            const int column = within < row.columns.size() ? row.columns.at(within)
                                                           : (row.columns.isEmpty() ? 0 : row.columns.constLast() + 1);
            return QPoint(column, r);
        }
        start += int(row.text.size()) + 1;
    }
    return QPoint(0, std::max(0, int(rows.size()) - 1));
}

Announcer& announcer()
{
    static Announcer given;
    return given;
}

// The events sent from here live on the caller's stack, so a custom announcer must read what it
// needs before it returns.
void send(QAccessibleEvent* event)
{
    if (announcer()) announcer()(event);
    else QAccessible::updateAccessibility(event);
}

class TerminalAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TerminalAccessible(TerminalView* view)
        : QAccessibleWidget(view, QAccessible::Terminal)
    {
    }

    TerminalView* view() const { return static_cast<TerminalView*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast has to come before the pointer turns into void*, because with two base classes
        // the text interface has its own address within the object.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = QAccessibleWidget::text(t);
            return name.isEmpty() ? QStringLiteral("Terminal") : name;
        }
        if (t == QAccessible::Value) return visibleText(*view());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.selectableText = true;
        s.focusable = true;
        return s;
    }

    // ---- QAccessibleTextInterface ------------------------------------------------
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    // A caret that is not shown has offset -1, which is reported as 0 here.
    int cursorPosition() const override { return std::max(0, caretOffset(*view())); }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = visibleText(*view());
        const int from = std::clamp(startOffset, 0, int(all.size()));
        // Using the clamped start as the lower bound keeps the length from going negative; a
        // negative end means the end of the text.
        const int to = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, from, int(all.size()));
        return all.mid(from, to - from);
    }
    int characterCount() const override { return int(visibleText(*view()).size()); }
    QRect characterRect(int offset) const override
    {
        const QPoint cell = cellOfOffset(shownRows(*view()), offset);
        const QSizeF size = view()->cellSize();
        // The size is rounded up so that a fractional cell width does not cut the character off.
        const QRect local(int(cell.x() * size.width()), int(cell.y() * size.height()), int(std::ceil(size.width())),
                          int(std::ceil(size.height())));
        return QRect(view()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint cell = view()->cellAt(view()->mapFromGlobal(point));
        const QList<ShownRow> rows = shownRows(*view());
        int start = 0;
        for (int r = 0; r < cell.y() && r < rows.size(); ++r) start += int(rows.at(r).text.size()) + 1;
        // Without a frame there are no rows, yet cellAt still answers row 0, so this check must
        // come before the row is read.
        if (cell.y() >= rows.size()) return -1;
        const ShownRow& row = rows.at(cell.y());
        int within = 0;
        while (within < row.columns.size() && row.columns.at(within) < cell.x()) ++within;
        return start + within;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }
};

// Qt asks with the object's class name and then with those of its base classes, so derived views
// are served too. Null leaves the object to other factories.
QAccessibleInterface* terminalFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("tolvane::TerminalView") && object && object->isWidgetType())
        return new TerminalAccessible(static_cast<TerminalView*>(object));
    return nullptr;
}

/// Announces what a repaint changed while an assistive technology listens.
class RepaintWatcher final : public QObject {
public:
    explicit RepaintWatcher(TerminalView* view)
        : QObject(view), m_view(view)
    {
        setObjectName(QStringLiteral("terminal-accessibility"));
        view->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compared as a plain object: the view may be half torn down (its
        // focus is cleared in ~QWidget) when the last events arrive.
        if (watched == static_cast<QObject*>(parent()) && event->type() == QEvent::Paint && (QAccessible::isActive() || announcer()))
            announce();
        return false;
    }

private:
    void announce()
    {
        const QString now = visibleText(*m_view);
        if (now != m_lastText) {
            qsizetype prefix = 0;
            const qsizetype shorter = std::min(now.size(), m_lastText.size());
            while (prefix < shorter && now.at(prefix) == m_lastText.at(prefix)) ++prefix;
            qsizetype suffix = 0;
            // The suffix may not reach into the prefix, or repeated characters would count twice:
            // from aaa to aa the prefix is 2, no suffix is left, and one a is reported removed at
            // offset 2.
            while (suffix < shorter - prefix && now.at(now.size() - 1 - suffix) == m_lastText.at(m_lastText.size() - 1 - suffix))
                ++suffix;
            QAccessibleTextUpdateEvent update(m_view, int(prefix), m_lastText.mid(prefix, m_lastText.size() - prefix - suffix),
                                              now.mid(prefix, now.size() - prefix - suffix));
            // Stored before sending, so that a paint triggered by a listener is compared with the
            // new text.
            m_lastText = now;
            send(&update);
        }
        const int caret = caretOffset(*m_view);
        // A hidden caret leaves the last offset alone, so one that reappears in the same place is
        // not announced again. This follows the text update because the offset counts in the new
        // text.
        if (caret >= 0 && caret != m_lastCaret) {
            m_lastCaret = caret;
            QAccessibleTextCursorEvent moved(m_view, caret);
            send(&moved);
        }
    }

    QPointer<TerminalView> m_view;
    // Starts empty, so the first announcement reports the whole shown text as inserted.
    QString m_lastText;
    int m_lastCaret = -1;
};

} // namespace

// The factory is installed once however many views come, but a second call for the same view would
// add another watcher and double its announcements. The view owns its watcher.
void attach(TerminalView* view)
{
    static const bool installed = [] {
        QAccessible::installFactory(terminalFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (view) new RepaintWatcher(view);
}

void setAnnouncer(Announcer announce)
{
    announcer() = std::move(announce);
}

QString visibleText(const TerminalView& view)
{
    int caretRow = -1;
    const QList<ShownRow> rows = shownRows(view, &caretRow);
    return joined(rows, caretRow);
}

int caretOffset(const TerminalView& view)
{
    int caretRow = -1;
    int caretColumn = 0;
    const QList<ShownRow> rows = shownRows(view, &caretRow, &caretColumn);
    if (caretRow < 0) return -1;
    int offset = 0;
    for (int r = 0; r < caretRow; ++r) offset += int(rows.at(r).text.size()) + 1;
    const ShownRow& row = rows.at(caretRow);
    // Finds the first character at or after the caret's column: a wide character at cell 0 and a
    // caret at column 2 give offset 1 within the row.
    int within = 0;
    while (within < row.columns.size() && row.columns.at(within) < caretColumn) ++within;
    return offset + within;
}

} // namespace tolvane::TerminalAccessibility
