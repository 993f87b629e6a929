// The composer under a chat over a real conversation store, draft workspace
// and attachment workspace, against the stand-in server: keys of the text
// field, the commit pause on a manual clock, paste, the slash palette and
// its catalog, the send paths (chat message, uploads, terminal) and sizes.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/conversation/SessionConversationOutbox.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/conversation/SessionUndoOutboxRegistry.h"
#include "TolvaneKit/stores/drafts/SessionDraftDiskStore.h"
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"
#include "TolvaneKit/views/dictation/ChatDictationButton.h"
#include "TolvaneMac/composer/ChatReplyBar.h"
#include "TolvaneMac/composer/ComposerCollapsedPill.h"
#include "TolvaneMac/composer/ComposerGrabHandle.h"
#include "TolvaneMac/composer/ComposerSendButton.h"
#include "TolvaneMac/composer/MacAttachmentComposer.h"
#include "TolvaneMac/composer/ComposerSpellHighlighter.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/composer/MacChatSlashPaletteView.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/MacComposerController.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/views/skills/SkillsPickerSheet.h"
#include "homesim/HomeServer.h"
#include "homesim/demo/ComposerDemo.h"
#include "homesim/demo/ConversationDemo.h"
#include "homesim/demo/ConversationSendDemo.h"
#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"
#include "TolvaneMac/composer/ComposerCardFixture.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace tolvane;
using tolvane::homesim::SimRequest;
using tolvane::homesim::SimResponse;

using namespace tolvane::composertest;

namespace {

// Follows one text from the field to the draft and on to the server. The field changes at each
// key, the draft follows 300 ms after the last one, and a send does not wait for that pause.
TEST_F(ComposerCard, TypingCommitsAfterThePauseAndCtrlReturnFlushesThenSendsOnce)
{
    open();
    ASSERT_TRUE(catalogLoaded());
    EXPECT_TRUE(card->placeholderLabel()->isVisible());
    EXPECT_EQ(card->placeholderLabel()->text(), QStringLiteral("Message Claude Code"));
    EXPECT_FALSE(card->sendButton()->isEnabled());
    type(QStringLiteral("hel"));
    // The field runs ahead of the draft: placeholder gone and Send ready before the commit.
    EXPECT_EQ(drafts->text(), QString());
    EXPECT_FALSE(card->placeholderLabel()->isVisible());
    EXPECT_TRUE(card->sendButton()->isEnabled());
    clock.advance(299);
    EXPECT_EQ(drafts->text(), QString());
    type(QStringLiteral("lo")); // restarts the pause
    // 598 ms have now passed since "hel" but only 299 since "lo". Had the second typing not
    // restarted the pause, the draft would already hold text here.
    clock.advance(299);
    EXPECT_EQ(drafts->text(), QString());
    clock.advance(1);
    EXPECT_EQ(drafts->text(), QStringLiteral("hello"));
    EXPECT_FALSE(card->field()->hasPendingCommit());

    type(QStringLiteral(" there"));
    EXPECT_TRUE(card->field()->hasPendingCommit());
    // The clock is not moved after " there", so the send itself must commit the pending text.
    // Otherwise the message would be the old draft, "hello".
    key(Qt::Key_Return, Qt::ControlModifier);
    // Waits for the end of the send as well as for the post, because the draft and the outbox are
    // checked right after it.
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo(kSend).size() == 1 && !store->isSending(); }));
    EXPECT_EQ(lastSend().value("text").toString(), QStringLiteral("hello there"));
    EXPECT_TRUE(view()->toPlainText().isEmpty());
    EXPECT_TRUE(drafts->text().isEmpty());
    // Control+Return must be used up by the send; passed on to the editor, it would leave a line
    // feed in the emptied field.
    EXPECT_FALSE(view()->toPlainText().contains(QLatin1Char('\n')));
    snapshot(QStringLiteral("composer-after-send"));
    // The draft line: the draft's error in red, else its review note, which
    // goes with the delivered message out of the outbox: nothing to check.
    EXPECT_TRUE(drafts->outbox().isEmpty());
    EXPECT_FALSE(card->draftLine()->isVisible()) << card->draftLine()->text().toStdString();
    drafts->setError(QStringLiteral("The draft could not be saved."));
    ASSERT_TRUE(card->draftLine()->isVisible());
    EXPECT_EQ(card->draftLine()->text(), QStringLiteral("The draft could not be saved."));
    EXPECT_TRUE(card->draftLine()->styleSheet().contains(QStringLiteral("#d93a2b")));
    // With the error cleared the line has nothing left to show and hides again.
    drafts->setError(std::nullopt);
    EXPECT_FALSE(card->draftLine()->isVisible());
    type(QStringLiteral("n"));
    clock.advance(300);
    EXPECT_FALSE(card->draftLine()->isVisible());
    // Emptied again by hand, the draft is a new one: no note comes back.
    key(Qt::Key_Backspace);
    clock.advance(300);
    EXPECT_TRUE(drafts->text().isEmpty());
    EXPECT_FALSE(card->draftLine()->isVisible());
    // Only one post went out.
    QTest::qWait(50);
    EXPECT_EQ(server().requestsTo(kSend).size(), 1);
}

