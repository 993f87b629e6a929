/*
 * Scores items against a typed query and shortens context sizes to text. A query is turned once
 * into token codes and one whole code sequence; each item's fields then go through addField into a
 * shared scratch buffer, with ranges marking its fields and words. Every token is graded against
 * those ranges, and the grades are combined into one score. Query and fields must pass through the
 * same Interner, since the codes it hands out mean nothing outside it.
 */
#include "TolvaneKit/models/ModelSearch.h"

#include <QtCore/QHash>
#include <QtCore/QTextBoundaryFinder>

#include <string>

namespace tolvane::ModelSearch {

namespace {

// Text is compared as sequences of character codes: a character that is one
// code point is that code point; a character made of several code points is
// given an interned code above the Unicode range. Equal sequences of codes are
// equal character sequences.
using Code = char32_t;
using Codes = std::u32string;

bool isSpaceCode(char32_t cp) { return QChar::isSpace(cp); }

bool isWordSeparator(char32_t cp) { return isSpaceCode(cp) || cp == U'-' || cp == U'/' || cp == U':'; }

bool isNormalizeSeparator(char32_t cp) { return isWordSeparator(cp) || cp == U'.'; }

bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

char16_t asciiLower(char16_t u) { return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u; }

// Gives each character one code, so that the comparisons below can work on plain arrays. Single
// code points stand for themselves. Longer clusters are numbered from 0x110000, just past the last
// Unicode code point, so they cannot collide with the former. The same cluster gets the same
// number for as long as this object lives.
class Interner {
public:
    Code code(QStringView cluster)
    {
        if (cluster.size() == 1) return cluster.at(0).unicode();
        if (cluster.size() == 2 && cluster.at(0).isHighSurrogate() && cluster.at(1).isLowSurrogate())
            return QChar::surrogateToUcs4(cluster.at(0), cluster.at(1));
        const QString key = cluster.toString();
        auto it = m_codes.constFind(key);
        if (it != m_codes.constEnd()) return *it;
        const Code c = m_next++;
        m_codes.insert(key, c);
        return c;
    }

private:
    QHash<QString, Code> m_codes;
    Code m_next = 0x110000;
};

/// Appends the characters of `text` (already lower-cased and composed) as codes.
void appendClusters(const QString& text, Interner& interner, Codes& out)
{
    if (text.isEmpty()) return;
    if (isAscii(text)) {
        for (const QChar c : text) out.push_back(c.unicode());
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder returns -1 once no boundary is left, and the end of the text counts as a
    // boundary, so the last character is also added.
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start) out.push_back(interner.code(QStringView(text).mid(start, end - start)));
        start = end;
    }
}

QString lowerComposed(const QString& text) { return text.toLower().normalized(QString::NormalizationForm_C); }

/// Code points of `text` with the separators of `isSeparator` removed; pieces
/// between separators are reported through `pieces` when given.
template <class IsSeparator>
QString strip(const QString& text, IsSeparator isSeparator, QStringList* pieces = nullptr)
{
    QString joined;
    QString piece;
    joined.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text.at(i).unicode();
        qsizetype width = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        // A separator ends the current piece and is left out of the joined text. With
        // isWordSeparator, "gpt-4.1" gives the pieces "gpt" and "4.1" and the joined text
        // "gpt4.1". Runs of separators add no empty pieces.
        if (isSeparator(cp)) {
            if (pieces && !piece.isEmpty()) pieces->append(piece);
            piece.clear();
        } else {
            joined.append(QStringView(text).mid(i, width));
            if (pieces) piece.append(QStringView(text).mid(i, width));
        }
        // The loop itself advances by one, so only the second half of a surrogate pair is skipped
        // here.
        i += width - 1;
    }
    if (pieces && !piece.isEmpty()) pieces->append(piece);
    return joined;
}

// Lower-casing and composing come before the split into characters, so that "E" followed by a
// combining acute and a ready-made "é" end as the same code. ASCII text needs neither composition
// nor clustering and takes the short way.
Codes normalizedCodes(const QString& text, Interner& interner)
{
    Codes out;
    if (isAscii(text)) {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (!isNormalizeSeparator(u)) out.push_back(asciiLower(u));
        }
        return out;
    }
    appendClusters(strip(lowerComposed(text), isNormalizeSeparator), interner, out);
    return out;
}

// An offset and a length into the scratch buffer. Pointers would not do, because the buffer can
// reallocate while further fields are added.
struct Range {
    quint32 begin = 0;
    quint32 length = 0;
};

