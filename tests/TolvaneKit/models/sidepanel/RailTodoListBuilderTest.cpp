// The To Do tab's merge and subtitles: owner rules, ties, undated items,
// the waiting threshold, and the dates the subtitles read.
#include "TolvaneKit/models/sidepanel/RailTime.h"
#include "TolvaneKit/models/sidepanel/RailTodoListBuilder.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

using namespace tolvane;

namespace {

RailTodo todoOf(const char* id, RailTodoState state, const char* forOwner, std::optional<QString> createdAt = std::nullopt)
{
    RailTodo t;
    t.id = QString::fromUtf8(id);
    t.state = state;
    t.forOwner = QString::fromUtf8(forOwner);
    t.createdAt = std::move(createdAt);
    return t;
}

RailTest testOf(const char* id, std::optional<QString> result, std::optional<QString> createdAt = std::nullopt)
{
    RailTest t;
    t.id = QString::fromUtf8(id);
    t.what = QStringLiteral("try");
    t.result = std::move(result);
    t.createdAt = std::move(createdAt);
    return t;
}

QStringList idsOf(const QList<RailTodoListEntry>& entries)
{
    QStringList ids;
    for (const RailTodoListEntry& e : entries) ids.append(e.id());
    return ids;
}

} // namespace

TEST(RailTodoListBuilder, KeepsOnlyTheOwnersItems)
{
    RailTodo helper = todoOf("helper", RailTodoState::needsYou, "vesk");
    helper.helper = RailSessionRef{QStringLiteral("m"), QStringLiteral("c"), QStringLiteral("h"), std::nullopt};
    RailTodo child = todoOf("child", RailTodoState::needsYou, "vesk");
    child.parentId = QStringLiteral("p");
    RailTodo emptyParent = todoOf("emptyParent", RailTodoState::needsYou, "vesk");
    emptyParent.parentId = QString();
    const QList<RailTodo> todos{
        todoOf("open", RailTodoState::open, "vesk"),       todoOf("working", RailTodoState::working, "vesk"),
        todoOf("needs", RailTodoState::needsYou, "vesk"),  todoOf("done", RailTodoState::done, "vesk"),
        todoOf("anonNeeds", RailTodoState::needsYou, ""),  todoOf("anonDone", RailTodoState::done, ""),
        todoOf("Vesk", RailTodoState::needsYou, "Vesk"),   todoOf("other", RailTodoState::needsYou, "agent"),
        helper, child, emptyParent,
    };
    const QList<RailTest> tests{testOf("open", std::nullopt), testOf("blank", QString()), testOf("answered", QStringLiteral("odd"))};
    EXPECT_EQ(idsOf(RailTodoListBuilder::entries(todos, tests, true, RailTodoSortOrder::newest)),
              (QStringList{"todo-needs", "todo-done", "todo-anonNeeds", "todo-emptyParent", "test-open", "test-blank",
                           "test-answered"}));
    EXPECT_EQ(idsOf(RailTodoListBuilder::entries(todos, tests, false, RailTodoSortOrder::newest)),
              (QStringList{"todo-needs", "todo-anonNeeds", "todo-emptyParent", "test-open", "test-blank"}));
    EXPECT_TRUE(RailTodoListBuilder::entries({}, {}, true, RailTodoSortOrder::oldest).isEmpty());
}

TEST(RailTodoListBuilder, SortsByTimeWithTiesInInputOrderAndUndatedAtTheEnd)
{
    const QString early = QStringLiteral("2026-03-01T10:00:00Z");
    const QString late = QStringLiteral("2026-03-02T10:00:00.500Z");
    RailTodo badCreated = todoOf("badCreated", RailTodoState::needsYou, "vesk", QStringLiteral("yesterday"));
    badCreated.updatedAt = late;
    const QList<RailTodo> todos{todoOf("a", RailTodoState::needsYou, "vesk", early), badCreated,
                                todoOf("b", RailTodoState::needsYou, "vesk", late), todoOf("c", RailTodoState::needsYou, "vesk", early)};
    const QList<RailTest> tests{testOf("7", std::nullopt, early), testOf("u", std::nullopt)};
    EXPECT_EQ(idsOf(RailTodoListBuilder::entries(todos, tests, true, RailTodoSortOrder::newest)),
              (QStringList{"todo-b", "todo-a", "todo-c", "test-7", "todo-badCreated", "test-u"}));
    EXPECT_EQ(idsOf(RailTodoListBuilder::entries(todos, tests, true, RailTodoSortOrder::oldest)),
              (QStringList{"todo-badCreated", "test-u", "todo-a", "todo-c", "test-7", "todo-b"}));
    const QList<RailTodoListEntry> same = RailTodoListBuilder::entries({todoOf("7", RailTodoState::needsYou, "vesk")},
                                                                        {testOf("7", std::nullopt)}, true, RailTodoSortOrder::newest);
    EXPECT_NE(same[0].id(), same[1].id());
    EXPECT_EQ(RailTodoListBuilder::sortOrder(QStringLiteral("sideways")), RailTodoSortOrder::newest);
}

