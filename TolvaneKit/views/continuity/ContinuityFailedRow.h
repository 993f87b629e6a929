#pragma once
// One session the server could not reopen after its machine restarted: its
// name, CLI and machine, the continuity badge, its folder (head elided) and
// "Retry", "Start fresh" (when the server allows it) and "Dismiss", all
// disabled while one of this row's actions runs. Failures show in the
// store's notice, not here.

#include "TolvaneKit/models/continuity/ContinuitySessionState.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class LiveContinuityStore;

class ContinuityFailedRow : public QWidget {
    Q_OBJECT
public:
    ContinuityFailedRow(ContinuitySessionState entry, LiveContinuityStore* store, QWidget* parent = nullptr);

    /// The title, unless missing, empty or the id; else "<CLI name> <first 8 of id>".
    static QString rowName(const ContinuitySessionState& entry);

    const ContinuitySessionState& entry() const { return m_entry; }
    bool isBusy() const { return m_busy; }
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* startFreshButton() const { return m_startFresh; }
    QPushButton* dismissButton() const { return m_dismiss; }

private:
    void run(const QString& what);
    void setBusy(bool busy);

    ContinuitySessionState m_entry;
    QPointer<LiveContinuityStore> m_store;
    bool m_busy = false;
    QPushButton* m_retry = nullptr;
    QPushButton* m_startFresh = nullptr;
    QPushButton* m_dismiss = nullptr;
};

} // namespace tolvane
