#pragma once
// The page views that need a web engine: the page viewer, the warm page web
// view and the pages website data. They live in the web library; the desktop
// reaches them through its web module (`WebViews`), loaded the first time a
// page opens or a page link shows, so the desktop's start never loads the
// web engine. Without a display or without the module there are none (a page
// then opens outside the app). Main thread.

#include "TolvaneKit/models/pages/PageItems.h"

#include <QtCore/QString>

class QWidget;

namespace tolvane {

class PageViewerFrame;
struct PagesEnvironment;

class PagesWebViews {
public:
    virtual ~PagesWebViews() = default;

    /// The viewer sheet of `item`; `environment` outlives it.
    virtual PageViewerFrame* makeViewer(const PageViewerItem& item, const PagesEnvironment& environment) = 0;
    /// Makes the warm page web view unless one is there.
    virtual void prepareWarmup(const PagesEnvironment& environment) = 0;
    /// Removes the pages website data (cookies, cache, visited links).
    virtual void clearData() = 0;

    /// The module's entry, a function answering the views.
    static constexpr const char* moduleEntry = "tolvanePagesWebViews";

    /// Views linked into this program (the test suites); they win over the module.
    static void provide(PagesWebViews* views);
    /// The views, loading the web module on the first call; null without a
    /// display or a module.
    static PagesWebViews* get();
    /// The views only when they are there already (never loads the module).
    static PagesWebViews* loaded();

    /// Where the pages website data is kept: <app data>/pages-web/<identifier>.
    static QString storagePath();
    /// After the signed-in identity changed: the views' `clearData`, or,
    /// when this run never loaded them, the removal of the storage folder.
    static void clearDataOfAnyRun();
};

} // namespace tolvane
