#pragma once
// The toggle line of a collapsible list: a chevron (down while open, right
// while closed, 10 pt bold) and the title with its count ("IDLE (3)"),
// 11.5 pt semibold with 0.6 pt tracking, muted, 6 pt above; the whole line
// takes clicks.

#include <QtWidgets/QAbstractButton>

namespace tolvane {

class RailToggleLine : public QAbstractButton {
    Q_OBJECT
public:
    RailToggleLine(const QString& objectName, QWidget* parent = nullptr);

    void setState(const QString& title, qint64 count, bool open);
    bool isOpen() const { return m_open; }
    QString lineText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    qint64 m_count = 0;
    bool m_open = false;
};

} // namespace tolvane
