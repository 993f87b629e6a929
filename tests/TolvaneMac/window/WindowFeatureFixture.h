#pragma once
// A feature controller of the main window tested on its own: the signed-in
// application against homesim's demo fleet (this computer's tmux list
// scripted), and a `FakeWindowHost` in place of the window.

#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/window/FakeWindowHost.h"
#include "tests/support/RunTask.h"

#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

namespace tolvane::test {

class WindowFeatureTest : public AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
        makeContext();
        TolvaneMacApp::Options options = recordingOptions();
        const std::shared_ptr<QList<LocalSession>> listed = tmuxList;
        options.listSessions = [listed]() -> QCoro::Task<TmuxListResult> {
            TmuxListResult result;
            result.success = true;
            result.sessions = *listed;
            co_return result;
        };
        app = std::make_unique<TolvaneMacApp>(*context, std::move(options));
        runTask(context->machines().refresh());
        host = std::make_unique<FakeWindowHost>();
    }
    void TearDown() override
    {
        host.reset();
        AppShellTest::TearDown();
    }

    /// Lists `sessions` as this computer's tmux sessions and waits for the store to publish them.
    void listTmux(QList<LocalSession> sessions)
    {
        *tmuxList = std::move(sessions);
        QSignalSpy published(&app->store(), &TmuxStore::refreshPublished);
        app->store().refresh();
        ASSERT_TRUE(waitUntil([&] { return published.count() > 0; }));
    }
    static LocalSession tmuxSession(const QString& cli, const QString& id, std::optional<QString> title = std::nullopt)
    {
        return LocalSession{cli + "-" + id, cli, id, QDateTime::currentDateTimeUtc(), false, std::move(title)};
    }
    /// The shown alert named `name` over the host's window.
    QMessageBox* alert(const QString& name) const
    {
        for (QMessageBox* box : host->window->findChildren<QMessageBox*>(name))
            if (box->isVisible()) return box;
        return nullptr;
    }
    static void click(QWidget* in, const QString& button)
    {
        ASSERT_TRUE(in);
        auto* b = in->findChild<QAbstractButton*>(button);
        ASSERT_TRUE(b) << button.toStdString();
        b->click();
    }

    std::shared_ptr<QList<LocalSession>> tmuxList = std::make_shared<QList<LocalSession>>();
    std::unique_ptr<FakeWindowHost> host;
};

} // namespace tolvane::test
