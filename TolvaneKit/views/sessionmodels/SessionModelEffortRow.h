#pragma once
// The bottom region of the session model picker: the effort levels the
// session offers (the known levels of the catalogue's options, in their one
// order) with the level in force selected (the catalogue's effort, else its
// default), the store's effort status line, and "Try again" / "Open terminal"
// after a failed change. Sheet mode shows a segmented control, embedded mode
// a row of capsule buttons; both are disabled while a change is applied.
// Without levels it shows the catalogue's reason text, or nothing.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace tolvane {

class SessionModelStore;

class SessionModelEffortRow final : public QWidget {
    Q_OBJECT
public:
    SessionModelEffortRow(SessionModelStore& store, bool embedded, bool hasOpenTerminal, QWidget* parent = nullptr);

    /// Re-reads the store.
    void refresh();
    /// The level buttons, in order.
    QList<QPushButton*> levelButtons() const { return m_levelButtons; }

Q_SIGNALS:
    void openTerminalRequested();

private:
    SessionModelStore& m_store;
    QPointer<SessionModelStore> m_storeAlive;
    bool m_embedded;
    bool m_hasOpenTerminal;
    QWidget* m_body;
    QLabel* m_reason;
    QWidget* m_chooser;
    QHBoxLayout* m_chooserRow;
    QLabel* m_status;
    QWidget* m_recovery;
    QPushButton* m_tryAgain;
    QPushButton* m_openTerminal;
    QList<QPushButton*> m_levelButtons;
    QStringList m_shownLevels;
};

} // namespace tolvane
