// The application style's extension arrows: made by the base style only when
// first drawn, then the same picture the base style gives, in the direction
// the asking widget had; every other standard icon comes straight from the
// base style.
#include "TolvaneMac/app/DeferredIconStyle.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QWidget>

using namespace tolvane;

namespace {

/// The default style, counting the standard icons asked of it.
class CountingIconStyle final : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the style it is given. Naming Fusion keeps the pictures
    // independent of the platform's own style.
    CountingIconStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        ++asked;
        return QProxyStyle::standardIcon(which, option, widget);
    }
    // Mutable because standardIcon is const. Calls qualified with QProxyStyle:: bypass the
    // override and leave the count alone.
    mutable int asked = 0;
};

// Asking for the pixmap is what makes a deferred icon fetch its picture. One size and one pixel
// format let two results be compared with ==.
QImage deferredIconPicture(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(DeferredIconEngine, MakesTheIconOnceWhenFirstDrawnAndCopiesShareIt)
{
    int made = 0;
    QPixmap red(8, 8);
    red.fill(Qt::red);
    // The QIcon below takes ownership of the engine; this pointer is valid only while that icon or
    // its copy lives.
    auto* engine = new DeferredIconEngine([&made, red] {
        ++made;
        return QIcon(red);
    });
    const QIcon icon(engine);
    const QIcon copy = icon;
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(made, 0) << "making and copying the icon reads nothing";
    const QImage picture = icon.pixmap(QSize(8, 8)).toImage();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(engine->made());
    EXPECT_EQ(picture.pixelColor(4, 4), QColor(Qt::red));
    QImage canvas(8, 8, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        // Painted through the copy: if it held an unmade engine of its own, the count would reach
        // 2.
        copy.paint(&painter, canvas.rect());
    }
    EXPECT_EQ(canvas.pixelColor(4, 4), QColor(Qt::red));
    // The source picture is 8 by 8 and icons are not scaled up, so asking for 32 by 32 still gives
    // 8 by 8.
    EXPECT_EQ(icon.actualSize(QSize(32, 32)), QSize(8, 8));
    // clone() hands a new engine to its caller, who must delete it.
    std::unique_ptr<QIconEngine> cloned(engine->clone());
    EXPECT_EQ(cloned->pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off).toImage().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(made, 1) << "painting, measuring and clones use the icon made once";
}

struct DeferredArrowCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    QStyle::StandardPixmap which;
    bool withOption;
    // Travels in the style option, so it has no effect when withOption is false and a null option
    // is passed.
    Qt::LayoutDirection direction;
};

class DeferredIconStyleArrows : public ::testing::TestWithParam<DeferredArrowCase> {};

TEST_P(DeferredIconStyleArrows, ReadsThePictureOnlyWhenDrawnAndDrawsTheBaseStylesArrow)
{
    const DeferredArrowCase c = GetParam();
    auto* counting = new CountingIconStyle;
    DeferredIconStyle style(counting);
    QWidget bar;
    QStyleOption given;
    given.direction = c.direction;
    const QStyleOption* option = c.withOption ? &given : nullptr;
    // As the menu bar's extension button asks, while the bar is being made.
    const QIcon arrow = style.standardIcon(c.which, option, &bar);
    EXPECT_FALSE(arrow.isNull());
    EXPECT_EQ(counting->asked, 0) << "making the button reads no picture";
    const QImage drawn = deferredIconPicture(arrow);
    EXPECT_EQ(counting->asked, 1);
    // The base style's own arrow, asked the same way.
    QStyleOption same;
    same.direction = c.direction;
    // The qualified call skips the counting override and gets the picture directly, as the
    // reference for the deferred one.
    const QImage expected = deferredIconPicture(counting->QProxyStyle::standardIcon(c.which, c.withOption ? &same : nullptr, &bar));
    // Two null images would compare equal, so an empty reference has to fail before the
    // comparison.
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(drawn, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arrows, DeferredIconStyleArrows,
    ::testing::Values(DeferredArrowCase{"HorizontalAsTheMenuBarAsks", QStyle::SP_ToolBarHorizontalExtensionButton, false, Qt::LeftToRight},
                      DeferredArrowCase{"HorizontalRightToLeft", QStyle::SP_ToolBarHorizontalExtensionButton, true, Qt::RightToLeft},
                      DeferredArrowCase{"VerticalLeftToRight", QStyle::SP_ToolBarVerticalExtensionButton, true, Qt::LeftToRight}),
    [](const ::testing::TestParamInfo<DeferredArrowCase>& info) { return std::string(info.param.name); });

TEST(DeferredIconStyle, OtherStandardIconsComeStraightFromTheBaseStyle)
{
    auto* counting = new CountingIconStyle;
    DeferredIconStyle style(counting);
    const QIcon close = style.standardIcon(QStyle::SP_DialogCloseButton);
    // Already 1 before anything is drawn, where an extension arrow would still stand at 0.
    EXPECT_EQ(counting->asked, 1);
    EXPECT_EQ(deferredIconPicture(close), deferredIconPicture(counting->QProxyStyle::standardIcon(QStyle::SP_DialogCloseButton)));
}

} // namespace
