#pragma once
// The Helpers section: "No helpers on this session." when loaded and empty;
// the helpers that need the owner, then those at work, then the collapsible
// IDLE and DONE lists (closed at first, view state only). Within a group the
// most recently active comes first (undated last, in server order). A click
// hands the helper to `helperRequested`.

#include "TolvaneKit/views/sidepanel/RailRowModel.h"

#include <QtCore/QSet>
#include <QtWidgets/QWidget>

namespace tolvane {

class RailEmpty;
class RailRowList;
class RailStore;
class RailToggleLine;
struct RailHelper;

class RailHelpersView : public QWidget {
    Q_OBJECT
public:
    explicit RailHelpersView(RailStore* store, QWidget* parent = nullptr);

    /// The helpers of `group`, most recently active first.
    static QList<RailHelper> list(const QList<RailHelper>& helpers, const QString& group);
    static RailRow row(const RailHelper& helper, const QDateTime& now);

    RailRowList* activeList() const { return m_active; }
    RailRowList* idleList() const { return m_idle; }
    RailRowList* doneList() const { return m_done; }
    RailToggleLine* idleToggle() const { return m_idleToggle; }
    RailToggleLine* doneToggle() const { return m_doneToggle; }

Q_SIGNALS:
    void helperRequested(const RailHelper& helper);

private:
    void refresh();

    RailStore* m_store;
    QSet<QString> m_open;
    RailEmpty* m_empty;
    RailRowModel* m_activeModel;
    RailRowModel* m_idleModel;
    RailRowModel* m_doneModel;
    RailRowList* m_active;
    RailToggleLine* m_idleToggle;
    RailRowList* m_idle;
    RailToggleLine* m_doneToggle;
    RailRowList* m_done;
};

} // namespace tolvane
