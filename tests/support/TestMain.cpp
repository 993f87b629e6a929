// Test entry point: one application object (a QApplication, offscreen, for
// suites with widgets; a QCoreApplication below the UI layer), test-mode
// standard paths and a temporary settings scope, then GoogleTest.
#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#ifdef TOLVANE_TEST_WIDGETS
#include <QtWidgets/QApplication>
#else
#include <QtCore/QCoreApplication>
#endif

int main(int argc, char** argv)
{
#ifdef TOLVANE_TEST_WIDGETS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    // Login shells started by the tests (terminal attach) read their start-up
    // files from HOME; a fresh home keeps the machine's own profile, and any
    // lock it may leave behind, out of every test.
    QTemporaryDir homeDir;
    qputenv("HOME", homeDir.path().toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("TolvaneTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tolvane-tests"));
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
