/*
 * Makes process-wide settings that must be in place before the application object is built.
 */
#include "TolvaneKit/web/WebEngineStartup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace tolvane::WebEngineStartup {

void prepareBeforeApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A non-empty value already in the environment is kept, and no warning is printed.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        std::fputs("tolvane: running as root: the web view sandbox is off\n", stderr);
    }
}

} // namespace tolvane::WebEngineStartup
