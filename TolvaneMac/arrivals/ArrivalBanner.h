#pragma once
// "Session started elsewhere": the banner that announces a main session of
// this computer that was not started from here, with Open and Dismiss.

#include "TolvaneMac/terminal/TmuxCommands.h"

#include <QtWidgets/QFrame>

class QLabel;
class QPushButton;

namespace tolvane {

class ArrivalBanner : public QFrame {
    Q_OBJECT
public:
    explicit ArrivalBanner(QWidget* parent = nullptr);

    /// Shows `session`; `shortLabel` is its CLI's short label.
    void setSession(const LocalSession& session, const QString& shortLabel);
    QLabel* subtitle() const { return m_subtitle; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* dismissButton() const { return m_dismiss; }

Q_SIGNALS:
    void openRequested();
    void dismissRequested();

private:
    QLabel* m_subtitle = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_dismiss = nullptr;
};

} // namespace tolvane
