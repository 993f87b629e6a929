#pragma once
// Draws a hand-off presenter's state over a window: the confirmation dialog
// while a hand-off is pending ("Hand off to <CLI>" starts it, anything else
// only clears it; nothing is sent), a progress strip over the bottom edge of
// the content while one runs ("handoffProgress"), and the notice alert with
// "Open target" (target and machine known), "Copy briefing" (a briefing) and
// "Dismiss". Server texts are shown as plain text. Main thread.

#include "TolvaneMac/sessionactions/MacSessionHandoffPresenter.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;


namespace tolvane {

class Clipboard;
class SessionHandoffCoordinator;

/// The strip over the bottom edge of the window's content.
class MacSessionHandoffProgressStrip : public QWidget {
    Q_OBJECT
public:
    explicit MacSessionHandoffProgressStrip(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    /// Keeps the strip over the bottom of its parent.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
};

class MacSessionHandoffPresentation : public QObject {
    Q_OBJECT
public:
    struct Parts {
        MacSessionHandoffPresenter* presenter = nullptr;
        SessionHandoffCoordinator* coordinator = nullptr;
        /// The window's target opener.
        MacSessionHandoffPresenter::Open open;
        Clipboard* clipboard = nullptr;
        /// After a confirmed hand-off ended (the window refreshes this computer's tmux list).
        std::function<void()> afterHandoff;
    };

    /// `content` is the widget whose bottom edge the strip covers; dialogs are window-modal on it.
    MacSessionHandoffPresentation(Parts parts, QWidget* content);

    MacSessionHandoffProgressStrip* strip() const { return m_strip; }
    /// The shown confirmation or notice; null when none is up.
    QMessageBox* confirmation() const { return m_confirmation.data(); }
    QMessageBox* noticeBox() const { return m_notice.data(); }

    /// The confirmation's button: clears `pending`, then runs `pending`'s hand-off.
    void confirm(const MacPendingSessionHandoff& pending);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showPending();
    void showNotice();

    Parts m_parts;
    QPointer<QWidget> m_content;
    MacSessionHandoffProgressStrip* m_strip;
    QPointer<QMessageBox> m_confirmation;
    QPointer<QMessageBox> m_notice;
};

} // namespace tolvane
