#pragma once
// A conversation's frame: the transcript fills all of it and the dock (the
// composer and what sits above it) is pinned to its bottom edge at its
// natural height, or, while the composer is expanded, up to the frame's
// height less 8 points. The transcript is told how much of its bottom the
// dock covers (`insetChanged`) so its last rows scroll clear of it. Dock and
// editor-row heights go through `ChatDockLayoutState` (whole points, hidden
// tabs remembered, the editor's slow height refreshed 80 ms after a change).

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace tolvane {

class ChatDockLayoutState;
class Clock;

class ChatDockLayout : public QWidget {
    Q_OBJECT
public:
    ChatDockLayout(QWidget* content, QWidget* dock, Clock* clock = nullptr, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    QWidget* dock() const { return m_dock; }
    ChatDockLayoutState* state() const { return m_state; }
    /// The transcript's bottom inset now.
    int inset() const { return m_inset; }

    void setTabActive(bool active);
    /// The composer's editor row was measured.
    void reportEditorRow(double height);

Q_SIGNALS:
    void insetChanged(int inset);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_content;
    QPointer<QWidget> m_dock;
    ChatDockLayoutState* m_state;
    int m_inset = -1;
    bool m_placing = false;
};

} // namespace tolvane
