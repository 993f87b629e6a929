/*
 * Checks how attachment names are made and how private copies are laid out and removed under the
 * temporary directory. A stored or picked name is reduced to a usable one whose extension agrees
 * with its MIME type, or is dropped when it looks generated. The copy tests point TMPDIR at a
 * fresh folder before their first write, so what they create goes away with the test. Each copy
 * gets a folder of its own inside a shared area, and removal takes that folder while its
 * neighbours and the area stay.
 */
#include "TolvaneKit/models/attachments/AttachmentTempFolders.h"
#include "TolvaneKit/models/attachments/PhotoAttachmentNaming.h"
#include "TolvaneKit/models/attachments/PickedVideoFile.h"
#include "TolvaneKit/models/attachments/SessionAttachmentExport.h"
#include "TolvaneKit/models/attachments/SessionAttachmentPreviewTempFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

/// Points the system temporary directory at a fresh folder for one test.
class ExportTempRoot {
public:
    // m_dir is built before this body runs, so the fresh folder itself is created under the
    // previous temporary directory, and the old value is read before it is overwritten.
    ExportTempRoot()
        : m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", m_dir.path().toUtf8());
    }
    // Runs before the members are destroyed, so TMPDIR no longer names the folder when m_dir
    // deletes it with everything in it.
    ~ExportTempRoot() { qputenv("TMPDIR", m_old); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

QFileDevice::Permissions ownerOnlyDir()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
}

QFileDevice::Permissions permissionBits(const QString& path)
{
    const QFileDevice::Permissions all = QFileInfo(path).permissions();
    // The "user" bits repeat the owner's for the current account; compare the owner, group and other bits only.
    return all & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

} // namespace

TEST(SessionAttachmentExport, FileNamesAreSafeAndTakeTheirExtensionFromTheType)
{
    const QString docx = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    // The last path component is kept, for both kinds of slash, and its last extension gives way
    // to the one for the type. In "My Report (final)" the space and each parenthesis turn into one
    // underscore, which gives My_Report__final_. A leading dot does not start an extension, so
    // .env becomes .env.txt. A type with parameters ends as .bin, and 150 letters are cut to 100
    // before .png is added.
    const struct {
        QString name;
        QString mime;
        QString expected;
    } cases[] = {
        {"report.PDF", "application/pdf", "report.pdf"},
        {"", "application/octet-stream", "attachment.bin"},
        {"C:\\Users\\me\\My Report (final).docx", docx, "My_Report__final_.docx"},
        {"../../secret/keys.txt", "text/plain", "keys.txt"},
        {"notes", "text/plain; charset=utf-8", "notes.bin"},
        {"photo.png", "IMAGE/JPEG", "photo.jpg"},
        {"folder/", "image/png", "attachment.png"},
        {"résumé v2.final.txt", "text/csv", "résumé_v2.final.csv"},
        {"a:b*c?.zip", "application/zip", "a_b_c_.zip"},
        {".env", "text/plain", ".env.txt"},
        {QString(150, QLatin1Char('x')), "image/png", QString(100, QLatin1Char('x')) + ".png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString name = SessionAttachmentExport::fileName(c.name, c.mime);
        EXPECT_EQ(name, c.expected);
        EXPECT_FALSE(name.contains('/'));
        EXPECT_FALSE(name.contains('\\'));
    }
}

TEST(SessionAttachmentExport, CheckedBytesMustBeTheRecordedSizeWithinTheLimit)
{
    using Code = SessionAttachmentBytesError::Code;
    const QByteArray three("abc");
    EXPECT_EQ(SessionAttachmentExport::checked(three, 3), three);
    EXPECT_EQ(SessionAttachmentExport::checked(QByteArray(), 0), QByteArray());
    // 26,214,401 is one byte above 25 × 1024 × 1024. A negative size is refused even though the
    // data is empty, and every refusal reports the same code, corrupt.
    const struct {
        const char* name;
        QByteArray data;
        qint64 size;
    } refused[] = {
        {"one byte short", three, 4},
        {"one byte long", three, 2},
        {"negative size", QByteArray(), -1},
        {"declared over the limit", QByteArray(), 26'214'401},
        {"empty data for a non-empty record", QByteArray(), 1},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            SessionAttachmentExport::checked(c.data, c.size);
            // Reached when nothing was thrown; the failure is recorded without ending the loop, so
            // the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const SessionAttachmentBytesError& e) {
            EXPECT_EQ(e.code(), Code::corrupt);
        }
    }
}

TEST(SessionAttachmentPreviewTempFile, CopiesArePrivateAndOnlyTheirOwnFolderIsRemoved)
{
    // Has to come before the first call that works out root(), or the copies would land in the
    // real temporary directory.
    ExportTempRoot temp;
    QString error;
    const std::optional<QString> copy =
        SessionAttachmentPreviewTempFile::write("%PDF-1.4", QStringLiteral("../Quarter report.PDF"), "application/pdf", &error);
    ASSERT_TRUE(copy) << error.toStdString();
    EXPECT_EQ(QFileInfo(*copy).fileName(), QStringLiteral("Quarter_report.pdf"));
    const QString folder = QFileInfo(*copy).absolutePath();
    EXPECT_EQ(QFileInfo(folder).absolutePath(), SessionAttachmentPreviewTempFile::root());
    EXPECT_TRUE(SessionAttachmentPreviewTempFile::root().startsWith(temp.path()));
    EXPECT_EQ(permissionBits(folder), ownerOnlyDir());
    EXPECT_EQ(permissionBits(SessionAttachmentPreviewTempFile::root()), ownerOnlyDir());
    EXPECT_EQ(permissionBits(*copy), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A file directly in the preview folder, and one elsewhere, stay.
    const QString loose = SessionAttachmentPreviewTempFile::root() + "/loose.txt";
    const QString outside = temp.path() + "/outside/keep.txt";
    QDir().mkpath(temp.path() + "/outside");
    for (const QString& path : {loose, outside}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The parent folder of loose is the root itself, so deleting the parent would wipe every
    // preview.
    SessionAttachmentPreviewTempFile::remove(loose);
    SessionAttachmentPreviewTempFile::remove(outside);
    // Begins with the root's path as text, yet the ".." leads to a sibling folder, so a plain
    // prefix test would not be enough to turn it away.
    SessionAttachmentPreviewTempFile::remove(SessionAttachmentPreviewTempFile::root() + "/../x/file");
    EXPECT_TRUE(QFile::exists(loose));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFileInfo(SessionAttachmentPreviewTempFile::root()).isDir());

    SessionAttachmentPreviewTempFile::remove(*copy);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo(SessionAttachmentPreviewTempFile::root()).isDir());
}

