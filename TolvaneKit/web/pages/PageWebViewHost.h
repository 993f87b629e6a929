#pragma once
// Shows a page web view's existing page (the viewer's, the vault form's):
// it makes no page of its own and leaves the page to its owner, which must
// outlive the host.

#include <QtWebEngineWidgets/QWebEngineView>

namespace tolvane {

class PageWebViewHost : public QWebEngineView {
    Q_OBJECT
public:
    PageWebViewHost(QWebEnginePage* page, QWidget* parent = nullptr) : QWebEngineView(parent) { setPage(page); }
};

} // namespace tolvane
