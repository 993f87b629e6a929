#pragma once
// A page web view's page whose navigation decisions go to its owner: each
// navigation request asks `decide` (none set: allowed). Made on the pages
// profile by `PagesDataStore::makePage`, or off the record for the vault form.

#include <QtWebEngineCore/QWebEnginePage>

#include <functional>

namespace tolvane {

class PageWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    using Decide = std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)>;

    using QWebEnginePage::QWebEnginePage;

    void setDecide(Decide decide) { m_decide = std::move(decide); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return m_decide ? m_decide(url, type, isMainFrame) : true;
    }

private:
    Decide m_decide;
};

} // namespace tolvane
