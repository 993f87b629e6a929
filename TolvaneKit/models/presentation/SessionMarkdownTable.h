#pragma once
// One pipe table of a message: header cells, body rows and column alignments,
// and the parser that recognises a table at a given line. Pure; any thread.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <span>

namespace tolvane {

struct SessionMarkdownTable {
    enum class Alignment { left, center, right, none };

    QStringList headers;
    QList<QStringList> rows;
    QList<Alignment> alignments;

    qsizetype columnCount() const { return headers.size(); }
    qsizetype rowCount() const { return rows.size(); }
    /// `none` for an index outside the alignments.
    Alignment alignment(qsizetype column) const;
    /// Rows (header first) with their cells joined by " | ", joined by LF.
    QString plainText() const;
    qsizetype byteSize() const;

    struct Parsed;
    /// The table whose header is the first of `lines`, with the number of
    /// lines it takes (header, delimiter and body rows); none when no table
    /// starts there.
    static std::optional<Parsed> parse(std::span<const QString> lines);

    bool operator==(const SessionMarkdownTable&) const = default;
};

struct SessionMarkdownTable::Parsed {
    SessionMarkdownTable table;
    qsizetype consumed = 0;
};

} // namespace tolvane
