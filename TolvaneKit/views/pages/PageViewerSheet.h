#pragma once
// The least page viewer: the page's title and lines (updated, made by, sends
// saves to) from its record, and "Open in browser" for the page's plain
// address. While the record loads it shows the router's title; a failed read
// shows its text. An address that does not form shows "The page link was not
// valid." and opens nothing.

#include "TolvaneKit/models/pages/PageItems.h"
#include "TolvaneKit/models/pages/TolvanePage.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class URLOpener;

class PageViewerSheet : public QWidget {
    Q_OBJECT
public:
    /// `address` is the page's plain address (invalid when it did not form).
    PageViewerSheet(PageViewerItem item, QUrl address, URLOpener* opener, QWidget* parent = nullptr);

    const PageViewerItem& item() const { return m_item; }
    void setPage(const TolvanePage& page, const QDateTime& now);
    void setError(const QString& message);

    QString titleText() const;
    QStringList lineTexts() const;

Q_SIGNALS:
    void closeRequested();

private:
    PageViewerItem m_item;
    QUrl m_address;
    URLOpener* m_opener;
    QLabel* m_title = nullptr;
    QList<QLabel*> m_lines;
    QLabel* m_error = nullptr;
    QPushButton* m_open = nullptr;
};

} // namespace tolvane
