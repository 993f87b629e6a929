#pragma once
// Cleans up the finished workers of a session in two steps: a dry run whose
// answer is shown as one sentence, then, only when the owner confirms, the
// real clean-up through the tags store (which refreshes its index after it).
// First line: optional summary · start button (+ spinner while working);
// then the preview with "Clean up"/"Cancel" (or just "OK" when nothing is
// selected); then the result or failure line. A request still running when
// the control goes away completes; its outcome is simply not shown.

#include "TolvaneKit/models/organizer/SessionTagCleanup.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace tolvane {

class SessionTagsStore;

class SessionTagCleanupControl : public QWidget {
    Q_OBJECT
public:
    SessionTagCleanupControl(SessionTagsStore* store, SessionTagCleanupTarget target, std::optional<QString> summary,
                             QString buttonTitle, QWidget* parent = nullptr);

    QPushButton* startButton() const { return m_start; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* dismissButton() const { return m_dismiss; }
    QLabel* previewLabel() const { return m_previewText; }
    QLabel* messageLabel() const { return m_message; }
    QLabel* summaryLabel() const { return m_summary; }
    bool working() const { return m_working; }
    bool failed() const { return m_failed; }
    const std::optional<SessionTagCleanupResult>& preview() const { return m_preview; }
    const std::optional<QString>& message() const { return m_messageText; }

    /// "Cleaned up <n>." or the answer's note.
    static QString doneText(const SessionTagCleanupResult& result);

    void startDryRun();
    void apply();
    void dismissPreview();

private:
    void showFailure(const QString& text);
    void updateView();

    SessionTagsStore* m_store;
    SessionTagCleanupTarget m_target;
    std::optional<SessionTagCleanupResult> m_preview;
    std::optional<QString> m_messageText;
    bool m_failed = false;
    bool m_working = false;
    QLabel* m_summary = nullptr;
    QPushButton* m_start = nullptr;
    QWidget* m_spinner = nullptr;
    QWidget* m_previewBlock = nullptr;
    QLabel* m_previewText = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_dismiss = nullptr;
    QLabel* m_message = nullptr;
};

} // namespace tolvane
