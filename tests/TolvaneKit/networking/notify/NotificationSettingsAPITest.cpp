// The notification settings client against the stand-in server: each route
// with a good answer, a refusal with and without the server's text, an HTML
// 500 page (the client's own error) and a wrongly shaped answer (a decoding
// error naming the key path); and the exact bodies it sends.
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/networking/notify/NotificationSettingsAPI.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {
namespace {

const QString kSettingsRoute = QStringLiteral("/api/home/notify/settings");
const QString kStatusRoute = QStringLiteral("/api/home/notify/status");
const QString kTestRoute = QStringLiteral("/api/home/notify/test");
const QString kUnmuteRoute = QStringLiteral("/api/home/notify/unmute");
const QString kMuteRoute = QStringLiteral("/api/home/dozozaziviz/mute");

/// What a call ended with: the user text of its failure, or "" on success.
struct ClientOutcome {
    bool ok = false;
    QString text;
    // Set when the call ended in an APIError. A refusal by the server arrives as another exception
    // type and leaves this false, which is how the table tells a refusal from a client error.
    bool apiError = false;
    // Can be true only together with `apiError`, because it is read from the kind of the caught
    // APIError.
    bool decoding = false;
};

class NotificationSettingsAPITest : public test::HomesimTest {
public:
    // Builds a new client for each call. The two null arguments stand where a session and a resume
    // policy could be passed, so these calls run without either.
    NotificationSettingsAPI api() { return NotificationSettingsAPI(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false)); }

    // Runs the task to its end and turns whatever it throws into plain values, so one table can
    // compare successes, refusals and client errors. The task is taken by value because running it
    // consumes it.
    template <class T> ClientOutcome outcome(QCoro::Task<T> task)
    {
        ClientOutcome out;
        try {
            test::runTask(std::move(task));
            // Reached only when the task did not throw. On failure `ok` keeps its default of
            // false.
            out.ok = true;
        } catch (const APIError& e) {
            // This handler has to stand before the catch-all, which would otherwise take APIErrors
            // too and lose the two flags.
            out.apiError = true;
            out.decoding = e.kind() == APIError::Case::decoding;
            out.text = e.errorDescription();
        } catch (...) {
            // Failures that are not APIErrors, such as a refusal with the server's text, land
            // here. `std::current_exception()` has to be read inside the handler, where the
            // exception is still active.
            out.text = ErrorUserText::of(std::current_exception());
        }
        return out;
    }
    /// Serves `answer` on `method` `route` (HTML 500 when `html`).
    void answer(const QByteArray& method, const QString& route, const QByteArray& answer, bool html = false)
    {
        if (html) {
            // The `answer` bytes are ignored on this branch, which is why the HTML rows of the
            // table leave them empty.
            server().route(method, route, [](const homesim::SimRequest&) {
                return homesim::SimResponse::html("<html><body>Internal Server Error</body></html>", 500);
            });
            return;
        }
        // Text that is not a JSON object would become an empty object here without any error, so
        // the bodies given to this helper have to be valid objects.
        server().routeJson(method, route, QJsonDocument::fromJson(answer).object());
    }

protected:
    // Parses the newest body so that a comparison does not depend on key order. At least one
    // request must have reached the route, since `last()` may not be called on an empty list.
    QJsonObject lastBody(const QString& route) { return QJsonDocument::fromJson(server().requestsTo(route).last().body).object(); }
};

const QByteArray kGoodSettings = R"({"ok":true,"settings":{"mainOnly":false,"mutes":[]}})";
const QByteArray kGoodMute = R"({"ok":true,"mute":{"muted":true,"label":"Muted until 3:40 PM ET"}})";

} // namespace