TEST_F(ComposerCard, TheEditRulesReadTheTypedTextFromItsLines)
{
    // What the per-edit rules read from the editor's lines must be what they
    // would read from the whole text: empty, blank, ends in a slash word.
    open();
    struct Case {
        QString text;
        SlashCommandPalette::TextSummary expected;
    };
    // The three flags are empty, blank, and ends in a slash word. Three spaces are blank but not
    // empty. A slash word must begin the text or follow white space, so "a/b" is none, and it must
    // reach the end, so "/cl " is none either. U+00A0, U+3000 and U+2028 count as white space
    // here.
    const Case cases[] = {
        {QString(), {true, true, false}},
        {QStringLiteral("   "), {false, true, false}},
        {QStringLiteral("\n \n\t"), {false, true, false}},
        {QStringLiteral(" \u3000\u00a0"), {false, true, false}},
        {QStringLiteral("hi"), {false, false, false}},
        {QStringLiteral("/cl"), {false, false, true}},
        {QStringLiteral("  /cl"), {false, false, true}},
        {QStringLiteral("first line\n/cl"), {false, false, true}},
        {QStringLiteral("/cl "), {false, false, false}},
        {QStringLiteral("/cl\n"), {false, false, false}},
        {QStringLiteral("a/b"), {false, false, false}},
        {QStringLiteral("x\u00a0/cl"), {false, false, true}},
        {QStringLiteral("line\u2028/cl"), {false, false, true}},
        {QStringLiteral("\n\n/"), {false, false, true}},
        // Long lines, the characters that read differently far into them.
        {QString(37, QLatin1Char('a')) + QChar(0x00a0) + QString(17, QLatin1Char('b')) + QChar(0x2028) + QStringLiteral("/cl"),
         {false, false, true}},
        {QString(64, QChar(0x00a0)), {false, true, false}},
        {QString(40, QLatin1Char('x')) + QChar(0x2029) + QString(9, QChar(0x00e9)) + QChar(0x00a0) + QStringLiteral("y"),
         {false, false, false}},
    };
    for (const Case& c : cases) {
        view()->setPlainText(c.text);
        // toPlainText() gives U+00A0 as a plain space and U+2028 and U+2029 as line feeds. The
        // composer's own reader must make the same changes wherever they fall: in the first long
        // case they stand at index 37 and index 55.
        EXPECT_EQ(MacAttachmentComposer::plainText(*view()->document()), view()->toPlainText()) << c.text.toStdString();
        // Read without waiting for the commit pause, because the summary comes from the editor and
        // not from the draft.
        const SlashCommandPalette::TextSummary read = card->field()->summary();
        EXPECT_EQ(read, c.expected) << c.text.toStdString();
        // Ties the line-by-line reading to the one over the whole text: a rule changed in only one
        // of them fails here.
        EXPECT_EQ(read, SlashCommandPalette::summarize(view()->toPlainText())) << c.text.toStdString();
    }
}

TEST_F(ComposerCard, TheCaretReachesDictationWhenTypingIsCommittedOrDictationStarts)
{
    open();
    // The hint is static and outlives a test, so an earlier test's report is cleared first and
    // this test's own is cleared at the end.
    DictationCaretHint::reset();
    type(QStringLiteral("hello"));
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    // The caret moved after the last key and before the commit. The report must carry where it
    // stands now, 5 - 2 = 3, and not the 5 where typing stopped.
    clock.advance(300);
    ASSERT_EQ(drafts->text(), QStringLiteral("hello"));
    std::optional<DictationCaretHint::Selection> report = DictationCaretHint::lastReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text, QStringLiteral("hello"));
    EXPECT_EQ(report->location, 3);
    EXPECT_EQ(report->length, 0);

    // A tap on the microphone before the pause ends writes the typing and the caret first.
    auto* microphone = new ChatDictationButton(nullptr, ChatDictationButton::Binding{});
    card->setDictationControl(microphone);
    type(QStringLiteral("X"));
    EXPECT_EQ(drafts->text(), QStringLiteral("hello"));
    // The clock stays still, so this click alone brings the "X" into the draft. Dictation that
    // started without it would work on "hello" while the field shows "helXlo".
    microphone->click();
    EXPECT_EQ(drafts->text(), QStringLiteral("helXlo"));
    report = DictationCaretHint::lastReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text, QStringLiteral("helXlo"));
    // The "X" went in at 3, which leaves the caret after it at 4.
    EXPECT_EQ(report->location, 4);
    // capture() is given the current text and finds the matching report. It does not use the
    // report up: the second call still returns the caret.
    ASSERT_TRUE(DictationCaretHint::capture(QStringLiteral("helXlo")));
    EXPECT_EQ(DictationCaretHint::capture(QStringLiteral("helXlo"))->caret, 4);
    DictationCaretHint::reset();
}

