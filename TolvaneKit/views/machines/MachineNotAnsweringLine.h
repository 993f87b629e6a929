#pragma once
// One machine's reach line under the session list: a dot, "<name> · not
// answering" with Retry, or, for a slow machine, "<name> · slow · <n>s" in
// its first minute and "<name> · slow" after (a slow line has no Retry).
// Accessible as one element, "rail-machine-not-answering".

#include <QtCore/QDateTime>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class MachineNotAnsweringLine : public QWidget {
    Q_OBJECT
public:
    /// `withRetry` is ignored for a slow line.
    MachineNotAnsweringLine(QString machineName, QDateTime since, bool slow, bool withRetry, QWidget* parent = nullptr);

    /// Draws the line as of `now`.
    void showAt(const QDateTime& now);
    QString text() const;
    bool slow() const { return m_slow; }

    static QString text(const QString& machineName, qint64 seconds, bool slow);
    /// Whole seconds from `since` to `now`, 0 below 1.
    static qint64 seconds(const QDateTime& since, const QDateTime& now);

Q_SIGNALS:
    void retryRequested();

private:
    QString m_name;
    QDateTime m_since;
    bool m_slow;
    QLabel* m_dot;
    QLabel* m_label;
    QPushButton* m_retry = nullptr;
};

} // namespace tolvane
