#pragma once
// What the window's link host knows of the in-app web sheet, which lives in
// the web library (Qt WebEngine) and reaches the app through `WebViews`.

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

namespace tolvane {

class WebSheetView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    /// The address the sheet was opened for.
    virtual QUrl address() const = 0;

Q_SIGNALS:
    void closeRequested();
};

} // namespace tolvane
