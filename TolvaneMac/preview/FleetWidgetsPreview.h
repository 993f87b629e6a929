#pragma once
// The preview window for kit clients beside the main window (opened by
// "--widgets"): the kit's fleet store over the home server (its session
// count, whether a pass runs, its notice and error lines, a "Refresh"
// button) and the three status widget sizes over the server's fleet status.
// A view: it reads the store and the status it is given and says when the
// owner asks for a refresh; the controller does the work.

#include "TolvaneKit/views/fleet/FleetStatusResult.h"

#include <QtWidgets/QWidget>

class QLabel;
class QAbstractButton;

namespace tolvane {

class FleetStore;
class FleetWidgetSizes;

class FleetWidgetsPreview : public QWidget {
    Q_OBJECT
public:
    explicit FleetWidgetsPreview(const FleetStore& store, QWidget* parent = nullptr);

    /// The status the widget sizes show (none yet: "Reading the fleet status…").
    void setStatus(FleetStatusResult result);

    /// "1 session" or "N sessions" (the fleet's whole list: its search rows), then " · M live".
    static QString sessionCountText(qsizetype sessions, qsizetype live);
    /// The store's pass state as one line.
    static QString refreshStateText(const FleetStore& store);
    /// The store's shown notice and error lines, one a line; "No errors." when none.
    static QString problemsText(const FleetStore& store);

    QLabel* sessionCount() const { return m_sessionCount; }
    QLabel* refreshState() const { return m_refreshState; }
    QLabel* problems() const { return m_problems; }
    QLabel* statusNote() const { return m_statusNote; }
    QAbstractButton* refreshButton() const { return m_refresh; }
    FleetWidgetSizes* sizes() const { return m_sizes; }

Q_SIGNALS:
    void refreshRequested();

private:
    void showStore();

    const FleetStore& m_store;
    QLabel* m_sessionCount = nullptr;
    QLabel* m_refreshState = nullptr;
    QLabel* m_problems = nullptr;
    QLabel* m_statusNote = nullptr;
    QAbstractButton* m_refresh = nullptr;
    FleetWidgetSizes* m_sizes = nullptr;
};

} // namespace tolvane
