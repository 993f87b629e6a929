// The "Select text" document (blocks inserted through a cursor, never HTML),
// the image sizing and owner attachment grid rules, and the image actions'
// clipboard, save and feedback behaviour.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/chat/ChatImageFitSize.h"
#include "TolvaneKit/views/chat/ChatImageActions.h"
#include "TolvaneKit/views/chat/MessageSelectionDocument.h"
#include "support/RunTask.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFragment>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

SessionMessageAttachment attachment(const QString& id, const QString& name, const QString& mime)
{
    SessionMessageAttachment a;
    a.attachmentId = id;
    a.name = name;
    a.mime = mime;
    return a;
}

// QTextCursor::charFormat() describes the character before the cursor, so the cursor goes one past
// the wanted index: position 0 is read with the cursor at 1. The document must have a character at
// that position. The const_cast is there because QTextCursor takes a non-const document; the
// helper itself just moves the cursor and reads.
QTextCharFormat formatAt(const QTextDocument& document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

QByteArray pngBytes()
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(ChatImageFitSize, DisplaySizeKeepsTheAspectAndNeverEnlarges)
{
    struct Case {
        QSizeF pixels;
        bool compact;
        QSizeF expected;
    };
    // The scale comes from whichever side exceeds its limit by more. 1000 x 500 is cut to a width
    // of 240, a factor of 0.24, which gives 120 in height; compact 300 x 600 is cut to a height of
    // 200, a third, which gives 100 in width. A size that already fits is unchanged, and a zero or
    // negative side gives an empty size.
    const Case cases[] = {
        {{0, 100}, false, {0, 0}},     {{100, 50}, true, {100, 50}},   {{1000, 500}, false, {240, 120}},
        {{300, 600}, true, {100, 200}}, {{400, 400}, true, {200, 200}}, {{-5, 10}, false, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatImageFitSize::displaySize(c.pixels, c.compact), c.expected) << c.pixels.width() << "x" << c.pixels.height();
}

TEST(OwnerAttachmentLayout, ImagesFormRowsOfThreeOrTwoAndOtherFilesFollowAsCards)
{
    QList<SessionMessageAttachment> five;
    for (const char* id : {"a", "b", "c", "d", "e"}) five.append(attachment(id, QString(id) + ".png", "image/png"));
    // Five images split as 3 + 2 in the regular layout and 2 + 2 + 1 in the compact one. A row's
    // id is the ids of its items joined with a bar, so it changes when the row's contents change.
    const auto regular = OwnerAttachmentLayout::layout(five, false);
    ASSERT_EQ(regular.rows.size(), 2);
    EXPECT_EQ(regular.rows[0].id, QStringLiteral("a|b|c"));
    EXPECT_EQ(regular.rows[1].items.size(), 2);
    EXPECT_EQ(regular.tileSize, 140);
    const auto compact = OwnerAttachmentLayout::layout(five, true);
    ASSERT_EQ(compact.rows.size(), 3);
    EXPECT_EQ(compact.rows[2].id, QStringLiteral("e"));
    EXPECT_EQ(compact.tileSize, 116);

    // Here the name has no extension, so the MIME type decides, whatever its case. In the next
    // check the type says nothing useful and the extension decides, again whatever its case. TIFF
    // is refused although its type begins with "image/".
    EXPECT_TRUE(OwnerAttachmentLayout::isImage(attachment("x", "shot", "IMAGE/PNG")));
    EXPECT_TRUE(OwnerAttachmentLayout::isImage(attachment("x", "IMG_1.HEIC", "application/octet-stream")));
    EXPECT_FALSE(OwnerAttachmentLayout::isImage(attachment("x", "scan.tiff", "image/tiff")));
    // The PDF stands between the two pictures, yet they still share one row: images are gathered
    // first and the other files listed apart, each group in its given order.
    const auto mixed = OwnerAttachmentLayout::layout(
        {attachment("p1", "a.jpg", "image/jpeg"), attachment("doc", "notes.pdf", "application/pdf"),
         attachment("p2", "b.gif", "image/gif")},
        false);
    ASSERT_EQ(mixed.rows.size(), 1);
    EXPECT_EQ(mixed.rows[0].id, QStringLiteral("p1|p2"));
    ASSERT_EQ(mixed.files.size(), 1);
    EXPECT_EQ(mixed.files[0].attachmentId, QStringLiteral("doc"));
    EXPECT_TRUE(OwnerAttachmentLayout::layout({}, false).rows.isEmpty());
}

TEST(OwnerAttachmentLayout, SaveNameIsOnlyTheLastPathComponent)
{
    // Both kinds of slash separate components, whatever the platform running the test. A name that
    // ends in a slash, is empty or is just ".." leaves no usable component and falls back to
    // "image".
    const std::pair<QString, QString> cases[] = {
        {"../../etc/cron.d/backup", "backup"}, {"C:\\Users\\me\\shot.png", "shot.png"}, {"/tmp/", "image"},
        {"..", "image"},                       {"", "image"},                            {"plain.png", "plain.png"},
    };
    for (const auto& [given, expected] : cases) EXPECT_EQ(OwnerAttachmentLayout::saveName(given), expected) << given.toStdString();
}

TEST(MessageSelectionDocument, BlocksBecomeStyledPiecesWithoutATrailingBreak)
{
    // One document serves the whole test, so each build also has to replace what the previous one
    // left; the block counts below would be too high otherwise.
    QTextDocument document;
    MessageSelectionDocument::build(document, QString(), 13, true);
    EXPECT_TRUE(document.toPlainText().isEmpty());

    MessageSelectionDocument::build(document, QStringLiteral("Just **one** paragraph."), 13, true);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Just one paragraph."));
    // "Just " fills positions 0 to 4, so position 5 is the first letter of the bold word once the
    // asterisks are gone.
    EXPECT_EQ(formatAt(document, 5).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(document, 0).fontWeight(), QFont::Normal);

    MessageSelectionDocument::build(document, QStringLiteral("# One\n\n## Two\n\n### Three"), 13, true);
    EXPECT_EQ(document.blockCount(), 3);
    EXPECT_DOUBLE_EQ(formatAt(document, document.findBlockByNumber(0).position()).fontPointSize(), 17);
    EXPECT_DOUBLE_EQ(formatAt(document, document.findBlockByNumber(1).position()).fontPointSize(), 15);
    EXPECT_DOUBLE_EQ(formatAt(document, document.findBlockByNumber(2).position()).fontPointSize(), 13);
    EXPECT_EQ(formatAt(document, document.findBlockByNumber(1).position()).fontWeight(), QFont::Bold);

    // The blank lines next to the fences are dropped, while the break between the two code lines
    // stays. toPlainText() writes a newline for a block end and for a line separator alike, so the
    // block count is what tells them apart.
    MessageSelectionDocument::build(document, QStringLiteral("```\n\nline one\nline two\n\n```"), 20, true);
    const QString code = document.toPlainText();
    EXPECT_EQ(code, QStringLiteral("line one\nline two"));
    EXPECT_EQ(document.blockCount(), 1); // inner breaks stay inside the one code block
    // The build was given 20, yet code comes out at 13 points, so the size of code does not simply
    // follow that argument.
    EXPECT_DOUBLE_EQ(formatAt(document, 0).fontPointSize(), 13);
    EXPECT_TRUE(formatAt(document, 0).background().style() != Qt::NoBrush);

    // An ordered item keeps the number it was written with, a dash turns into a bullet sign, and a
    // tab parts either marker from its text.
    MessageSelectionDocument::build(document, QStringLiteral("3. third\n- bullet"), 13, true);
    EXPECT_TRUE(document.toPlainText().startsWith(QStringLiteral("3.\tthird")));
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("\u2022\tbullet")));
    EXPECT_DOUBLE_EQ(document.firstBlock().blockFormat().leftMargin(), 18);
}

TEST(MessageSelectionDocument, QuotesGetBarsAndSecondaryTextWhileLinksKeepTheirColour)
{
    // The same inks are passed to the build and compared with afterwards, so the checks hold
    // whatever the default colours are.
    MessageSelectionDocument::Inks inks;
    QTextDocument document;
    MessageSelectionDocument::build(document, QStringLiteral("> see https://example.com/a now"), 13, true, inks);
    const QString text = document.toPlainText();
    ASSERT_TRUE(text.startsWith(QStringLiteral("\u258E see ")));
    // Index 0 is the bar and 1 the space after it, so 3 falls inside the quoted word "see".
    EXPECT_EQ(formatAt(document, 3).foreground().color(), inks.secondary);
    const int link = text.indexOf(QStringLiteral("https"));
    ASSERT_GT(link, 0);
    EXPECT_TRUE(formatAt(document, link).isAnchor());
    EXPECT_EQ(formatAt(document, link).foreground().color(), inks.link);
    EXPECT_DOUBLE_EQ(document.firstBlock().blockFormat().leftMargin(), 12);

    MessageSelectionDocument::build(document, QStringLiteral("> > inner"), 13, true, inks);
    EXPECT_TRUE(document.toPlainText().startsWith(QStringLiteral("\u258E \u258E inner")));
    // Each quote level adds one bar and 12 to the left margin: 12 for one level, 24 for two.
    EXPECT_DOUBLE_EQ(document.firstBlock().blockFormat().leftMargin(), 24);

    // Markup in a message stays text: nothing is read as HTML.
    MessageSelectionDocument::build(document, QStringLiteral("<img src=\"http://x/y.png\"> and <b>bold</b>"), 13, false, inks);
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("<img src=")));
    EXPECT_TRUE(document.allFormats().size() > 0);
}

