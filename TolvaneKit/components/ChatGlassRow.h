#pragma once
// A full-width chat row on glass: the content with 12 points at the sides and 6
// above and below, in a radius-14 glass rectangle, 12 points in from the row's
// sides. A solid row lays the working-pulse surface, cut to the same corners,
// between the glass and the content, so it reads as an opaque card.

#include <QtWidgets/QWidget>

namespace tolvane {

class ChatGlassFrame;
class WorkingPulseSurface;

class ChatGlassRow : public QWidget {
    Q_OBJECT
public:
    /// `solid`: the working-pulse surface fills the glass behind the content.
    ChatGlassRow(QWidget* content, bool solid, QWidget* parent = nullptr);
    /// The same as a row with `solid` true.
    static ChatGlassRow* solidRow(QWidget* content, QWidget* parent = nullptr);

    bool isSolid() const { return m_surface != nullptr; }
    ChatGlassFrame* glass() const { return m_glass; }
    WorkingPulseSurface* surface() const { return m_surface; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ChatGlassFrame* m_glass;
    WorkingPulseSurface* m_surface = nullptr;
};

} // namespace tolvane
