/*
 * Gives the filterable tests a simple row type, helpers to build and read lists of it, and a
 * fixture that hosts a list container in a real window. A test takes ListFixture::defaults,
 * changes the options it cares about and passes them to make, which shows the window. After that
 * it types or presses keys and reads visible(), picks or telemetry. The option callbacks write
 * into the fixture, so it has to outlive the list and stay where it is.
 */
#pragma once
// Shared helpers of the filterable widget tests.

#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/components/filterable/FilterableRowsView.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/core/Clock.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace tolvane::test {

struct Row {
    QString id;
    QString title;
    bool disabled = false;
    QString group;
    bool operator==(const Row&) const = default;
};

// Uses each title as the id too, so a title given twice yields two rows with the same id. The
// group stays empty and the rows stay enabled.
inline QList<Row> rows(std::initializer_list<const char*> titles)
{
    QList<Row> out;
    for (const char* t : titles) out.append({QString::fromUtf8(t), QString::fromUtf8(t)});
    return out;
}

inline QStringList titles(const QList<Row>& items)
{
    QStringList out;
    for (const Row& r : items) out << r.title;
    return out;
}

/// Shows `w` as an active window so that focus and keys behave as on screen.
inline void showActive(QWidget* w)
{
    w->resize(420, 460);
    w->show();
    QApplication::setActiveWindow(w->window());
    w->window()->activateWindow();
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
}

/// Collects filter telemetry events.
struct RecordedEvents {
    QList<FilterableFilterEvent> events;
    // The returned recorder keeps a pointer to this object, which must neither move nor go away
    // while the recorder can be called.
    FilterableRecorder recorder()
    {
        return FilterableRecorder([this](const FilterableFilterEvent& e) { events.append(e); });
    }
    QList<qint64> counts() const
    {
        QList<qint64> out;
        for (const auto& e : events) out << e.count;
        return out;
    }
};

/// A list container over `Row`s in its own window, with a manual clock.
struct ListFixture {
    using Container = FilterableListContainer<Row>;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ManualClock clock;
    RecordedEvents telemetry;
    QList<Row> picks;
    Container* list = nullptr;

    // The window goes first: its widgets call back into this fixture while they close.
    ~ListFixture() { window.reset(); }

    Container::Options defaults(QList<Row> items)
    {
        Container::Options o;
        o.items = std::move(items);
        o.fields = [](const Row& r) { return QStringList{r.title}; };
        o.prompt = QStringLiteral("Search");
        o.emptyMessage = QStringLiteral("No matches");
        o.isItemEnabled = [](const Row& r) { return !r.disabled; };
        o.onPick = [this](const Row& r) { picks.append(r); };
        o.recorder = telemetry.recorder();
        o.row = [](const Row& r, bool) {
            FilterableRowContent c;
            c.title = r.title;
            return c;
        };
        // The list gets the address of the fixture's clock, so a test that moves the clock moves
        // it for the list as well.
        o.clock = &clock;
        return o;
    }

    // Call it once for each fixture, because a widget takes a single layout. The list pointer is
    // null until then, and field(), type(), key() and visible() all go through it.
    Container* make(Container::Options options)
    {
        auto* layout = new QVBoxLayout(window.get());
        list = new Container(std::move(options), window.get());
        layout->addWidget(list);
        showActive(window.get());
        return list;
    }

    QLineEdit* field() const { return list->searchBar()->field(); }
    void type(const QString& text) { QTest::keyClicks(field(), text); }
    void key(Qt::Key k) { QTest::keyClick(field(), k); }
    QStringList visible() const { return titles(list->flatItems()); }
};

} // namespace tolvane::test
