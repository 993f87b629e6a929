// The dictation words pane through the main window against the demo fleet:
// the rail's gear opens Settings, General › Chat shows the demo's words, and
// a word added and saved there reaches homesim and the app's words cache that
// every chat's dictation starts from.
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/views/dictation/DictationWordsSettingsView.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

// Edits the dictation words through the Settings window and checks where the saved list ends up.
// The fixture supplies a demo session and owns the window; the test builds the context, app and
// window in that order, then clicks its way to the words pane. A saved row is followed to two
// places: the app's words cache, then the body of the PUT request recorded by the simulated
// server.
class DictationWordsDesktop : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
    }
    // The window is built on the app, so it is destroyed before the base fixture cleans up.
    void TearDown() override
    {
        window.reset();
        AppShellTest::TearDown();
    }
    std::unique_ptr<MainWindow> window;
};

} // namespace

// Works only through visible widgets, as a user would, and reads the pane's draft just to know
// when its rows are ready.
TEST_F(DictationWordsDesktop, GeneralChatEditsAndSavesTheWords)
{
    makeContext();
    app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
    // Runs to its end before the window is built, so the window starts with the machines already
    // listed.
    test::runTask(context->machines().refresh());
    window = std::make_unique<MainWindow>(*app);
    window->resize(1280, 800);
    window->show();
    QWidget* gear = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Lets the newly shown window lay itself out between polls; until then the gear may not be
        // visible.
        QApplication::processEvents();
        for (QWidget* w : window->findChildren<QWidget*>("rail-settings-gear"))
            if (w->isVisible()) gear = w;
        return gear != nullptr;
    }));
    QTest::mouseClick(gear, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return window->settingsWindow() && window->settingsWindow()->isVisible(); }));
    ASSERT_TRUE(test::openSettingsTab(window->settingsWindow(), "general", "chat"));

    DictationWordsSettingsView* pane = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // The pane is looked up again on each poll because it may not exist at first. The demo's
        // entry in the draft shows that the list has loaded.
        pane = window->settingsWindow()->findChild<DictationWordsSettingsView*>();
        return pane && pane->isVisible() && pane->draft().contains(DictationWord{"jason", "JSON"});
    }));

    QPushButton* add = pane->findChild<QPushButton*>("dictation-words-add");
    QTest::mouseClick(add, Qt::LeftButton);
    QList<QLineEdit*> heard;
    ASSERT_TRUE(test::waitUntil([&] {
        // Emptied on each pass so that the count covers only the rows visible now. It has to equal
        // the draft's size before the last field is used as the new row.
        heard.clear();
        for (QLineEdit* edit : pane->findChildren<QLineEdit*>("dictation-word-heard"))
            if (edit->isVisible()) heard.append(edit);
        return heard.size() == pane->draft().size();
    }));
    QTest::keyClicks(heard.last(), "kube");
    QList<QLineEdit*> write;
    // Collected in the same way as the heard fields, so the last entry here belongs to the same
    // new row.
    for (QLineEdit* edit : pane->findChildren<QLineEdit*>("dictation-word-write"))
        if (edit->isVisible()) write.append(edit);
    QTest::keyClicks(write.last(), "Kubernetes");
    QTest::mouseClick(pane->findChild<QPushButton*>("dictation-words-save"), Qt::LeftButton);

    ASSERT_TRUE(test::waitUntil([&] { return context->dictationWords().words().contains(DictationWord{"kube", "Kubernetes"}); }))
        << "the saved list is the one dictation starts from";
    bool sent = false;
    // Other requests to this path are skipped. Each PUT overwrites `sent`, so the last one
    // decides. The array compares whole objects: an entry must have exactly these two keys and
    // values to match.
    for (const homesim::SimRequest& r : server().requestsTo(QStringLiteral("/api/home/dictation-words")))
        if (r.method == "PUT")
            sent = r.json().toObject().value("words").toArray().contains(QJsonObject{{"heard", "kube"}, {"write", "Kubernetes"}});
    EXPECT_TRUE(sent);
}

} // namespace tolvane
