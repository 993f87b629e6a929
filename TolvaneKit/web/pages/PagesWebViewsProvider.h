#pragma once
// The page views of the web library, as the app reaches them (`PagesWebViews`).

#include "TolvaneKit/views/pages/PagesWebViews.h"

namespace tolvane::PagesWebViewsProvider {

PagesWebViews* views();

} // namespace tolvane::PagesWebViewsProvider
