#pragma once
// What came back the last times a machine or a CLI restarted: one card per
// event of the server's restore history (its title and time, one line per
// session with what happened to it, and the server's notice), under the
// heading "Restore history". Loads the last 30 events when shown and on
// `reload()`; never polls. A failed load shows in red above the events of
// the last good one.

#include "TolvaneKit/models/continuity/ContinuityHistory.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class LiveContinuityStore;

class ContinuityHistoryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int eventLimit = 30;

    ContinuityHistoryView(LiveContinuityStore* store, bool embedded, QWidget* parent = nullptr);

    void reload();

    const QList<ContinuityHistoryItem>& items() const { return m_items; }
    const std::optional<QString>& error() const { return m_error; }
    bool isLoaded() const { return m_loaded; }
    /// The load state line shown now (error, loading, empty), or empty text.
    QString stateText() const;

Q_SIGNALS:
    /// A load ended (either way).
    void loadEnded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    QPointer<LiveContinuityStore> m_store;
    bool m_embedded = true;
    bool m_shownOnce = false;
    QList<ContinuityHistoryItem> m_items;
    std::optional<QString> m_error;
    bool m_loaded = false;
    QLabel* m_state = nullptr;
    QVBoxLayout* m_cards = nullptr;
};

} // namespace tolvane
