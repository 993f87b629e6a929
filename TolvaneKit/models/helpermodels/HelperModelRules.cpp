/*
 * Orders and filters the helper's model rows, prepares the add sheet's choices and input, and
 * words failed changes. One comparator decides the order for both sorted lists. The two error
 * texts share the same path: pick out an HTTP status error, read the server's message from its
 * body, and otherwise fall back to the general error text. Nothing is kept between calls, so they
 * can come in any order.
 */
#include "TolvaneKit/models/helpermodels/HelperModelRules.h"

#include "TolvaneKit/models/ModelSearch.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/ErrorUserText.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>

namespace tolvane::HelperModelRules {

namespace {

// Rank 1 with priority 9 comes before rank 2 with priority 0, and both come before an unranked row
// of priority 0. Full ties give false both ways, as the sort requires, and the stable sort then
// keeps their incoming order.
bool helperOrderBefore(const HelperModelRow& a, const HelperModelRow& b)
{
    if (a.rank && b.rank) {
        if (*a.rank != *b.rank) return *a.rank < *b.rank;
        return a.priority < b.priority;
    }
    // Exactly one of the two has a rank here, so whether `a` has it settles the order.
    if (a.rank || b.rank) return bool(a.rank);
    return a.priority < b.priority;
}

std::optional<APIError> helperRulesStatusError(const std::exception_ptr& error)
{
    // An exception pointer can only be examined by rethrowing it. The catch-all keeps other
    // exceptions from escaping, so they give none, as a null pointer does.
    try {
        if (error) std::rethrow_exception(error);
    } catch (const APIError& e) {
        if (e.kind() == APIError::Case::httpStatus) return e;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

QList<HelperModelRow> sortedAllRows(const QList<HelperModelRow>& rows)
{
    QList<HelperModelRow> out = rows;
    std::stable_sort(out.begin(), out.end(), helperOrderBefore);
    return out;
}

QList<HelperModelRow> sortedFlashRows(const QList<HelperModelRow>& rows)
{
    QList<HelperModelRow> out;
    for (const HelperModelRow& row : sortedAllRows(rows))
        if (row.isFlash()) out.append(row);
    return out;
}

bool isLastEnabled(const HelperModelRow& row, const QList<HelperModelRow>& rows)
{
    if (!row.enabled) return false;
    const QString key = row.rowKey();
    // Comparing by key keeps the row's own entry, or a duplicate of it, from counting as another
    // enabled model.
    return std::none_of(rows.begin(), rows.end(),
                        [&](const HelperModelRow& other) { return other.isFlash() && other.enabled && other.rowKey() != key; });
}

QList<HelperAddChoice> filterAddChoices(const QList<HelperAddChoice>& choices, const QString& query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) return choices;
    QList<HelperAddChoice> out;
    for (const HelperAddChoice& choice : choices) {
        // Searching a list of just this choice tests the CLI's names apart from its models.
        const bool cliMatches =
            !ModelSearch::search(QList<HelperAddChoice>{choice}, trimmed, [](const HelperAddChoice& c) {
                 return QStringList{c.cliLabel, c.cli};
             }).isEmpty();
        const QList<HelperAddChoice::Model> models =
            ModelSearch::search(choice.models, trimmed, [&choice](const HelperAddChoice::Model& m) {
                // The CLI's names are among each model's fields, so a query can find a model
                // through its CLI as well.
                return QStringList{m.label, m.id, choice.cliLabel, choice.cli};
            });
        // A CLI match keeps the choice even if its list of matching models is empty.
        if (cliMatches || !models.isEmpty()) out.append(HelperAddChoice{choice.cli, choice.cliLabel, models});
    }
    return out;
}

QList<ModelGroup> groupedModels(const QList<HelperAddChoice::Model>& models)
{
    // Most lists name at most one group: found out before anything is copied.
    QString firstNamed;
    // The scan stops at the second distinct name. Groups "A", " A " and none hold a single name
    // after trimming, so the models come back as one unnamed group in their given order.
    bool twoNamed = false;
    for (const HelperAddChoice::Model& model : models) {
        if (!model.group) continue;
        const QString key = model.group->trimmed();
        if (key.isEmpty()) continue;
        if (firstNamed.isEmpty()) firstNamed = key;
        else if (key != firstNamed) {
            twoNamed = true;
            break;
        }
    }
    if (!twoNamed) return {ModelGroup{std::nullopt, models}};
    QStringList keys;
    QList<QList<HelperAddChoice::Model>> members;
    int named = 0;
    for (const HelperAddChoice::Model& model : models) {
        // Absent and blank groups share the empty key and so form one unnamed group, placed where
        // it first appears. Models grouped "A", none, "B", "A" give A with two, unnamed with one,
        // then B with one.
        const QString key = model.group ? model.group->trimmed() : QString();
        qsizetype at = keys.indexOf(key);
        if (at < 0) {
            keys.append(key);
            members.append(QList<HelperAddChoice::Model>());
            at = keys.size() - 1;
            if (!key.isEmpty()) ++named;
        }
        members[at].append(model);
    }
    if (named < 2) return {ModelGroup{std::nullopt, models}};
    QList<ModelGroup> out;
    for (qsizetype i = 0; i < keys.size(); ++i)
        out.append(ModelGroup{keys.at(i).isEmpty() ? std::nullopt : std::optional<QString>(keys.at(i)), members.at(i)});
    return out;
}

QString chosenID(const QString& typed, const QString& picked)
{
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? picked : trimmed;
}

std::optional<QString> label(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    int characters = 0;
    qsizetype end = trimmed.size();
    // Steps over whole graphemes, so a cut never splits an emoji or a combined letter. Reaching
    // the end within 60 steps returns the text whole, which covers exactly 60 characters; with 61,
    // `end` stops after the 60th.
    while (characters < maxLabelCharacters) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0 || next >= trimmed.size()) return trimmed;
        end = next;
        ++characters;
    }
    return trimmed.left(end);
}

bool isValidModelID(const QString& id)
{
    if (id.isEmpty() || id.size() > maxModelIDLength) return false;
    static const QString marks = QStringLiteral("._:/@-~[]");
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        // Explicit ranges are used because `QChar`'s own letter and digit tests also accept
        // characters outside ASCII. Each accepted character is one UTF-16 unit, so `size()` is the
        // true character count of a valid id.
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || marks.contains(c);
    });
}

