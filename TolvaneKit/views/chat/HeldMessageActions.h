#pragma once
// The buttons under a held message's chip: only "Don't send" while it waits
// for the turn to end; otherwise "Fix and send" (when it can be fixed),
// "Open terminal" (when given) and "Cancel this message". One act at a time.

#include "TolvaneKit/views/chat/ChatAsyncAction.h"

#include <QtWidgets/QWidget>

class QPushButton;

namespace tolvane {

class HeldMessageActions final : public QWidget {
    Q_OBJECT
public:
    HeldMessageActions(bool canClear, bool queued, std::function<void()> openTerminal, ChatHeldAct act,
                       QWidget* parent = nullptr);
    std::optional<QString> busy() const { return m_busy; }

private:
    void run(const QString& act);
    void refreshLabels();

    bool m_queued;
    ChatHeldAct m_act;
    std::optional<QString> m_busy;
    QPushButton* m_fix = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace tolvane
