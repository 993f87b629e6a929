/*
 * Keeps four row lists in step with the to-dos held by the store. Store signals, the two toggle
 * lines and row clicks all end in refresh(), which regroups the current snapshot through groups(),
 * turns each to-do into a row and hands whole new lists to the models. Nothing is patched in
 * place, so what the user has opened lives outside the rows: expanded to-do ids in one set shared
 * by the four lists, and a flag for each collapsible list. The store is only pointed to and is
 * read on every refresh, so it must outlive the view.
 */
#include "TolvaneKit/views/sidepanel/RailAITasksView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/sidepanel/RailTime.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/sidepanel/RailCaption.h"
#include "TolvaneKit/views/sidepanel/RailEmpty.h"
#include "TolvaneKit/views/sidepanel/RailRowList.h"
#include "TolvaneKit/views/sidepanel/RailToggleLine.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The object name is derived from the title, so "Working" gives "rail-ai-section-working";
// changing a heading's wording also changes the name it can be looked up by.
DesignLabel* railGroupHead(const QString& title, QWidget* parent)
{
    QFont font = DesignFont::system(11.5, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    auto* head = new DesignLabel(title, font, RedesignPalette::text, parent);
    head->setObjectName(QStringLiteral("rail-ai-section-") + title.toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
    head->setTextFormat(Qt::PlainText);
    head->setContentsMargins(0, 4, 0, 0);
    head->setHeading(true);
    return head;
}

} // namespace

RailAITasksView::RailAITasksView(RailStore* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_workingModel(new RailRowModel(this))
    , m_queuedModel(new RailRowModel(this))
    , m_doneModel(new RailRowModel(this))
    , m_olderModel(new RailRowModel(this))
{
    setObjectName(QStringLiteral("rail-ai-tasks"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_empty = new RailEmpty(QStringLiteral("No AI tasks."), this);
    m_workingHead = railGroupHead(QStringLiteral("Working"), this);
    m_working = new RailRowList(m_workingModel, QStringLiteral("rail-ai-working"), this);
    m_queuedHead = railGroupHead(QStringLiteral("Queued"), this);
    m_queued = new RailRowList(m_queuedModel, QStringLiteral("rail-ai-queued"), this);
    m_noActive = new RailEmpty(QStringLiteral("No active AI tasks."), this);
    m_doneToggle = new RailToggleLine(QStringLiteral("rail-ai-tasks-done-toggle"), this);
    m_done = new RailRowList(m_doneModel, QStringLiteral("rail-ai-done"), this);
    m_olderToggle = new RailToggleLine(QStringLiteral("rail-ai-tasks-older-toggle"), this);
    m_older = new RailRowList(m_olderModel, QStringLiteral("rail-ai-older"), this);
    m_helperNote = new RailCaption(QStringLiteral("Helpers' to-dos are grouped under the ask"), this);
    // The order of this list is the order on screen. All widgets stay in the layout for good;
    // refresh() only shows and hides them.
    for (QWidget* w : QList<QWidget*>{m_empty, m_workingHead, m_working, m_queuedHead, m_queued, m_noActive, m_doneToggle,
                                      m_done, m_olderToggle, m_older, m_helperNote})
        layout->addWidget(w);
    for (auto [list, model] : {std::pair{m_working, m_workingModel}, std::pair{m_queued, m_queuedModel},
                               std::pair{m_done, m_doneModel}, std::pair{m_older, m_olderModel}}) {
        // A plain copy of the pointer, because a C++17 lambda cannot capture a structured binding.
        RailRowModel* m = model;
        connect(list, &RailRowList::rowActivated, this, [this, m](int row) { toggle(m, row); });
    }
    connect(m_doneToggle, &QAbstractButton::clicked, this, [this] {
        m_showDone = !m_showDone;
        refresh();
    });
    connect(m_olderToggle, &QAbstractButton::clicked, this, [this] {
        m_showOlder = !m_showOlder;
        refresh();
    });
    connect(store, &RailStore::snapshotChanged, this, &RailAITasksView::refresh);
    connect(store, &RailStore::statusChanged, this, &RailAITasksView::refresh);
    // The signals only report later changes, so the first fill is done by hand. It has to come
    // last, since refresh() touches every widget and model created above.
    refresh();
}

// Sorts the to-dos into the lists that refresh() shows. It uses nothing but its arguments, and
// input order is kept within each list. Entries for which isForVesk() is true are left out of both
// inputs.
RailAITasksView::Groups RailAITasksView::groups(const QList<RailTodo>& todos, const QList<RailTodo>& older)
{
    Groups g;
    QSet<QString> ids;
    for (const RailTodo& t : todos) ids.insert(t.id);
    const auto isSubtask = [&ids](const RailTodo& t) { return t.parentId && ids.contains(*t.parentId); };
    QList<RailTodo> ai;
    for (const RailTodo& t : todos)
        if (!t.isForVesk()) ai.append(t);
    for (const RailTodo& t : ai) {
        g.anyHelper = g.anyHelper || t.helper.has_value();
        // Done is tested before the sub-task check, so a finished sub-task becomes a row of its
        // own in the done list and is not nested under its parent.
        if (t.state == RailTodoState::done) g.done.append(t);
        else if (isSubtask(t)) continue;
        else if (t.state == RailTodoState::working) g.working.append(t);
        else g.queued.append(t);
    }
    // Children need a second pass because a child may come before its parent in the input. With B
    // (parent A) listed before A, the first loop skips B and puts A in a group; only then is A
    // known as top level and B can be filed under it.
    QSet<QString> topLevel;
    for (const RailTodo& t : g.working) topLevel.insert(t.id);
    for (const RailTodo& t : g.queued) topLevel.insert(t.id);
    for (const RailTodo& t : ai)
        if (t.state != RailTodoState::done && t.parentId && topLevel.contains(*t.parentId)) g.children[*t.parentId].append(t);
    for (const RailTodo& t : older)
        if (!t.isForVesk()) g.older.append(t);
    return g;
}

// Builds the display row for one to-do. The key is the to-do's id, which is what toggle() later
// finds on the clicked row and stores in m_expanded.
RailRow RailAITasksView::row(const RailTodo& todo, bool indented) const
{
    RailRow row;
    row.key = todo.id;
    row.accessibleId = QStringLiteral("rail-ai-row");
    row.title = todo.text;
    row.titleLines = 6;
    row.done = todo.state == RailTodoState::done;
    row.indent = indented ? 22 : 0;
    // The last update wins over the creation time; with neither, the foot starts empty and may
    // hold just the helper's name.
    const std::optional<QString>& stamp = todo.updatedAt ? todo.updatedAt : todo.createdAt;
    row.footLeft = stamp ? RailTime::shortText(stamp, m_store->clock().now()) : QString();
    if (todo.helper) {
        // Strips the Markdown bold markers, as the row would otherwise show the asterisks; a
        // helper without a title is called "Helper".
        const QString helper = todo.helper->title ? QString(*todo.helper->title).remove(QStringLiteral("**")) : QStringLiteral("Helper");
        row.footLeft = row.footLeft.isEmpty() ? helper : row.footLeft + QStringLiteral(" \u00B7 ") + helper;
    }
    row.showFoot = !row.footLeft.isEmpty();
    // The detail line is filled only for expanded rows. A quote takes precedence over the note
    // about who added the entry.
    if (m_expanded.contains(todo.id)) {
        if (!todo.quote.isEmpty()) row.report = QStringLiteral("\u201C") + todo.quote + QStringLiteral("\u201D");
        else if (todo.source == QLatin1String(kRailOwnerMarker)) row.report = QStringLiteral("You added this.");
        else row.report = QStringLiteral("Added by the session.");
    }
    // Finished rows carry no pill, so the done case in the switch below is never reached and is
    // there to cover the enum value.
    if (!row.done) {
        row.pillOnHead = true;
        switch (todo.state) {
        case RailTodoState::open: row.pill = QStringLiteral("Queued"); break;
        case RailTodoState::working:
            row.pill = QStringLiteral("Working");
            row.pillTint = RedesignPalette::statusWorking;
            break;
        case RailTodoState::needsYou: row.pill = QStringLiteral("Needs you"); break;
        case RailTodoState::done: break;
        }
    }
    return row;
}

// Flips the detail line of one row. Since the set holds ids and not row numbers, a row stays open
// when new data moves it to another position or list.
void RailAITasksView::toggle(RailRowModel* model, int index)
{
    const RailRow* r = model->row(index);
    // A click can name a row the model no longer has; it is ignored.
    if (!r) return;
    if (m_expanded.contains(r->key)) m_expanded.remove(r->key);
    else m_expanded.insert(r->key);
    // Must come after the last use of `r`, because refresh() gives the models new rows.
    refresh();
}

void RailAITasksView::refresh()
{
    const RailSnapshot& snapshot = m_store->snapshot();
    const Groups g = groups(snapshot.todos, snapshot.older);
    const bool nothing = g.working.isEmpty() && g.queued.isEmpty() && g.done.isEmpty() && g.older.isEmpty();
    // Having no entries is not enough for the empty text: the store must also agree that the to-do
    // tab may show it.
    m_empty->setVisible(nothing && m_store->showsEmpty(RailTab::todo));
    // Puts each parent's children directly after it, indented. A parent A with children B and C,
    // followed by D, gives the rows A, B, C, D.
    const auto withChildren = [&](const QList<RailTodo>& tops) {
        QList<RailRow> rows;
        for (const RailTodo& t : tops) {
            rows.append(row(t, false));
            for (const RailTodo& c : g.children.value(t.id)) rows.append(row(c, true));
        }
        return rows;
    };
    m_workingModel->setRows(withChildren(g.working));
    m_queuedModel->setRows(withChildren(g.queued));
    m_workingHead->setVisible(!g.working.isEmpty());
    m_working->setVisible(!g.working.isEmpty());
    m_queuedHead->setVisible(!g.queued.isEmpty());
    m_queued->setVisible(!g.queued.isEmpty());
    // Shown just when finished tasks exist but nothing is active, so it does not appear together
    // with the general empty text.
    m_noActive->setVisible(g.working.isEmpty() && g.queued.isEmpty() && !g.done.isEmpty());
    m_doneToggle->setState(QStringLiteral("DONE"), g.done.size(), m_showDone);
    m_doneToggle->setVisible(!g.done.isEmpty());
    QList<RailRow> rows;
    // While collapsed, the model gets an empty list and the view is hidden; the toggle line still
    // shows the full count, because that is taken from the group.
    if (m_showDone)
        for (const RailTodo& t : g.done) rows.append(row(t, false));
    m_doneModel->setRows(rows);
    m_done->setVisible(!rows.isEmpty());
    m_olderToggle->setState(QStringLiteral("OLDER NOTES"), g.older.size(), m_showOlder);
    m_olderToggle->setVisible(!g.older.isEmpty());
    // The same list is reused, so without this the done rows would appear again under the older
    // notes.
    rows.clear();
    if (m_showOlder)
        for (const RailTodo& t : g.older) rows.append(row(t, false));
    m_olderModel->setRows(rows);
    m_older->setVisible(!rows.isEmpty());
    m_helperNote->setVisible(g.anyHelper);
}

} // namespace tolvane
