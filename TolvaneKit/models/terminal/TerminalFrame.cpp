/*
 * Answers questions about one compact line: its text, and the style, further code points or link
 * at a column. The lookups rely on the line's clusters and runs being sorted by column, and
 * columns that nothing covers get defaults.
 */
#include "TolvaneKit/models/terminal/TerminalFrame.h"

#include <algorithm>

namespace tolvane {

QString TerminalLine::text() const
{
    return text(0, static_cast<int>(cells.size()));
}

QString TerminalLine::text(int from, int to) const
{
    QString out;
    const int end = std::min(to, static_cast<int>(cells.size()));
    for (int column = std::max(from, 0); column < end; ++column) {
        const char32_t character = cells[static_cast<std::size_t>(column)];
        // Must come before the range test below: the marker 0xFFFFFFFF lies above 0x10FFFF and
        // would turn into U+FFFD.
        if (character == wideContinuation) continue;
        if (character == 0) {
            out.append(QLatin1Char(' '));
        } else if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
            // A surrogate or out-of-range value keeps its place as a replacement character, while
            // a bad mark further down is dropped.
            out.append(QChar(0xFFFD));
        } else {
            const char32_t one[1] = {character};
            out.append(QString::fromUcs4(one, 1));
        }
        if (!clusters.empty())
            if (const std::u32string* marks = marksAt(column))
                for (const char32_t mark : *marks)
                    if (mark <= 0x10FFFF && (mark < 0xD800 || mark > 0xDFFF)) {
                        const char32_t one[1] = {mark};
                        out.append(QString::fromUcs4(one, 1));
                    }
    }
    return out;
}

const std::u32string* TerminalLine::marksAt(int column) const
{
    // Binary search for the first cluster at or after the column; it may belong to a later column,
    // hence the equality test.
    const auto found = std::lower_bound(clusters.begin(), clusters.end(), column,
                                        [](const TerminalCluster& cluster, int c) { return cluster.column < c; });
    return found != clusters.end() && found->column == column ? &found->marks : nullptr;
}

QString TerminalLine::linkAt(int column) const
{
    for (const TerminalLink& link : links)
        if (column >= link.start && column < link.start + link.length) return link.url;
    return {};
}

TerminalRun TerminalLine::styleAt(int column) const
{
    for (const TerminalRun& run : runs) {
        // Runs are sorted, so one that starts past the column ends the search.
        if (column < run.start) break;
        if (column < run.start + run.length) return run;
    }
    TerminalRun plain;
    plain.start = static_cast<std::uint16_t>(std::max(column, 0));
    plain.length = 1;
    return plain;
}

std::size_t TerminalLine::memoryBytes() const
{
    // Counts capacity, not size, because reserved room takes memory too.
    std::size_t bytes = sizeof(TerminalLine) + cells.capacity() * sizeof(char32_t) + runs.capacity() * sizeof(TerminalRun) +
                        clusters.capacity() * sizeof(TerminalCluster) + links.capacity() * sizeof(TerminalLink);
    for (const TerminalCluster& cluster : clusters) bytes += cluster.marks.capacity() * sizeof(char32_t);
    for (const TerminalLink& link : links) bytes += std::size_t(link.url.capacity()) * sizeof(QChar);
    return bytes;
}

} // namespace tolvane