// Installs each row's answer just before making its call, because many rows share one method and
// route and differ only in what the server says.
TEST_F(NotificationSettingsAPITest, EveryRouteChecksItsAnswer)
{
    struct Case {
        const char* name;
        QByteArray method;
        QString route;
        QByteArray answer;
        bool html;
        // Takes the fixture as an argument, so the lambdas below capture nothing and each call
        // builds its own client.
        std::function<ClientOutcome(NotificationSettingsAPITest&)> call;
        // Expected: ok, or the failure text; `decoding` for a wrongly shaped answer.
        bool ok;
        // Compared only for refusals. Rows that expect a decoding error or an HTML 500 leave it
        // empty, and it is not checked for them.
        QString text;
        bool decoding;
    };
    const auto load = [](NotificationSettingsAPITest& t) { return t.outcome(t.api().load()); };
    // `toggle` yields a value that must be dereferenced, so the id passed here has to be one that
    // it accepts.
    const auto save = [](NotificationSettingsAPITest& t) { return t.outcome(t.api().save(*NotifySettingsPatch::toggle("ntf-main-only", false))); };
    const auto status = [](NotificationSettingsAPITest& t) { return t.outcome(t.api().status()); };
    const auto unmute = [](NotificationSettingsAPITest& t) { return t.outcome(t.api().unmute(NotifyMute{"mac", "codex", "m1", "T", "x"})); };
    const auto getMute = [](NotificationSettingsAPITest& t) { return t.outcome(t.api().dozozazivizMute()); };
    const auto setMute = [](NotificationSettingsAPITest& t) {
        return t.outcome(t.api().setDozozazivizMute(DozozazivizMuteRequest("4h", std::nullopt, "mac")));
    };
    const auto test = [](NotificationSettingsAPITest& t) { return t.outcome(t.api().sendTest()); };
    // The rows fix some less obvious rules. An `error` that is present but empty is shown as ""
    // and not replaced by the fallback text, while a missing one gives the fallback. `ok` false
    // wins even when a settings document comes along. A status answer may omit `ok`, but a
    // settings answer that omits it is a decoding error. A refused test message counts as success
    // here, because `sendTest` hands the refusal back instead of throwing.
    const Case cases[] = {
        {"load ok", "GET", kSettingsRoute, kGoodSettings, false, load, true, {}, false},
        {"load without settings", "GET", kSettingsRoute, R"({"ok":true})", false, load, false, "Notifications could not load.", false},
        {"load refused with text", "GET", kSettingsRoute, R"({"ok":false,"error":"Locked."})", false, load, false, "Locked.", false},
        {"load refused with empty text", "GET", kSettingsRoute, R"({"ok":false,"error":""})", false, load, false, "", false},
        {"load ok false with a document", "GET", kSettingsRoute, R"({"ok":false,"settings":{}})", false, load, false,
         "Notifications could not load.", false},
        {"load wrong type", "GET", kSettingsRoute, R"({"ok":true,"settings":{"mainOnly":"yes"}})", false, load, false, {}, true},
        {"load without ok", "GET", kSettingsRoute, R"({"settings":{}})", false, load, false, {}, true},
        {"load html 500", "GET", kSettingsRoute, {}, true, load, false, {}, false},
        {"save ok", "PUT", kSettingsRoute, kGoodSettings, false, save, true, {}, false},
        {"save refused", "PUT", kSettingsRoute, R"({"ok":false,"error":"Nope."})", false, save, false, "Nope.", false},
        {"save refused bare", "PUT", kSettingsRoute, R"({"ok":false})", false, save, false, "Save failed.", false},
        {"save wrong type", "PUT", kSettingsRoute, R"({"ok":true,"settings":{"events":{"idle":"on"}}})", false, save, false, {}, true},
        {"status without ok", "GET", kStatusRoute, R"({"recent":[]})", false, status, true, {}, false},
        {"status refused bare", "GET", kStatusRoute, R"({"ok":false})", false, status, false, "Notifications could not load.", false},
        {"status refused", "GET", kStatusRoute, R"({"ok":false,"error":"Down."})", false, status, false, "Down.", false},
        {"status wrong type", "GET", kStatusRoute, R"({"recent":[1]})", false, status, false, {}, true},
        {"status html 500", "GET", kStatusRoute, {}, true, status, false, {}, false},
        {"unmute ok", "POST", kUnmuteRoute, kGoodSettings, false, unmute, true, {}, false},
        {"unmute refused bare", "POST", kUnmuteRoute, R"({"ok":false})", false, unmute, false, "Unmute failed.", false},
        {"unmute wrong type", "POST", kUnmuteRoute, R"({"ok":true,"settings":{"mutes":[{"id":"m1"}]}})", false, unmute, false, {}, true},
        {"mute ok", "GET", kMuteRoute, kGoodMute, false, getMute, true, {}, false},
        {"mute without state", "GET", kMuteRoute, R"({"ok":true})", false, getMute, false, "Dozozaziviz mute could not load.", false},
        {"mute refused bare", "GET", kMuteRoute, R"({"ok":false})", false, getMute, false, "Dozozaziviz mute could not load.", false},
        {"mute wrong type", "GET", kMuteRoute, R"({"ok":true,"mute":{"muted":true}})", false, getMute, false, {}, true},
        {"set mute ok", "PUT", kMuteRoute, kGoodMute, false, setMute, true, {}, false},
        {"set mute without state", "PUT", kMuteRoute, R"({"ok":true})", false, setMute, false, "Could not change the mute.", false},
        {"set mute refused", "PUT", kMuteRoute, R"({"ok":false,"error":"Busy."})", false, setMute, false, "Busy.", false},
        {"set mute html 500", "PUT", kMuteRoute, {}, true, setMute, false, {}, false},
        {"test refused is returned", "POST", kTestRoute, R"({"ok":false,"error":"No channel."})", false, test, true, {}, false},
        {"test wrong type", "POST", kTestRoute, R"({"ok":"yes"})", false, test, false, {}, true},
    };
    for (const Case& c : cases) {
        answer(c.method, c.route, c.answer, c.html);
        const ClientOutcome got = c.call(*this);
        // An EXPECT and not an ASSERT, so one bad row does not hide the rows after it; the row's
        // name is printed to find it.
        EXPECT_EQ(got.ok, c.ok) << c.name << ": " << got.text.toStdString();
        // The checks below read the failure fields, which stay at their defaults after a success.
        if (c.ok) continue;
        if (c.decoding) {
            EXPECT_TRUE(got.decoding) << c.name << ": " << got.text.toStdString();
        } else if (c.html) {
            EXPECT_TRUE(got.apiError) << c.name << ": an HTTP error stays the client's";
            EXPECT_FALSE(got.decoding) << c.name;
        } else {
            // A refusal sent with status 200 must not look like a transport or decoding error, so
            // the type is checked as well as the text.
            EXPECT_FALSE(got.apiError) << c.name;
            EXPECT_EQ(got.text, c.text) << c.name;
        }
    }
}

