#pragma once
// One tile of the new-session grids: an icon over a one-line name on a
// rounded card, tinted when selected, outlined in the accent colour when it
// is the keyboard's highlight, dimmed when its machine is disconnected.

#include <QtWidgets/QAbstractButton>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class NewSessionTile : public QAbstractButton {
    Q_OBJECT
public:
    /// `icon` becomes a child shown above the name; `radius` 9 for machines, 8 for CLIs.
    NewSessionTile(QWidget* icon, const QString& name, double radius, int minimumHeight, QWidget* parent = nullptr);

    void setSelected(bool selected);
    void setHighlighted(bool highlighted);
    /// Half opacity, "(disconnected)" under the name, tighter spacing.
    void setDisconnected(bool disconnected);
    bool isSelected() const { return m_selected; }
    bool isHighlighted() const { return m_highlighted; }
    bool isDisconnected() const { return m_disconnected; }
    QLabel* nameLabel() const { return m_name; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
    QLabel* m_name;
    QLabel* m_suffix;
    double m_radius;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_disconnected = false;
};

} // namespace tolvane
