/*
 * Checks the path from a chat message to a picture and to its link menu. A widget is rendered to
 * an image in a forced colour scheme, and that image is encoded as PNG and read back. The other
 * tests take the parts around it: the suggested file name, the painted outline, the menu items
 * built from a list of links, and the clipboard. The menu tests trigger real actions and look at
 * what the callbacks recorded. The clipboard test uses the application's own clipboard, so each
 * copy there replaces what the one before it left.
 */
#include "TolvaneKit/components/ChatBubbleImageRenderer.h"
#include "TolvaneKit/components/ChatBubbleOutline.h"
#include "TolvaneKit/components/ChatMessageLinkMenu.h"
#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <memory>

using namespace tolvane;

namespace {

std::unique_ptr<QLabel> bubble(const QString& text)
{
    auto label = std::make_unique<QLabel>(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The application has to be light at the start: a dark pixel in the image then proves that the
// scheme came from the argument and not from the current appearance.
TEST(ChatBubbleImage, ScaleAndForcedScheme)
{
    ASSERT_FALSE(Appearance::instance()->isDark());
    auto label = bubble(QStringLiteral("A short reply"));
    // A scale of 0 is drawn as scale 1: the width is 680 here, and scale 2 gives 2 × 680 = 1360.
    const auto one = ChatBubbleImageRenderer::render(label.get(), ColorScheme::dark, 0);
    ASSERT_TRUE(one);
    // The label is still owned by the unique_ptr, so rendering must hand it back without a parent.
    // A parent left behind could delete it a second time.
    EXPECT_EQ(label->parent(), nullptr);
    EXPECT_EQ(one->width(), 680);
    EXPECT_GE(one->height(), 2 * 16);
    EXPECT_FALSE(one->hasAlphaChannel());
    const QColor dark = DesignQtPalette::palette(ColorScheme::dark).color(QPalette::Window);
    // Pixel (2, 2) lies in the margin around the bubble, so it shows the window background and no
    // text.
    EXPECT_EQ(one->pixelColor(2, 2).rgb(), dark.rgb());

    const auto two = ChatBubbleImageRenderer::render(label.get(), ColorScheme::dark, 2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->width(), 1360);
    EXPECT_EQ(two->height(), one->height() * 2);

    const auto light = ChatBubbleImageRenderer::render(label.get(), ColorScheme::light, 1);
    ASSERT_TRUE(light);
    EXPECT_NE(light->pixelColor(2, 2).rgb(), dark.rgb());

    const auto png = ChatBubbleImageRenderer::pngData(*two);
    ASSERT_TRUE(png);
    // The hex escape ends at P, which is not a hex digit, so the literal is the byte 0x89 followed
    // by the letters PNG.
    EXPECT_TRUE(png->startsWith("\x89PNG"));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(*png, "PNG"));
    EXPECT_EQ(decoded.size(), two->size());
}

// The limit applies to the scaled height. 20,000 rows pass at scale 1, while scale 2 needs at
// least 40,000 and gives no image. The failed call must also leave the widget without a parent,
// and a null widget gives no image either.
TEST(ChatBubbleImage, TallerThanTheRasterLimitGivesNoImage)
{
    auto tall = std::make_unique<QWidget>();
    tall->setFixedHeight(20'000);
    EXPECT_TRUE(ChatBubbleImageRenderer::render(tall.get(), ColorScheme::light, 1));
    EXPECT_FALSE(ChatBubbleImageRenderer::render(tall.get(), ColorScheme::light, 2));
    EXPECT_EQ(tall->parent(), nullptr);
    EXPECT_STREQ(ChatBubbleImageRenderer::failureText, "Could not make the image.");
    EXPECT_FALSE(ChatBubbleImageRenderer::render(nullptr, ColorScheme::light, 1));
}

TEST(ChatBubbleImage, SuggestedFileName)
{
    // Local time keeps the expected name the same in each time zone. The 30 seconds are dropped,
    // and the time is written 14.07 because a colon is not allowed in Windows file names.
    const QDateTime at(QDate(2026, 3, 9), QTime(14, 7, 30), Qt::LocalTime);
    EXPECT_EQ(ChatBubbleImageRenderer::suggestedFileName(at), QStringLiteral("Tolvane message 2026-03-09 14.07.png"));
}

TEST(ChatBubbleOutline, PaintsFillInsideTheShape)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, 40, 40), 8, 8);
    ChatBubbleOutline::paint(painter, shape, ColorScheme::light);
    // Ending the painter finishes the drawing before the pixels are read.
    painter.end();
    EXPECT_GT(image.pixelColor(20, 20).alpha(), 0);
    // The corner pixel's centre is about 10.6 from the arc's centre at (8, 8), more than the
    // radius of 8, so it must stay transparent.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // The edge carries the stroke colour over the fill.
    EXPECT_NE(image.pixelColor(20, 0).rgba(), image.pixelColor(20, 20).rgba());
    EXPECT_EQ(ChatBubbleOutline::link.resolve(ColorScheme::dark), QColor(0xFF, 0xD8, 0x3D));
}