// The HTTP status is judged before the body. The same `{"ok":false,"error":"Locked."}` sent with
// status 200 is a refusal that shows "Locked.", but with 500 it ends as an APIError.
TEST_F(NotificationSettingsAPITest, A500WithARefusalBodyStaysTheClientsError)
{
    server().routeJson("PUT", kSettingsRoute, QJsonObject{{"ok", false}, {"error", "Locked."}}, 500);
    const ClientOutcome got = outcome(api().save(NotifySettingsPatch()));
    EXPECT_TRUE(got.apiError);
}

TEST_F(NotificationSettingsAPITest, BodiesCarryOnlyWhatEachCallSends)
{
    // Good answers on the four routes let each call finish without throwing, so the test reaches
    // its checks on the recorded requests.
    answer("PUT", kSettingsRoute, kGoodSettings);
    answer("POST", kUnmuteRoute, kGoodSettings);
    answer("POST", kTestRoute, R"({"ok":true})");
    answer("PUT", kMuteRoute, kGoodMute);
    const NotifySettings saved = test::runTask(api().save(*NotifySettingsPatch::toggle("ntf-ev-idle", true)));
    // The saved settings come from the server's answer, not from the patch: the patch set only the
    // idle event, while `mainOnly` was in the served document.
    EXPECT_EQ(saved.mainOnly, false);
    // Compared as exact bytes: the id "ntf-ev-idle" becomes the key `idle` under `events`, and
    // settings that were not toggled are left out.
    EXPECT_EQ(server().requestsTo(kSettingsRoute).last().body, R"({"events":{"idle":true}})");
    EXPECT_EQ(server().requestsTo(kSettingsRoute).last().header("Content-Type"), "application/json");
    test::runTask(api().unmute(NotifyMute{"mac", "codex", "m1", "Noisy", "2026-10-31T19:40:00Z"}));
    // Only the three parts that identify the session are sent. The mute's label "Noisy" and its
    // time stay on the client.
    EXPECT_EQ(server().requestsTo(kUnmuteRoute).last().body, R"({"session":{"machine":"mac","cli":"codex","id":"m1"}})");
    test::runTask(api().sendTest());
    // With nothing to say, the call still posts an empty JSON object and not an empty body.
    EXPECT_EQ(server().requestsTo(kTestRoute).last().body, "{}");
    test::runTask(api().setDozozazivizMute(DozozazivizMuteRequest("off", std::nullopt, "mac")));
    // The `std::nullopt` argument adds no key, not even a null one, so exactly two keys remain.
    EXPECT_EQ(lastBody(kMuteRoute), (QJsonObject{{"duration", "off"}, {"setBy", "mac"}}));
}

} // namespace tolvane
