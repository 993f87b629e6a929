/*
 * Collects seed documents and turns them into inputs, drawing each choice from the caller's
 * Random, so a run depends on its seed number and on the order of the seed list. Loading gathers
 * built-in texts, JSON files and literals cut from test sources into one list. For one seed,
 * mutateJson picks a single strategy: byte edits, random bytes, deep nesting, an edit of the JSON
 * text, or one to three edits of the parsed tree. Seeds that do not parse go to the byte edits
 * instead of the tree edits.
 */
#include "fuzz/Mutator.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

namespace tolvane::fuzz {

namespace {

// These lead the seed list, so it is not empty even when no folder can be read. Random::pick
// relies on that: on an empty list it would ask for element 0.
const QList<QByteArray> kBuiltInSeeds{
    R"({"ok":true})",
    R"({"ok":false,"error":"x"})",
    R"({"machines":[{"id":"server","name":"Server"},{"id":"k1","os":"linux","disconnected":true}]})",
    R"({"eventId":"e1","type":"assistant.output","source":"cli","content":"hi","at":"2024-01-01T00:00:00Z"})",
    R"([1,2,3])",
};

/// Raw string literals R"(...)" of a C++ source whose text parses as JSON.
void addLiterals(const QByteArray& source, QList<QByteArray>& out)
{
    // Scans for the bare R"( opening only, so a literal with its own delimiter, such as
    // R"re(...)re", is passed over. A literal ends at the first )" after it, and an unfinished one
    // ends the scan.
    qsizetype from = 0;
    while (true) {
        const qsizetype start = source.indexOf("R\"(", from);
        if (start < 0) return;
        const qsizetype end = source.indexOf(")\"", start + 3);
        if (end < 0) return;
        const QByteArray text = source.mid(start + 3, end - start - 3).trimmed();
        // Moves on before the tests below, since their continue would otherwise find the same
        // literal again and loop forever.
        from = end + 2;
        if (!text.startsWith('{') && !text.startsWith('[')) continue;
        QJsonParseError error;
        QJsonDocument::fromJson(text, &error);
        if (error.error == QJsonParseError::NoError) out.append(text);
    }
}

// Each case has one chance in sixteen. The 10 MiB string needs a second draw of one in a hundred,
// so about one call in 1600 pays for it.
QJsonValue hostileValue(Random& random)
{
    switch (random.below(16)) {
    case 0: return QJsonValue(1e308);
    case 1: return QJsonValue(-1e308);
    case 2: return QJsonValue(QStringLiteral("NaN"));
    case 3: return QJsonValue(9223372036854775807.0 * 2);
    // The literal rounds to 2^63 as a double, so the product is 2^64, beyond both 64-bit integer
    // types.
    case 4: return QJsonValue(QString(QChar(0)));
    case 5: return QJsonValue(QString(QChar(0xD800)));
    case 6: return QJsonValue(QStringLiteral(".."));
    case 7: return QJsonValue(QJsonValue::Null);
    case 8: return QJsonValue(true);
    case 9: return QJsonValue(QJsonArray{});
    case 10: return QJsonValue(QJsonObject{});
    case 11: return QJsonValue(-1);
    case 12: return QJsonValue(0.5);
    case 13: return QJsonValue(QString());
    case 14: return QJsonValue(random.chance(100) ? QString(10 * 1024 * 1024, QLatin1Char('x')) : QStringLiteral("x"));
    default: return QJsonValue(hostileText(random));
    }
}

/// Applies one tree mutation somewhere inside `value` (depth-first, a random path).
QJsonValue mutateTree(const QJsonValue& value, Random& random, int depth = 0)
{
    // Every container on the way down stops the walk with one chance in three, so shallow edits
    // are more common than deep ones. Scalars have nothing to descend into, and depth 9 stops in
    // any case, which bounds the recursion.
    const bool here = depth > 8 || random.chance(3) || !(value.isObject() || value.isArray());
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        // An empty object must be edited here, as there is no key to follow. Deleting or swapping
        // then changes nothing, so a mutation may return its input as it was.
        if (object.isEmpty() || here) {
            switch (random.below(4)) {
            case 0: // delete a key
                if (!object.isEmpty()) object.remove(object.keys().at(random.below(object.size())));
                return object;
            case 1: // swap a member's type
                if (!object.isEmpty()) object.insert(object.keys().at(random.below(object.size())), hostileValue(random));
                return object;
            case 2: // a new member with a hostile value under a known or hostile key
                object.insert(random.chance(2) ? hostileText(random) : QStringLiteral("ok"), hostileValue(random));
                return object;
            default: return hostileValue(random);
            }
        }
        const QString key = object.keys().at(random.below(object.size()));
        // Qt's JSON values are copies, so the changed child has to be stored back at each level.
        // For {"a":{"b":1}}, following a and then b replaces the 1, perhaps by -1, and gives
        // {"a":{"b":-1}}.
        object.insert(key, mutateTree(object.value(key), random, depth + 1));
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        if (array.isEmpty() || here) {
            switch (random.below(4)) {
            case 0:
                if (!array.isEmpty()) array.removeAt(random.below(array.size()));
                return array;
            case 1: // duplicate an element
                if (!array.isEmpty()) array.append(array.at(random.below(array.size())));
                return array;
            case 2: array.append(hostileValue(random)); return array;
            default: return hostileValue(random);
            }
        }
        const qsizetype i = random.below(array.size());
        array.replace(i, mutateTree(array.at(i), random, depth + 1));
        return array;
    }
    // A scalar is replaced whole, whatever its type was. Together with the default cases above,
    // this means that the result for a whole document can be a scalar, which mutateJson has to
    // handle when writing.
    return hostileValue(random);
}

// Works on text, so the inner part need not be valid JSON and no tree of that depth is built. With
// objects and depth 2, the text 1 becomes {"a":{"a":1}}.
QByteArray nest(const QByteArray& inner, int depth, bool objects)
{
    QByteArray out;
    // An object level costs five bytes to open and one to close. Array levels take two, so the
    // reservation is enough for both.
    out.reserve(inner.size() + depth * 6);
    for (int i = 0; i < depth; ++i) out += objects ? "{\"a\":" : "[";
    out += inner;
    for (int i = 0; i < depth; ++i) out += objects ? "}" : "]";
    return out;
}

/// A key of the document written twice (the JSON tree cannot hold that).
QByteArray duplicateKey(const QByteArray& json, Random& random)
{
    // Matches only keys made of ASCII letters and underscores, so a key such as "k1" is not a
    // candidate. Without a match the document is returned unchanged.
    static const QRegularExpression member(QStringLiteral(R"re("([A-Za-z_]+)"\s*:)re"));
    QList<QRegularExpressionMatch> matches;
    for (auto it = member.globalMatch(QString::fromUtf8(json)); it.hasNext();) matches.append(it.next());
    if (matches.isEmpty()) return json;
    const QRegularExpressionMatch& m = matches.at(random.below(matches.size()));
    QString text = QString::fromUtf8(json);
    const QString extra = QStringLiteral("\"%1\":%2,").arg(m.captured(1), random.chance(2) ? "null" : "\"dup\"");
    // The copy goes in front of the original member, which is why it can end in a comma:
    // {"ok":true} may become {"ok":null,"ok":true}. Positions count UTF-16 units, so the insertion
    // is made in the QString and not in the bytes.
    text.insert(m.capturedStart(), extra);
    return text.toUtf8();
}

/// Replaces one number in the text by a number JSON can write but a double cannot hold exactly.
QByteArray extremeNumber(const QByteArray& json, Random& random)
{
    // Several of these lie one step outside an integer range: 2^63 is one above the largest qint64
    // and 2^64 one above the largest quint64. 1e309 overflows a double, while 1e308 still fits.
    static const QList<QByteArray> numbers{"9223372036854775808", "-9223372036854775809", "1e308", "-1e308", "1e309",
                                           "18446744073709551616", "-0", "4.9e-324", "123456789012345678901234567890"};
    // The leading colon limits this to member values, so the elements of [1,2,3] do not match.
    // Digits after a colon inside a string do, such as the minutes of a time.
    static const QRegularExpression number(QStringLiteral(R"re(:\s*(-?\d+(\.\d+)?([eE][-+]?\d+)?))re"));
    QList<QRegularExpressionMatch> matches;
    const QString text = QString::fromUtf8(json);
    for (auto it = number.globalMatch(text); it.hasNext();) matches.append(it.next());
    const QByteArray replacement = random.pick(numbers);
    // Without a number to replace, the seed is dropped: an object gives way to {"n":1e309}, for
    // example, and anything else to the bare number.
    if (matches.isEmpty()) return json.startsWith('{') ? "{\"n\":" + replacement + "}" : replacement;
    const QRegularExpressionMatch& m = matches.at(random.below(matches.size()));
    QString out = text;
    out.replace(m.capturedStart(1), m.capturedLength(1), QString::fromLatin1(replacement));
    return out.toUtf8();
}

} // namespace

