#pragma once
// Where a dragged helper row would land: a 7-point accent dot and a 2-point
// accent bar across the remaining width. One accessible element, "Drop
// indicator"; objectName "helper-model-drop-indicator".

#include <QtWidgets/QWidget>

namespace tolvane {

class HelperModelDropIndicator final : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 9;
    explicit HelperModelDropIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvane
