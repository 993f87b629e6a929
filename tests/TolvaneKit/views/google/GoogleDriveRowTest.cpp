// The Drive picker's rows: thumbnails fetched straight from their links
// without the server's cookie (a refused or failed link keeps the symbol),
// the tint and trailing marks, and a long folder painting only its visible rows.
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/rail/RailCLIIconLoader.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/google/GoogleDrivePickerStore.h"
#include "TolvaneKit/views/google/GoogleDriveFileRow.h"

#include "tests/TolvaneKit/stores/google/GoogleDrivePickerFixture.h"

#include <QtGui/QPainter>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

using namespace tolvane;
using namespace tolvane::test;

namespace {

class GoogleDriveRows : public GoogleDrivePickerFixture {
protected:
    /// Paints row `row` of `model` into an image and answers the colour just inside the tile's corner.
    QColor tileCorner(GoogleDriveFileModel& model, GoogleDriveFileRow& delegate, int row)
    {
        QImage image(400, 66, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 400, 66);
        option.state = QStyle::State_Enabled;
        delegate.paint(&p, option, model.index(row));
        p.end();
        // The tile starts 12 points inside the card, which starts 16 in.
        return image.pixelColor(16 + 12 + 6, 29 - 19 + 6);
    }
};

} // namespace

TEST_F(GoogleDriveRows, ThumbnailsComeWithoutCredentialsAndFailuresKeepTheSymbol)
{
    openConnected();
    URLSession session;
    RailCLIIconLoader loader(&session);
    GoogleDriveFileModel model(picker.get());
    GoogleDriveFileRow delegate(&model, &loader);
    const int imageRow = model.rowOf(QStringLiteral("img-dashboard"));
    ASSERT_GE(imageRow, 0);
    const std::optional<QUrl> link = GoogleDriveFileRow::thumbnailURL(model.file(imageRow));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->host(), "localhost"); // another host than the server's

    const QColor tile = RedesignPalette::surface3.resolve(static_cast<QWidget*>(nullptr));
    EXPECT_EQ(tileCorner(model, delegate, imageRow), tile); // the symbol while it loads
    ASSERT_TRUE(waitUntil([&] { return loader.state(*link) == RailCLIIconLoader::State::loaded; }));
    EXPECT_NE(tileCorner(model, delegate, imageRow), tile);
    const auto fetched = server().requestsTo(QStringLiteral("/demo/google/drive/thumbnail"));
    ASSERT_EQ(fetched.size(), 1);
    EXPECT_FALSE(fetched.first().hasHeader("Cookie"));
    EXPECT_FALSE(fetched.first().hasHeader("Authorization"));

    // A 2 MiB body and a body that is no image fail, once each, and are not asked again.
    for (const char* answer : {"big", "not-image"}) {
        scriptGoogle(QStringLiteral("thumbnail"), QString::fromLatin1(answer));
        QUrl other = *link;
        other.setQuery(other.query() + QStringLiteral("&v=") + QString::fromLatin1(answer));
        EXPECT_FALSE(loader.image(other));
        ASSERT_TRUE(waitUntil([&] { return loader.state(other) == RailCLIIconLoader::State::failed; })) << answer;
        const auto asked = server().requestsTo(QStringLiteral("/demo/google/drive/thumbnail")).size();
        EXPECT_FALSE(loader.image(other));
        QCoreApplication::processEvents();
        EXPECT_EQ(server().requestsTo(QStringLiteral("/demo/google/drive/thumbnail")).size(), asked);
    }

    // Links that are never fetched: plain http off the loopback, a folder's, one that does not parse.
    EXPECT_FALSE(GoogleDriveFileRow::thumbnailURL(
        GoogleDriveFile::make("a", "a.png", "image/png", 10, std::nullopt, QStringLiteral("http://thumbs.example.com/a.png"))));
    EXPECT_FALSE(GoogleDriveFileRow::thumbnailURL(GoogleDriveFile::make(
        "f", "Folder", GoogleDriveFile::folderMimeType, std::nullopt, std::nullopt, QStringLiteral("https://thumbs.example.com/f.png"))));
    EXPECT_FALSE(GoogleDriveFileRow::thumbnailURL(
        GoogleDriveFile::make("b", "b.png", "image/png", 10, std::nullopt, QStringLiteral("https://exa mple.com/%zz"))));
    EXPECT_TRUE(GoogleDriveFileRow::thumbnailURL(
        GoogleDriveFile::make("c", "c.png", "image/png", 10, std::nullopt, QStringLiteral("HTTPS://thumbs.example.com/c.png"))));
}

TEST_F(GoogleDriveRows, TintsFollowTheKind)
{
    const QWidget* none = nullptr;
    EXPECT_EQ(GoogleDriveFileRow::iconTint(GoogleDriveFile::make("d", "d", GoogleDriveFile::folderMimeType), none),
              RedesignPalette::accent.resolve(none));
    EXPECT_EQ(GoogleDriveFileRow::iconTint(GoogleDriveFile::make("d", "d", GoogleDriveFile::docMimeType), none),
              QColor::fromRgbF(0.26f, 0.52f, 0.96f));
    EXPECT_EQ(GoogleDriveFileRow::iconTint(GoogleDriveFile::make("p", "p", "application/pdf"), none), QColor::fromRgbF(0.92f, 0.26f, 0.21f));
    EXPECT_EQ(GoogleDriveFileRow::iconTint(GoogleDriveFile::make("c", "c", "text/csv"), none), QColor::fromRgbF(0.2f, 0.66f, 0.33f));
    EXPECT_EQ(GoogleDriveFileRow::iconTint(GoogleDriveFile::make("t", "t", "text/plain"), none), RedesignPalette::text.resolve(none));
}

TEST_F(GoogleDriveRows, ALongFolderPaintsOnlyItsVisibleRows)
{
    openConnected();
    scriptGoogle(QStringLiteral("files"), QStringLiteral("many"));
    runTask(picker->loadFiles(true));
    ASSERT_EQ(picker->files().size(), 5000);
    QListView view;
    GoogleDriveFileModel model(picker.get());
    GoogleDriveFileRow delegate(&model, nullptr);
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.resize(600, 500);
    view.show();
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    const qint64 first = delegate.paintCount();
    const int perScreen = 500 / 66 + 2;
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 3 * perScreen); // a few paints of one screen, never the folder
    for (int i = 0; i < 10; ++i) {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 400);
        view.viewport()->repaint();
    }
    EXPECT_LE(delegate.paintCount() - first, 10 * 2 * perScreen);
    EXPECT_GT(view.indexAt(QPoint(10, 10)).row(), 50);
}