class ImageActions : public ::testing::Test {
protected:
    // Each call replaces the fixture's previous actions object, so a pointer returned earlier must
    // not be used after the next call.
    ChatImageActions* make(std::function<QCoro::Task<QByteArray>()> data, std::optional<QImage> image = std::nullopt)
    {
        ChatImageActions::Inputs inputs;
        inputs.name = QStringLiteral("uploads/2026/../screens/board.png");
        inputs.image = std::move(image);
        inputs.reply = ReplyTarget::withSnippet("image", "Claude Code", "board.png");
        inputs.originalData = std::move(data);
        inputs.onError = [this](const QString& text) { errors.append(text); };
        ChatImageActions::Environment environment;
        environment.clock = &clock;
        environment.replyHandler = [this](const ReplyTarget& target) { replies.append(target); };
        // The callback reads savePath when it is asked, so a test can change the answer after
        // make(). An empty optional stands for a cancelled dialog.
        environment.savePath = [this](const QString& proposed) {
            proposals.append(proposed);
            return savePath;
        };
        actions = std::make_unique<ChatImageActions>(std::move(inputs), std::move(environment));
        return actions.get();
    }
    // The coroutine reads data from the closure and not from its own frame, so the std::function
    // holding the closure has to live until the task has finished.
    static std::function<QCoro::Task<QByteArray>()> bytes(QByteArray data)
    {
        return [data]() -> QCoro::Task<QByteArray> { co_return data; };
    }

    ManualClock clock;
    QStringList errors;
    QStringList proposals;
    QList<ReplyTarget> replies;
    std::optional<QString> savePath;
    // Declared last and so destroyed first, while the clock and the lists its callbacks write to
    // still exist.
    std::unique_ptr<ChatImageActions> actions;
};

TEST_F(ImageActions, CopyPutsThePictureOnTheClipboardAndCopiedClearsAfterTwoSeconds)
{
    ChatImageActions* row = make(bytes(pngBytes()));
    // Emptied first, so that a picture left by another test cannot satisfy the size check.
    QGuiApplication::clipboard()->clear();
    test::runTask(row->copy());
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(8, 4));
    EXPECT_EQ(row->feedback(), QStringLiteral("Copied"));
    EXPECT_EQ(row->findChild<QWidget*>("image-copy")->property("symbol").toString(), QStringLiteral("checkmark"));
    // The second copy at 1500 ms restarts the two seconds. At 3000 ms the first copy's end, 2000,
    // has passed and the text is still there; it goes at 3500.
    clock.advance(1500);
    test::runTask(row->copy());
    clock.advance(1500);
    EXPECT_EQ(row->feedback(), QStringLiteral("Copied"));
    clock.advance(500);
    EXPECT_EQ(row->feedback(), std::nullopt);
    EXPECT_TRUE(errors.isEmpty());
    // Reply hands over the image's target.
    row->findChild<QPushButton*>("image-reply")->click();
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0].role, QStringLiteral("image"));
}

TEST_F(ImageActions, BytesThatAreNoPictureFailUnlessADecodedImageStandsIn)
{
    ChatImageActions* row = make(bytes("not an image"));
    test::runTask(row->copy());
    EXPECT_EQ(errors, QStringList{"Could not copy the image."});
    // A failure has to end the busy state as well, and it leaves no feedback behind.
    EXPECT_FALSE(row->busy());
    EXPECT_EQ(row->feedback(), std::nullopt);

    QImage given(3, 3, QImage::Format_RGB32);
    given.fill(Qt::blue);
    errors.clear();
    row = make(bytes("not an image"), given);
    test::runTask(row->copy());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(3, 3));

    // A failing provider.
    errors.clear();
    // The co_return is not reached, but it makes the lambda a coroutine: the exception is then
    // kept in the task and comes out when that is awaited, not when the provider is called.
    row = make([]() -> QCoro::Task<QByteArray> {
        throw std::runtime_error("gone");
        co_return QByteArray();
    });
    test::runTask(row->save());
    EXPECT_EQ(errors, QStringList{"Could not save the image."});
    // The bytes are fetched before a path is asked for, so a failed fetch never opens the save
    // dialog.
    EXPECT_TRUE(proposals.isEmpty());
}

TEST_F(ImageActions, SaveWritesTheOriginalBytesUnderTheLastComponentOfTheServersName)
{
    QTemporaryDir folder;
    const QByteArray original = pngBytes();
    ChatImageActions* row = make(bytes(original));
    // Cancelled: nothing written, nothing reported.
    test::runTask(row->save());
    // The proposal is cut from "uploads/2026/../screens/board.png" and is made even though the
    // dialog is then cancelled.
    ASSERT_EQ(proposals, QStringList{"board.png"});
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(row->feedback(), std::nullopt);

    savePath = folder.filePath(QStringLiteral("kept.png"));
    test::runTask(row->save());
    QFile file(*savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte: the file holds what the provider gave, not a newly encoded picture.
    EXPECT_EQ(file.readAll(), original);
    EXPECT_EQ(row->feedback(), QStringLiteral("Image saved."));

    // A write that cannot happen reports the failure sentence.
    savePath = folder.filePath(QStringLiteral("missing/folder/x.png"));
    test::runTask(row->save());
    // Exactly one entry, so the cancelled save and the successful one added no error of their own.
    EXPECT_EQ(errors, QStringList{"Could not save the image."});

    // The menu: Copy, Reply, Save image.
    std::unique_ptr<QMenu> menu(row->makeMenu());
    QStringList titles;
    // Titles are gathered in menu order, so the comparison fixes the order as well as the wording.
    for (QAction* action : menu->actions()) titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{"Copy", "Reply", "Save image"}));
}

} // namespace
