#pragma once
// The AI tasks section: the session's own work list (every to-do that is
// not for the owner) in Working and Queued with sub-tasks indented under
// their parent, the collapsible DONE and OLDER NOTES lists, and the note
// "Helpers' to-dos are grouped under the ask". "No AI tasks." only when the
// to-dos loaded and there are none. Clicking a row opens its detail line
// (the quote, "You added this." or "Added by the session."). Read-only.

#include "TolvaneKit/views/sidepanel/RailRowModel.h"

#include <QtCore/QSet>
#include <QtWidgets/QWidget>

class QLabel;

namespace tolvane {

class RailCaption;
class RailEmpty;
class RailRowList;
class RailStore;
class RailToggleLine;
struct RailTodo;

class RailAITasksView : public QWidget {
    Q_OBJECT
public:
    explicit RailAITasksView(RailStore* store, QWidget* parent = nullptr);

    struct Groups {
        QList<RailTodo> working;
        QList<RailTodo> queued;
        QList<RailTodo> done;
        QList<RailTodo> older;
        /// Children (not done) of each top-level row, by parent id.
        QHash<QString, QList<RailTodo>> children;
        bool anyHelper = false;
    };
    static Groups groups(const QList<RailTodo>& todos, const QList<RailTodo>& older);

    RailRowList* workingList() const { return m_working; }
    RailRowList* queuedList() const { return m_queued; }
    RailToggleLine* doneToggle() const { return m_doneToggle; }

private:
    void refresh();
    RailRow row(const RailTodo& todo, bool indented) const;
    void toggle(RailRowModel* model, int row);

    RailStore* m_store;
    QSet<QString> m_expanded;
    bool m_showDone = false;
    bool m_showOlder = false;
    RailEmpty* m_empty;
    RailEmpty* m_noActive;
    QLabel* m_workingHead;
    QLabel* m_queuedHead;
    RailRowModel* m_workingModel;
    RailRowModel* m_queuedModel;
    RailRowModel* m_doneModel;
    RailRowModel* m_olderModel;
    RailRowList* m_working;
    RailRowList* m_queued;
    RailToggleLine* m_doneToggle;
    RailRowList* m_done;
    RailToggleLine* m_olderToggle;
    RailRowList* m_older;
    RailCaption* m_helperNote;
};

} // namespace tolvane
