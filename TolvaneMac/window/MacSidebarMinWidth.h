#pragma once
// Keeps the first pane of a side-by-side splitter at least `minimum` wide:
// whenever the pane is narrower than the minimum by more than half a point
// after a move or a resize (and not collapsed), it is moved back to the
// minimum. Its own correction does not correct again.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QSplitter;

namespace tolvane {

class MacSidebarMinWidth : public QObject {
    Q_OBJECT
public:
    MacSidebarMinWidth(QSplitter* splitter, double minimum);

    double minimum() const { return m_minimum; }
    /// Takes effect at the next move or resize.
    void setMinimum(double minimum) { m_minimum = minimum; }
    /// Moves the divider back when the first pane is too narrow; whether it did.
    bool enforce();
    int corrections() const { return m_corrections; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QSplitter> m_splitter;
    double m_minimum;
    bool m_correcting = false;
    int m_corrections = 0;
};

} // namespace tolvane
