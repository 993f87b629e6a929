#pragma once
// The notice of saved answers at the bottom of the main window: a capsule
// with the notice's text while it has one. It never takes a click (the
// window's content beneath gets it).

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace tolvane {

class PageSentNotice;

class PageSentToast : public QWidget {
    Q_OBJECT
public:
    PageSentToast(PageSentNotice* notice, QWidget* parent);

    QString text() const { return m_text; }
    QSize sizeHint() const override;
    /// Centres itself at the bottom of its parent (24 pt above the edge).
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<PageSentNotice> m_notice;
    QString m_text;
};

} // namespace tolvane
