// The web library's entry: the web sheet maker, for programs that link the
// library (`provideWebViews`) and for the desktop's module, which exports it
// as `tolvaneWebViewsSheetMaker`.
#include "TolvaneKit/web/WebViewsProvider.h"

#include "TolvaneKit/web/MacWebSheet.h"
#include "TolvaneKit/web/pages/PagesWebViewsProvider.h"
#include "TolvaneKit/web/settings/SettingsWebProfile.h"
#include "TolvaneKit/web/settings/SharedMCPSettingsView.h"

namespace tolvane {

namespace {

WebSheetView* webViewsMakeSheet(const QUrl& url, URLOpener* opener)
{
    return new MacWebSheet(url, opener);
}

/// The web settings pane and its profile's data.
class SettingsWebViewsOfLibrary final : public SettingsWebViews {
public:
    QWidget* makePane(APIClient client, QUrl target, QString title, Services services, QWidget* parent) override
    {
        return new SharedMCPSettingsView(std::move(client), std::move(target), std::move(title), std::move(services), parent);
    }
    void clearData() override { SettingsWebProfile::clearData(); }
};

SettingsWebViews* webViewsSettings()
{
    static SettingsWebViewsOfLibrary library;
    return &library;
}

} // namespace

void provideWebViews()
{
    WebViews::provide(&webViewsMakeSheet);
    PagesWebViews::provide(PagesWebViewsProvider::views());
    SettingsWebViews::provide(webViewsSettings());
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

extern "C" Q_DECL_EXPORT tolvane::SettingsWebViews* tolvaneSettingsWebViews()
{
    return tolvane::webViewsSettings();
}
