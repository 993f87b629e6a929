#pragma once
// Gives a program that links the web library its web views directly (the
// desktop loads them as a module instead; see views/pages/WebViews.h).

#include "TolvaneKit/views/pages/WebViews.h"

namespace tolvane {

void provideWebViews();

} // namespace tolvane
