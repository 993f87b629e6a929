/*
 * Gives fleet tests a base in which every route already has a harmless answer before a store
 * exists. SetUp installs those answers but builds no store, so a test can first replace a route or
 * change the parts, then call makeStore and then pass. Time stands still until advance moves the
 * clock. A task that must be watched halfway goes through start, which returns a small record that
 * turns done when the task ends, whether or not it threw.
 */
#pragma once
// A fleet store over the stand-in server on a manual clock, with the plain
// routes a pass asks (health, OpenCode, the server catalog, the search) and
// helpers to answer the search with chosen rows.

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/stores/fleet/FleetStore.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <vector>

namespace tolvane::test {

class FleetStoreFixture : public HomesimTest {
protected:
    static inline const QString searchPath = QStringLiteral("/api/home/session-search");
    static inline const QString catalogPath = QStringLiteral("/api/home/session-catalog");
    static inline const QString organizationPath = QStringLiteral("/api/home/session-organization");

    void SetUp() override
    {
        HomesimTest::SetUp();
        // A fixed start keeps every run the same and lets tests compute exact times from
        // clock.now().
        clock.setNow(QDateTime::fromSecsSinceEpoch(1800000000, QTimeZone::utc()));
        server().routeJson("GET", "/api/home/health", QJsonObject{{"ok", true}, {"machines", QJsonArray{}}});
        server().routeJson("GET", "/api/home/opencode/sessions", QJsonObject{{"ok", true}, {"sessions", QJsonArray{}}});
        serverLive(QJsonArray{});
        // One row by default, workstation session a, so a first pass has something to list.
        answerSearch(QJsonArray{row("a")});
    }

    APIClient client() const
    {
        return APIClient(baseUrl(), std::make_shared<CookieAuth>(), nullptr, nullptr, false);
    }
    // Split from makeStore so a test can add a registry, reporter or display name before the store
    // is built.
    FleetStore::Parts parts()
    {
        return FleetStore::Parts{client(), &clock};
    }
    // Replaces any earlier store, so a test may call it repeatedly, each time starting with a
    // store that has seen no failures.
    void makeStore(FleetStore::Parts p) { store = std::make_unique<FleetStore>(std::move(p)); }
    void makeStore() { makeStore(parts()); }
    // Waits for the whole refresh. True means the pass ran, not that every request worked: tests
    // with a failing health route still use it. The ASSERT leaves only this helper, so the calling
    // test goes on after a failure here.
    void pass() { ASSERT_TRUE(runTask(store->refresh(false))); }

    /// A search row of the workstation (or the given machine).
    static QJsonObject row(const QString& id, const QString& title = {}, const QString& machine = "workstation")
    {
        // An empty title is replaced, so row("abc") is titled "Title abc" and an untitled row
        // cannot be made through this argument.
        return QJsonObject{{"machine", machine}, {"machineName", machine.toUpper()}, {"cli", "claude"},
                           {"cliName", "Claude Code"}, {"id", id}, {"title", title.isEmpty() ? "Title " + id : title},
                           {"live", true}, {"resumable", true}, {"local", false}, {"attached", false}, {"cwd", "/tmp"}};
    }
    void answerSearch(const QJsonArray& rows, const QByteArray& etag = {}, const QJsonObject& extra = {})
    {
        // Everything is captured by value, because the handler answers later passes long after the
        // caller's arguments are gone.
        server().route("GET", searchPath, [rows, etag, extra](const homesim::SimRequest&) {
            QJsonObject body{{"ok", true}, {"errors", QJsonObject{}}, {"sessions", rows}};
            // Inserted last, so extra can replace a default key as well as add one; passing errors
            // for ws1 overrides the empty errors object.
            for (auto it = extra.begin(); it != extra.end(); ++it) body.insert(it.key(), it.value());
            homesim::SimResponse response = homesim::SimResponse::json(body);
            if (!etag.isEmpty()) response.withHeader("ETag", etag);
            return response;
        });
    }
    void serverLive(const QJsonArray& live, const QJsonArray& conversations = {})
    {
        // Answers as the server whichever machine is asked, so it suits stores without further
        // machines.
        server().routeJson("GET", catalogPath,
                           QJsonObject{{"ok", true}, {"machine", "server"}, {"live", live}, {"history", QJsonObject{}},
                                       {"stale", false}, {"conversations", conversations}});
    }
    static QJsonObject live(const QString& id, qint64 created = 10, const QJsonObject& extra = {})
    {
        QJsonObject o{{"name", "claude-" + id}, {"cli", "claude"}, {"id", id}, {"created", created}, {"attached", false}};
        // Extra keys win over the defaults, which is how t1 or a typed row is made. No title is
        // set unless one is given here.
        for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
        return o;
    }
    /// The request bodies sent to `path`, parsed.
    QList<QJsonObject> bodiesTo(const QString& path)
    {
        QList<QJsonObject> out;
        // A body that is not a JSON object comes out as an empty object, so the list still has one
        // entry for each request.
        for (const homesim::SimRequest& r : server().requestsTo(path))
            out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }
    /// Advances the clock and lets the woken tasks run.
    void advance(qint64 ms)
    {
        clock.advance(ms);
        // Handles the events pending now and does not wait for later ones; a network answer needs
        // pass or waitUntil.
        QCoreApplication::processEvents();
    }

    /// A task left running while the test answers its requests.
    struct Running {
        bool done = false;
        std::exception_ptr error;
    };
    std::shared_ptr<Running> start(QCoro::Task<void> task)
    {
        auto out = std::make_shared<Running>();
        m_running.push_back(drive(std::move(task), out));
        return out;
    }
    /// The error text a task or call failed with ("" when it did not fail).
    static QString failureText(const std::exception_ptr& error)
    {
        return error ? APIError::from(error).errorDescription() : QString();
    }

    // Members are destroyed in reverse order: the running tasks, then the store, then the clock it
    // points to. Keep the clock declared above the store.
    ManualClock clock;
    std::unique_ptr<FleetStore> store;

private:
    static QCoro::Task<void> drive(QCoro::Task<void> task, std::shared_ptr<Running> out)
    {
        // The error is stored before done is set, so a test that waits for done can read error
        // straight away.
        try {
            co_await std::move(task);
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    }
    std::vector<QCoro::Task<void>> m_running;
};

} // namespace tolvane::test
