/*
 * Replaces heard phrases in a text by their written forms. The word list is cleaned, sorted
 * longest phrase first and compiled into one pattern with a lookup table, which each thread caches
 * for its latest list. Matches are all found in the original text before any is replaced, so a
 * replacement is never itself rewritten. An empty or unusable list leaves the text unchanged.
 */
#include "TolvaneKit/models/dictation/DictationWords.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>

namespace tolvane::DictationWords {

namespace {

struct WordEntry {
    QString phrase;
    QString replacement;
    qsizetype graphemes = 0;
};

// Counts what a reader sees as characters, so a letter with a combining accent is one. The finder
// returns -1 past the end, which stops the loop.
qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

QList<WordEntry> usableEntries(const QList<DictationWord>& words)
{
    QList<WordEntry> entries;
    for (const DictationWord& word : words) {
        static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
        // Runs of whitespace become single spaces, the form in which the transcript joins its
        // words before calling apply().
        const QString phrase = word.heard.split(whitespace, Qt::SkipEmptyParts).join(QLatin1Char(' '));
        const QString replacement = word.write.trimmed();
        // An empty phrase would add an alternative that matches without consuming text.
        if (phrase.isEmpty() || replacement.isEmpty()) continue;
        entries.append({phrase, replacement, graphemeCount(phrase)});
    }
    // Alternation takes the first alternative that fits, so "new york city" must come before "new
    // york". The stable sort keeps list order between equal lengths.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const WordEntry& a, const WordEntry& b) { return a.graphemes > b.graphemes; });
    return entries;
}

/// The pattern and replacements of one word list.
struct CompiledDictationWords {
    // Kept as the cache key against which the next list is compared.
    QList<DictationWord> words;
    QRegularExpression pattern;
    QHash<QString, QString> replacements;
    bool usable = false;
};

CompiledDictationWords compileDictationWords(const QList<DictationWord>& words)
{
    CompiledDictationWords compiled;
    compiled.words = words;
    const QList<WordEntry> entries = usableEntries(words);
    if (entries.isEmpty()) return compiled;
    QStringList alternatives;
    for (const WordEntry& entry : entries) {
        alternatives.append(QRegularExpression::escape(entry.phrase));
        const QString key = entry.phrase.toLower();
        // Of phrases differing only in case, the first one listed wins.
        if (!compiled.replacements.contains(key)) compiled.replacements.insert(key, entry.replacement);
    }
    // The lookarounds demand that no letter, number or underscore touches the phrase: "art"
    // matches in "art," but not in "party".
    compiled.pattern = QRegularExpression(QStringLiteral("(?<![\\p{L}\\p{N}_])(?:") + alternatives.join(QLatin1Char('|'))
                                              + QStringLiteral(")(?![\\p{L}\\p{N}_])"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::UseUnicodePropertiesOption);
    compiled.pattern.optimize();
    compiled.usable = compiled.pattern.isValid();
    return compiled;
}

/// The last list's compiled pattern, per thread: a list is compiled once
/// while it stays the list in use.
const CompiledDictationWords& compiledDictationWordsFor(const QList<DictationWord>& words)
{
    // The returned reference holds only until this thread asks for a different list, which
    // overwrites the entry.
    thread_local CompiledDictationWords last;
    if (last.words != words) last = compileDictationWords(words);
    return last;
}

} // namespace

QString apply(const QString& text, const QList<DictationWord>& words)
{
    if (text.isEmpty() || words.isEmpty()) return text;
    const CompiledDictationWords& compiled = compiledDictationWordsFor(words);
    if (!compiled.usable) return text;
    const QRegularExpression& pattern = compiled.pattern;
    const QHash<QString, QString>& replacements = compiled.replacements;

    struct Range {
        qsizetype start;
        qsizetype length;
    };
    QList<Range> matches;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        matches.append({match.capturedStart(), match.capturedLength()});
    }
    if (matches.isEmpty()) return text;

    QString out = text;
    // Working from the end keeps the offsets of earlier matches valid when a replacement changes
    // the length.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        const auto found = replacements.constFind(text.mid(it->start, it->length).toLower());
        // A match whose lower-cased form is not in the table stays as it was heard.
        if (found != replacements.cend()) out.replace(it->start, it->length, *found);
    }
    return out;
}

} // namespace tolvane::DictationWords
