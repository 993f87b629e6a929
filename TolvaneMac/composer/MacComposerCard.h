#pragma once
// The composer under a chat, as one widget over a `MacComposerController`:
// from top to bottom the draft line (the draft's error in red, else its
// review note), the slash palette, the reply bar, and the composer itself:
// a rounded card (grab handle, text field with its placeholder, and a row of
// controls: the attach slot, a space, the dictation slot and the send
// button) or, when collapsed, the pill. The card is as tall as its content
// in fit, the expanded height when expanded, and follows the handle while it
// is dragged. Pasted images and files go to the controller (which starts
// their uploads; chips are drawn elsewhere). The card's soft shadow is blurred
// once into a small image and drawn stretched around the card by this widget,
// so typing and the caret repaint only what they change.

#include "TolvaneKit/models/composer/ComposerSizeState.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QHBoxLayout;
class QLabel;
class QVariantAnimation;

namespace tolvane {

class ChatReplyBar;
class ComposerCollapsedPill;
class ComposerGrabHandle;
class ComposerSendButton;
class MacAttachmentComposer;
class MacAttachmentTextView;
class MacChatSlashPaletteView;
class MacComposerController;

class MacComposerCard : public QWidget {
    Q_OBJECT
public:
    /// The card does not take the controller; its owner keeps it at least as long
    /// (making the card its parent is the usual way).
    explicit MacComposerCard(MacComposerController* controller, QWidget* parent = nullptr);
    ~MacComposerCard() override;

    MacComposerController* controller() const { return m_controller; }
    MacAttachmentComposer* field() const { return m_field; }
    MacAttachmentTextView* textView() const;
    ComposerSendButton* sendButton() const { return m_send; }
    ComposerGrabHandle* grabHandle() const { return m_handle; }
    ComposerCollapsedPill* pill() const { return m_pill; }
    ChatReplyBar* replyBar() const { return m_replyBar; }
    MacChatSlashPaletteView* palette() const { return m_palette; }
    QLabel* draftLine() const { return m_draftLine; }
    QLabel* placeholderLabel() const { return m_placeholder; }
    QWidget* cardFrame() const { return m_card; }

    /// The slots other controls fill: the attach control at the leading end
    /// and the dictation control before the send button. The card takes them.
    void setAttachControl(QWidget* control);
    void setDictationControl(QWidget* control);
    /// Writes `text` as the draft's text (dictation); the field applies it.
    void setDraftText(const QString& text);
    /// The skills picker (the attach menu's "Skills"): commits pending typing
    /// first; a chosen skill is inserted with a space after it.
    void showSkillsPicker();
    QWidget* skillsSheet() const { return m_skillsSheet; }
    /// Whether the size animation runs (tests turn it off).
    void setAnimated(bool animated) { m_animated = animated; }
    /// Re-reads the controller.
    void refresh();
    /// How many times the shadow was blurred (once per screen scale).
    int shadowRenders() const { return m_shadowRenders; }

Q_SIGNALS:
    /// The send button or Return was pressed, before the send (a running dictation stops here).
    void sendPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applySize();
    void measure();

    MacComposerController* m_controller;
    QPointer<MacComposerController> m_controllerAlive;
    QLabel* m_draftLine;
    MacChatSlashPaletteView* m_palette;
    ChatReplyBar* m_replyBar;
    QWidget* m_card;
    ComposerGrabHandle* m_handle;
    MacAttachmentComposer* m_field;
    QLabel* m_placeholder;
    QHBoxLayout* m_attachSlot;
    QHBoxLayout* m_dictationSlot;
    ComposerSendButton* m_send;
    ComposerCollapsedPill* m_pill;
    QVariantAnimation* m_animation;
    bool m_animated = true;
    bool m_refreshing = false;
    int m_shownHeight = -1;
    QPointer<QWidget> m_skillsSheet;
    QPixmap m_shadow; ///< the blurred shadow of a small card, drawn as nine pieces
    int m_shadowRenders = 0;
};

} // namespace tolvane
