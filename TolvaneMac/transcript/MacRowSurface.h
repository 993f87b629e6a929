#pragma once
// Paints a rounded surface behind its children: the owner's outline, the
// CLI's control background, a chip's fill or an error's red wash. A surface
// larger than its corners is drawn from a small picture of the same shape
// (corners and edges copied, the inside filled): what an antialiased
// rounded rectangle of the bubble's size costs to draw is spent once per
// look and colour, not on every paint. Its colours are resolved once per
// colour scheme (resolving walks the widget's ancestors). Main thread.

#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;

namespace tolvane {

class MacRowSurface final : public QWidget {
public:
    enum class Look { owner, cli, chip, capsule, error };
    MacRowSurface(Look look, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// Corners of radius 12 at most, their antialiasing and the outline fit in this.
    static constexpr int patchMargin = 14;

    struct Colours {
        QColor fill;
        QColor stroke;
    };
    /// Pixel rows or columns of one colour, offsets within the margin.
    struct Run {
        int from = 0;
        int length = 0;
        QColor colour;
    };
    struct Patch {
        QImage image;
        QList<Run> top, bottom, left, right;
        QColor inside;
    };

    const Colours& resolvedColours();
    QColor fillColour() const;
    static void draw(QPainter& p, const QRectF& area, Look look, const QColor& fill, const QColor& stroke);
    /// Runs of equal colours along one edge's cross-section (transparent ones left out).
    static QList<Run> edgeRuns(const QImage& image, int firstOffset, bool rows);
    static const Patch& cachedPatch(Look look, const QColor& fill, const QColor& stroke);

    Look m_look;
    std::optional<Colours> m_colours;
};

} // namespace tolvane
