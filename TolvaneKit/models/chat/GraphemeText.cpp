/*
 * Counts and cuts text in grapheme clusters, so that a base letter with its combining marks is one
 * unit. `count`, `prefix` and `suffix` first test for simple ASCII, where code units and clusters
 * agree, and otherwise step a boundary finder. The two trims look at single code units and need no
 * finder.
 */
#include "TolvaneKit/models/chat/GraphemeText.h"

#include <QtCore/QTextBoundaryFinder>

namespace tolvane::GraphemeText {

namespace {

bool isAsciiSimple(QStringView text)
{
    // Printable ASCII and common controls form one cluster per code unit
    // (except CR LF, which is one cluster).
    for (QChar c : text)
        if (c.unicode() >= 0x7F || c == u'\r') return false;
    return true;
}

} // namespace

qsizetype count(QStringView text)
{
    if (isAsciiSimple(text)) return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    // The finder starts at 0 and gives -1 past the end, so e + U+0301 + x, three code units,
    // counts as 2.
    qsizetype n = 0;
    while (finder.toNextBoundary() > 0) ++n;
    return n;
}

QString prefix(QStringView text, qsizetype n)
{
    if (n <= 0) return QString();
    if (isAsciiSimple(text)) return text.left(n).toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype seen = 0;
    qsizetype pos = 0;
    while (seen < n) {
        const qsizetype next = finder.toNextBoundary();
        // The text holds fewer than `n` clusters, so all of it is the answer.
        if (next < 0) return text.toString();
        pos = next;
        ++seen;
    }
    return text.left(pos).toString();
}

QString suffix(QStringView text, qsizetype n)
{
    if (n <= 0) return QString();
    if (isAsciiSimple(text)) return text.right(n).toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    // Walking back from the end finds the cut without counting the whole text first.
    finder.toEnd();
    qsizetype seen = 0;
    qsizetype pos = text.size();
    while (seen < n) {
        const qsizetype previous = finder.toPreviousBoundary();
        if (previous < 0) return text.toString();
        pos = previous;
        ++seen;
    }
    return text.mid(pos).toString();
}

QString trimmed(QStringView text)
{
    // QString::trimmed uses QChar::isSpace: Unicode white space and line breaks.
    return text.trimmed().toString();
}

QString trimmedTrailingSpaces(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0) {
        const QChar c = text[end - 1];
        // Separator_Space takes in the no-break space but not the line feed, which stops the trim.
        if (c == u'\t' || c.category() == QChar::Separator_Space) --end;
        else break;
    }
    return text.left(end).toString();
}

} // namespace tolvane::GraphemeText