TEST_F(ComposerCard, MisspeltWordsAreUnderlinedOnceTheCaretLeavesThem)
{
    open();
    // The view has no highlighter without a dictionary, so the test is skipped instead of failing
    // on such a machine.
    if (!view()->spellHighlighter()) GTEST_SKIP() << "no hunspell dictionary";
    // The underlined words of the first line.
    type(QStringLiteral("the helo"));
    EXPECT_EQ(underlinedWords(), QStringList()); // still being typed
    type(QStringLiteral(" wrld"));
    // The space moved the caret away from "helo", so that word is checked. "wrld" ends at the
    // caret and is left alone for now.
    EXPECT_EQ(underlinedWords(), QStringList({QStringLiteral("helo")}));
    // Home changes no text. The caret leaving "wrld" is enough to have it checked.
    key(Qt::Key_Home);
    EXPECT_EQ(underlinedWords(), QStringList({QStringLiteral("helo"), QStringLiteral("wrld")}));
    // Typing inside a line checks the words around the caret the same way.
    key(Qt::Key_End);
    key(Qt::Key_Return, Qt::ShiftModifier);
    type(QStringLiteral("fine words"));
    // underlinedWords() reads the first line only, so this shows that work on the second line
    // leaves the first line's underlines in place.
    EXPECT_EQ(underlinedWords(), QStringList({QStringLiteral("helo"), QStringLiteral("wrld")}));
    // Nothing is corrected.
    EXPECT_EQ(view()->toPlainText(), QStringLiteral("the helo wrld\nfine words"));
}

TEST_F(ComposerCard, ALineKeepsItsUnderlinesWithoutBeingLaidOutAgainWhileTypingGoesOn)
{
    open();
    ComposerSpellHighlighter* spell = view()->spellHighlighter();
    if (!spell) GTEST_SKIP() << "no hunspell dictionary";
    // The text ends with a space so that the caret touches no word and both misspellings are
    // already underlined when the count is taken.
    type(QStringLiteral("the helo wrld is "));
    ASSERT_EQ(underlinedWords(), QStringList({QStringLiteral("helo"), QStringLiteral("wrld")}));
    // Correct words typed after them change no underline: the line is not
    // marked for layout again (it was at every key before).
    const int marked = spell->linesMarked();
    type(QStringLiteral("fine and good "));
    // Fourteen keys were typed and the counter has not moved: a line is marked when its underlines
    // change, not when its text does.
    EXPECT_EQ(spell->linesMarked(), marked);
    EXPECT_EQ(underlinedWords(), QStringList({QStringLiteral("helo"), QStringLiteral("wrld")}));
    // A new misspelling, and text typed before the underlined words, move them.
    type(QStringLiteral("nott "));
    // Five keys but one marking, the one for the new underline that appears when the caret leaves
    // "nott".
    EXPECT_EQ(spell->linesMarked(), marked + 1);
    key(Qt::Key_Home);
    type(QStringLiteral("so "));
    key(Qt::Key_End);
    // "so " pushes every word three places to the right, "helo" from 4 to 7 for one. The words
    // read back whole, so the ranges moved along with the text.
    EXPECT_EQ(underlinedWords(), QStringList({QStringLiteral("helo"), QStringLiteral("wrld"), QStringLiteral("nott")}));
    // Fixing a word takes its underline away.
    view()->setPlainText(QStringLiteral("hello world"));
    EXPECT_EQ(underlinedWords(), QStringList());
}

TEST_F(ComposerCard, TheCardsShadowIsBlurredOnceAndStretchedToEverySize)
{
    open();
    QWidget* frame = card->cardFrame();
    EXPECT_FALSE(frame->graphicsEffect()) << "an effect would render and blur the card at every keystroke";
    QImage shot = card->grab().toImage();
    // The first grab paints the card and makes the one shadow image; from here the counter must
    // stay at 1.
    EXPECT_EQ(card->shadowRenders(), 1);
    // Below the card's bottom edge the shadow darkens what is behind it, and
    // fades further out.
    const QRect box = frame->geometry();
    const qreal ratio = shot.devicePixelRatio();
    // The grabbed image is in device pixels while the geometry is in points, so both coordinates
    // are multiplied by the ratio. At a ratio of 2, point (10, 5) is read at pixel (20, 10).
    const auto greyAt = [&](int x, int y) { return qGray(shot.pixel(QPoint(int(x * ratio), int(y * ratio)))); };
    const int middle = box.center().x();
    // A point at the top edge near the left corner serves as the background grey.
    const int background = greyAt(2, 0);
    EXPECT_LT(greyAt(middle, box.bottom() + 3), background);
    // A lower grey is darker. The shadow 3 points below the edge must be at least as dark as at 9
    // points.
    EXPECT_LE(greyAt(middle, box.bottom() + 3), greyAt(middle, box.bottom() + 9));

    // Typing repaints what it changes; the shadow is not blurred again.
    type(QStringLiteral("a few words"));
    QCoreApplication::processEvents();
    EXPECT_EQ(card->shadowRenders(), 1);
    shot = card->grab().toImage();
    EXPECT_EQ(card->shadowRenders(), 1);
    // open() made the card 640 by 320, so both the width and the height change here.
    card->resize(700, 360);
    QCoreApplication::processEvents();
    card->grab();
    EXPECT_EQ(card->shadowRenders(), 1) << "a new size stretches the same image";
}

TEST_F(ComposerCard, ReturnContinuesListsShiftReturnBreaksAndUndoIsOneStep)
{
    open();
    ASSERT_TRUE(catalogLoaded());
    c().setSlashCatalog(CommandCatalog::Result{}); // no palette rows: Return after a slash word stays a line feed
    struct KeyCase {
        const char* name;
        QString typed;
        Qt::KeyboardModifiers modifiers;
        QString expected;
    };
    // A ticked item is followed by an unticked one, and a number counts up and keeps its bracket:
    // "9)" gives "10)". A modifier with Return, or a slash word at the caret, gives a bare line
    // feed with no new marker.
    const QList<KeyCase> cases{
        {"checkbox", QStringLiteral("- [x] a"), Qt::NoModifier, QStringLiteral("- [x] a\n- [ ] ")},
        {"numbered", QStringLiteral("9) x"), Qt::NoModifier, QStringLiteral("9) x\n10) ")},
        {"shift return is plain", QStringLiteral("- a"), Qt::ShiftModifier, QStringLiteral("- a\n")},
        {"alt return is plain", QStringLiteral("- a"), Qt::AltModifier, QStringLiteral("- a\n")},
        {"plain text", QStringLiteral("hello"), Qt::NoModifier, QStringLiteral("hello\n")},
        {"slash word", QStringLiteral("- /cle"), Qt::NoModifier, QStringLiteral("- /cle\n")},
        {"emoji before the caret", QStringLiteral("- \U0001F600 x"), Qt::NoModifier, QStringLiteral("- \U0001F600 x\n- ")},
    };
    for (const KeyCase& k : cases) {
        view()->clear();
        // The text goes in as one insertion; the key under test is the Return that follows.
        view()->insertPlainText(k.typed);
        key(Qt::Key_Return, k.modifiers);
        EXPECT_EQ(view()->toPlainText(), k.expected) << k.name;
        // Positions count UTF-16 units, and the emoji takes two. In its case the caret must stand
        // at 9: six units for the first line, one for the line feed and two for the new marker.
        // Counting characters would leave it one short.
        EXPECT_EQ(view()->textCursor().position(), k.expected.size()) << k.name;
    }
    // A second Return on the empty item ends the list; one undo brings the marker back.
    view()->clear();
    type(QStringLiteral("- [x] a"));
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    // The second Return removes the empty marker instead of adding a line, so the text ends after
    // the first line feed.
    EXPECT_EQ(view()->toPlainText(), QStringLiteral("- [x] a\n"));
    view()->undo();
    EXPECT_EQ(view()->toPlainText(), QStringLiteral("- [x] a\n- [ ] "));
    clock.advance(300);
    // The undone text reaches the draft by the same pause as typed text.
    EXPECT_EQ(drafts->text(), QStringLiteral("- [x] a\n- [ ] "));
    // Return without Control was pressed throughout this test, and none of it may send.
    EXPECT_EQ(server().requestsTo(kSend).size(), 0);
}