bool startsWith(const Code* hay, quint32 hayLen, const Codes& needle)
{
    return hayLen >= needle.size() && std::equal(needle.begin(), needle.end(), hay);
}

bool equals(const Code* hay, quint32 hayLen, const Codes& needle)
{
    return hayLen == needle.size() && std::equal(needle.begin(), needle.end(), hay);
}

bool contains(const Code* hay, quint32 hayLen, const Codes& needle)
{
    if (needle.empty()) return true;
    if (hayLen < needle.size()) return false;
    return std::search(hay, hay + hayLen, needle.begin(), needle.end()) != hay + hayLen;
}

// Walks both sequences and spends at most one edit. At a mismatch the longer side skips one code,
// or both sides do when the lengths are equal. "gemni" against "gemini" skips the second
// sequence's "i" at index 3 and then matches to the end. Two swapped neighbours count as two
// replacements and fail.
bool oneEditCodes(const Code* a, size_t la, const Code* b, size_t lb)
{
    if ((la > lb ? la - lb : lb - la) > 1) return false;
    size_t i = 0, j = 0;
    int edits = 0;
    while (i < la && j < lb) {
        if (a[i] == b[j]) {
            ++i;
            ++j;
            continue;
        }
        if (edits > 0) return false;
        edits = 1;
        if (la > lb) ++i;
        else if (lb > la) ++j;
        else {
            ++i;
            ++j;
        }
    }
    // If no mismatch was met, the longer sequence may still have one code left at its end, as with
    // "abc" and "abcd"; that counts as the single edit.
    return edits + (la - i) + (lb - j) <= 1;
}

} // namespace

struct PreparedQuery::Impl {
    // The interner outlives single items: token codes were made by it in the constructor, so
    // replacing or clearing it between items would break comparisons with multi-code-point
    // characters.
    mutable Interner interner;
    std::vector<Codes> tokens;
    Codes whole;

    // Scratch of one item: codes of every compact field and word.
    mutable Codes buffer;
    mutable std::vector<Range> fieldRanges;
    mutable std::vector<Range> wordRanges;

    // Appends one field to the scratch buffer and records its ranges. "GPT-4.1/mini" is stored as
    // "gpt41mini", with the words "gpt", "41" and "mini" as ranges within it.
    void addField(const QString& field) const
    {
        if (isAscii(field)) {
            const quint32 fieldBegin = quint32(buffer.size());
            // The compact field and the words hold the same characters, so the
            // words are ranges inside the compact field.
            quint32 wordBegin = fieldBegin;
            for (const QChar c : field) {
                const char16_t u = c.unicode();
                // A dot is dropped without closing the word, so "4.1" becomes the single word
                // "41". The other separators close it.
                if (u == u'.') continue;
                if (isWordSeparator(u)) {
                    const quint32 end = quint32(buffer.size());
                    if (end > wordBegin) wordRanges.push_back({wordBegin, end - wordBegin});
                    wordBegin = end;
                    continue;
                }
                buffer.push_back(asciiLower(u));
            }
            const quint32 end = quint32(buffer.size());
            if (end > wordBegin) wordRanges.push_back({wordBegin, end - wordBegin});
            fieldRanges.push_back({fieldBegin, end - fieldBegin});
            return;
        }
        const QString lowered = lowerComposed(field);
        const quint32 fieldBegin = quint32(buffer.size());
        appendClusters(strip(lowered, isNormalizeSeparator), interner, buffer);
        fieldRanges.push_back({fieldBegin, quint32(buffer.size()) - fieldBegin});
        // Outside ASCII the words are coded on their own rather than as parts of the field:
        // removing a separator can bring a letter and a combining mark together into one
        // character, which would shift the boundaries. The pieces still contain dots, which the
        // second strip removes.
        QStringList pieces;
        strip(lowered, isWordSeparator, &pieces);
        for (const QString& piece : pieces) {
            const quint32 begin = quint32(buffer.size());
            appendClusters(strip(lowerComposed(piece), isNormalizeSeparator), interner, buffer);
            const quint32 length = quint32(buffer.size()) - begin;
            if (length > 0) wordRanges.push_back({begin, length});
        }
    }

    // Tries the grades from best to worst and returns at the first hit, so the order of the loops
    // decides the result. The base pointer is valid here because score adds all fields before
    // grading.
    std::optional<int> grade(const Codes& token) const
    {
        const Code* base = buffer.data();
        for (const Range& w : wordRanges)
            if (equals(base + w.begin, w.length, token)) return 0;
        for (const Range& f : fieldRanges)
            if (equals(base + f.begin, f.length, token)) return 0;
        for (const Range& w : wordRanges)
            if (startsWith(base + w.begin, w.length, token)) return 1;
        for (const Range& f : fieldRanges)
            if (contains(base + f.begin, f.length, token)) return 2;
        // Lengths are counted in character codes. Without this limit, short words such as "gpt"
        // and "gpu" would match each other.
        if (token.size() >= 4) {
            for (const Range& w : wordRanges)
                if (w.length >= 4 && oneEditCodes(token.data(), token.size(), base + w.begin, w.length)) return 3;
        }
        return std::nullopt;
    }
};

PreparedQuery::PreparedQuery(const QString& query)
    : d(std::make_unique<Impl>())
{
    QStringList pieces;
    // Only white space separates tokens, so "gpt-4.1 mini" gives "gpt41" and "mini". A piece made
    // only of separators, such as "-", normalises to nothing and is dropped below, because an
    // empty token would match every field.
    strip(query, isSpaceCode, &pieces);
    for (const QString& piece : pieces) {
        Codes token = normalizedCodes(piece, d->interner);
        if (!token.empty()) d->tokens.push_back(std::move(token));
    }
    d->whole = normalizedCodes(query, d->interner);
}

PreparedQuery::~PreparedQuery() = default;

bool PreparedQuery::matchesEverything() const { return d->tokens.empty(); }

// Rebuilds the scratch buffer for this item, then requires a grade for every token before the
// whole query is considered.
std::optional<int> PreparedQuery::score(const QStringList& fields) const
{
    if (d->tokens.empty()) return 0;
    d->buffer.clear();
    d->fieldRanges.clear();
    d->wordRanges.clear();
    for (const QString& field : fields) d->addField(field);

    int worst = 0;
    int sum = 0;
    for (const Codes& token : d->tokens) {
        const std::optional<int> g = d->grade(token);
        if (!g) return std::nullopt;
        worst = std::max(worst, *g);
        sum += *g;
    }
    const Code* base = d->buffer.data();
    // The whole query is not empty here, since at least one token exists, so an empty field can
    // neither equal it nor begin with it.
    for (const Range& f : d->fieldRanges)
        if (equals(base + f.begin, f.length, d->whole)) return 0;
    for (const Range& f : d->fieldRanges)
        if (startsWith(base + f.begin, f.length, d->whole)) return 100;
    // Token grades of 0 and 2 give 200 + 200 + 2 = 402. The worst grade weighs most, and the sum
    // separates items that share it.
    return 200 + 100 * worst + sum;
}

QString normalize(const QString& text)
{
    return strip(lowerComposed(text), isNormalizeSeparator);
}

// Both texts share one interner, without which equal clusters could get different codes. Case and
// separators count here, as only composition is applied.
bool oneEdit(const QString& a, const QString& b)
{
    Interner interner;
    Codes ca, cb;
    appendClusters(a.normalized(QString::NormalizationForm_C), interner, ca);
    appendClusters(b.normalized(QString::NormalizationForm_C), interner, cb);
    return oneEditCodes(ca.data(), ca.size(), cb.data(), cb.size());
}

std::optional<int> score(const QStringList& fields, const QString& query)
{
    return PreparedQuery(query).score(fields);
}

QString context(std::optional<qint64> tokens)
{
    if (!tokens || *tokens < 1) return {};
    const qint64 v = *tokens;
    if (v < 1000) return QString::number(v);
    if (v < 1'000'000) return QString::number(v / 1000 + (v % 1000 >= 500 ? 1 : 0)) + u'K';
    // Rounds to hundredths of a million: 1,048,576 gives 104 plus 1 for the remainder 8,576, so
    // 105, which splits into 1 and 5 and prints as "1.05M".
    const qint64 hundredths = v / 10'000 + (v % 10'000 >= 5'000 ? 1 : 0);
    const qint64 whole = hundredths / 100;
    const qint64 fraction = hundredths % 100;
    QString text = QString::number(whole);
    if (fraction != 0) {
        text += u'.';
        // A fraction of 50 is printed as "5", giving "1.5M", while 5 needs its leading zero to
        // stay "05".
        if (fraction % 10 == 0) text += QString::number(fraction / 10);
        else text += QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
    }
    return text + u'M';
}

} // namespace tolvane::ModelSearch
