/*
 * Connects the app's page view interface to the viewer, the warm-up and the data store through one
 * shared object that callers must not delete.
 */
#include "TolvaneKit/web/pages/PagesWebViewsProvider.h"

#include "TolvaneKit/web/pages/PageViewer.h"
#include "TolvaneKit/web/pages/PagesDataStore.h"
#include "TolvaneKit/web/pages/PagesWarmup.h"

namespace tolvane::PagesWebViewsProvider {

namespace {

class PagesWebViewsOfLibrary final : public PagesWebViews {
public:
    PageViewerFrame* makeViewer(const PageViewerItem& item, const PagesEnvironment& environment) override
    {
        return new PageViewer(item, &environment);
    }
    void prepareWarmup(const PagesEnvironment& environment) override { PagesWarmup::prepare(environment); }
    void clearData() override
    {
        // The warm page goes first; once the removal is recorded, `prepare` makes no new one.
        PagesWarmup::discard();
        PagesDataStore::beginClear();
    }
};

} // namespace

PagesWebViews* views()
{
    static PagesWebViewsOfLibrary library;
    return &library;
}

} // namespace tolvane::PagesWebViewsProvider
