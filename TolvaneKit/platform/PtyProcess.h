#pragma once
// A child process on a pseudo-terminal (QProcess gives none): started with
// forkpty, read through a socket notifier on the main thread, sized with
// TIOCSWINSZ. The child gets exactly the environment given.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class QSocketNotifier;
class QTimer;

namespace tolvane {

class PtyProcess : public QObject {
    Q_OBJECT
public:
    explicit PtyProcess(QObject* parent = nullptr);
    /// Hangs up on a running child (SIGHUP, then SIGKILL) and reaps it.
    ~PtyProcess() override;

    /// Starts `program` (an absolute path) with `arguments` and exactly
    /// `environment` ("NAME=value" entries) on a new terminal of the given size.
    /// False, with `errorString()`, when it cannot start.
    bool start(const QString& program, const QStringList& arguments, const QStringList& environment, int rows,
               int columns);
    bool isRunning() const { return m_pid > 0 && !m_exited; }
    qint64 pid() const { return m_pid; }
    QString errorString() const { return m_error; }

    /// Writes bytes to the terminal (what the user types).
    void write(const QByteArray& bytes);
    /// Sets the terminal size; the child gets SIGWINCH.
    void resize(int rows, int columns);
    /// Stops reading while a consumer catches up.
    void setReadingPaused(bool paused);

Q_SIGNALS:
    void output(const QByteArray& bytes);
    /// The child ended: its exit code, or none when a signal ended it.
    void finished(std::optional<int> exitCode);

private:
    void readAvailable();
    void flushWrites();
    void checkExit();
    void closeMaster();

    int m_master = -1;
    qint64 m_pid = -1;
    bool m_exited = false;
    QString m_error;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer* m_reaper = nullptr;
    QByteArray m_pendingWrite;
};

} // namespace tolvane
