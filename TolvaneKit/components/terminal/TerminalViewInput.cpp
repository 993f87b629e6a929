// Input for the program: keys (edit keys and the window's shortcuts first),
// control characters, pastes from the clipboard (files and images go to the
// attachment handler), and the edit menu.
#include "TolvaneKit/components/terminal/TerminalView.h"

#include "TolvaneKit/components/terminal/TerminalEditMenu.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace tolvane {

// Turns key events and pasted text into calls on the emulator. Typed keys and pasted text pass
// through beginInput just before they are sent, so the owner's callback runs and the view returns
// to the newest output first. keyPressEvent is a chain in which the first match wins: edit keys,
// the read-only stop, paging through the scrollback, named keys, Ctrl combinations, then plain
// text. Because named keys are matched before text, Return or Tab never reaches the text loop.
void TerminalView::beginInput()
{
    if (onDirectInput) onDirectInput();
    scrollToBottom();
}

void TerminalView::pasteText(const QString& text)
{
    // Tested before beginInput, so a refused or empty paste neither scrolls the view nor runs
    // onDirectInput.
    if (m_readOnly || text.isEmpty()) return;
    beginInput();
    m_emulator->paste(text);
}

void TerminalView::pasteFromClipboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return;
    // Attachments win over text on the same clipboard, but only while a handler is set; without
    // one, the text, if there is any, is still pasted.
    if (TerminalEditMenu::hasAttachments(*data) && onAttachmentPaste) {
        onAttachmentPaste(*data);
        return;
    }
    if (data->hasText()) pasteText(data->text());
}

QMenu* TerminalView::makeEditMenu(QWidget* parent)
{
    return TerminalEditMenu::make(this, parent);
}

void TerminalView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeEditMenu(this);
    // popup returns at once, so the menu has to delete itself when it closes; otherwise each right
    // click would leave one more child on the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---- Keys -----------------------------------------------------------------------

bool TerminalView::focusNextPrevChild(bool)
{
    return false; // Tab belongs to the program
}

// Qt sends ShortcutOverride before it matches a shortcut, and accepting it makes the key arrive as
// an ordinary key press. Edit keys, keys that carry text and Ctrl combinations are claimed this
// way; a plain F5 has none of these and stays open to shortcuts.
bool TerminalView::event(QEvent* event)
{
    // Ctrl+Shift shortcuts of the window must not take the edit keys away.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (TerminalEditMenu::isEditKey(key) || !key->text().isEmpty() || key->modifiers() & Qt::ControlModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TerminalView::keyPressEvent(QKeyEvent* event)
{
    const auto report = [this](const QString& message) {
        if (onClipboardError) onClipboardError(message);
    };
    // Comes before the read-only check, so edit keys are handled in a read-only view too.
    if (TerminalEditMenu::handleKeyEquivalent(event, this, report)) {
        event->accept();
        return;
    }
    if (TerminalEditMenu::isEditKey(event)) {
        // Ctrl+Shift+C with nothing selected: not ours, and not the program's.
        event->ignore();
        return;
    }
    // Accepted rather than ignored, so the key doesn't travel on to a parent widget.
    if (m_readOnly) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    int modifiers = TerminalModifier::none;
    if (mods & Qt::ShiftModifier) modifiers |= TerminalModifier::shift;
    if (mods & Qt::AltModifier) modifiers |= TerminalModifier::alt;
    if (mods & Qt::ControlModifier) modifiers |= TerminalModifier::control;

    // With Ctrl held as well, the key skips this and goes to the program with both modifiers.
    if ((mods & Qt::ShiftModifier) && !(mods & Qt::ControlModifier) &&
        (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        // One row less than the screen keeps a line of context: 24 rows scroll by 23. A single row
        // still scrolls by 1.
        const int page = std::max(rows() - 1, 1);
        if (event->key() == Qt::Key_PageUp)
            scrollUp(page);
        else
            scrollDown(page);
        event->accept();
        return;
    }

    std::optional<TerminalKey> key;
    int function = 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = TerminalKey::enter; break;
    case Qt::Key_Tab: key = TerminalKey::tab; break;
    // Qt reports Shift+Tab as its own key, so it is turned back into Tab with the shift bit set.
    case Qt::Key_Backtab:
        key = TerminalKey::tab;
        modifiers |= TerminalModifier::shift;
        break;
    case Qt::Key_Backspace: key = TerminalKey::backspace; break;
    case Qt::Key_Escape: key = TerminalKey::escape; break;
    case Qt::Key_Up: key = TerminalKey::up; break;
    case Qt::Key_Down: key = TerminalKey::down; break;
    case Qt::Key_Left: key = TerminalKey::left; break;
    case Qt::Key_Right: key = TerminalKey::right; break;
    case Qt::Key_Insert: key = TerminalKey::insert; break;
    case Qt::Key_Delete: key = TerminalKey::deleteKey; break;
    case Qt::Key_Home: key = TerminalKey::home; break;
    case Qt::Key_End: key = TerminalKey::end; break;
    case Qt::Key_PageUp: key = TerminalKey::pageUp; break;
    case Qt::Key_PageDown: key = TerminalKey::pageDown; break;
    default:
        if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F12) {
            key = TerminalKey::function;
            // Qt numbers the function keys consecutively, so F5 gives 4 + 1 = 5.
            function = event->key() - Qt::Key_F1 + 1;
        }
        break;
    }
    if (key) {
        beginInput();
        m_emulator->typeKey(*key, modifiers, function);
        event->accept();
        return;
    }
    // Control with a letter or one of @[\]^_ : the control character itself.
    if ((mods & Qt::ControlModifier) && event->key() >= Qt::Key_At && event->key() <= Qt::Key_Underscore) {
        // Letters are passed in lower case: Ctrl+C is 'a' + 2, which is 'c'. The other characters
        // in the range go as they are.
        const char32_t base = event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z
                                  ? char32_t(U'a' + (event->key() - Qt::Key_A))
                                  : char32_t(event->key());
        beginInput();
        // Shift is dropped because some layouts need it just to reach a character such as @ or _;
        // Alt is kept.
        m_emulator->typeCharacter(base, modifiers & ~TerminalModifier::shift);
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty()) {
        beginInput();
        // UTF-32 joins surrogate pairs, so a character outside the basic plane is sent once, not
        // as two halves.
        for (const char32_t c : text.toUcs4()) {
            if (c < 0x20 || c == 0x7F) {
                // Already a control character (Qt gives "\x03" for Ctrl+C on some layouts).
                m_emulator->typeCharacter(c == 0x7F ? c : char32_t(U'a' + c - 1), TerminalModifier::control);
            } else {
                m_emulator->typeCharacter(c, modifiers & TerminalModifier::alt);
            }
        }
        event->accept();
        return;
    }
    // Keys without text, such as Shift alone, end here without beginInput, so pressing one doesn't
    // scroll the view.
    QWidget::keyPressEvent(event);
}

} // namespace tolvane
