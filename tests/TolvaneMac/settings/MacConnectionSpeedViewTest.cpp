// The connection speed view over the stand-in server: what shows before it
// appears, with no sessions, with the ring's summary and without, the
// failure of the session load, and the option titles of both pickers.
#include "TolvaneMac/settings/MacConnectionSpeedView.h"

#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRing.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace tolvane;
namespace TC = tolvane::ConnectionTraceContract;

namespace {

// Builds one session object in the shape FleetSearchSession::fromJson() reads. The machine and cli
// arguments fill both the id and the display name fields, so "codex" is at once the cli and its
// cliName. The flags are fixed: live and resumable, neither local nor attached.
QJsonObject speedViewSession(const QString& machine, const QString& cli, const QString& id, const QString& title)
{
    return QJsonObject{{"machine", machine}, {"machineName", machine}, {"cli", cli},       {"cliName", cli},
                       {"id", id},           {"title", title},         {"live", true},      {"resumable", true},
                       {"local", false},     {"attached", false},      {"cwd", "/srv/work"}};
}

// The fixture owns the ring and the preferences that each view works on, so a test fills the ring
// and scripts the server first, then builds the view and shows it.
class MacConnectionSpeedViewTest : public test::HomesimTest {
protected:
    // Scripts the session load's answer. Call it before show(), because showing the view is what
    // starts the load; an empty array is a good answer with nothing to pick.
    void answerSessions(const QJsonArray& sessions)
    {
        server().routeJson("GET", "/api/home/session-search", QJsonObject{{"ok", true}, {"sessions", sessions}, {"errors", QJsonObject{}}});
    }
    // Builds a view that has not been shown yet. The client factory copies the URL, the ring is
    // shared with the fixture, and the preferences are passed as a plain pointer to a fixture
    // member, so the view must be gone before the fixture is.
    std::unique_ptr<MacConnectionSpeedView> view()
    {
        const QUrl url = baseUrl();
        ConnectionSpeedRunner::Services services;
        services.makeClient = [url] { return APIClient(url, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); };
        services.ring = ring;
        services.preferences = &prefs;
        return std::make_unique<MacConnectionSpeedView>(std::move(services));
    }
    // True only for a widget that exists and is on screen together with its parents. A missing
    // widget and a hidden one both give false, and before show() the result is false for every
    // name.
    static bool shows(QWidget* root, const char* name)
    {
        QWidget* w = root->findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisible();
    }
    // Gives an empty string when there is no such label, so a missing label fails a comparison
    // with real text instead of crashing.
    static QString text(QWidget* root, const char* name)
    {
        auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    // Appends one open trace with a single span, the first history page, that lasted ms. With one
    // span in one trace, the summary's median, maximum and slowest step all come from this value.
    void addTrace(TC::NetworkType network, double ms)
    {
        ConnectionTrace trace;
        trace.traceId = ConnectionTrace::makeTraceId();
        trace.kind = TC::Kind::open;
        trace.network.type = network;
        trace.target = {"server", "claude"};
        trace.startedAt = "2026-12-19T08:00:00Z";
        trace.spans.append(ConnectionTrace::SpanRecord(TC::Span::historyFirstPage, ms, 3, true));
        ring->append(trace);
    }

    // The order of these members matters: settings builds its path from dir, and prefs points at
    // settings. Destruction runs the other way, so the settings object is gone before its
    // directory is removed.
    QTemporaryDir dir;
    QSettings settings{dir.path() + "/prefs.ini", QSettings::IniFormat};
    Preferences prefs{&settings};
    std::shared_ptr<ConnectionTraceRing> ring = std::make_shared<ConnectionTraceRing>(std::nullopt);
};

} // namespace

TEST_F(MacConnectionSpeedViewTest, BeforeItAppearsItOnlySaysItIsLoading)
{
    answerSessions({});
    auto v = view();
    EXPECT_FALSE(v->runner());
    // isHidden() is used here because isVisible() is false for every child of a window that has
    // not been shown, which would say nothing about this label.
    EXPECT_FALSE(v->findChild<QWidget*>("connection-speed-loading")->isHidden());
    EXPECT_FALSE(v->findChild<QPushButton*>("connection-speed-run"));
    EXPECT_EQ(server().hitCount("/api/home/session-search"), 0);
    v->show();
    // There is no wait between show() and this check: the runner has to exist as soon as show()
    // returns. Later tests depend on it when they call v->runner() straight after show().
    ASSERT_TRUE(v->runner());
    EXPECT_TRUE(v->findChild<QWidget*>("connection-speed-loading")->isHidden());
}

// No sessions: pickers and buttons stay off; the ring's summary still shows.
TEST_F(MacConnectionSpeedViewTest, WithoutSessionsTheControlsStayOffButTheSummaryShows)
{
    answerSessions({});
    addTrace(TC::NetworkType::wired, 87.4);
    auto v = view();
    v->show();
    // Both halves are needed. The hit count rises when the request arrives, before the view has
    // handled the answer, and the loading flag alone does not prove that a request was made.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/home/session-search") == 1 && !v->runner()->isLoadingSessions(); }));
    EXPECT_FALSE(v->targetPicker()->isEnabled());
    EXPECT_FALSE(v->sendToPicker()->isEnabled());
    EXPECT_FALSE(v->findChild<QPushButton*>("connection-speed-run")->isEnabled());
    EXPECT_FALSE(v->findChild<QPushButton*>("connection-speed-send")->isEnabled());
    EXPECT_TRUE(shows(v.get(), "connection-speed-results"));
    EXPECT_FALSE(shows(v.get(), "connection-speed-empty"));
    EXPECT_EQ(text(v.get(), "connection-speed-network"), "Wired");
    EXPECT_EQ(text(v.get(), "connection-speed-trace-count"), "1 traces");
    EXPECT_EQ(text(v.get(), "connection-speed-span-history_first_page"), "History first page");
    // 87.4 is shown as whole milliseconds, 87. A single sample is its own median and its own
    // maximum, so both figures are equal.
    EXPECT_EQ(text(v.get(), "connection-speed-figures-history_first_page"), QStringLiteral("p50 87ms \u00B7 max 87ms"));
    EXPECT_EQ(text(v.get(), "connection-speed-slowest"), "Slowest step: History first page");
}

TEST_F(MacConnectionSpeedViewTest, AnEmptyRingSaysNoTestHasRun)
{
    answerSessions(QJsonArray{speedViewSession("workstation", "codex", "w-1", "Tidy the build")});
    auto v = view();
    v->show();
    // The run button is enabled only once a session has been loaded, so it also serves as the sign
    // that the load has finished.
    ASSERT_TRUE(test::waitUntil([&] { return v->findChild<QPushButton*>("connection-speed-run")->isEnabled(); }));
    EXPECT_TRUE(shows(v.get(), "connection-speed-empty"));
    EXPECT_FALSE(shows(v.get(), "connection-speed-results"));
    EXPECT_FALSE(shows(v.get(), "connection-speed-error"));
    // With one session to choose from, both pickers must display the same one.
    EXPECT_EQ(v->targetPicker()->displayValue(), v->sendToPicker()->displayValue());
}

TEST_F(MacConnectionSpeedViewTest, AFailedLoadShowsTheRedLineAndKeepsEverythingOff)
{
    // The answer says ok but carries a string where the session array belongs, so the load fails
    // on the shape of the body and not on a refusal by the server.
    server().routeJson("GET", "/api/home/session-search", QJsonObject{{"ok", true}, {"sessions", "none"}, {"errors", QJsonObject{}}});
    auto v = view();
    v->show();
    ASSERT_TRUE(test::waitUntil([&] { return shows(v.get(), "connection-speed-error"); }));
    auto* error = v->findChild<SymbolLabel*>("connection-speed-error");
    EXPECT_TRUE(error->text().startsWith("Could not load sessions: ")) << error->text().toStdString();
    EXPECT_FALSE(v->targetPicker()->isEnabled());
    EXPECT_FALSE(v->findChild<QPushButton*>("connection-speed-run")->isEnabled());
}

TEST_F(MacConnectionSpeedViewTest, OptionsNameTitleCLIAndMachine)
{
    answerSessions({});
    // An empty title makes the option fall back to displayTitle(). The check below compares with
    // that method's result, so the wording of the fallback is not fixed here.
    QJsonObject untitled = speedViewSession("server", "claude", "5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11", "");
    const QList<FleetSearchSession> sessions{
        FleetSearchSession::fromJson(speedViewSession("workstation", "codex", "w-1", "Tidy the build"), {}),
        FleetSearchSession::fromJson(untitled, {}),
    };
    // sessionOptions() is static, so the titles can be checked without a view, a runner or a
    // request.
    const QList<FilterableOption<QString>> options = MacConnectionSpeedView::sessionOptions(sessions);
    ASSERT_EQ(options.size(), 2);
    // The option id joins machine, cli and session id with bars, which keeps two sessions apart
    // when they share an id on different machines.
    EXPECT_EQ(options[0].id, "workstation|codex|w-1");
    EXPECT_EQ(options[0].searchID, "workstation|codex|w-1");
    EXPECT_TRUE(options[0].title.startsWith(QStringLiteral("Tidy the build \u00B7 ")));
    // Two separators mean three parts: the title, then the two that tell the CLI and the machine.
    EXPECT_EQ(options[0].title.count(QStringLiteral(" \u00B7 ")), 2);
    EXPECT_TRUE(options[1].title.startsWith(sessions[1].displayTitle() + QStringLiteral(" \u00B7 ")));
    EXPECT_FALSE(options[0].isDisabled);
}