TEST_F(ComposerCard, PastedImagesAndFilesBecomeUploadsAndTextStaysText)
{
    open();
    // The spy's count runs on over the whole test: 1 after the image, 2 after the file, and still
    // 2 after the mixed paste.
    QSignalSpy started(&c(), &MacComposerController::uploadsStarted);
    // A PNG on the clipboard: one upload, then sent with its id.
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto* clip = new QMimeData;
    clip->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(clip);
    EXPECT_TRUE(view()->canPaste());
    view()->paste();
    ASSERT_EQ(started.count(), 1);
    EXPECT_TRUE(view()->toPlainText().isEmpty());
    // A finished upload leaves uploads() and appears in attachments(). Both are checked, so that
    // the attachment has its id before the send.
    ASSERT_TRUE(test::waitUntil([&] { return attachments->attachments().size() == 1 && attachments->uploads().isEmpty(); }));
    EXPECT_EQ(server().requestsTo(kUpload).last().queryValue(QStringLiteral("mime")), QStringLiteral("image/png"));
    // Kept before the send, so that the id in the request can be compared with the one the upload
    // was given.
    const QString id = attachments->attachments().first().attachmentId;
    EXPECT_TRUE(card->sendButton()->isEnabled()); // nothing typed, something staged
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo(kSend).size() == 1; }));
    const QJsonArray ids = lastSend().value("attachmentIds").toArray();
    ASSERT_EQ(ids.size(), 1) << QJsonDocument(lastSend()).toJson().toStdString();
    EXPECT_EQ(ids.first().toString(), id);

    // A file URL with its name as text attaches the file.
    QFile file(dir.filePath("notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the notes");
    file.close();
    auto* fileClip = new QMimeData;
    fileClip->setUrls({QUrl::fromLocalFile(file.fileName())});
    fileClip->setText(QStringLiteral("notes.txt"));
    QGuiApplication::clipboard()->setMimeData(fileClip);
    view()->paste();
    ASSERT_EQ(started.count(), 2);
    // The signal's first argument is the list of uploads it started; the file's name must have
    // come along as the input's name.
    EXPECT_EQ(started.last().at(0).value<QList<std::shared_ptr<AttachmentUpload>>>().first()->input().name, QStringLiteral("notes.txt"));
    EXPECT_TRUE(view()->toPlainText().isEmpty());

    // An image with other text pastes the text.
    auto* mixed = new QMimeData;
    mixed->setData(QStringLiteral("image/png"), png);
    mixed->setText(QStringLiteral("caption text"));
    QGuiApplication::clipboard()->setMimeData(mixed);
    view()->paste();
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(view()->toPlainText(), QStringLiteral("caption text"));

    // A file over the limit is a failure, not an input.
    QFile big(dir.filePath("big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte more than 25 × 1024 × 1024 = 26,214,400. resize() gives the file its length without
    // any content being written.
    big.resize(26'214'401);
    big.close();
    QMimeData bigClip;
    bigClip.setUrls({QUrl::fromLocalFile(big.fileName())});
    // Called directly, without the clipboard or a view, so nothing is uploaded. Each result is
    // either a text that tells what went wrong or an input ready for upload.
    const QList<AttachmentInputResult> results = MacAttachmentTextView::attachmentInputs(bigClip);
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(std::holds_alternative<QString>(results.first()));
    // TIFF becomes PNG when the TIFF reader is installed.
    QMimeData tiffClip;
    QByteArray tiff;
    QBuffer tiffBuffer(&tiff);
    tiffBuffer.open(QIODevice::WriteOnly);
    // save() returns false when no TIFF plugin can write the format; the conversion is then left
    // unchecked.
    if (image.save(&tiffBuffer, "TIFF")) {
        tiffClip.setData(QStringLiteral("image/tiff"), tiff);
        const QList<AttachmentInputResult> converted = MacAttachmentTextView::attachmentInputs(tiffClip);
        ASSERT_EQ(converted.size(), 1);
        ASSERT_TRUE(std::holds_alternative<SessionAttachmentInput>(converted.first()));
        EXPECT_EQ(std::get<SessionAttachmentInput>(converted.first()).mime, QStringLiteral("image/png"));
        // The data must begin with the PNG signature. The type alone would also look right if the
        // TIFF bytes had merely been given a new label.
        EXPECT_TRUE(std::get<SessionAttachmentInput>(converted.first()).data.startsWith("\x89PNG"));
    }
}

TEST_F(ComposerCard, SlashPaletteListsCommandsAndReturnTakesTheTopRow)
{
    open();
    ASSERT_TRUE(catalogLoaded());
    type(QStringLiteral("/cl"));
    ASSERT_TRUE(card->palette()->isVisible());
    EXPECT_EQ(card->palette()->headerLabel()->text(), QStringLiteral("Claude Code commands"));
    const QList<QWidget*> rows = card->palette()->rowWidgets();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first()->accessibleName(), QStringLiteral("/clear"));
    EXPECT_TRUE(card->palette()->footerLabel()->text().endsWith(QStringLiteral(" · read from Claude Code")))
        << card->palette()->footerLabel()->text().toStdString();
    snapshot(QStringLiteral("composer-slash-palette"));
    // With the palette open a plain Return belongs to it: it takes the first row and puts no line
    // feed into the field.
    key(Qt::Key_Return);
    EXPECT_EQ(view()->toPlainText(), QStringLiteral("/clear"));
    // A pick is written to the draft at once, with no pause on the clock.
    EXPECT_EQ(drafts->text(), QStringLiteral("/clear"));
    // The palette closes although "/clear" is still a slash word at the end of the text.
    EXPECT_FALSE(card->palette()->isVisible());

    // Escape hides the palette for this text; a reply target goes with the next Escape.
    view()->clear();
    c().setReplyTarget(ReplyTarget::withText(QStringLiteral("user"), QStringLiteral("Claude"), QStringLiteral("earlier")));
    ASSERT_TRUE(card->replyBar()->isVisible());
    EXPECT_EQ(card->replyBar()->headingLabel()->text(), QStringLiteral("Replying to yourself"));
    type(QStringLiteral("/co"));
    ASSERT_TRUE(card->palette()->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(card->palette()->isVisible());
    // One Escape does one thing: the first closed the palette, and the reply target is still there
    // for the second.
    EXPECT_TRUE(c().replyTarget().has_value());
    key(Qt::Key_Escape);
    EXPECT_FALSE(c().replyTarget().has_value());
    // With the palette and the reply target both gone, the field has nothing left for Escape to
    // dismiss.
    EXPECT_FALSE(view()->escapeEnabled());

    // A picked row writes the name without a space.
    view()->clear();
    // The slash word may follow other text. The pick replaces that word alone and keeps "please "
    // before it.
    type(QStringLiteral("please /rev"));
    ASSERT_TRUE(card->palette()->isVisible());
    static_cast<QAbstractButton*>(card->palette()->rowWidgets().first())->click();
    EXPECT_EQ(view()->toPlainText(), QStringLiteral("please /review"));
}

TEST_F(ComposerCard, AnInteractiveSlashCommandGoesToTheTerminalOnly)
{
    open();
    ASSERT_TRUE(catalogLoaded());
    type(QStringLiteral("  /clear  "));
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return typed.size() == 1; }));
    // The blanks around the command are cut off and a carriage return is added, which enters the
    // command in the terminal.
    EXPECT_EQ(typed.first(), QStringLiteral("/clear\r"));
    EXPECT_TRUE(drafts->text().isEmpty());
    EXPECT_TRUE(view()->toPlainText().isEmpty());
    EXPECT_TRUE(drafts->outbox().isEmpty());
    // The terminal path leaves no trace in the draft's records: neither the outbox nor the
    // attempts know of this command.
    EXPECT_TRUE(drafts->attempts().isEmpty());
    EXPECT_FALSE(card->draftLine()->isVisible()); // nothing was recorded, so nothing to review
    QTest::qWait(50);
    EXPECT_EQ(server().requestsTo(kSend).size(), 0);

    // Not interactive, "/login", or more than one line: a chat message.
    for (const QString& text : {QStringLiteral("/help"), QStringLiteral("/login"), QStringLiteral("/clear\nrm -rf x")}) {
        // The text is set in the draft this time and the field follows it, so the send works on it
        // as on typed text.
        drafts->setText(text);
        // Counted anew in each round, since every one of the three texts adds a post.
        const qsizetype before = server().requestsTo(kSend).size();
        key(Qt::Key_Return, Qt::ControlModifier);
        ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo(kSend).size() == before + 1 && !store->isSending(); }))
            << text.toStdString();
        // Still the one command from above: none of these three texts may reach the terminal.
        EXPECT_EQ(typed.size(), 1) << text.toStdString();
    }
}

