#pragma once
// The lines of the live activity panel as a list model, newest first. A new
// list that only adds lines at the head and drops some at the tail (the
// recorder's ring moving on) inserts and removes just those rows; a line
// keeps its row by its id. Anything else resets the model. Main thread.

#include "TolvaneKit/telemetry/LiveActivityLine.h"

#include <QtCore/QAbstractListModel>

namespace tolvane {

class LiveActivityModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { lineRole = Qt::UserRole + 1 };

    explicit LiveActivityModel(QObject* parent = nullptr);

    const QList<LiveActivityLine>& lines() const { return m_lines; }
    void setLines(QList<LiveActivityLine> lines);
    /// Follows the recorder's `recent` (oldest first): when the shown lines are
    /// the tail of what it holds now, only the new events are turned into lines
    /// and only the lines that left the ring are removed; otherwise `setLines`.
    void follow(const QList<InteractionEvent>& recent);
    /// Row `row`'s line (a copy); null past the end.
    std::optional<LiveActivityLine> line(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<LiveActivityLine> m_lines;
};

} // namespace tolvane
