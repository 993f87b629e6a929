/*
 * Rewrites pasted text one grapheme cluster at a time, so that a base character and its combining
 * marks are kept or dropped together. The loop in clean finds the boundaries and hands each
 * cluster to appendCharacter, which drops it, swaps it for one ASCII character or appends it
 * unchanged.
 */
#include "TolvaneKit/models/cli/CLISignInInput.h"

#include <QtCore/QTextBoundaryFinder>

namespace tolvane::CLISignInInput {

namespace {

// The Unicode White_Space property (all of it lies in the BMP).
bool isWhiteSpace(char16_t c)
{
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool isDash(char16_t c)
{
    return (c >= 0x2010 && c <= 0x2014) || c == 0x2212;
}

void appendCharacter(QString& out, QStringView character)
{
    if (character.isEmpty()) return;
    const char16_t first = character.front().unicode();
    if (isWhiteSpace(first)) return;
    // Only a cluster of a single UTF-16 unit is replaced. A dash with a combining mark has size 2
    // and is appended whole.
    if (character.size() == 1) {
        if (isDash(first)) {
            out.append(QLatin1Char('-'));
            return;
        }
        if (first == 0x2018 || first == 0x2019) {
            out.append(QLatin1Char('\''));
            return;
        }
        if (first == 0x201C || first == 0x201D) {
            out.append(QLatin1Char('"'));
            return;
        }
    }
    out.append(character);
}

} // namespace

QString clean(const QString& text)
{
    QString out;
    out.reserve(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        // toNextBoundary gives -1 when no boundary is left. Taking the rest of the text then moves
        // start forward, so the loop ends.
        if (end <= start || end > text.size()) end = text.size();
        appendCharacter(out, QStringView(text).mid(start, end - start));
        start = end;
    }
    return out;
}

} // namespace tolvane::CLISignInInput
