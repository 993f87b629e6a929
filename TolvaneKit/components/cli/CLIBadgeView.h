#pragma once
// The circular brand badge of an agent CLI at a given side length: a disc
// tinted with the CLI's brand colour (clear for the service's own CLI, whose
// mark fills it), the mark plate with the art the provider draws inside it,
// a one-point ring and a small shadow, with light and dark values; without
// art, the badge draws its own mark (the CLI's initial in its brand colour).
// "terminal" always shows the blank terminal mark at 0.78 of the size. The
// badge is decoration: hidden from accessibility.

#include "TolvaneKit/models/CLIKind.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class QPainter;

namespace tolvane {

class CLIBadgeView : public QWidget {
    Q_OBJECT
public:
    /// Draws the art into the rectangle; false when there is none.
    using Art = std::function<bool(QPainter& painter, const QRectF& box)>;

    CLIBadgeView(CLIKind cli, double size, QColor brand, Art art = {}, QWidget* parent = nullptr);

    const CLIKind& cli() const { return m_cli; }
    double badgeSize() const { return m_size; }
    /// Whether the last paint drew the provider's art.
    bool drewArt() const { return m_drewArt; }

    /// The appearance-dependent colours: disc (brand 0.15 light, white 0.92
    /// dark, clear for the service's own CLI), ring (brand 0.62 / 0.75) and
    /// shadow (brand 0.18 light, black 0.35 dark).
    struct Look {
        QColor disc;
        QColor ring;
        QColor shadow;
    };
    static Look look(const CLIKind& cli, const QColor& brand, bool dark);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    /// Paints the badge into `rect` (also used by menus and delegates).
    /// Returns whether the provider's art was drawn.
    static bool paint(QPainter& painter, const QRectF& rect, const CLIKind& cli, const QColor& brand, bool dark,
                      const Art& art);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CLIKind m_cli;
    double m_size;
    QColor m_brand;
    Art m_art;
    bool m_drewArt = false;
};

} // namespace tolvane
