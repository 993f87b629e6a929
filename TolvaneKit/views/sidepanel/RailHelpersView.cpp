/*
 * Lists a session's helpers: those that need the user or are working are always visible, while
 * idle and done ones sit behind toggle lines. Store signals and toggle clicks end in refresh(),
 * which filters and sorts the snapshot's helpers by group and refills the three models. Rows carry
 * just the helper's id, so a click searches the current snapshot for the full helper before
 * emitting it. Which groups are open is kept as a set of group names, apart from the rows. The
 * store is not owned and must outlive the view.
 */
#include "TolvaneKit/views/sidepanel/RailHelpersView.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/sidepanel/RailTime.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/sidepanel/RailEmpty.h"
#include "TolvaneKit/views/sidepanel/RailRowList.h"
#include "TolvaneKit/views/sidepanel/RailToggleLine.h"

#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace tolvane {

RailHelpersView::RailHelpersView(RailStore* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_activeModel(new RailRowModel(this))
    , m_idleModel(new RailRowModel(this))
    , m_doneModel(new RailRowModel(this))
{
    setObjectName(QStringLiteral("rail-helpers"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_empty = new RailEmpty(QStringLiteral("No helpers on this session."), this);
    m_active = new RailRowList(m_activeModel, QStringLiteral("rail-helpers-active"), this);
    m_idleToggle = new RailToggleLine(QStringLiteral("rail-helpers-idle-toggle"), this);
    m_idle = new RailRowList(m_idleModel, QStringLiteral("rail-helpers-idle"), this);
    m_doneToggle = new RailToggleLine(QStringLiteral("rail-helpers-done-toggle"), this);
    m_done = new RailRowList(m_doneModel, QStringLiteral("rail-helpers-done"), this);
    // The casts give the braced list a single element type; with mixed pointer types the loop
    // could not deduce one.
    for (QWidget* w : {static_cast<QWidget*>(m_empty), static_cast<QWidget*>(m_active), static_cast<QWidget*>(m_idleToggle),
                       static_cast<QWidget*>(m_idle), static_cast<QWidget*>(m_doneToggle), static_cast<QWidget*>(m_done)})
        layout->addWidget(w);
    // Opens or closes one group. The names used here must match the helpers' group values, because
    // refresh() uses the same string both to filter and to look up the open state.
    const auto flip = [this](const QString& group) {
        if (m_open.contains(group)) m_open.remove(group);
        else m_open.insert(group);
        refresh();
    };
    connect(m_idleToggle, &QAbstractButton::clicked, this, [flip] { flip(QStringLiteral("idle")); });
    connect(m_doneToggle, &QAbstractButton::clicked, this, [flip] { flip(QStringLiteral("done")); });
    // Makes the click handler for a list that holds a single group. Group and model are captured
    // by value, as the handler runs long after this constructor has returned.
    const auto opener = [this](const QString& group, RailRowModel* model) {
        return [this, group, model](int row) {
            const RailRow* r = model->row(row);
            if (!r) return;
            // Both id and group must match. If the helper has left the snapshot or changed group
            // by the time of the click, nothing is emitted.
            for (const RailHelper& h : m_store->snapshot().helpers)
                if (h.id == r->key && h.group == group) {
                    Q_EMIT helperRequested(h);
                    return;
                }
        };
    };
    // This list mixes two groups, so the id alone decides which helper is meant.
    connect(m_active, &RailRowList::rowActivated, this, [this](int row) {
        const RailRow* r = m_activeModel->row(row);
        if (!r) return;
        for (const RailHelper& h : m_store->snapshot().helpers)
            if (h.id == r->key) {
                Q_EMIT helperRequested(h);
                // Stops right after the signal, so the loop does not go on over a snapshot that a
                // receiver may have caused to change.
                return;
            }
    });
    connect(m_idle, &RailRowList::rowActivated, this, opener(QStringLiteral("idle"), m_idleModel));
    connect(m_done, &RailRowList::rowActivated, this, opener(QStringLiteral("done"), m_doneModel));
    connect(store, &RailStore::snapshotChanged, this, &RailHelpersView::refresh);
    connect(store, &RailStore::statusChanged, this, &RailHelpersView::refresh);
    refresh();
}

// Picks one group and puts the latest activity first. The sort is stable, so equal times keep
// their snapshot order: activity at 100, 300 and 300 gives the two 300s in their original order,
// then 100. That keeps rows from swapping places between refreshes.
QList<RailHelper> RailHelpersView::list(const QList<RailHelper>& helpers, const QString& group)
{
    QList<RailHelper> out;
    for (const RailHelper& h : helpers)
        if (h.group == group) out.append(h);
    std::stable_sort(out.begin(), out.end(), [](const RailHelper& a, const RailHelper& b) {
        return RailTime::sortSeconds(a.activityAt()) > RailTime::sortSeconds(b.activityAt());
    });
    return out;
}

RailRow RailHelpersView::row(const RailHelper& helper, const QDateTime& now)
{
    RailRow row;
    row.key = helper.id;
    row.accessibleId = QStringLiteral("rail-helper-row");
    // The task is preferred as the title and is shown unchanged; the helper's own title is the
    // fallback and loses its Markdown bold markers.
    row.title = helper.task ? *helper.task : QString(helper.title).remove(QStringLiteral("**"));
    row.report = helper.lastReport.value_or(QString());
    row.footLeft = helper.machine + QStringLiteral(" \u00B7 ") + helper.cli;
    row.footRight = RailTime::shortText(helper.activityAt(), now);
    row.pillOnHead = true;
    if (helper.group == QLatin1String("needs_you")) {
        row.pill = QStringLiteral("Needs you");
        row.pillTint = RedesignPalette::statusNeedsYou;
    } else if (helper.group == QLatin1String("working")) {
        row.pill = QStringLiteral("Working");
        row.pillTint = RedesignPalette::statusWorking;
    } else {
        // Any group not named in these branches reads "Done", so a new group value would need a
        // branch of its own.
        row.pill = helper.group == QLatin1String("idle") ? QStringLiteral("Idle") : QStringLiteral("Done");
        row.pillTint = RedesignPalette::muted;
    }
    return row;
}

void RailHelpersView::refresh()
{
    const QList<RailHelper>& helpers = m_store->snapshot().helpers;
    const QDateTime now = m_store->clock().now();
    // An empty list alone does not show the message; the store must also agree that the session
    // tab may show its empty text.
    m_empty->setVisible(helpers.isEmpty() && m_store->showsEmpty(RailTab::session));
    QList<RailRow> active;
    // The two groups are sorted separately and then joined, so a helper that needs the user stays
    // above every working one, even if the working one was active more recently.
    for (const RailHelper& h : list(helpers, QStringLiteral("needs_you"))) active.append(row(h, now));
    for (const RailHelper& h : list(helpers, QStringLiteral("working"))) active.append(row(h, now));
    m_activeModel->setRows(active);
    // Updates one collapsible group. The count comes from all members, so it is right while the
    // group is closed; a closed group gives its model no rows and hides the list, and a group
    // without members hides its toggle line too.
    const auto fill = [&](const QString& group, const QString& title, RailToggleLine* toggle, RailRowModel* model, RailRowList* view) {
        const QList<RailHelper> members = list(helpers, group);
        const bool open = m_open.contains(group);
        toggle->setState(title, members.size(), open);
        toggle->setVisible(!members.isEmpty());
        QList<RailRow> rows;
        if (open)
            for (const RailHelper& h : members) rows.append(row(h, now));
        model->setRows(rows);
        view->setVisible(!rows.isEmpty());
    };
    fill(QStringLiteral("idle"), QStringLiteral("IDLE"), m_idleToggle, m_idleModel, m_idle);
    fill(QStringLiteral("done"), QStringLiteral("DONE"), m_doneToggle, m_doneModel, m_done);
}

} // namespace tolvane
