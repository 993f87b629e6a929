/*
 * Edits plain text and sorts key presses and clipboard data into three outcomes: a change to the
 * document, a signal to the owner, or the base editor's own handling. Return is settled in
 * `keyPressEvent` and `returnPressed`, which hand the selected lines to `ListContinuation` and
 * translate its offsets back to document positions. A paste goes through `attachmentInputs` first
 * when attachments are enabled, and reaches the text only if that yields nothing. File-reading and
 * encoding failures travel as message strings in the same result list as the successes. The spell
 * highlighter is optional, so its users check `m_spell` first.
 */
#include "TolvaneMac/composer/MacAttachmentTextView.h"

#include "TolvaneKit/models/composer/ListContinuation.h"
#include "TolvaneKit/models/composer/SlashCommandPalette.h"
#include "TolvaneMac/composer/ComposerSpellHighlighter.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>
#include <QtWidgets/QMenu>

namespace tolvane {

namespace {

// Keeps the clipboard's order, which the name comparison below relies on; web links and invalid
// URLs are dropped.
QList<QUrl> macAttachmentFileURLs(const QMimeData& data)
{
    QList<QUrl> files;
    for (const QUrl& url : data.urls())
        if (url.isValid() && url.isLocalFile()) files.append(url);
    return files;
}

/// The clipboard's text names exactly the copied files, one per line.
bool macAttachmentIsCopiedFileName(const QString& text, const QList<QUrl>& files)
{
    // No files means there is nothing for the text to name, so such text counts as real text.
    if (text.isEmpty() || files.isEmpty()) return false;
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\n\r\v\f\u0085\u2028\u2029]"));
    // Empty parts are skipped so a trailing line break adds no line: "a.txt\nb.txt\n" gives two
    // lines, to be matched against two files.
    QStringList lines = text.split(breaks, Qt::SkipEmptyParts);
    if (lines.size() != files.size()) return false;
    // Compares by position and by last path component on both sides, so "/tmp/a.txt" and "a.txt"
    // both match a file named a.txt, but the same names in another order do not.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (QFileInfo(lines.at(i)).fileName() != QFileInfo(files.at(i).toLocalFile()).fileName()) return false;
    return true;
}

// Decides between text and attachments for both `attachmentInputs` and `hasAttachments`. Some
// sources add text to what they copy: a picture offered along with a caption is pasted as the
// caption, while a file offered along with its own name stays a file.
bool macAttachmentTextWins(const QMimeData& data)
{
    const QString text = data.hasText() ? data.text() : QString();
    return !text.isEmpty() && !macAttachmentIsCopiedFileName(text, macAttachmentFileURLs(data));
}

// Turns the exception into the result's string form, so one unusable item becomes a message in the
// list instead of ending the paste.
AttachmentInputResult macAttachmentInput(const QByteArray& bytes, const QString& mime)
{
    try {
        return SessionAttachmentInput::make(bytes, std::nullopt, mime, std::nullopt);
    } catch (const SessionAttachmentInputError& e) {
        return e.errorDescription();
    }
}

// Encodes into memory. A null image and a failed encoding give the same message, and the null test
// comes first so the encoder is not run on it.
AttachmentInputResult macAttachmentPNG(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) return QStringLiteral("The pasted image could not be read.");
    return macAttachmentInput(png, QStringLiteral("image/png"));
}

} // namespace

MacAttachmentTextView::MacAttachmentTextView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("composer-text"));
    setAccessibleName(QStringLiteral("Message"));
    // Tab moves the focus on and is not typed into the draft.
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font = this->font();
    font.setPointSizeF(13);
    font.setWeight(QFont::Light);
    setFont(font);
    document()->setDocumentMargin(6);
    // The viewport fills itself (with the palette's base, which the card sets
    // to its own surface): a keystroke or a caret blink then repaints the
    // text alone, not every widget behind a transparent field.
    viewport()->setAutoFillBackground(true);
    // The highlighter may be absent. When present it is told of each caret move and reads the
    // position through the callback, so it needs no reference to this class.
    m_spell = ComposerSpellHighlighter::createIfAvailable(document());
    if (m_spell) {
        m_spell->setCaretSource([this] { return textCursor().position(); });
        connect(this, &QPlainTextEdit::cursorPositionChanged, m_spell, &ComposerSpellHighlighter::caretMoved);
    }
}