TEST_F(ComposerCard, WithoutTheCatalogTheBuiltInListShowsInRedAndASlowCatalogMeansAChatMessage)
{
    // Scripted before open(), which starts the catalog load.
    server().script("GET", kCommands, SimResponse::error(503, QStringLiteral("down")));
    open();
    ASSERT_TRUE(catalogLoaded());
    ASSERT_TRUE(std::holds_alternative<CommandCatalog::Fallback>(c().slashCatalog()->provenance));
    type(QStringLiteral("/"));
    ASSERT_TRUE(card->palette()->isVisible());
    const QString footer = card->palette()->footerLabel()->text();
    // The reason inside the brackets is left open; the check covers the text before and after it.
    EXPECT_TRUE(footer.startsWith(QStringLiteral("Couldn’t reach the server ("))) << footer.toStdString();
    EXPECT_TRUE(footer.endsWith(QStringLiteral(") — showing the app’s built-in list.")));
    EXPECT_TRUE(card->palette()->footerLabel()->styleSheet().contains(QStringLiteral("#d93a2b")));
    // The palette shows one row per name, so the built-in list is reduced to unique names before
    // the two are compared.
    EXPECT_EQ(card->palette()->rowWidgets().size(), CLICommand::uniqueByName(CommandCatalog::fallback(CLIKind(QStringLiteral("claude")))).size());
    snapshot(QStringLiteral("composer-slash-fallback"));

    // No catalog yet and a slow server: after 1.5 s the command goes as a chat message.
    c().setSlashCatalog(std::nullopt);
    // This catalog calls /clear interactive: had it arrived in time, the text would have gone to
    // the terminal. The delay of 3000 ms is twice the 1500 ms the send is ready to wait.
    SimResponse slow = SimResponse::json(QJsonObject{{"commands", QJsonArray{QJsonObject{{"name", "/clear"}, {"interactive", true}}}}});
    slow.withDelay(3000);
    server().script("GET", kCommands, slow);
    view()->clear();
    type(QStringLiteral("/clear"));
    key(Qt::Key_Return, Qt::ControlModifier);
    // The clock may move only once the send is asleep on it. Advanced too early, the time would
    // not count towards the wait and the message would come late.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0 && c().isRouting(); }));
    key(Qt::Key_Return, Qt::ControlModifier); // refused while the first is routing
    clock.advance(1499);
    QTest::qWait(20);
    EXPECT_EQ(server().requestsTo(kSend).size(), 0);
    // 1499 + 1 = 1500 ms: the wait ends exactly here, and not a millisecond before.
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo(kSend).size() == 1; }));
    EXPECT_EQ(lastSend().value("text").toString(), QStringLiteral("/clear"));
    EXPECT_TRUE(typed.isEmpty());
    QTest::qWait(50);
    // The second Control+Return during the wait must not have been queued up, so the count stays
    // at one.
    EXPECT_EQ(server().requestsTo(kSend).size(), 1);
}

TEST_F(ComposerCard, WithoutATerminalOrForOpenRouterSlashTextIsAMessageAndThePaletteStaysAway)
{
    // This open() does pass a terminal closure, so the missing palette is due to openrouter alone.
    open(QStringLiteral("openrouter"));
    type(QStringLiteral("/cl"));
    EXPECT_FALSE(card->palette()->isVisible());
    // The next open() replaces the workspaces this card's controller points into, so the card has
    // to go first.
    card.reset();
    open(QStringLiteral("claude"), false);
    ASSERT_TRUE(catalogLoaded());
    const qsizetype catalogReads = server().requestsTo(kCommands).size();
    type(QStringLiteral("/clear"));
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo(kSend).size() == 1; }));
    // With no terminal there is nothing to decide for a slash word, so the send does not read the
    // catalog again.
    EXPECT_EQ(server().requestsTo(kCommands).size(), catalogReads);
}

