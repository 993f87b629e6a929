#pragma once
// What a helper row drag shows. `HelperModelDragImage` is a picture of the
// dragged row, drawn once when the drag starts into a small frameless window
// above everything (as a platform drag image is) and afterwards only moved,
// so a mouse move repaints nothing of the list beneath it; it takes no input
// and no focus, the pointer stays with the row's handle. objectName
// "helper-model-drag-image". `HelperModelDragSlot` covers the dragged row's
// resting place in the list while the row is away: an opaque, faintly tinted
// rounded area the size of the row. Main thread.

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace tolvane {

class HelperModelDragImage final : public QWidget {
public:
    /// A window of its own, transient for `owner`'s window and deleted with `owner`.
    explicit HelperModelDragImage(QWidget* owner);

    /// Takes the picture of `row` and shows it with its top-left corner at `globalTopLeft`.
    void showRow(QWidget* row, QPoint globalTopLeft);
    /// Moves the shown picture; nothing is drawn again.
    void moveTo(QPoint globalTopLeft);
    /// Hides the window and lets the picture go.
    void dismiss();
    const QPixmap& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

class HelperModelDragSlot final : public QWidget {
public:
    explicit HelperModelDragSlot(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvane
