/*
 * Merges to-dos and tests into one sorted list and words the line that goes with an entry.
 * entries() filters both inputs, attaches a time and a running index to what it keeps, sorts, then
 * strips those keys again. The subtitle functions take the first timestamp present in their own
 * order of preference, format it through RailTime and leave out a date that comes back empty.
 */
#include "TolvaneKit/models/sidepanel/RailTodoListBuilder.h"

#include "TolvaneKit/models/sidepanel/RailTime.h"

#include <algorithm>
#include <limits>

namespace tolvane {

namespace {

const QString kRailDot = QStringLiteral(" \u00B7 ");

/// The first present text of the list (later ones are not tried).
std::optional<QString> railFirstPresent(std::initializer_list<const std::optional<QString>*> texts)
{
    for (const std::optional<QString>* t : texts)
        if (*t) return **t;
    return std::nullopt;
}

// Holds the parsed time so that the sort does not parse texts at each comparison.
struct RailKeyedEntry {
    double time;
    qsizetype index;
    RailTodoListEntry entry;
};

} // namespace

QString RailTodoListEntry::id() const
{
    // The prefixes keep a to-do and a test with the same id apart. Without a to-do the entry must
    // hold a test, as the next step dereferences it unchecked.
    if (const RailTodo* t = todo()) return QStringLiteral("todo-") + t->id;
    return QStringLiteral("test-") + test()->id;
}

RailTodoSortOrder RailTodoListBuilder::sortOrder(const QString& raw)
{
    return raw == QLatin1String("oldest") ? RailTodoSortOrder::oldest : RailTodoSortOrder::newest;
}

QString RailTodoListBuilder::rawValue(RailTodoSortOrder order)
{
    return order == RailTodoSortOrder::oldest ? QStringLiteral("oldest") : QStringLiteral("newest");
}

QList<RailTodoListEntry> RailTodoListBuilder::entries(const QList<RailTodo>& todos, const QList<RailTest>& tests,
                                                      bool showCrossedOff, RailTodoSortOrder sort)
{
    QList<RailKeyedEntry> keyed;
    qsizetype index = 0;
    for (const RailTodo& t : todos) {
        if (t.helper) continue;
        if (t.parentId && !t.parentId->isEmpty()) continue;
        const bool forOwner = t.forOwner == QLatin1String(kRailOwnerMarker)
                              || (t.forOwner.isEmpty() && t.state == RailTodoState::needsYou);
        if (!forOwner) continue;
        // Being for the owner is not enough: open and working to-dos stay out even with
        // showCrossedOff, which only admits done ones.
        if (t.state != RailTodoState::needsYou && t.state != RailTodoState::done) continue;
        if (!showCrossedOff && t.state == RailTodoState::done) continue;
        // The index runs on into the tests, so at equal times to-dos precede tests in both sort
        // orders.
        keyed.append({RailTime::sortSeconds(railFirstPresent({&t.createdAt, &t.updatedAt})), index++, {t}});
    }
    for (const RailTest& t : tests) {
        if (t.isAnswered() && !showCrossedOff) continue;
        keyed.append({RailTime::sortSeconds(railFirstPresent({&t.createdAt, &t.at, &t.updatedAt})), index++, {t}});
    }
    std::sort(keyed.begin(), keyed.end(), [sort](const RailKeyedEntry& a, const RailKeyedEntry& b) {
        // std::sort is not stable, so the index settles ties. Unreadable times share minus
        // infinity and keep their input order, last under newest and first under oldest.
        if (a.time == b.time) return a.index < b.index;
        return sort == RailTodoSortOrder::newest ? a.time > b.time : a.time < b.time;
    });
    QList<RailTodoListEntry> out;
    out.reserve(keyed.size());
    for (RailKeyedEntry& k : keyed) out.append(std::move(k.entry));
    return out;
}

std::optional<qint64> RailTodoListBuilder::waitingDays(const RailTodo& todo, const QDateTime& now)
{
    if (todo.state != RailTodoState::needsYou) return std::nullopt;
    const std::optional<double> reference = RailTime::seconds(railFirstPresent({&todo.updatedAt, &todo.createdAt}));
    if (!reference) return std::nullopt;
    const double elapsed = double(now.toMSecsSinceEpoch()) / 1000.0 - *reference;
    // Three days are 259200 seconds, and exactly that gives none; 4.5 days are 388800 seconds and
    // give 4. The negated test also turns away NaN.
    if (!(elapsed > 259200.0)) return std::nullopt;
    return std::max<qint64>(3, qint64(elapsed / 86400.0));
}

QString RailTodoListBuilder::crossedOffLabel(const RailTodo& todo, const QDateTime& now)
{
    const QString date = RailTime::shortDate(railFirstPresent({&todo.doneAt, &todo.updatedAt, &todo.createdAt}), now);
    return date.isEmpty() ? QStringLiteral("crossed off") : QStringLiteral("crossed off ") + date;
}

QString RailTodoListBuilder::todoSubtitle(const RailTodo& todo, const QDateTime& now)
{
    const QString created = RailTime::shortDate(railFirstPresent({&todo.createdAt, &todo.updatedAt}), now);
    if (todo.state == RailTodoState::done) {
        const QString label = crossedOffLabel(todo, now);
        return created.isEmpty() ? label : created + kRailDot + label;
    }
    const std::optional<qint64> days = waitingDays(todo, now);
    // Without a day count, as for open, working or recently updated to-dos, only the creation date
    // remains, which may be empty.
    if (!days) return created;
    const QString waiting = QStringLiteral("waiting %1 days").arg(*days);
    return created.isEmpty() ? waiting : created + kRailDot + waiting;
}

QString RailTodoListBuilder::answeredTestSubtitle(const RailTest& test, const QDateTime& now)
{
    // An unfamiliar answer already arrives as unknown, so the cantTest fallback applies only to a
    // test without a result text.
    QString text = RailTestResults::label(test.testResult().value_or(RailTestResult::cantTest));
    if (test.note && !test.note->isEmpty()) text += QStringLiteral(": ") + *test.note;
    const QString date = RailTime::shortDate(railFirstPresent({&test.at, &test.updatedAt, &test.createdAt}), now);
    if (!date.isEmpty()) text += kRailDot + QStringLiteral("crossed off ") + date;
    return text;
}

} // namespace tolvane
