#pragma once
// The grouped reach line of the machines that have not answered for more
// than a minute: "<name> is offline" or "<n> computers are offline" (the
// names unfold under it when there are two or more and the text is
// clicked), Retry, and a hide button ("Hide until it comes back online" /
// "Hide until they come back online"). "rail-machines-offline".

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class OfflineMachinesLine : public QWidget {
    Q_OBJECT
public:
    explicit OfflineMachinesLine(QStringList names, QWidget* parent = nullptr);

    const QStringList& names() const { return m_names; }
    QString text() const;
    bool isOpen() const { return m_open; }
    /// Unfolds or folds the names (two names or more).
    void toggle();

Q_SIGNALS:
    void retryRequested();
    void hideRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList m_names;
    bool m_open = false;
    QLabel* m_label;
    QLabel* m_list;
};

} // namespace tolvane