TEST_F(ComposerCard, SizesSnapAndASendReturnsToFit)
{
    open();
    ASSERT_TRUE(test::waitUntil([&] { return c().fitHeight() > 0; }));
    const double fit = c().fitHeight();
    EXPECT_EQ(c().composerSize(), ComposerSizeState::fit);
    EXPECT_FALSE(c().displayedCardHeight());
    // Measurement: whole points, only in fit at rest.
    c().reportCardHeight(120);
    // The stored height is 10 more than the reported one: 120 gives 130. A report of 120.4 changes
    // nothing, while 121 gives 131.
    EXPECT_EQ(c().fitHeight(), 130);
    c().reportCardHeight(120.4);
    EXPECT_EQ(c().fitHeight(), 130);
    c().reportCardHeight(121);
    EXPECT_EQ(c().fitHeight(), 131);
    c().setDragOffset(-5);
    c().reportCardHeight(200);
    // A report during a drag is ignored: the drag itself changes the card's height, and taking it
    // over would move the size the card returns to.
    EXPECT_EQ(c().fitHeight(), 131);
    c().setDragOffset(0);
    // 10 less than the first reading, so that with the added 10 the fit height is back where it
    // began.
    c().reportCardHeight(fit - 10);

    c().setExpandedEditorHeight(400);
    // A drag of 45 down, released slowly, collapses; the pill shows the first line.
    drafts->setText(QStringLiteral("first line\nsecond"));
    // The first argument is the distance, positive downwards, and the second the speed. Here the
    // distance alone decides.
    c().snap(45, 0);
    EXPECT_EQ(c().composerSize(), ComposerSizeState::collapsed);
    EXPECT_TRUE(card->pill()->isVisible());
    EXPECT_FALSE(card->cardFrame()->isVisible());
    EXPECT_EQ(card->pill()->previewText(), QStringLiteral("first line"));
    snapshot(QStringLiteral("composer-collapsed"));
    // Pulling the handle up shows the card growing out of the pill.
    c().setDragOffset(-10.5);
    EXPECT_TRUE(card->cardFrame()->isVisible());
    // The card's height follows the pull of 10.5 and comes out as 11 whole pixels.
    EXPECT_EQ(card->cardFrame()->height(), 11);
    c().setDragOffset(-10);
    EXPECT_TRUE(card->pill()->isVisible());
    QTest::mouseClick(card->pill(), Qt::LeftButton);
    EXPECT_EQ(c().composerSize(), ComposerSizeState::fit);
    // The click must clear the drag offset too, or the card in fit would still be moved by the
    // unfinished pull.
    EXPECT_EQ(c().dragOffset(), 0);
    // A flick up expands: the editor takes the expanded height.
    c().snap(0, -700);
    // No distance at all this time: the upward speed alone expands the card.
    EXPECT_EQ(c().composerSize(), ComposerSizeState::expanded);
    QCoreApplication::processEvents();
    // The height set above is returned in place of one measured from the text, so the width asked
    // for does not matter.
    EXPECT_EQ(card->field()->heightForWidth(300), 400);
    ASSERT_TRUE(c().displayedCardHeight());
    EXPECT_EQ(card->cardFrame()->height(), int(*c().displayedCardHeight()));
    // The frame holds more than the editor, so it must be taller than the editor's 400.
    EXPECT_GT(card->cardFrame()->height(), 400);
    snapshot(QStringLiteral("composer-expanded"));
    // A send from expanded, even a refused one (nothing to send), returns to fit.
    drafts->setText(QString());
    key(Qt::Key_Return, Qt::ControlModifier);
    // The size is changed even though the send is then refused, so it cannot depend on a message
    // going out.
    EXPECT_EQ(c().composerSize(), ComposerSizeState::fit);
    EXPECT_FALSE(card->field()->heightForWidth(300) == 400);
    EXPECT_EQ(server().requestsTo(kSend).size(), 0);
    // Keyboard steps of the handle.
    QTest::keyClick(card->grabHandle(), Qt::Key_Down);
    EXPECT_EQ(c().composerSize(), ComposerSizeState::collapsed);
    QTest::keyClick(card->grabHandle(), Qt::Key_Up);
    // Each key moves one step: Up leads from collapsed to fit, not straight on to expanded.
    EXPECT_EQ(c().composerSize(), ComposerSizeState::fit);
}

TEST_F(ComposerCard, SendIsRefusedWhileAnAttachmentErrorShowsOrASourceLoads)
{
    open();
    attachments->setError(QStringLiteral("The pasted image could not be read."));
    type(QStringLiteral("hello"));
    EXPECT_FALSE(card->sendButton()->isEnabled());
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(drafts->text(), QStringLiteral("hello")); // committed by the send, not sent
    attachments->setError(std::nullopt);
    // The error is gone but a source is still loading, so this second refusal has a cause of its
    // own.
    c().setLoadingAttachmentSource(true);
    key(Qt::Key_Return, Qt::ControlModifier);
    QTest::qWait(30);
    EXPECT_EQ(server().requestsTo(kSend).size(), 0);
    c().setLoadingAttachmentSource(false);
    EXPECT_TRUE(card->sendButton()->isEnabled());
    // The same "hello", twice refused, now goes out: a refusal keeps the text in the draft.
    QTest::mouseClick(card->sendButton(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo(kSend).size() == 1; }));
    // Blank text with nothing staged sends nothing.
    ASSERT_TRUE(test::waitUntil([&] { return !store->isSending(); }));
    // The earlier send has ended by now; otherwise it could be the reason for the refusal instead
    // of the blank text.
    drafts->setText(QStringLiteral("  \n "));
    EXPECT_FALSE(card->sendButton()->isEnabled());
    // Calls the controller past the disabled button, so the refusal has to come from the
    // controller itself.
    c().sendDraft();
    QTest::qWait(30);
    EXPECT_EQ(server().requestsTo(kSend).size(), 1);
}

