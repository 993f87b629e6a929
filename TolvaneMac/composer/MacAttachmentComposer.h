#pragma once
// The composer's text field: a `MacAttachmentTextView` kept in step with the
// draft text it edits. Typed text reaches the draft (`textCommitted`) after
// the commit pause without further typing (on the injected clock), at once
// when the edit callback asks for it, at the end of editing, or by `flush`.
// A draft text arriving from outside replaces the field's text unless it
// only echoes the field's own commit or is a stale copy of an earlier one
// while newer typing waits (`ComposerEchoGuard`); an input method that is
// composing is never disturbed. The height rule (`MacChatComposerSizing`):
// one line plus 16 at least, eight lines plus 16 at most.
//
// A keystroke costs the same in a long draft as in a short one: the edit
// handler gets a summary read from the edited lines, the commit pause is one
// waiting task whose deadline moves on, the height rule reads at most nine
// lines, and the whole text is copied out of the editor only when it is
// committed (the caret's report to dictation waits for that copy, or for a
// dictation that starts first).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/composer/ComposerSizeState.h"
#include "TolvaneKit/models/composer/SlashCommandPalette.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QTextDocument;

namespace tolvane {

class Clock;
class MacAttachmentTextView;
class WorkingAnimationGate;

namespace MacChatComposerSizing {
/// The field's height for a width: at least one line, at most eight, whole points.
int height(const MacAttachmentTextView& editor, int width);
} // namespace MacChatComposerSizing

class MacAttachmentComposer : public QWidget {
    Q_OBJECT
public:
    /// Called with a summary of the text on every edit while a commit pause
    /// is set; true commits that edit at once.
    using EditHandler = std::function<bool(const SlashCommandPalette::TextSummary& text)>;

    /// `commitPauseMs` none: every edit is committed at once. `clock` null:
    /// the system clock. `gate` null: keystrokes are not reported.
    MacAttachmentComposer(std::optional<qint64> commitPauseMs, EditHandler onEdit, Clock* clock = nullptr,
                          WorkingAnimationGate* gate = nullptr, QWidget* parent = nullptr);
    ~MacAttachmentComposer() override;

    MacAttachmentTextView* textView() const { return m_view; }
    /// Applies the draft's text (see above).
    void applyBinding(const QString& text);
    /// Commits waiting typing now (nothing when none waits).
    void flush();
    bool hasPendingCommit() const { return m_pending.has_value(); }
    /// The text last committed by the field or applied from the draft.
    const std::optional<QString>& written() const { return m_written; }
    const ComposerEchoGuard& echoGuard() const { return m_echo; }
    /// Whether the text can be edited.
    void setEditable(bool editable);
    /// Reports the caret to dictation now if a report still waits for the text.
    void reportCaretNow();
    /// The summary the edit handler gets, read from the editor's lines.
    SlashCommandPalette::TextSummary summary() const;
    /// The document's text as QTextDocument::toPlainText gives it, read faster.
    static QString plainText(const QTextDocument& document);

    /// The natural height is the height rule's; `fixedEditorHeight` > 0 forces one.
    void setFixedEditorHeight(int height);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    /// The field wrote this text into the draft.
    void textCommitted(const QString& text);
    /// The field's natural height changed (whole points).
    void naturalHeightChanged(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textDidChange();
    void write(const QString& text);
    void cancelPending();
    void updateNaturalHeight();
    void applyHeight();
    void reportCaret();
    void sendCaretReport();
    void scheduleCommit();
    /// The field's text, read once per document revision.
    QString currentText() const;

    MacAttachmentTextView* m_view;
    std::optional<qint64> m_commitPauseMs;
    EditHandler m_onEdit;
    Clock* m_clock;
    QPointer<WorkingAnimationGate> m_gate;
    std::optional<QString> m_written;
    ComposerEchoGuard m_echo;
    std::optional<CancellationToken> m_pending;
    qint64 m_commitDeadlineMs = 0;
    bool m_caretReportOwed = false;
    bool m_applying = false;
    mutable std::optional<QString> m_textCache;
    int m_fixedHeight = 0;
    int m_naturalHeight = 0;
};

/// A handle by which the composer's owner commits pending typing before it
/// reads or changes the draft. Safe to use after the field is gone.
class MacComposerTyping {
public:
    void setComposer(MacAttachmentComposer* composer) { m_composer = composer; }
    MacAttachmentComposer* composer() const { return m_composer; }
    void flush()
    {
        if (m_composer) m_composer->flush();
    }

private:
    QPointer<MacAttachmentComposer> m_composer;
};

} // namespace tolvane
