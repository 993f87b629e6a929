// Picked photos as the desktop reads them: HEIC converted to JPEG, the EXIF
// user comment telling screenshots, names by the picture's own type, and
// picked videos that go through their own pick folder.
#include "TolvaneKit/models/attachments/AttachmentTempFolders.h"
#include "TolvaneKit/stores/attachments/SessionVideoCompressor.h"
#include "TolvaneMac/attachments/MacPhotoPicks.h"
#include "TolvaneMac/attachments/PhotoFileFormats.h"
#include "tests/TolvaneMac/attachments/PhotoFixtures.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>


#include <gtest/gtest.h>


using namespace tolvane;

using namespace tolvane::test;

// Each case pairs the bytes and file name of a pick with the input it should become. The type
// follows the bytes and the kind follows the EXIF comment; the file name decides neither.
TEST(PhotoPickInputs, PicksBecomeInputsWithTheirNameTypeAndKind)
{
    const QImage picture = picksPicture();
    const QByteArray heic = picksHeic(picture);
    // Stops here without an encoder, since empty bytes would make the HEIC cases fail for an
    // unrelated reason.
    ASSERT_FALSE(heic.isEmpty()) << "libheif could not encode HEVC";
    const QByteArray jpeg = picksEncoded(picture, "JPEG");
    const QByteArray png = picksEncoded(picture, "PNG");
    const struct {
        const char* name;
        QByteArray data;
        std::optional<QString> fileName;
        std::optional<QString> expectedName;
        QString mime;
        SessionAttachmentKind kind;
        // False for the converted HEIC cases, whose new bytes cannot be known beforehand.
        bool sameBytes;
    } cases[] = {
        {"a HEIC photo", heic, QStringLiteral("IMG_0042.HEIC"), QStringLiteral("IMG_0042.jpg"), "image/jpeg",
         SessionAttachmentKind::photo, false},
        {"a HEIC photo named by a UUID", heic, QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301.heic"), std::nullopt,
         "image/jpeg", SessionAttachmentKind::photo, false},
        {"a HEIC screenshot", picksHeic(picture, QStringLiteral("Screenshot")), QStringLiteral("IMG_0043.heic"),
         QStringLiteral("IMG_0043.jpg"), "image/jpeg", SessionAttachmentKind::screenshot, false},
        {"a marked PNG", picksPngWithComment(picture, "Screenshot"), QStringLiteral("Screenshot 2024-05-01 at 10.00.00.png"),
         QStringLiteral("Screenshot 2024-05-01 at 10.00.00.png"), "image/png", SessionAttachmentKind::screenshot, true},
        {"a comment in lower case with blanks", picksPngWithComment(picture, " screenshot "), QStringLiteral("shot.png"),
         QStringLiteral("shot.png"), "image/png", SessionAttachmentKind::screenshot, true},
        {"a comment that says more", picksPngWithComment(picture, "Screenshot taken"), QStringLiteral("shot.png"),
         QStringLiteral("shot.png"), "image/png", SessionAttachmentKind::photo, true},
        {"a screenshot's name alone", png, QStringLiteral("Screenshot 2024-05-02.png"), QStringLiteral("Screenshot 2024-05-02.png"),
         "image/png", SessionAttachmentKind::photo, true},
        {"a marked JPEG", picksJpegWithComment(picture, "SCREENSHOT"), QStringLiteral("capture.jpg"),
         QStringLiteral("capture.jpg"), "image/jpeg", SessionAttachmentKind::screenshot, true},
        {"a JPEG named .png", jpeg, QStringLiteral("photo.png"), QStringLiteral("photo.jpeg"), "image/jpeg",
         SessionAttachmentKind::photo, true},
        {"a PNG without extension", png, QStringLiteral("picture"), QStringLiteral("picture.png"), "image/png",
         SessionAttachmentKind::photo, true},
    };
    // The cases pin these rules. A comment counts when it is the word alone, whatever its case or
    // outer blanks: " screenshot " does, "Screenshot taken" does not. A name that is a UUID is
    // dropped. An extension that does not fit the bytes is replaced, so a JPEG called photo.png
    // becomes photo.jpeg, while converted HEIC gets .jpg and a fitting .jpg stays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SessionAttachmentInput input = PhotoAttachmentNaming::input(c.data, c.fileName);
        EXPECT_EQ(input.name, c.expectedName);
        EXPECT_EQ(input.mime, c.mime);
        EXPECT_EQ(input.kind, c.kind);
        // A picture that needs no conversion must pass through byte for byte, which also keeps its
        // EXIF data.
        if (c.sameBytes) {
            EXPECT_EQ(input.data, c.data);
        } else {
            // The conversion is a JPEG of the same picture.
            EXPECT_TRUE(input.data.startsWith("\xff\xd8"));
            EXPECT_EQ(QImage::fromData(input.data).size(), picture.size());
        }
    }
    // A try block instead of EXPECT_THROW, because the message is checked too: it has to name the
    // picked file.
    try {
        PhotoAttachmentNaming::input("no picture here", QStringLiteral("notes.png"));
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "The file “notes.png” could not be read because it is not in the correct format.");
    }
    // A HEIC file whose picture data is cut off fails the same way.
    EXPECT_THROW(PhotoAttachmentNaming::input(heic.left(heic.size() / 2), QStringLiteral("cut.heic")), std::runtime_error);
}

// Replaces the encoding steps with counters, so the test needs no real encoder and a single call
// to either would show.
TEST(MacPhotoPicks, AVideoWithinTheLimitGoesThroughItsPickFolderUnchanged)
{
    QTemporaryDir dir;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    // Puts the pick folder checked below in this test's own directory. The setting holds for the
    // whole process, so the old value goes back at the end.
    qputenv("TMPDIR", dir.path().toUtf8());
    const QString clip = dir.filePath("clip.mp4");
    {
        // The inner scope closes the file, and so flushes it, before it is read. The content is
        // filler, so the MP4 type expected below cannot come from the bytes.
        QFile f(clip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(10 * 1024, 'v'));
    }
    int encodes = 0;
    SessionVideoCompressorSteps steps;
    steps.exporter = [&](const QString&, const QString&, const VideoCancelFlag&) { ++encodes; };
    steps.capped = [&](const QString&, qint64, const QString&, const VideoCancelFlag&) { ++encodes; };
    // A fixed length stands in for probing the clip, which the filler would not survive.
    steps.duration = [](const QString&) { return 1.0; };
    const AttachmentResult result = MacPhotoPicks::resultOf(clip, steps);
    ASSERT_TRUE(std::holds_alternative<SessionAttachmentInput>(result));
    const auto& input = std::get<SessionAttachmentInput>(result);
    EXPECT_EQ(input.name, QStringLiteral("clip.mp4"));
    EXPECT_EQ(input.mime, "video/mp4");
    EXPECT_EQ(input.data.size(), 10 * 1024);
    // At 10 KiB the clip is within the limit, so neither encoder may have run.
    EXPECT_EQ(encodes, 0);
    // The copy in the pick folder must already be gone when resultOf returns.
    EXPECT_TRUE(QDir(AttachmentTempFolders::area(AttachmentTempFolders::pickedVideos)).isEmpty());
    // A video that cannot be read reports its own text.
    const AttachmentResult missing = MacPhotoPicks::resultOf(dir.filePath("gone.mov"), steps);
    ASSERT_TRUE(std::holds_alternative<QString>(missing));
    EXPECT_TRUE(std::get<QString>(missing).startsWith("Could not read gone.mov"));
    qputenv("TMPDIR", oldTemp);
}