TEST(PhotoAttachmentNaming, PickedNamesFollowTheTypeAndHideGeneratedNames)
{
    // A name that already fits the type stays as it is, so both .jpeg and .jpg pass for
    // image/jpeg, while photo.png becomes photo.jpeg. A UUID anywhere in the name, in capitals or
    // small letters, yields no name at all. Unlike in fileName(), spaces are kept.
    const struct {
        std::optional<QString> fileName;
        QString mime;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("photo.jpeg"), "image/jpeg", QStringLiteral("photo.jpeg")},
        {QStringLiteral("photo.jpg"), "image/jpeg", QStringLiteral("photo.jpg")},
        {QStringLiteral("photo.png"), "image/jpeg", QStringLiteral("photo.jpeg")},
        {QStringLiteral("picture"), "image/png", QStringLiteral("picture.png")},
        {QStringLiteral("Screenshot 2024-05-01 at 10.00.00.png"), "image/png",
         QStringLiteral("Screenshot 2024-05-01 at 10.00.00.png")},
        {QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301.heic"), "image/jpeg", std::nullopt},
        {QStringLiteral("IMG_3f2504e0-4f89-11d3-9a0c-0305e82c3301_edit.png"), "image/png", std::nullopt},
        {QStringLiteral("aGVsbG8gd29ybGQ=.png"), "image/png", std::nullopt},
        {QStringLiteral(".png"), "image/png", QStringLiteral(".png.png")},
        {QStringLiteral(""), "image/png", std::nullopt},
        {std::nullopt, "image/png", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName.value_or("(none)").toStdString());
        EXPECT_EQ(PhotoAttachmentNaming::originalName(c.fileName, c.mime), c.expected);
    }
    // Conversion writes .jpg whatever the old extension was, even .jpeg, and a generated name
    // still yields nothing.
    EXPECT_EQ(PhotoAttachmentNaming::convertedJpegName(QStringLiteral("IMG_0042.HEIC")), QStringLiteral("IMG_0042.jpg"));
    EXPECT_EQ(PhotoAttachmentNaming::convertedJpegName(QStringLiteral("IMG_0042.jpeg")), QStringLiteral("IMG_0042.jpg"));
    EXPECT_EQ(PhotoAttachmentNaming::convertedJpegName(QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301.heic")),
              std::nullopt);
}

TEST(PhotoAttachmentNaming, OnlyTheWordScreenshotMarksAScreenshot)
{
    // The whole comment must be the one word, after trimming blanks and ignoring case; further
    // words or a space inside it make the answer false.
    const struct {
        std::optional<QString> comment;
        bool screenshot;
    } cases[] = {
        {QStringLiteral("Screenshot"), true},
        {QStringLiteral(" screenshot "), true},
        {QStringLiteral("\tSCREENSHOT\n"), true},
        {QStringLiteral("Screenshot taken"), false},
        {QStringLiteral("Screen shot"), false},
        {QStringLiteral(""), false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment.value_or("(none)").toStdString());
        EXPECT_EQ(PhotoAttachmentNaming::isScreenshotComment(c.comment), c.screenshot);
    }
}

TEST(PickedVideoFile, VideoTypesAndPickCopiesThatRemoveTheirOwnFolder)
{
    // One video type in the list is enough, in capitals or small letters; an empty list is no
    // video.
    EXPECT_FALSE(PickedVideoFile::isVideo({}));
    EXPECT_TRUE(PickedVideoFile::isVideo({"image/png", "video/quicktime"}));
    EXPECT_TRUE(PickedVideoFile::isVideo({"VIDEO/MP4"}));
    EXPECT_FALSE(PickedVideoFile::isVideo({"image/heic", "application/octet-stream"}));

    ExportTempRoot temp;
    const QString source = temp.path() + "/clip.mov";
    {
        // The block ends the life of f, which closes it, so all 1000 bytes are written out before
        // importCopy() reads the source.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'v'));
    }
    QString error;
    const std::optional<PickedVideoFile> first = PickedVideoFile::importCopy(source, &error);
    const std::optional<PickedVideoFile> second = PickedVideoFile::importCopy(source, &error);
    ASSERT_TRUE(first && second) << error.toStdString();
    EXPECT_EQ(QFileInfo(first->path()).fileName(), QStringLiteral("clip.mov"));
    // Importing one source twice must give two separate copies, since first->remove() below
    // deletes a whole folder and second has to survive it.
    EXPECT_NE(first->path(), second->path());
    const QString folder = QFileInfo(first->path()).absolutePath();
    EXPECT_EQ(QFileInfo(QFileInfo(folder).absolutePath()).fileName(), QStringLiteral("PickedVideos"));
    EXPECT_EQ(permissionBits(folder), ownerOnlyDir());
    EXPECT_EQ(permissionBits(first->path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    first->remove();
    first->remove(); // harmless
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFile::exists(second->path()));
    EXPECT_TRUE(QFile::exists(source));
    second->remove();
    // An empty area shows that the folders went too, not just the files in them.
    EXPECT_TRUE(QDir(AttachmentTempFolders::area(AttachmentTempFolders::pickedVideos)).isEmpty());

    // A missing source must return nothing and leave no empty folder behind in the area.
    EXPECT_FALSE(PickedVideoFile::importCopy(temp.path() + "/missing.mov", &error));
    EXPECT_TRUE(QDir(AttachmentTempFolders::area(AttachmentTempFolders::pickedVideos)).isEmpty());
}
