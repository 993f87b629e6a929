// tolvane-desktop: the application entry.
#include "TolvaneKit/components/AppVersionIdentity.h"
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
    tolvane::SignalQuit signalQuit;
    tolvane::MainWindow window;
    window.show();
    return app.exec();
}
