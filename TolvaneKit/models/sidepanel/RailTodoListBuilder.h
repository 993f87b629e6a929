#pragma once
// The pure logic of the side panel's To Do tab: the owner's to-dos and the
// tests the session asks the owner to try, merged into one list in date
// order, and the one-line subtitles of the rows. No clock of its own: the
// current moment is always the `now` argument.

#include "TolvaneKit/models/sidepanel/RailRecords.h"

#include <QtCore/QDateTime>

#include <optional>
#include <variant>

namespace tolvane {

/// One line of the To Do list: a to-do or a test.
struct RailTodoListEntry {
    std::variant<RailTodo, RailTest> record;

    bool isTodo() const { return std::holds_alternative<RailTodo>(record); }
    const RailTodo* todo() const { return std::get_if<RailTodo>(&record); }
    const RailTest* test() const { return std::get_if<RailTest>(&record); }
    /// "todo-" + id or "test-" + id.
    QString id() const;
    bool operator==(const RailTodoListEntry&) const = default;
};

enum class RailTodoSortOrder { newest, oldest };

namespace RailTodoListBuilder {

/// "newest" / "oldest"; any other stored text reads as newest.
RailTodoSortOrder sortOrder(const QString& raw);
QString rawValue(RailTodoSortOrder order);

/// Owner's to-dos (no helper, no parent, for "vesk" or empty-and-needs-you,
/// state needs-you or done, done only with `showCrossedOff`) and tests
/// (unanswered always, answered only with `showCrossedOff`), sorted by time
/// with ties in input order, to-dos ahead of tests; undated items last under
/// newest, first under oldest.
QList<RailTodoListEntry> entries(const QList<RailTodo>& todos, const QList<RailTest>& tests, bool showCrossedOff,
                                 RailTodoSortOrder sort);

/// Whole days a needs-you to-do has waited, only beyond 259,200 s.
std::optional<qint64> waitingDays(const RailTodo& todo, const QDateTime& now);
/// "crossed off <date>" or "crossed off".
QString crossedOffLabel(const RailTodo& todo, const QDateTime& now);
/// Date, waiting days or when it was crossed off, joined by " · ".
QString todoSubtitle(const RailTodo& todo, const QDateTime& now);
/// "<answer>[: note][ · crossed off <date>]".
QString answeredTestSubtitle(const RailTest& test, const QDateTime& now);

} // namespace RailTodoListBuilder
} // namespace tolvane