TEST_F(ComposerCard, TheSkillsPickerCommitsTypingFirstAndInsertsTheSkillWithASpace)
{
    open();
    ASSERT_TRUE(catalogLoaded());
    type(QStringLiteral("please"));
    EXPECT_TRUE(drafts->text().isEmpty());
    card->showSkillsPicker();
    EXPECT_EQ(drafts->text(), QStringLiteral("please")); // committed before the sheet opened
    ASSERT_TRUE(card->skillsSheet());
    auto* picker = card->skillsSheet()->findChild<SkillsPickerSheet*>();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->list()->flatItems().size(), 3); // only the skill commands
    EXPECT_EQ(picker->list()->flatItems().last().command.name, QStringLiteral("/summarize-logs"));
    // With the query set one row is left, so the Return below can only pick that one.
    picker->list()->setQuery(QStringLiteral("summarize-logs"));
    ASSERT_TRUE(test::waitUntil([&] { return picker->list()->flatItems().size() == 1; }));
    QTest::keyClick(picker->list()->searchBar()->field(), Qt::Key_Return);
    // A space is put between "please" and the skill, and another after it, so typing can go on at
    // once. A row picked in the slash palette gets no such space.
    EXPECT_EQ(drafts->text(), QStringLiteral("please /summarize-logs "));
    EXPECT_EQ(view()->toPlainText(), QStringLiteral("please /summarize-logs "));
    ASSERT_TRUE(test::waitUntil([&] { return !card->skillsSheet(); }));

    // Before the catalog arrives the picker only says it is loading; "Done" closes it.
    c().setSlashCatalog(std::nullopt);
    card->showSkillsPicker();
    auto* loading = card->skillsSheet()->findChild<SkillsPickerSheet*>();
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->list()->isShowingEmptyState());
    EXPECT_TRUE(loading->list()->flatItems().isEmpty());
    loading->doneButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !card->skillsSheet(); }));
    // Closing with "Done" inserts nothing and leaves the draft as it was.
    EXPECT_EQ(drafts->text(), QStringLiteral("please /summarize-logs "));
}

TEST(ComposerParts, ReplyBarPillAndSendButtonTexts)
{
    EXPECT_EQ(ChatReplyBar::heading(ReplyTarget::withSnippet("image", "x", "pic")), QStringLiteral("Replying to image"));
    EXPECT_EQ(ChatReplyBar::snippetLine(ReplyTarget::withSnippet("image", "x", "pic")), QStringLiteral("Image: pic"));
    // A name of blanks counts as no name, so the heading falls back to "the assistant".
    EXPECT_EQ(ChatReplyBar::heading(ReplyTarget::withSnippet("assistant", "  ", "s")), QStringLiteral("Replying to the assistant"));
    EXPECT_EQ(ChatReplyBar::heading(ReplyTarget::withSnippet("assistant", "Codex", "s")), QStringLiteral("Replying to Codex"));
    // The preview looks at the first line alone. When that is empty or blank the placeholder is
    // shown, even if a later line has text.
    EXPECT_EQ(ComposerCollapsedPill::preview(QStringLiteral("\nsecond"), QStringLiteral("Message X")), QStringLiteral("Message X"));
    EXPECT_EQ(ComposerCollapsedPill::preview(QStringLiteral("   "), QStringLiteral("Message X")), QStringLiteral("Message X"));
    EXPECT_EQ(ComposerCollapsedPill::preview(QStringLiteral("a b\nc"), QStringLiteral("Message X")), QStringLiteral("a b"));
    // Each of these characters ends a line just as a plain line feed does. With "\r\n" the
    // carriage return must not stay at the end of the preview.
    for (const QString& text : {QStringLiteral("one\r\ntwo"), QStringLiteral("one\u2028two"), QStringLiteral("one\u2029two"),
                                QStringLiteral("one\vtwo"), QStringLiteral("one\u0085two")})
        EXPECT_EQ(ComposerCollapsedPill::preview(text, QStringLiteral("Message X")), QStringLiteral("one"));
    EXPECT_EQ(ComposerCollapsedPill::preview(QStringLiteral("only line"), QString()), QStringLiteral("only line"));
    // A count below one gives an empty text instead of "-2 pictures".
    EXPECT_EQ(ComposerCollapsedPill::pictureText(-2), QString());
    EXPECT_EQ(ComposerCollapsedPill::pictureText(1), QStringLiteral("1 picture"));
    EXPECT_EQ(ComposerCollapsedPill::pictureText(3), QStringLiteral("3 pictures"));

    ComposerSendButton button;
    QSignalSpy pressed(&button, &QAbstractButton::clicked);
    button.show();
    button.setState(false, false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 20));
    // In this state the button drops the click, though the point lies inside its circle.
    EXPECT_EQ(pressed.count(), 0);
    button.setState(true, true);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(pressed.count(), 1);
    // (1, 1) lies inside the widget's rectangle but outside the drawn circle, so the click must
    // not count. Tests that press this button therefore aim at (20, 20).
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1)); // corner outside the circle
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Send"));
}

} // namespace
