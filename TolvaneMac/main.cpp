// tolvane-desktop: the application entry.
#include "TolvaneKit/components/AppVersionIdentity.h"
#include "TolvaneKit/components/filterable/FilterableTelemetry.h"
#include "TolvaneMac/app/DesktopContext.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/SignalQuit.h"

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
    const std::unique_ptr<tolvane::AppContext> context = tolvane::DesktopContext::make();
    tolvane::MainWindow window(*context);
    window.show();
    return app.exec();
}