TEST(ChatMessageLinkMenu, ItemsByLinkCount)
{
    const ChatMessageLink withURL{"https://ex.com", "ex.com", QUrl("https://ex.com")};
    const ChatMessageLink noURL{"log in", "log in", std::nullopt};
    // The callbacks hold these lists by reference. They are declared before the menus, so they
    // outlive the actions that write to them.
    QList<QString> copied;
    QList<QString> opened;
    auto copy = [&](const ChatMessageLink& l) { copied << l.copyText; };
    auto open = [&](const ChatMessageLink& l) { opened << l.copyText; };

    QMenu none;
    ChatMessageLinkMenuItems::addTo(&none, {}, copy, open);
    EXPECT_TRUE(none.actions().isEmpty());

    QMenu one;
    ChatMessageLinkMenuItems::addTo(&one, {withURL}, copy, open);
    ASSERT_EQ(one.actions().size(), 2);
    EXPECT_EQ(one.actions()[0]->text(), QStringLiteral("Copy link"));
    EXPECT_EQ(one.actions()[1]->text(), QStringLiteral("Open link"));
    one.actions()[1]->trigger();
    EXPECT_EQ(opened, QList<QString>({"https://ex.com"}));

    QMenu bare;
    ChatMessageLinkMenuItems::addTo(&bare, {noURL}, copy, open);
    ASSERT_EQ(bare.actions().size(), 1);
    bare.actions()[0]->trigger();
    EXPECT_EQ(copied, QList<QString>({"log in"}));

    QMenu several;
    // With more than one link the menu gets a single entry with a submenu. Its items show the
    // second field, here "x", but copy the first, "/x".
    ChatMessageLinkMenuItems::addTo(&several, {withURL, noURL, {"/x", "x", std::nullopt}}, copy, open);
    ASSERT_EQ(several.actions().size(), 1);
    QMenu* sub = several.actions()[0]->menu();
    ASSERT_TRUE(sub);
    EXPECT_EQ(several.actions()[0]->text(), QStringLiteral("Copy link"));
    ASSERT_EQ(sub->actions().size(), 3);
    EXPECT_EQ(sub->actions()[2]->text(), QStringLiteral("x"));
    sub->actions()[2]->trigger();
    EXPECT_EQ(copied.last(), QStringLiteral("/x"));
}

TEST(ChatMessageLinkMenu, ClipboardWritesTextAndURL)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(ChatLinkClipboard::copy({"https://ex.com/a", "ex.com/a", QUrl("https://ex.com/a")}));
    EXPECT_EQ(clipboard->text(), QStringLiteral("https://ex.com/a"));
    EXPECT_EQ(clipboard->mimeData()->urls(), QList<QUrl>({QUrl("https://ex.com/a")}));
    ASSERT_TRUE(ChatLinkClipboard::copy({"log in", "log in", std::nullopt}));
    EXPECT_EQ(clipboard->text(), QStringLiteral("log in"));
    // Copying a link without a URL must also clear the URL of the copy before it, or a paste could
    // still deliver the old address.
    EXPECT_FALSE(clipboard->mimeData()->hasUrls());
}
