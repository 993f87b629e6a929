// Reading a picked picture (bounded, upright, refused when it is none) and
// framing and writing the avatar; the crop view's sliders, preview and "Use
// avatar".
#include "TolvaneKit/components/rail/AccountAvatar.h"
#include "TolvaneKit/views/account/AvatarCropView.h"
#include "TolvaneKit/views/account/AvatarImageDecoder.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

/// A picture whose left half is red and right half blue, encoded as `format`.
QByteArray halvesPicture(QSize size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

/// The JPEG `bytes` with an EXIF block whose orientation is 6 (turn a quarter clockwise to show it).
QByteArray withTurnRecorded(const QByteArray& jpeg)
{
    const QByteArray exif = QByteArray::fromHex("ffe10022" "457869660000" "4d4d002a00000008" "0001" "011200030000000100060000" "00000000");
    return jpeg.left(2) + exif + jpeg.mid(2);
}

bool nearColour(QColor a, Qt::GlobalColor b)
{
    const QColor c(b);
    return std::abs(a.red() - c.red()) < 40 && std::abs(a.green() - c.green()) < 40 && std::abs(a.blue() - c.blue()) < 40;
}

TEST(AvatarImageDecoder, BoundsTheLongerSideAndKeepsSmallPictures)
{
    struct Case {
        QSize source;
        QSize decoded;
    };
    const Case cases[] = {{{2000, 1000}, {1024, 512}}, {{1000, 3000}, {341, 1024}}, {{100, 100}, {100, 100}}, {{1024, 7}, {1024, 7}}};
    for (const Case& c : cases) {
        const QImage image = AvatarImageDecoder::decode(halvesPicture(c.source, "png"));
        EXPECT_EQ(image.size(), c.decoded) << c.source.width() << "x" << c.source.height();
    }
}

TEST(AvatarImageDecoder, AppliesTheRecordedRotation)
{
    const QByteArray rotated = withTurnRecorded(halvesPicture({40, 20}, "jpeg"));
    // The file itself is stored wide; only its orientation says "turn it".
    QByteArray copy = rotated;
    QBuffer probe(&copy);
    probe.open(QIODevice::ReadOnly);
    QImageReader stored(&probe);
    stored.setAutoTransform(false);
    ASSERT_EQ(stored.read().size(), QSize(40, 20));
    const QImage upright = AvatarImageDecoder::decode(rotated);
    ASSERT_EQ(upright.size(), QSize(20, 40));
    // Turned a quarter clockwise, the left (red) half is on top.
    EXPECT_TRUE(nearColour(upright.pixelColor(10, 5), Qt::red));
    EXPECT_TRUE(nearColour(upright.pixelColor(10, 35), Qt::blue));
    // A large turned photo is bounded on its upright longer side.
    EXPECT_EQ(AvatarImageDecoder::decode(withTurnRecorded(halvesPicture({2000, 1000}, "jpeg"))).size(), QSize(512, 1024));
}

TEST(AvatarImageDecoder, RefusesWhatIsNoPictureOrTooLarge)
{
    QByteArray huge(25 * 1024 * 1024, '\0');
    huge.replace(0, 8, QByteArray::fromHex("89504e470d0a1a0a"));
    const QByteArray cases[] = {QByteArray("just some words, not a picture\n"), QByteArray(), huge,
                                halvesPicture({10, 10}, "png").left(30)};
    for (const QByteArray& bytes : cases) {
        try {
            AvatarImageDecoder::decode(bytes);
            ADD_FAILURE() << "decoded " << bytes.size() << " bytes";
        } catch (const AvatarCropError& e) {
            EXPECT_EQ(e.description(), "Could not read that photo.");
        }
    }
    EXPECT_THROW(test::runTask(AvatarImageDecoder::decodeAsync(QByteArray("text"))), AvatarCropError);
}

TEST(AvatarCropSquare, ZoomAndPositionsMoveTheKeptSquare)
{
    struct Case {
        QSize picture;
        double zoom, horizontal, vertical;
        QRectF square;
    };
    const Case cases[] = {
        {{1024, 512}, 1, 0.5, 0.5, {256, 0, 512, 512}},  // the largest centred square
        {{1024, 512}, 1, 0, 1, {0, 0, 512, 512}},        // the left half; vertical changes nothing
        {{1024, 512}, 1, 1, 0, {512, 0, 512, 512}},      // the right half
        {{1024, 512}, 4, 0, 0, {0, 0, 128, 128}},
        {{1024, 512}, 4, 1, 1, {896, 384, 128, 128}},    // both sliders move it
        {{300, 300}, 1, 0, 1, {0, 0, 300, 300}},         // a square at zoom 1: the whole picture
        {{300, 300}, 9, -1, 2, {0, 225, 75, 75}},        // out-of-range values are held to their bounds
    };
    for (const Case& c : cases)
        EXPECT_EQ(AvatarImageDecoder::cropSquare(c.picture, c.zoom, c.horizontal, c.vertical), c.square)
            << c.zoom << " " << c.horizontal << " " << c.vertical;
}

TEST(AvatarCropPng, IsA256SquarePngDataAddressOfTheKeptSquare)
{
    const QImage small = AvatarImageDecoder::decode(halvesPicture({100, 100}, "png"));
    const QString url = test::runTask(AvatarImageDecoder::croppedDataURLAsync(small, QRectF(0, 0, 50, 50)));
    ASSERT_TRUE(url.startsWith("data:image/png;base64,"));
    AccountProfile profile;
    profile.avatarDataURL = url;
    const std::optional<QByteArray> bytes = profile.avatarData(); // strict Base64
    ASSERT_TRUE(bytes);
    const QImage png = QImage::fromData(*bytes, "png");
    EXPECT_EQ(png.size(), QSize(256, 256));
    EXPECT_TRUE(nearColour(png.pixelColor(128, 128), Qt::red)); // only the left (red) quarter was kept
    EXPECT_THROW(AvatarImageDecoder::croppedDataURL(small, QRectF(500, 500, 10, 10)), AvatarCropError);
}

TEST(AvatarCropView, SlidersFrameThePreviewAndUseHandsOverThePng)
{
    const QImage picture = AvatarImageDecoder::decode(halvesPicture({2000, 1000}, "png"));
    auto received = std::make_shared<QStringList>();
    AvatarCropView view(picture, [received](QString url) -> QCoro::Task<void> {
        received->append(url);
        co_return;
    });
    EXPECT_EQ(view.windowTitle(), "Crop your avatar");
    EXPECT_EQ(view.square(), QRectF(256, 0, 512, 512));
    view.setFrame(1, 1, 0);
    EXPECT_EQ(view.square(), QRectF(512, 0, 512, 512));
    // The preview shows exactly the kept square: the right (blue) half.
    const QImage shown = view.preview()->grab().toImage();
    EXPECT_TRUE(nearColour(shown.pixelColor(shown.width() / 2, shown.height() / 2), Qt::blue));

    view.show();
    view.useButton()->click();
    EXPECT_FALSE(view.useButton()->isEnabled()); // while the crop and the save run
    ASSERT_TRUE(test::waitUntil([&] { return !received->isEmpty(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !view.isVisible(); }));
    EXPECT_EQ(view.result(), QDialog::Accepted);
    const QImage used = QImage::fromData(QByteArray::fromBase64(received->first().mid(22).toLatin1()), "png");
    EXPECT_EQ(used.size(), QSize(256, 256));
    EXPECT_TRUE(nearColour(used.pixelColor(128, 128), Qt::blue));
    EXPECT_TRUE(view.errorText().isEmpty());
}

TEST(AccountAvatarPicture, OnlyAReadablePngIsDrawnAndEachAddressIsDecodedOnce)
{
    const QImage picture = AvatarImageDecoder::decode(halvesPicture({64, 64}, "png"));
    const QString png = AvatarImageDecoder::croppedDataURL(picture, QRectF(0, 0, 64, 64));
    QByteArray jpeg = halvesPicture({64, 64}, "jpeg");
    struct Case {
        const char* name;
        QString url;
        bool picture;
    };
    const Case cases[] = {
        {"png", png, true},
        {"jpeg address", QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64()), false},
        {"broken Base64", png.left(png.size() - 3) + QStringLiteral("*=="), false},
        {"png address of jpeg bytes", QStringLiteral("data:image/png;base64,") + QString::fromLatin1(jpeg.toBase64()), false},
    };
    for (const Case& c : cases) {
        AccountProfile profile{"owner", "Ada Lovelace", std::nullopt, c.url, std::nullopt, std::nullopt, 1};
        AccountAvatar avatar(profile, 40);
        EXPECT_EQ(avatar.showsPicture(), c.picture) << c.name;
    }
    AccountProfile profile{"owner", "Ada", std::nullopt, png, std::nullopt, std::nullopt, 1};
    AccountAvatar avatar(profile, 40);
    const int decoded = AccountAvatar::decodeCount();
    for (int i = 0; i < 5; ++i) {
        profile.revision = i + 2; // a newer profile with the same picture
        avatar.setProfile(profile);
        avatar.repaint();
    }
    AccountAvatar another(profile, 88);
    EXPECT_TRUE(another.showsPicture());
    EXPECT_EQ(AccountAvatar::decodeCount(), decoded);
}

} // namespace
