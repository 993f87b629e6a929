// The drop indicator draws what an antialiased dot and bar draw: the bar's
// device rows cover exactly the bar at every scale, a row's colour is the
// accent over the background at the row's share, and the painted indicator
// matches the antialiased drawing over the list's background pixel for pixel
// (within a step of rounding), at its place in the list and nowhere else.
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelDropIndicator.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <cmath>
#include <cstdlib>

namespace tolvane {
namespace {

/// The bar (and the dot) as a painter with antialiasing draws them over
/// `background`, at `ratio` device pixels a point.
QImage dropIndicatorReference(int width, qreal ratio, const QColor& accent, bool withDot, const QColor& background = Qt::transparent)
{
    QImage image(QSize(width, HelperModelDropIndicator::height) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    const double mid = HelperModelDropIndicator::height / 2.0;
    if (withDot) p.drawEllipse(QRectF(0, mid - 3.5, 7, 7));
    p.drawRect(QRectF(HelperModelDropBar::dotWidth, mid - 1, width - HelperModelDropBar::dotWidth, 2));
    return image;
}

int dropIndicatorChannelGap(QRgb a, QRgb b)
{
    return std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

TEST(HelperModelDropBar, RowsCoverTheBarAsAntialiasingDoesAtEveryScale)
{
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        const QList<HelperModelDropBar::Row> rows = HelperModelDropBar::rows(ratio);
        ASSERT_FALSE(rows.isEmpty()) << ratio;
        double covered = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const HelperModelDropBar::Row& row = rows.at(i);
            EXPECT_GT(row.coverage, 0) << ratio;
            EXPECT_LE(row.coverage, 1) << ratio;
            EXPECT_DOUBLE_EQ(row.height * ratio, 1.0) << "one device row, at " << ratio;
            if (i > 0) {
                EXPECT_DOUBLE_EQ(row.top, rows.at(i - 1).top + rows.at(i - 1).height) << "no row skipped, at " << ratio;
            }
            covered += row.coverage;
        }
        EXPECT_NEAR(covered, HelperModelDropBar::thickness * ratio, 1e-9) << "the bar's whole thickness, at " << ratio;

        // Each row's share against the antialiased drawing's alpha in the bar's middle column.
        const QColor accent(0, 0, 0);
        const QImage reference = dropIndicatorReference(60, ratio, accent, false);
        const int column = reference.width() / 2;
        for (int y = 0; y < reference.height(); ++y) {
            double coverage = 0;
            for (const HelperModelDropBar::Row& row : rows)
                if (int(std::lround(row.top * ratio)) == y) coverage = row.coverage;
            EXPECT_NEAR(qAlpha(reference.pixel(column, y)), coverage * 255, 2) << "device row " << y << " at " << ratio;
        }
    }
    EXPECT_EQ(HelperModelDropBar::rows(0).size(), HelperModelDropBar::rows(1).size()) << "no ratio is taken as 1";
}

TEST(HelperModelDropBar, ABarRowIsTheAccentOverTheBackgroundAtItsShare)
{
    const QColor accent(200, 100, 0);
    const QColor background(250, 248, 244);
    struct Case {
        double coverage;
        QColor want;
    };
    const Case cases[] = {
        {1.0, accent},
        {0.5, QColor(225, 174, 122)},
        {0.0, background},
        {1.5, accent},      // a share is at most the whole row
        {-0.5, background}, // and at least none of it
    };
    for (const Case& c : cases) {
        const QColor got = HelperModelDropBar::barColour(accent, background, c.coverage);
        EXPECT_EQ(got.alpha(), 255) << c.coverage;
        EXPECT_LE(dropIndicatorChannelGap(got.rgba(), c.want.rgba()), 1) << c.coverage << " gave " << got.name().toStdString();
    }
    // Over a background that is not opaque the fill blends as it is drawn: the accent at its share.
    const QColor over = HelperModelDropBar::barColour(accent, QColor(0, 0, 0, 0), 0.5);
    EXPECT_EQ(over.rgb(), accent.rgb());
    EXPECT_NEAR(over.alpha(), 128, 1);
}

TEST(HelperModelDropBar, ThePaintedIndicatorIsTheAntialiasedDotAndBarAtItsPlace)
{
    QWidget list;
    list.resize(320, 120);
    HelperModelDropIndicator indicator(&list);
    const QRect place(0, 40, 320, HelperModelDropIndicator::height);
    indicator.place(place);
    ASSERT_TRUE(indicator.isVisible());
    const QColor background = list.palette().color(QPalette::Window);
    const QColor accent = FilterableLook::accent(&list);
    ASSERT_NE(background.rgb(), accent.rgb());

    // Painted over the list's background, as the list's gaps show it.
    const auto paintOnce = [&] {
        QImage image(list.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(background);
        QPainter p(&image);
        indicator.paint(p);
        p.end();
        return image;
    };
    const QImage painted = paintOnce();
    const QImage reference = dropIndicatorReference(place.width(), 1.0, accent, true, background);
    int worst = 0;
    QPoint worstAt;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            const QRgb want = place.contains(x, y) ? reference.pixel(x - place.x(), y - place.y()) : background.rgba();
            const int gap = dropIndicatorChannelGap(painted.pixel(x, y), want);
            if (gap > worst) {
                worst = gap;
                worstAt = QPoint(x, y);
            }
        }
    EXPECT_LE(worst, 2) << "at " << worstAt.x() << "," << worstAt.y();
    // The dot's centre and the bar's middle row are the accent itself; the bar's edge rows lie between.
    EXPECT_EQ(painted.pixelColor(3, place.y() + 4).rgb(), accent.rgb());
    EXPECT_EQ(painted.pixelColor(200, place.y() + 4).rgb(), accent.rgb());
    EXPECT_NE(painted.pixelColor(200, place.y() + 3).rgb(), background.rgb());
    EXPECT_NE(painted.pixelColor(200, place.y() + 3).rgb(), accent.rgb());
    EXPECT_EQ(paintOnce(), painted) << "drawn the same again from what the first paint worked out";

    // A new background colour is taken at the next paint.
    QPalette dark = list.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 34));
    list.setPalette(dark);
    const QImage onDark = [&] {
        QImage image(list.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(30, 30, 34));
        QPainter p(&image);
        indicator.paint(p);
        return image;
    }();
    const QImage darkReference = dropIndicatorReference(place.width(), 1.0, FilterableLook::accent(&list), true, QColor(30, 30, 34));
    EXPECT_LE(dropIndicatorChannelGap(onDark.pixel(200, place.y() + 3), darkReference.pixel(200, 3)), 2);

    // Hidden, it draws nothing.
    indicator.hide();
    list.setPalette(QPalette());
    EXPECT_EQ(paintOnce(), [&] {
        QImage empty(list.size(), QImage::Format_ARGB32_Premultiplied);
        empty.fill(background);
        return empty;
    }());
}

} // namespace
} // namespace tolvane
