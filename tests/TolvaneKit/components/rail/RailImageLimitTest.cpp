// Decoding a rail icon or an account picture leaves the image reader's
// allocation limit alone: it is one for the whole process, and an attachment's
// large photo decoded later must not meet an icon's limit.
#include "TolvaneKit/components/rail/AccountAvatar.h"
#include "TolvaneKit/components/rail/RailCLIIconLoader.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

namespace tolvane {
namespace {

QByteArray railLimitPng(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(RailImageLimits, IconsAndAvatarsLeaveTheProcessWideLimitAlone)
{
    const int before = QImageReader::allocationLimit();
    const QByteArray png = railLimitPng(32);
    EXPECT_TRUE(RailCLIIconLoader::decode(png));
    EXPECT_TRUE(AccountAvatar::decodeDataURL(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())));
    EXPECT_EQ(QImageReader::allocationLimit(), before);
    EXPECT_FALSE(RailCLIIconLoader::decode(railLimitPng(RailCLIIconLoader::maxPixelSide + 1))) << "the side bound holds";
}

} // namespace
} // namespace tolvane
