/*
 * Reads a pipe table from the start of a run of lines and renders it back as text. The first line
 * must give the header cells and the second the alignments, in equal number, or there is no table;
 * rows then follow until a blank line or one without a separating pipe. Each line is trimmed,
 * split at its unescaped pipes and freed of empty outer cells, and each row is fitted to the
 * header's width.
 */
#include "TolvaneKit/models/presentation/SessionMarkdownTable.h"

namespace tolvane {

namespace {

// Tab and the Unicode space separators; line breaks are not trimmed.
bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimSpaces(QStringView s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && isSpaceOrTab(s[a])) ++a;
    while (b > a && isSpaceOrTab(s[b - 1])) --b;
    return s.mid(a, b - a).toString();
}

// Cells of a trimmed line: a backslash before "|" makes a literal pipe;
// other escapes stay as written.
QStringList splitCells(QStringView line)
{
    QStringList cells;
    QString cell;
    qsizetype copied = 0;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        // Both characters are passed over, so the second backslash of a pair escapes nothing and a
        // pipe after the pair still separates. For "a\|b|c" the cells are "a|b" and "c".
        if (c == u'\\') {
            if (i + 1 < n && line[i + 1] == u'|') {
                cell += line.mid(copied, i - copied);
                cell += QLatin1Char('|');
                copied = i + 2;
            }
            ++i; // the escaped character is kept as written
        } else if (c == u'|') {
            cell += line.mid(copied, i - copied);
            cells.append(cell);
            cell = QString();
            copied = i + 1;
        }
    }
    cell += line.mid(copied);
    cells.append(cell);
    return cells;
}

// "| a | b |" splits into four pieces, of which the empty outer two go, leaving "a" and "b". At
// most one piece is dropped per side, so an empty inner cell survives. A line without a separating
// pipe gives nullopt.
std::optional<QStringList> tableCells(const QString* line)
{
    if (!line) return std::nullopt;
    QStringList cells = splitCells(trimSpaces(*line));
    if (cells.size() < 2) return std::nullopt;
    if (trimSpaces(cells.first()).isEmpty()) cells.removeFirst();
    if (cells.size() >= 2 && trimSpaces(cells.last()).isEmpty()) cells.removeLast();
    if (cells.isEmpty()) return std::nullopt;
    for (QString& cell : cells) cell = trimSpaces(cell);
    return cells;
}

// "^(:?)(-{3,})(:?)$" over one trimmed cell.
std::optional<SessionMarkdownTable::Alignment> delimiterCell(QStringView cell)
{
    const bool leftColon = cell.startsWith(u':');
    // The size test keeps a lone ":" from counting as both colons, which would make the length
    // below 1 - 1 - 1 = -1.
    const bool rightColon = cell.size() > (leftColon ? 1 : 0) && cell.endsWith(u':');
    const QStringView dashes = cell.mid(leftColon ? 1 : 0, cell.size() - (leftColon ? 1 : 0) - (rightColon ? 1 : 0));
    if (dashes.size() < 3) return std::nullopt;
    for (const QChar c : dashes)
        if (c != u'-') return std::nullopt;
    using A = SessionMarkdownTable::Alignment;
    if (leftColon && rightColon) return A::center;
    if (leftColon) return A::left;
    if (rightColon) return A::right;
    return A::none;
}

std::optional<QList<SessionMarkdownTable::Alignment>> delimiterAlignments(const QString& line)
{
    QStringList cells = splitCells(trimSpaces(line));
    // A separator is required, so a plain "---" is no delimiter line, while "|---|" is one for a
    // single column.
    if (cells.size() < 2) return std::nullopt;
    if (cells.first().isEmpty()) cells.removeFirst();
    if (cells.size() > 1 && cells.last().isEmpty()) cells.removeLast();
    if (cells.isEmpty()) return std::nullopt;
    QList<SessionMarkdownTable::Alignment> out;
    out.reserve(cells.size());
    for (const QString& cell : cells) {
        const auto a = delimiterCell(trimSpaces(cell));
        if (!a) return std::nullopt;
        out.append(*a);
    }
    return out;
}

} // namespace

// A column outside the stored range counts as unaligned, so callers need not check the index.
SessionMarkdownTable::Alignment SessionMarkdownTable::alignment(qsizetype column) const
{
    if (column < 0 || column >= alignments.size()) return Alignment::none;
    return alignments[column];
}

QString SessionMarkdownTable::plainText() const
{
    QStringList lines;
    lines.reserve(rows.size() + 1);
    lines.append(headers.join(QStringLiteral(" | ")));
    for (const QStringList& row : rows) lines.append(row.join(QStringLiteral(" | ")));
    return lines.join(QLatin1Char('\n'));
}

// An estimate: two bytes per UTF-16 unit plus the string objects; the row lists' own overhead and
// spare capacity are left out.
qsizetype SessionMarkdownTable::byteSize() const
{
    qsizetype size = qsizetype(sizeof(SessionMarkdownTable));
    for (const QString& h : headers) size += qsizetype(sizeof(QString)) + h.size() * 2;
    for (const QStringList& row : rows)
        for (const QString& cell : row) size += qsizetype(sizeof(QString)) + cell.size() * 2;
    return size + alignments.size() * qsizetype(sizeof(Alignment));
}

std::optional<SessionMarkdownTable::Parsed> SessionMarkdownTable::parse(std::span<const QString> lines)
{
    if (lines.empty()) return std::nullopt;
    const auto headers = tableCells(&lines[0]);
    if (!headers) return std::nullopt;
    if (lines.size() < 2) return std::nullopt;
    const auto alignments = delimiterAlignments(lines[1]);
    if (!alignments || alignments->size() != headers->size()) return std::nullopt;

    Parsed parsed;
    parsed.table.headers = *headers;
    parsed.table.alignments = *alignments;
    std::size_t i = 2;
    for (; i < lines.size(); ++i) {
        const QString trimmed = trimSpaces(lines[i]);
        if (trimmed.isEmpty()) break;
        if (splitCells(trimmed).size() < 2) break;
        QStringList cells = tableCells(&trimmed).value_or(QStringList());
        // Rows end up exactly as wide as the header: with three headers, five cells lose two and
        // one cell gains two empty ones.
        if (cells.size() > headers->size()) cells.resize(headers->size());
        while (cells.size() < headers->size()) cells.append(QString());
        parsed.table.rows.append(std::move(cells));
    }
    // Counts the header and delimiter lines too, so it is at least 2 and equals the index of the
    // first line after the table.
    parsed.consumed = qsizetype(i);
    return parsed;
}

} // namespace tolvane