MacAttachmentTextView::~MacAttachmentTextView() = default;

// Preedit text lives in the layout of the caret's block and not in the document, so the block's
// text does not show it; this asks the layout instead.
bool MacAttachmentTextView::hasMarkedText() const
{
    const QTextLayout* layout = textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

void MacAttachmentTextView::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (isReturn) {
        // Tested before the read-only check and before Shift and Alt, so sending can be asked for
        // while the field is read-only, and Ctrl+Shift+Return sends too.
        if (mods & (Qt::ControlModifier | Qt::MetaModifier)) {
            event->accept();
            Q_EMIT sendRequested();
            return;
        }
        // The base editor decides what Return does in a field that can't be edited; the document
        // is not touched here.
        if (isReadOnly()) return QPlainTextEdit::keyPressEvent(event);
        event->accept();
        if (mods & (Qt::ShiftModifier | Qt::AltModifier)) insertLineBreak();
        else returnPressed();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_escapeEnabled) {
        event->accept();
        Q_EMIT escapePressed();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// `textCursor()` returns a copy, but an insertion through it changes the shared document, and the
// widget's own caret moves along. Selected text is replaced.
void MacAttachmentTextView::insertLineBreak()
{
    // QPlainTextEdit's own Shift+Return inserts a line separator; the draft wants "\n".
    textCursor().insertText(QStringLiteral("\n"));
    ensureCursorVisible();
}

void MacAttachmentTextView::returnPressed()
{
    if (hasMarkedText()) return insertLineBreak();
    QTextCursor cursor = textCursor();
    const int selectionStart = cursor.selectionStart();
    const int selectionEnd = cursor.selectionEnd();
    // Only the lines under the selection matter (and the last line for a
    // slash word), so a long draft is not copied for every Return.
    const QTextBlock last = document()->lastBlock();
    // The search for "/" is a cheap first test that spares most drafts the full slash word check.
    if (last.text().contains(QLatin1Char('/')) && SlashCommandPalette::slashWordStart(last.text())) return insertLineBreak();
    const QTextBlock first = document()->findBlock(selectionStart);
    const QTextBlock end = document()->findBlock(selectionEnd);
    // Joins the blocks with one "\n" each. A block boundary also takes one document position, so
    // an offset in `lines` plus `base` is a document position.
    QString lines = first.text();
    for (QTextBlock b = first; b.isValid() && b != end;) {
        b = b.next();
        if (!b.isValid()) break;
        lines += QLatin1Char('\n') + b.text();
    }
    // With the first line starting at 40 and the caret at 46, the helper sees offset 6; an edit it
    // returns from 6 to 6 is applied at 46.
    const int base = first.position();
    const std::optional<ListContinuation::Edit> change =
        ListContinuation::edit(lines, selectionStart - base, selectionEnd - base);
    if (!change) return insertLineBreak();
    // A cursor of its own makes the change, so the user's selection is not used for it, and the
    // edit block joins removal and insertion into one undo step.
    QTextCursor edit(document());
    edit.beginEditBlock();
    edit.setPosition(base + int(change->from));
    edit.setPosition(base + int(change->to), QTextCursor::KeepAnchor);
    edit.insertText(change->replacement);
    edit.endEditBlock();
    // `change->cursor` is applied after the replacement, so it counts in the edited text. `base`
    // still holds then, as the edit starts no earlier than the first line.
    QTextCursor caret(document());
    caret.setPosition(base + int(change->cursor));
    setTextCursor(caret);
    ensureCursorVisible();
}

// Tries the sources in a fixed order and stops at the first that applies: files, PNG, TIFF, any
// other image or PDF, then an image Qt can supply itself.
QList<AttachmentInputResult> MacAttachmentTextView::attachmentInputs(const QMimeData& data)
{
    if (macAttachmentTextWins(data)) return {};
    QList<AttachmentInputResult> results;
    const QList<QUrl> files = macAttachmentFileURLs(data);
    // Each file gives one entry, good or bad: if the second of three can't be read, the list still
    // has three entries with a message in the middle.
    for (const QUrl& url : files) {
        try {
            results.append(SessionAttachmentInput::file(url.toLocalFile()));
        } catch (const SessionAttachmentInputError& e) {
            results.append(e.errorDescription());
        } catch (const SessionAttachmentFileError& e) {
            results.append(e.errorDescription());
        }
    }
    // Files settle the matter even if all failed, so image data beside them is not attached as
    // well.
    if (!files.isEmpty()) return results;
    // PNG bytes are passed on as they are, without decoding; TIFF below is decoded and encoded
    // again as PNG.
    if (data.hasFormat(QStringLiteral("image/png"))) return {macAttachmentInput(data.data(QStringLiteral("image/png")), QStringLiteral("image/png"))};
    if (data.hasFormat(QStringLiteral("image/tiff"))) {
        QImage image;
        if (!image.loadFromData(data.data(QStringLiteral("image/tiff")), "TIFF"))
            return {QStringLiteral("The pasted image could not be read.")};
        return {macAttachmentPNG(image)};
    }
    for (const QString& format : data.formats()) {
        if (format.startsWith(QLatin1String("image/")) || format == QLatin1String("application/pdf")) {
            const QByteArray bytes = data.data(format);
            // A format can be listed without data, so an empty one is passed over and the next is
            // tried.
            if (!bytes.isEmpty()) return {macAttachmentInput(bytes, format)};
        }
    }
    if (data.hasImage()) return {macAttachmentPNG(qvariant_cast<QImage>(data.imageData()))};
    return {};
}

// Answers from the listed formats without opening a file or decoding an image, as it is asked
// merely to find out whether Paste should be offered.
bool MacAttachmentTextView::hasAttachments(const QMimeData& data)
{
    if (macAttachmentTextWins(data)) return false;
    if (!macAttachmentFileURLs(data).isEmpty() || data.hasImage()) return true;
    for (const QString& format : data.formats())
        if (format.startsWith(QLatin1String("image/")) || format == QLatin1String("application/pdf")) return true;
    return false;
}

void MacAttachmentTextView::insertFromMimeData(const QMimeData* source)
{
    if (!source || isReadOnly()) return;
    if (m_attachmentsEnabled) {
        const QList<AttachmentInputResult> results = attachmentInputs(*source);
        // Messages count as results too, so a paste whose image can't be read is reported to the
        // owner and does not fall back to text.
        if (!results.isEmpty()) {
            Q_EMIT attachmentsPasted(results);
            return;
        }
    }
    // Plain text only: no rich text, and a line separator becomes a line feed.
    if (source->hasText()) {
        QString text = source->text();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Left as it is, a line separator would break the line inside one block, and the code that
        // works block by block would see a single line.
        text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
        textCursor().insertText(text);
        ensureCursorVisible();
    }
}

bool MacAttachmentTextView::canInsertFromMimeData(const QMimeData* source) const
{
    // The base editor accepts text alone, so attachments have to be allowed before it is asked.
    if (source && !isReadOnly() && m_attachmentsEnabled && hasAttachments(*source)) return true;
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void MacAttachmentTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(event->pos());
    if (m_spell) {
        QTextCursor word = cursorForPosition(event->pos());
        word.select(QTextCursor::WordUnderCursor);
        const QString text = word.selectedText();
        if (!text.isEmpty() && !m_spell->isCorrect(text)) {
            // Inserting each entry before the same first action keeps the suggestions in order
            // above the standard ones; with an empty menu, null makes them append.
            QAction* before = menu->actions().isEmpty() ? nullptr : menu->actions().first();
            const QStringList suggestions = m_spell->suggestions(text);
            for (const QString& suggestion : suggestions.mid(0, 6)) {
                QAction* action = new QAction(suggestion, menu);
                // The cursor is captured by value with the word still selected, so `insertText`
                // replaces that word and leaves the caret behind it.
                connect(action, &QAction::triggered, this, [this, word, suggestion]() mutable {
                    word.insertText(suggestion);
                    setTextCursor(word);
                });
                menu->insertAction(before, action);
            }
            if (suggestions.isEmpty()) {
                QAction* none = new QAction(QStringLiteral("No Guesses Found"), menu);
                none->setEnabled(false);
                menu->insertAction(before, none);
            }
            menu->insertSeparator(before);
        }
    }
    menu->exec(event->globalPos());
    // `exec` returns after the menu closes, so a chosen action has already run; the new actions
    // are the menu's children and go with it.
    delete menu;
}

} // namespace tolvane
