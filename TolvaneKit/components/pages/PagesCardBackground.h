#pragma once
// The card of the page views: content padded 16 pt at the sides and 12 pt
// above and below, on a panel-coloured rounded rectangle (radius 18) with a
// 1 pt line border. A widget that paints itself; put the content in its
// `content()` layout.

#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace tolvane {

class PagesCardBackground : public QWidget {
    Q_OBJECT
public:
    explicit PagesCardBackground(QWidget* parent = nullptr);

    QVBoxLayout* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_content;
};

} // namespace tolvane