// JSON files are added without parsing, so a malformed one still serves as a seed for byte and
// text edits. Unreadable files are skipped, and duplicates stay, which makes a repeated document
// more likely to be picked.
QList<QByteArray> loadJsonSeeds(const QString& sourceDir)
{
    QList<QByteArray> seeds = kBuiltInSeeds;
    for (const char* folder : {"homesim/fixtures", "TolvaneKit/resources", "fuzz/seeds"}) {
        QDirIterator files(sourceDir + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.json")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly)) seeds.append(file.readAll());
        }
    }
    QDirIterator tests(sourceDir + QStringLiteral("/tests"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (tests.hasNext()) {
        QFile file(tests.next());
        if (file.open(QIODevice::ReadOnly)) addLiterals(file.readAll(), seeds);
    }
    return seeds;
}

QString hostileText(Random& random)
{
    switch (random.below(14)) {
    case 0: return QString();
    case 1: return QStringLiteral(".");
    case 2: return QStringLiteral("..");
    case 3: return QString::fromUtf16(u"a\0b", 3);
    // The explicit length keeps the NUL and the b; a conversion that looked for the terminator
    // would stop after the a.
    case 4: return QString(QChar(0xDC00)) + QStringLiteral("x");
    case 5: return QStringLiteral("x") + QChar(0xD83D);
    case 6: return QStringLiteral("%2e%2e");
    case 7: return QStringLiteral("a/../b");
    case 8: return QStringLiteral("?x=1#y");
    case 9: return QStringLiteral("\u202Eevil\u0301\U0001F600");
    case 10: return QString(random.below(300) + 1, QChar(0x00E9));
    // Gives 1 to 300 characters that each take two bytes in UTF-8, so a text of 300 characters is
    // 600 bytes long and the two ways of measuring it disagree.
    case 11: return QStringLiteral("machine_offline");
    case 12: return QStringLiteral(" \t\r\n");
    default: {
        QString out;
        const qsizetype n = random.below(20);
        // Draws from all 65536 UTF-16 units, surrogates included, so the text need not be valid
        // Unicode.
        for (qsizetype i = 0; i < n; ++i) out.append(QChar(char16_t(random.below(0x10000))));
        return out;
    }
    }
}

QByteArray randomBytes(Random& random, qsizetype n)
{
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) out[i] = char(random.next() & 0xFF);
    return out;
}

// Applies one to four edits to its own copy, each on the result of the one before. An earlier
// round may have emptied the bytes, so the edits that need an existing byte check for that.
QByteArray mutateBytes(QByteArray bytes, Random& random)
{
    const int rounds = 1 + int(random.below(4));
    for (int r = 0; r < rounds; ++r) {
        switch (random.below(6)) {
        case 0: // bit flip
            if (!bytes.isEmpty()) bytes[random.below(bytes.size())] ^= char(1 << random.below(8));
            break;
        case 1: // truncation at any byte
            // The + 1 makes the full size a possible length, so the cut ranges from removing
            // everything to removing nothing.
            bytes.truncate(random.below(bytes.size() + 1));
            break;
        case 2: { // invalid UTF-8 and NUL
            // The length is needed for the NUL entry, which would otherwise be read as an empty
            // string.
            static const QList<QByteArray> bad{QByteArray("\xC0\x80", 2), QByteArray("\xED\xA0\x80", 3), "\xFF",
                                               QByteArray("\0", 1), "\xF4\x90\x80\x80", "\xE2\x82"};
            bytes.insert(random.below(bytes.size() + 1), random.pick(bad));
            break;
        }
        case 3: // random bytes in place
            bytes.insert(random.below(bytes.size() + 1), randomBytes(random, random.below(16) + 1));
            break;
        case 4: // a byte repeated
            if (!bytes.isEmpty()) {
                const qsizetype at = random.below(bytes.size());
                bytes.insert(at, QByteArray(random.below(64) + 1, bytes.at(at)));
            }
            break;
        default: // a slice removed
            if (!bytes.isEmpty()) {
                const qsizetype at = random.below(bytes.size());
                // The length runs from 1 to what is left after the start: with 10 bytes and a
                // start at 7, it removes 1 to 3.
                bytes.remove(at, random.below(bytes.size() - at) + 1);
            }
            break;
        }
    }
    return bytes;
}

// Cases 0 to 5 take one call in ten each, and the tree edits get the remaining four in ten.
QByteArray mutateJson(const QByteArray& seed, Random& random)
{
    switch (random.below(10)) {
    case 0: return mutateBytes(seed, random);
    case 1: return randomBytes(random, random.below(64));
    case 2: return nest(random.chance(2) ? seed : QByteArray("1"), random.chance(4) ? 10'000 : int(random.below(600)) + 1,
                        random.chance(2));
    case 3: return duplicateKey(seed, random);
    case 4: return extremeNumber(seed, random);
    case 5: { // a string with an escaped NUL or lone surrogate, written as JSON escapes
        static const QList<QByteArray> escapes{"\\u0000", "\\ud800", "\\udfff", "\\ud83d\\u0041", "..", "\\\"", "\\u202e"};
        QByteArray out = seed;
        // The quote found may open or close a string. After an opening quote the escape joins the
        // text; after a closing one it stands outside and breaks the JSON. If no quote follows the
        // random position, the seed is returned unchanged.
        const qsizetype quote = out.indexOf('"', random.below(out.size() + 1));
        if (quote >= 0) out.insert(quote + 1, random.pick(escapes));
        return out;
    }
    default: {
        const QJsonDocument document = QJsonDocument::fromJson(seed);
        if (document.isNull()) return mutateBytes(seed, random);
        QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        const int rounds = 1 + int(random.below(3));
        // A round may turn the whole document into a scalar, in which case the next round replaces
        // that scalar again.
        for (int i = 0; i < rounds; ++i) value = mutateTree(value, random);
        if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
        // A scalar: wrap it so that it is written as a document, then unwrap the text.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Drops the array's two brackets, so [0.5] is returned as 0.5.
        return wrapped.mid(1, wrapped.size() - 2);
    }
    }
}

} // namespace tolvane::fuzz
