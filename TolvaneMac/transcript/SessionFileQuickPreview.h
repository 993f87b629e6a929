#pragma once
// The preview sheet of a file on a session's machine: reads it with GET
// "/api/home/session-file" (machine, cli, id, path) and shows it from memory
// (an image through QImageReader, anything else as plain text); nothing the
// server names is ever written to disk. "Loading file…", then the file, or
// "Could not open this file." with "Retry".

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;
class QPlainTextEdit;

namespace tolvane {

class SessionFileQuickPreview final : public QDialog {
    Q_OBJECT
public:
    SessionFileQuickPreview(QString path, SessionConversationTarget target, APIClient client, QWidget* parent = nullptr);

    /// The route path with its escaped query.
    static QString routePath(const SessionConversationTarget& target, const QString& path);

    enum class State { loading, failed, shown };
    State state() const { return m_state; }
    void load();

Q_SIGNALS:
    void stateChanged();

private:
    void present(const QByteArray& bytes);

    QString m_path;
    SessionConversationTarget m_target;
    APIClient m_client;
    State m_state = State::loading;
    QStackedWidget* m_stack;
    QLabel* m_loading;
    QWidget* m_failure;
    QLabel* m_image;
    QPlainTextEdit* m_text;
    CancellationToken m_task = CancellationToken::none();
};

} // namespace tolvane
