#pragma once
// The service's own mark: the picture of the "tolvane" CLI stretched to the
// frame it is given, optionally clipped to a rounded square; without the
// picture it draws nothing and keeps its frame.

#include <QtWidgets/QWidget>

namespace tolvane {

class RailBrandLogo : public QWidget {
    Q_OBJECT
public:
    explicit RailBrandLogo(QWidget* parent = nullptr);

    /// Clips the mark to a rounded square of this radius (0: no clip).
    void setCornerRadius(double radius);
    /// Whether the last paint drew the mark.
    bool drewMark() const { return m_drewMark; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius = 0;
    bool m_drewMark = false;
};

} // namespace tolvane
