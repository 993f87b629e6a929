#pragma once
// The header over a terminal surface, as far as the main window uses it: the
// session's title, a switch to the session's conversation and the history
// reader. The session header feature fills in the rest.

#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace tolvane {

class MacSessionHeaderBar : public QWidget {
    Q_OBJECT
public:
    MacSessionHeaderBar(SessionAccessTarget target, QString title, QWidget* parent = nullptr);

    const SessionAccessTarget& target() const { return m_target; }
    QString title() const;
    void setTitle(const QString& title);

Q_SIGNALS:
    /// The owner asked for the session's conversation.
    void switchSurfaceRequested();
    void readHistoryRequested();

private:
    SessionAccessTarget m_target;
    QLabel* m_title = nullptr;
};

} // namespace tolvane
