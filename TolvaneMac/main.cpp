// tolvane-desktop: the application entry.
#include "TolvaneKit/components/AppVersionIdentity.h"
#include "TolvaneKit/components/filterable/FilterableTelemetry.h"
#include "TolvaneMac/app/DesktopContext.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/SignalQuit.h"
#include "TolvaneMac/services/DesktopServicesLaunch.h"

#include <QtWidgets/QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tolvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tolvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION_DISPLAY));
    tolvane::AppVersionIdentity::setMainInfoDictionary({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral(TOLVANE_VERSION_DISPLAY)},
                                                        {QStringLiteral("CFBundleVersion"), QStringLiteral(TOLVANE_BUILD_NUMBER)}});
    tolvane::FilterableTelemetry::installShared();
    tolvane::SignalQuit signalQuit;
    // Crash and exit reporting, and the harness catalogue refresh.
    tolvane::DesktopServicesLaunch::start(&app);
    const std::unique_ptr<tolvane::AppContext> context = tolvane::DesktopContext::make();
    tolvane::MainWindow window(*context);
    window.show();
    return app.exec();
}
