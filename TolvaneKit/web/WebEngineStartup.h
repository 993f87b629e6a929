#pragma once
// What a process that shows web views sets before its QApplication: shared
// OpenGL contexts, and, only when it runs as root (CI, the demo on a fresh
// machine), the web engine's sandbox off with one warning line (the
// engine's sandbox cannot start as root).

namespace tolvane::WebEngineStartup {

void prepareBeforeApplication();

} // namespace tolvane::WebEngineStartup
