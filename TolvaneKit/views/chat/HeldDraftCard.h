#pragma once
// The card of a held message whose CLI input box already held text: the text
// found there, "Clear it and send" / "Copy it" / "Don't send", and when the
// clear failed "Could not fully clear it" with "Open terminal". One act at a
// time: while one runs its button shows its busy label and every other act
// tap is ignored.

#include "TolvaneKit/views/chat/ChatAsyncAction.h"

#include <QtWidgets/QFrame>

class QLabel;

namespace tolvane {

class TNPillButton;

class HeldDraftCard final : public QFrame {
    Q_OBJECT
public:
    HeldDraftCard(const QString& draft, bool clearFailed, std::function<void()> openTerminal, ChatHeldAct act,
                  QWidget* parent = nullptr);

    std::optional<QString> busy() const { return m_busy; }
    bool copied() const { return m_copied; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void run(const QString& act);
    void refreshLabels();

    QString m_draft;
    ChatHeldAct m_act;
    std::optional<QString> m_busy;
    bool m_copied = false;
    TNPillButton* m_clear;
    TNPillButton* m_copy;
    TNPillButton* m_cancel;
};

} // namespace tolvane
