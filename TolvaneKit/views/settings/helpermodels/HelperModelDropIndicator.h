#pragma once
// Where a dragged helper row would land: a 7-point accent dot and a 2-point
// accent bar across the remaining width. One accessible element, "Drop
// indicator"; objectName "helper-model-drop-indicator". Drawn once per
// width and accent colour and then copied.

#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace tolvane {

class HelperModelDropIndicator final : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 9;
    explicit HelperModelDropIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The drawing at the current width and colour: a move repaints it unchanged.
    QPixmap m_drawn;
    QColor m_drawnAccent;
};

} // namespace tolvane
