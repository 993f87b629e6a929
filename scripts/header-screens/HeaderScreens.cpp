// tolvane-header-screens: draws the session header and its information sheet,
// in the light and the dark scheme, on a real display and saves what the
// screen shows as PNGs for review. The sheet reads the demo fleet's usage
// figures from a stand-in server started in this process.
//   tolvane-header-screens <output folder>
#include "TolvaneKit/components/TerminalCaretGlyph.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneKit/stores/header/SceneActivitySource.h"
#include "TolvaneKit/stores/usage/SessionUsagePoll.h"
#include "TolvaneKit/stores/usage/SessionUsageStore.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneKit/views/header/SessionTitleSheet.h"
#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "scripts/screens-support/ScreensSupport.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <functional>

using namespace tolvane;

namespace {

// Used both as the sheet's logo callback and directly for the header. The corner radius is a
// quarter of the side, cut to whole pixels: side 23 gives 5. The label has no parent, so whoever
// receives it must take it over.
QWidget* screensLogo(double side)
{
    auto* logo = new QLabel(QStringLiteral("C"));
    logo->setAlignment(Qt::AlignCenter);
    logo->setFixedSize(int(side), int(side));
    logo->setStyleSheet(QStringLiteral("background:#D97757;color:white;font-weight:bold;border-radius:%1px;")
                            .arg(int(side / 4)));
    return logo;
}

} // namespace

// Runs two passes, light and dark, against one server and one sign-in. A pass builds a fresh
// window, saves the closed header, opens the sheet, waits for its usage figures and saves again.
// Exit code 2 means a wrong call or no real display, 1 a step that failed.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    // Two entries: the program's name and the folder. Qt has already taken out the options it
    // knows, such as -platform.
    if (args.size() != 2) {
        err << "usage: tolvane-header-screens <output folder>\n";
        return 2;
    }
    // The pictures are taken from the screen itself, which the offscreen platform does not have.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        err << "needs a display (run under Xvfb with QT_QPA_PLATFORM=xcb)\n";
        return 2;
    }
    const QString dir = args.at(1);
    if (!QDir().mkpath(dir)) {
        err << "cannot make " << dir << "\n";
        return 1;
    }

    homesim::HomeServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        err << "the stand-in server could not listen\n";
        return 1;
    }
    const QString password = QStringLiteral("screens");
    const homesim::DemoFleet fleet(password);
    fleet.install(server);
    const QString cookie = screens::signIn(server, password);
    // signIn gives an empty text for an answer without the session cookie and for no answer within
    // five seconds, so this one test covers both.
    if (cookie.isEmpty()) {
        err << "could not sign in to the stand-in server\n";
        return 1;
    }
    const APIClient client(server.baseUrl(), std::make_shared<screens::CookieAuth>(cookie), nullptr, nullptr, false);
    ManualSceneActivity scene(true);
    const SessionConversationTarget target{QStringLiteral("server"), QStringLiteral("claude"),
                                           QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11")};

    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // Light saves session-header.png, dark session-header-dark.png, so the second pass does
        // not overwrite the first.
        const QString suffix = scheme == ColorScheme::dark ? QStringLiteral("-dark") : QString();
        QWidget window;
        Appearance::setSchemeOverride(&window, scheme);
        window.setAutoFillBackground(true);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, scheme == ColorScheme::dark ? QColor(0x0A0A0A) : QColor(0xF7F6F2));
        window.setPalette(p);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);

        SessionTitleInfo info;
        info.title = QStringLiteral("Fix the flaky build in the release pipeline");
        info.cliName = QStringLiteral("Claude Code");
        info.machineName = QStringLiteral("server");
        info.machineSymbol = QStringLiteral("server.rack");
        info.type = SessionType::main;
        // Counted from now, so the session is an hour old on whatever day the tool runs.
        info.started = QDateTime::currentDateTimeUtc().addSecs(-3600);
        SessionActivity working;
        working.state = SessionActivity::State::working;
        working.phrase = QStringLiteral("Running the test suite");
        info.activity = working;
        info.sessionID = target.id;
        info.workingFolder = QStringLiteral("/home/owner/src/tolvane-desktop");
        auto* sheet = new SessionTitleSheet(info, target, {client, &scene, nullptr, nullptr}, screensLogo);
        // The sheet is made without a parent, so it has no window to take the scheme from yet and
        // is given it directly.
        Appearance::setSchemeOverride(sheet, scheme);

        SessionHeaderShell::Content c;
        c.title = info.title;
        c.subtitle = QStringLiteral("server \u00B7 Claude Code");
        c.status = working;
        c.leftLabel = QStringLiteral("Hide sessions");
        c.mode = SessionPillSegment{QStringLiteral("terminal"), QStringLiteral("apple.terminal"),
                                    QStringLiteral("Switch to Terminal")};
        c.hasMoreAction = true;
        c.logo = screensLogo(23);
        c.titleSheet = sheet;
        // c is moved from here and must not be read again. The local sheet pointer stays, and the
        // wait for the usage figures goes through it.
        auto* shell = new SessionHeaderShell(std::move(c), &window);
        column->addWidget(shell);
        auto* caretRow = new QHBoxLayout;
        caretRow->setContentsMargins(24, 8, 24, 8);
        auto* caret = new TerminalCaretGlyph(0, false, true, true, QColor(0x1F6FE0), nullptr, &window);
        auto* caretLabel = new QLabel(QStringLiteral("Working \u00B7 Running the test suite"), &window);
        caretRow->addWidget(caret);
        caretRow->addWidget(caretLabel, 1);
        column->addLayout(caretRow);
        column->addStretch(1);
        // The crops below repeat this place and size; change them together, or the pictures show
        // the wrong part of the screen.
        window.setGeometry(20, 20, 820, 860);
        window.show();
        window.activateWindow();
        // Gives the window time to appear and paint while events keep being handled; a plain sleep
        // would block the painting.
        screens::wait(300);
        QScreen* screen = QGuiApplication::primaryScreen();
        // Takes the whole screen and cuts out the top 120 of the window's 860 pixels, with the
        // sheet still closed.
        screen->grabWindow(0).copy(QRect(20, 20, 820, 120)).save(dir + QStringLiteral("/session-header%1.png").arg(suffix));
        shell->setTitleSheetShown(true);
        // Ends as soon as figures are in the store, after ten seconds at the latest; without them
        // the tool stops, as the sheet's picture would lack them.
        if (!screens::wait(10000, [sheet] { return sheet->poll().store().usage().has_value(); })) {
            err << "the sheet read no usage figures from the stand-in server\n";
            return 1;
        }
        // Having the figures in the store does not mean they are drawn yet, so the sheet gets time
        // to repaint.
        screens::wait(400);
        const QPixmap all = screen->grabWindow(0);
        if (all.isNull()) {
            err << "the screen could not be read\n";
            return 1;
        }
        all.copy(QRect(20, 20, 820, 860)).save(dir + QStringLiteral("/session-header-sheet%1.png").arg(suffix));
        shell->setTitleSheetShown(false);
    }
    QTextStream(stdout) << "saved the header screens in " << dir << "\n";
    return 0;
}
