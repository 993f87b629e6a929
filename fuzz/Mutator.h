#pragma once
// Seeds and mutations of the fuzz driver. Seeds are the JSON documents of the
// test suites (raw string literals in tests/**/*.cpp that parse as JSON) and
// the stand-in server's and the kit's JSON files; mutations work on the JSON
// tree (type swaps, key deletion and duplication, deep nesting) and on the
// bytes (bit flips, truncation, random bytes, invalid UTF-8).

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <random>

namespace tolvane::fuzz {

class Random {
public:
    explicit Random(quint64 seed) : m_engine(seed) {}
    quint64 next() { return m_engine(); }
    qsizetype below(qsizetype n) { return n <= 0 ? 0 : qsizetype(m_engine() % quint64(n)); }
    bool chance(int oneIn) { return below(oneIn) == 0; }
    template <class T> const T& pick(const QList<T>& list) { return list.at(below(list.size())); }

private:
    std::mt19937_64 m_engine;
};

/// JSON seeds found under `sourceDir` (at least a few built-in ones when the
/// folder cannot be read).
QList<QByteArray> loadJsonSeeds(const QString& sourceDir);

/// Texts that break things: "", "..", NUL, lone surrogates, very long text, ...
QString hostileText(Random& random);
/// Bytes of one mutated JSON document, usually still JSON.
QByteArray mutateJson(const QByteArray& seed, Random& random);
/// Byte-level mutation: flips, truncation, insertion of hostile bytes.
QByteArray mutateBytes(QByteArray bytes, Random& random);
/// `n` random bytes.
QByteArray randomBytes(Random& random, qsizetype n);

} // namespace tolvane::fuzz