TEST(RailTodoListBuilder, WaitingDaysStartAfterThreeWholeDays)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-10T12:00:00Z"), Qt::ISODate);
    const auto waitedFor = [&](qint64 seconds, RailTodoState state = RailTodoState::needsYou) {
        RailTodo t = todoOf("w", state, "vesk");
        t.updatedAt = now.addSecs(-seconds).toString(Qt::ISODate);
        return RailTodoListBuilder::waitingDays(t, now);
    };
    EXPECT_EQ(waitedFor(259200), std::nullopt);
    EXPECT_EQ(waitedFor(259201), 3);
    EXPECT_EQ(waitedFor(3 * 86400 + 23 * 3600), 3);
    EXPECT_EQ(waitedFor(4 * 86400), 4);
    EXPECT_EQ(waitedFor(40 * 86400, RailTodoState::done), std::nullopt);
    EXPECT_EQ(waitedFor(-5 * 86400), std::nullopt) << "a time in the future";
    EXPECT_EQ(RailTodoListBuilder::waitingDays(todoOf("n", RailTodoState::needsYou, "vesk"), now), std::nullopt);
}

TEST(RailTodoListBuilder, SubtitlesJoinDateWaitAndAnswer)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-10T12:00:00Z"), Qt::ISODate);
    RailTodo waiting = todoOf("w", RailTodoState::needsYou, "vesk", QStringLiteral("2026-03-01T12:00:00Z"));
    waiting.updatedAt = QStringLiteral("2026-03-05T11:00:00Z");
    const QString created = RailTime::shortDate(waiting.createdAt, now);
    EXPECT_EQ(RailTodoListBuilder::todoSubtitle(waiting, now), created + QStringLiteral(" \u00B7 waiting 5 days"));
    EXPECT_EQ(RailTodoListBuilder::todoSubtitle(todoOf("n", RailTodoState::needsYou, "vesk"), now), "");
    RailTodo done = todoOf("d", RailTodoState::done, "vesk");
    EXPECT_EQ(RailTodoListBuilder::todoSubtitle(done, now), "crossed off");
    done.doneAt = QStringLiteral("2026-03-09T08:00:00Z");
    EXPECT_EQ(RailTodoListBuilder::todoSubtitle(done, now), QStringLiteral("crossed off ") + RailTime::shortDate(done.doneAt, now));

    RailTest answered = testOf("t", QStringLiteral("problem"));
    answered.note = QStringLiteral("still broken");
    answered.at = now.toString(Qt::ISODate);
    EXPECT_EQ(RailTodoListBuilder::answeredTestSubtitle(answered, now),
              QStringLiteral("Not working: still broken \u00B7 crossed off ") + RailTime::shortDate(answered.at, now));
    answered.note = QString();
    answered.at.reset();
    EXPECT_EQ(RailTodoListBuilder::answeredTestSubtitle(answered, now), "Not working");
}

TEST(RailTime, ReadsOnlyTheIsoForms)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-10T12:00:00Z"), Qt::ISODate);
    for (const char* unreadable : {"", "soon", "2026-03-10", "2026-03-10 11:00:00", "2026-03-10T11:00:00"})
        EXPECT_EQ(RailTime::shortText(QString::fromUtf8(unreadable), now), "") << unreadable;
    EXPECT_EQ(RailTime::shortText(std::nullopt, now), "");
    EXPECT_EQ(RailTime::shortText(QStringLiteral("2026-03-10T11:55:00Z"), now), "5 min. ago");
    EXPECT_EQ(RailTime::shortText(QStringLiteral("2026-03-10T11:55:00.250Z"), now), "4 min. ago");
    EXPECT_EQ(RailTime::shortText(QStringLiteral("2026-03-10T14:00:00Z"), now), "in 2 hr.");
    EXPECT_EQ(RailTime::shortText(QStringLiteral("2026-03-09T12:00:00Z"), now), "1 day ago");
}

TEST(RailTime, ShortDateAtMidnightAndAtTheNewYear)
{
    const QDateTime now(QDate(2026, 1, 1), QTime(15, 30), Qt::LocalTime);
    const auto iso = [](const QDateTime& local) { return local.toUTC().toString(Qt::ISODateWithMs); };
    EXPECT_EQ(RailTime::shortDate(iso(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::LocalTime)), now), "Today 12:00 AM");
    EXPECT_EQ(RailTime::shortDate(iso(QDateTime(QDate(2026, 1, 1), QTime(15, 7), Qt::LocalTime)), now), "Today 3:07 PM");
    EXPECT_EQ(RailTime::shortDate(iso(QDateTime(QDate(2025, 12, 31), QTime(23, 59), Qt::LocalTime)), now), "Dec 31, 2025");
    EXPECT_EQ(RailTime::shortDate(iso(QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::LocalTime)), now), "Mar 4");
    EXPECT_EQ(RailTime::shortDate(QStringLiteral("2026-01-01"), now), "");
}
