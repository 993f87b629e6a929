#pragma once
// The plain-text editor of the chat composer. Ctrl+Return (or Ctrl+Enter)
// asks to send; Shift+Return and Alt+Return insert a plain line break;
// Return continues a list item (one undo step, only the changed range is
// rewritten) or inserts a line break, and inserts a plain one while the text
// ends in a slash word or an input method is composing. Escape is reported
// only while an escape action is wanted. Paste turns file URLs, PNG, TIFF
// (as PNG), other images and PDF into attachment inputs when an attachment
// handler is connected; Paste is then offered for an image-only clipboard too.
// Misspelt words are underlined (hunspell) with suggestions in the context
// menu; nothing is corrected automatically.

#include "TolvaneMac/composer/AttachmentInputResult.h"

#include <QtWidgets/QPlainTextEdit>

class QMimeData;

namespace tolvane {

class ComposerSpellHighlighter;

class MacAttachmentTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MacAttachmentTextView(QWidget* parent = nullptr);
    ~MacAttachmentTextView() override;

    /// Whether Escape goes to `escapePressed` (otherwise the key is left alone).
    void setEscapeEnabled(bool enabled) { m_escapeEnabled = enabled; }
    bool escapeEnabled() const { return m_escapeEnabled; }
    /// Whether pastes become attachments (an attachment handler is connected).
    void setAttachmentsEnabled(bool enabled) { m_attachmentsEnabled = enabled; }
    /// An input method is composing (its preedit text is shown).
    bool hasMarkedText() const;
    ComposerSpellHighlighter* spellHighlighter() const { return m_spell; }

    /// The attachments of a paste, in order; empty when the paste is text.
    static QList<AttachmentInputResult> attachmentInputs(const QMimeData& data);
    /// Whether a paste would give attachments.
    static bool hasAttachments(const QMimeData& data);

Q_SIGNALS:
    void sendRequested();
    void escapePressed();
    void attachmentsPasted(const QList<tolvane::AttachmentInputResult>& results);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    /// Return without modifiers: list continuation or a line break.
    void returnPressed();
    void insertLineBreak();

    bool m_escapeEnabled = false;
    bool m_attachmentsEnabled = false;
    ComposerSpellHighlighter* m_spell = nullptr;
};

} // namespace tolvane