std::optional<QString> serverMessage(const QString& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue value = document.object().value(QStringLiteral("error"));
    // An "error" that is an object or a number counts as no message, which sends the callers to
    // their fallback text.
    if (!value.isString() || value.toString().isEmpty()) return std::nullopt;
    return value.toString();
}

QString addError(const std::exception_ptr& error)
{
    if (const std::optional<APIError> status = helperRulesStatusError(error)) {
        // Tested before the body is read, so a conflict gets this fixed text even when the server
        // sent a message.
        if (status->status() == 409) return QStringLiteral("That model is already in the list.");
        if (const std::optional<QString> message = serverMessage(status->detail()))
            return QStringLiteral("Could not add: ") + *message;
    }
    // Reached for errors other than an HTTP status, and for a status whose body holds no usable
    // message.
    return QStringLiteral("Could not add: ") + ErrorUserText::of(error);
}

QString reorderError(const std::exception_ptr& error)
{
    // No status is singled out here: a 409 shows the server's message like any other.
    if (const std::optional<APIError> status = helperRulesStatusError(error))
        if (const std::optional<QString> message = serverMessage(status->detail()))
            return QStringLiteral("Could not save order: ") + *message;
    return QStringLiteral("Could not save order: ") + ErrorUserText::of(error);
}

} // namespace tolvane::HelperModelRules
