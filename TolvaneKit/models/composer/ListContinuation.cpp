/*
 * Works out what Return does inside a list item, as a small replacement plus a caret position.
 * edit takes the line around the selection, tries the patterns in order and builds either the next
 * item or the end of the list; continueList applies that edit to a copy of the text. No result
 * means that no list rule applies.
 */
#include "TolvaneKit/models/composer/ListContinuation.h"

#include <QtCore/QRegularExpression>

namespace tolvane::ListContinuation {

namespace {

struct ListContinuationPattern {
    enum Kind { checkbox, numbered, bullet } kind;
    QRegularExpression expression;
    // The capture group holding the item's text; its start offset also marks where the marker
    // ends.
    int textGroup;
};

const QList<ListContinuationPattern>& listContinuationPatterns()
{
    // Checkbox has to come before bullet, since "- [ ] milk" matches the bullet pattern too and
    // would continue without its box. Being static, the expressions are built once.
    static const QList<ListContinuationPattern> patterns{
        {ListContinuationPattern::checkbox, QRegularExpression(QStringLiteral("^(\\s*)([-*])\\s\\[([ xX])\\]\\s(.*)$")), 4},
        {ListContinuationPattern::numbered, QRegularExpression(QStringLiteral("^(\\s*)(\\d{1,3})([.)])\\s(.*)$")), 4},
        {ListContinuationPattern::bullet, QRegularExpression(QStringLiteral("^(\\s*)([-*\u2022])\\s(.*)$")), 3},
    };
    return patterns;
}

bool isListContinuationBlank(QStringView text)
{
    // Whitespace of any kind counts as blank, apart from line feed and carriage return.
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && !(c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r')))
            return false;
    return true;
}

} // namespace

std::optional<Edit> edit(const QString& text, qsizetype selectionStart, qsizetype selectionEnd)
{
    if (selectionStart < 0 || selectionEnd < selectionStart || selectionEnd > text.size()) return std::nullopt;
    // Position 0 is handled apart because a search from -1 would start at the end of the text.
    // When no line feed is found, -1 + 1 gives 0, the first line.
    const qsizetype lineStart = selectionStart == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), selectionStart - 1) + 1;
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), selectionEnd);
    if (lineEnd < 0) lineEnd = text.size();
    const qsizetype beforeLength = selectionStart - lineStart;
    // The line is judged as if the selection were already deleted, so a selection across several
    // lines joins the head of the first to the tail of the last.
    const QString line = text.mid(lineStart, beforeLength) + text.mid(selectionEnd, lineEnd - selectionEnd);

    for (const ListContinuationPattern& pattern : listContinuationPatterns()) {
        const QRegularExpressionMatch match = pattern.expression.match(line);
        if (!match.hasMatch()) continue;
        // In "- abc" the text starts at 2: a caret at 1 gets no edit, a caret at 2 does.
        if (beforeLength < match.capturedStart(pattern.textGroup)) return std::nullopt;
        const QString indentation = match.captured(1);
        if (isListContinuationBlank(match.capturedView(pattern.textGroup))) {
            // End the list: the line keeps only its indentation.
            return Edit{lineStart, lineEnd, indentation, lineStart + indentation.size()};
        }
        QString marker;
        switch (pattern.kind) {
        // The new box starts unticked even when the current item is ticked.
        case ListContinuationPattern::checkbox: marker = match.captured(2) + QStringLiteral(" [ ] "); break;
        case ListContinuationPattern::numbered: {
            bool ok = false;
            // The pattern admits at most three digits, so the value cannot overflow. Leading zeros
            // are not kept: "007." is followed by "8.".
            const qint64 number = match.captured(2).toLongLong(&ok);
            marker = QString::number((ok ? number : 0) + 1) + match.captured(3) + QLatin1Char(' ');
            break;
        }
        case ListContinuationPattern::bullet: marker = match.captured(2) + QLatin1Char(' '); break;
        }
        const QString inserted = QLatin1Char('\n') + indentation + marker;
        // Return at 5 in "1. abcd" replaces nothing and inserts four characters, giving "1. ab",
        // then "2. cd", with the caret at 9.
        return Edit{selectionStart, selectionEnd, inserted, selectionStart + inserted.size()};
    }
    return std::nullopt;
}

std::optional<Result> continueList(const QString& text, qsizetype selectionStart, qsizetype selectionEnd)
{
    const std::optional<Edit> change = edit(text, selectionStart, selectionEnd);
    if (!change) return std::nullopt;
    QString result = text;
    result.replace(change->from, change->to - change->from, change->replacement);
    return Result{result, change->cursor};
}

} // namespace tolvane::ListContinuation
