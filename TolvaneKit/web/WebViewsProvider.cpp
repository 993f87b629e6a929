// The web library's entry: the web sheet maker, for programs that link the
// library (`provideWebViews`) and for the desktop's module, which exports it
// as `tolvaneWebViewsSheetMaker`.
#include "TolvaneKit/web/WebViewsProvider.h"

#include "TolvaneKit/web/MacWebSheet.h"
#include "TolvaneKit/web/pages/PagesWebViewsProvider.h"

namespace tolvane {

namespace {

WebSheetView* webViewsMakeSheet(const QUrl& url, URLOpener* opener)
{
    return new MacWebSheet(url, opener);
}

} // namespace

void provideWebViews()
{
    WebViews::provide(&webViewsMakeSheet);
    PagesWebViews::provide(PagesWebViewsProvider::views());
}

} // namespace tolvane

extern "C" Q_DECL_EXPORT tolvane::WebViews::SheetMaker tolvaneWebViewsSheetMaker()
{
    return &tolvane::webViewsMakeSheet;
}

extern "C" Q_DECL_EXPORT tolvane::PagesWebViews* tolvanePagesWebViews()
{
    return tolvane::PagesWebViewsProvider::views();
}
