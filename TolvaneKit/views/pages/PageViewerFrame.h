#pragma once
// What the window knows of the page viewer sheet, which lives in the web
// library (Qt WebEngine) and reaches the app through `PagesWebViews`.

#include "TolvaneKit/models/pages/PageItems.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class PageViewerFrame : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual const PageViewerItem& item() const = 0;
    /// A new title for the same page (the header follows it).
    virtual void setItem(const PageViewerItem& item) = 0;

Q_SIGNALS:
    void closeRequested();
    /// The page saved the owner's answers for the session of this title.
    void submitted(const QString& title);
};

} // namespace tolvane
