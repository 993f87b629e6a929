#pragma once
// At most one warm page web view: a page on the pages profile that has
// loaded the pages host's root, so that its web process is up and the first
// page opens sooner. `prepare` makes it unless one exists; the page viewer
// `take`s it; nobody's view goes after 90 s (on the environment's clock) and
// at once when the signed-in identity changes. Main thread.

#include <QtCore/QtGlobal>

namespace tolvane { class PageWebPage; }

namespace tolvane {

struct PagesEnvironment;

namespace PagesWarmup {

inline constexpr qint64 lifetimeMs = 90'000;

void prepare(const PagesEnvironment& environment);
/// The warm page (the caller owns it from now on), or null.
PageWebPage* take();
void discard();
bool isWarm();
/// A warm page that has loaded the pages host's root.
bool isLoaded();

} // namespace PagesWarmup
} // namespace tolvane
