#pragma once
// The detail text of a paid Google Cloud action: prose segments as wrapping
// callout text, code segments in the monospaced callout font on a quaternary
// fill (radius 8, 8 padding), selectable and copyable, stretched to the full
// width. Segments are stacked 6 points apart.

#include <QtWidgets/QWidget>

namespace tolvane {

class DesignLabel;

class GoogleCloudApprovalDetail : public QWidget {
    Q_OBJECT
public:
    explicit GoogleCloudApprovalDetail(const QString& detail, QWidget* parent = nullptr);

    QString detail() const { return m_detail; }
    /// One label per segment, in order.
    const QList<DesignLabel*>& segmentLabels() const { return m_labels; }

private:
    QString m_detail;
    QList<DesignLabel*> m_labels;
};

} // namespace tolvane
