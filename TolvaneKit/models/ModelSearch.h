#pragma once
// The one fuzzy text search of the application, and the compact text of a
// context-window size.
//
// Matching ignores case, white space and the separators "-", ".", "/", ":".
// Every typed word (token) must match the item somewhere:
//   grade 0  the token is a whole word or a whole (normalised) field
//   grade 1  a word begins with the token
//   grade 2  a normalised field contains the token
//   grade 3  a token of 4+ characters is one edit away from a word of 4+
// The score is 0 when the whole query is a whole field, 100 when it begins a
// field, else 200 + 100 * (worst grade) + (sum of grades). Lower is better;
// equal scores keep their input order.
//
// Characters are compared as a reader sees them: text is lower-cased and put
// in canonical composed form, and a base letter with its combining marks is
// one character.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tolvane::ModelSearch {

/// Lower-cases `text` and removes white space, line breaks, "-", ".", "/" and ":".
QString normalize(const QString& text);

/// Whether `a` and `b` are at most one inserted, deleted or replaced character apart.
bool oneEdit(const QString& a, const QString& b);

/// The score of one item with these fields, or nullopt when it does not match.
std::optional<int> score(const QStringList& fields, const QString& query);

/// "" for no value or below 1; "999"; "128K"; "1.05M".
QString context(std::optional<qint64> tokens);

/// A query prepared once for scoring many items. Scoring reuses scratch
/// buffers, so one instance must not be used from two threads at once.
class PreparedQuery {
public:
    explicit PreparedQuery(const QString& query);
    ~PreparedQuery();
    PreparedQuery(const PreparedQuery&) = delete;
    PreparedQuery& operator=(const PreparedQuery&) = delete;

    /// True when the query has no token: every item scores 0.
    bool matchesEverything() const;
    std::optional<int> score(const QStringList& fields) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

/// The items that match `query`, best first; equal scores in input order.
/// `fields(item)` gives an item's searchable texts; it is called once per item.
template <class T, class Fields>
QList<T> search(const QList<T>& items, const QString& query, Fields&& fields)
{
    if (items.isEmpty()) return {};
    const PreparedQuery prepared(query);
    if (prepared.matchesEverything()) return items;
    std::vector<std::pair<int, qsizetype>> scored;
    scored.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (const std::optional<int> s = prepared.score(fields(items.at(i)))) scored.emplace_back(*s, i);
    }
    std::stable_sort(scored.begin(), scored.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<T> out;
    out.reserve(qsizetype(scored.size()));
    for (const auto& entry : scored) out.append(items.at(entry.second));
    return out;
}

} // namespace tolvane::ModelSearch
