// The remote terminal tab against the ttyd stand-in and a stand-in home
// server: it connects and sends its size when shown, shows the connection
// state as a capsule, types a waiting input once, closes when hidden, and its
// attachment bar types a bracketed paste only when nothing changed meanwhile.
#include "TolvaneMac/terminal/RemoteTerminalView.h"

#include "TolvaneKit/components/attachments/TerminalAttachmentChips.h"
#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/terminal/TerminalEmulator.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/attachments/TerminalAttachmentStore.h"
#include "TolvaneMac/terminal/MacTerminalAttachments.h"
#include "TolvaneMac/terminal/RemoteTerminalClient.h"
#include "homesim/demo/DraftsDemo.h"

#include "RemoteTerminalsRig.h"
#include "support/CookieAuth.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>

namespace tolvane {
namespace {

class RemoteTerminalViewTest : public test::RemoteTerminalsRig {
protected:
    void SetUp() override
    {
        RemoteTerminalsRig::SetUp();
        ASSERT_TRUE(api.listen());
        // The demo installers take a function that may wrap a route handler; this one hands the
        // handler back unchanged.
        const auto pass = [](homesim::HomeServer::Handler handler) { return handler; };
        homesim::installDraftsDemo(api, pass);
        homesim::installRemoteTerminalsDemo(api, pass);
        client = std::make_unique<APIClient>(api.baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
        // The delivery coroutine finishes at once without sending anything, so no error report
        // leaves the process.
        outbox = std::make_unique<ErrorOutbox>(outboxDir.path(), [](NativeErrorEntry) -> QCoro::Task<void> { co_return; }, &clock);
    }
    void TearDown() override
    {
        view.reset();
        RemoteTerminalsRig::TearDown();
    }
    void open(const QString& session, std::optional<QString> initialInput = std::nullopt)
    {
        RemoteTerminalView::Services services;
        services.client = client.get();
        services.clock = &clock;
        services.errors = outbox.get();
        view = std::make_unique<RemoteTerminalView>(RemoteTarget{MachineID("studio"), CLIKind("codex"), session, "Importer"},
                                                    services, std::move(initialInput));
        view->resize(900, 600);
        view->show();
    }
    // Looks only at the newest connection: after a reconnect the list starts again from that
    // peer's first message. Before any peer has connected it is empty.
    QList<QByteArray> frames() { return ttyd->peers().isEmpty() ? QList<QByteArray>{} : ttyd->peers().last()->binaryMessages; }
    // Needs open() first, since it reads through the view.
    bool connected() { return view->client()->status().kind == RemoteTerminalClient::Status::Kind::connected; }
    void snapshot(const QString& name)
    {
        QDir().mkpath(QCoreApplication::applicationDirPath() + "/snapshots");
        // The result of save() is not checked, so a picture that cannot be written does not fail a
        // test.
        view->grab().save(QCoreApplication::applicationDirPath() + "/snapshots/" + name + ".png");
    }

    homesim::HomeServer api;
    QTemporaryDir outboxDir;
    ManualClock clock;
    std::unique_ptr<APIClient> client;
    std::unique_ptr<ErrorOutbox> outbox;
    // Declared after the objects it points to, so that it is also destroyed before them.
    std::unique_ptr<RemoteTerminalView> view;
};

// One tab is taken through its whole life: connect, grow, lose the connection, reconnect, hide and
// show. The steps build on each other, so their order matters.
TEST_F(RemoteTerminalViewTest, ConnectsResizesTypesInitialInputOnceAndClosesWhenHidden)
{
    open("s1", QString("hello"));
    EXPECT_EQ(view->windowTitle(), "Importer — studio");
    EXPECT_TRUE(view->statusCapsule()->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return connected(); }));
    EXPECT_FALSE(view->statusCapsule()->isVisible());
    // In ttyd's protocol the first byte gives the kind of message: "0" is typed input and "1" is a
    // new size. "0hello" is therefore the word hello typed into the terminal.
    ASSERT_TRUE(test::waitUntil([&] { return frames().contains("0hello"); }));
    EXPECT_EQ(frames().count("0hello"), 1);
    ASSERT_TRUE(test::waitUntil([&] {
        const TerminalFramePtr frame = view->emulator()->latestFrame();
        return frame->lines.size() > 0 && frame->lines[0]->text(0, frame->columns).contains("the demo fleet");
    }));

    // The window grows: the new size reaches the remote terminal.
    const int before = view->terminal()->columns();
    view->resize(1300, 700);
    ASSERT_TRUE(test::waitUntil([&] {
        // Advancing inside the polled condition gives the view one frame interval per try. With
        // the clock standing still, columns() would not follow the resize.
        clock.advance(TerminalView::frameIntervalMs); // the view takes frames on the test's clock
        return view->terminal()->columns() > before;
    }));
    // Only the start of the message is compared, up to the column count. At 150 columns this looks
    // for 1{"columns":150 and leaves the rest of the message open.
    const QByteArray resize = "1{\"columns\":" + QByteArray::number(view->terminal()->columns());
    ASSERT_TRUE(test::waitUntil([&] {
        for (const QByteArray& f : frames())
            if (f.startsWith(resize)) return true;
        return false;
    }));
    snapshot("remote-terminal-connected");

    // A dropped connection shows the reconnecting capsule.
    ttyd->dropAll();
    // The clock is not advanced until the capsule has been read, so the retry cannot replace the
    // text before it is checked.
    ASSERT_TRUE(test::waitUntil([&] { return view->statusCapsule()->isVisible(); }));
    EXPECT_EQ(view->statusCapsule()->text(), "Reconnecting (1)… The terminal connection was closed.");
    snapshot("remote-terminal-reconnecting");
    clock.advance(RemoteTerminalClient::reconnectStepMs);
    ASSERT_TRUE(test::waitUntil([&] { return connected(); }));
    // The last peer is now the new connection, so a count of zero shows that reconnecting does not
    // type the initial input again.
    EXPECT_EQ(ttyd->peers().last()->binaryMessages.count("0hello"), 0);

    view->hide();
    // Read straight after hide() with no wait: the close must have taken effect by the time hide()
    // returns.
    EXPECT_EQ(view->client()->status().label(), "Disconnected: closed");
    view->show();
    ASSERT_TRUE(test::waitUntil([&] { return connected(); }));
}

// With no attachment staged there is nothing for the server to prepare, so the bar builds the
// paste itself and the attachment route must stay at zero hits.
TEST_F(RemoteTerminalViewTest, TheBarTypesAPlainMessageWithoutAnyServerRequest)
{
    open("bar-plain");
    ASSERT_TRUE(test::waitUntil([&] { return connected(); }));
    MacTerminalAttachments* bar = view->attachments();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->sendButton()->isVisible());
    QTest::keyClicks(bar->messageField(), "run the tests");
    ASSERT_TRUE(bar->sendButton()->isVisible());
    EXPECT_EQ(bar->sendButton()->accessibleName(), "Send terminal message and attachments");
    snapshot("remote-terminal-bar-message");
    // Created before the click, so the signal cannot be missed.
    QSignalSpy finished(bar, &MacTerminalAttachments::sendFinished);
    QTest::mouseClick(bar->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }));
    // The frame is "0" for input, the bracketed-paste start, a space and the message, then the
    // paste end. The carriage return comes after the paste end, so the program in the terminal
    // takes it as Enter and not as pasted text.
    ASSERT_TRUE(test::waitUntil([&] { return frames().contains("0\x1b[200~ run the tests\x1b[201~\r"); }));
    EXPECT_EQ(api.hitCount("/api/home/chat/attachment-input"), 0);
    EXPECT_EQ(bar->messageField()->toPlainText(), "");
}

// Three sends share one staged attachment. The first two end without a paste and must leave it
// staged, which is what lets the third send use it.
TEST_F(RemoteTerminalViewTest, TheBarTypesNothingWhenTheServerTextOrTheTerminalChanged)
{
    open("bar-checks");
    ASSERT_TRUE(test::waitUntil([&] { return connected(); }));
    MacTerminalAttachments* bar = view->attachments();
    QTemporaryDir files;
    QFile file(files.path() + "/notes.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("some notes\n");
    // Closing writes the buffered bytes to disk before the bar is given the path.
    file.close();
    // Waits for the upload to end as well as for the attachment to appear. An ASSERT inside a
    // lambda leaves only the lambda, not the test.
    const auto stage = [&] {
        bar->handleItems(MacTerminalAttachments::itemsFromFiles({file.fileName()}));
        ASSERT_TRUE(test::waitUntil([&] { return bar->store().attachments().size() == 1 && bar->store().uploads().isEmpty(); }))
            << bar->store().error().value_or("-").toStdString();
    };
    stage();
    // Lets pending events run, so that the chip exists and is shown before it is looked up.
    QCoreApplication::processEvents();
    QWidget* chip = bar->chips()->findChild<QWidget*>("terminal-attachment-staged");
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->isVisible());
    // Marks where the frames of the sends begin; the loop further down starts from this index.
    const qsizetype typedBefore = frames().size();

    // The server answers with a control character in its text.
    api.script("POST", "/api/home/chat/attachment-input",
               homesim::SimResponse::json(QJsonObject{{"ok", true}, {"machine", "studio"}, {"cli", "codex"},
                                                      {"id", "bar-checks"}, {"text", "ref\u0007"}}));
    QSignalSpy finished(bar, &MacTerminalAttachments::sendFinished);
    // Machine, cli and id in the scripted reply match this tab, so the bell character in its text
    // is the only reason to turn it down.
    bar->send();
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(bar->store().notice(), TerminalAttachmentStore::noticeNotConfirmed);
    EXPECT_EQ(bar->store().attachments().size(), 1);

    // A key typed into the terminal while the server prepares the text.
    api.script("POST", "/api/home/chat/attachment-input",
               homesim::SimResponse::json(QJsonObject{{"ok", true}, {"machine", "studio"}, {"cli", "codex"},
                                                      {"id", "bar-checks"}, {"text", "ref"}})
                   .withDelay(300));
    bar->send();
    // Waiting for the second hit puts the key press after the request has reached the server and,
    // thanks to the 300 ms delay, before the answer comes back.
    ASSERT_TRUE(test::waitUntil([&] { return api.hitCount("/api/home/chat/attachment-input") == 2; }));
    // Sent through the client itself, so it counts as terminal input made outside the bar.
    view->client()->send("k");
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(bar->store().notice(), TerminalAttachmentStore::noticeNotConfirmed);
    clock.advance(TerminalView::frameIntervalMs);
    QCoreApplication::processEvents();
    snapshot("remote-terminal-bar-not-confirmed");
    // No frame since the mark may hold a paste start, so neither of the two sends typed even part
    // of its text.
    for (qsizetype i = typedBefore; i < frames().size(); ++i) EXPECT_FALSE(frames()[i].contains("\x1b[200~")) << i;

    // Nothing changes meanwhile: the reference is typed.
    bar->send();
    // Both scripted replies are used up, so the demo's own route answers this send.
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 3; }));
    ASSERT_TRUE(test::waitUntil([&] {
        // Only the two ends are compared, because the path between the quotes is chosen while the
        // test runs.
        for (const QByteArray& f : frames())
            if (f.startsWith("0\x1b[200~ Attachment staged on Server: '") && f.endsWith("\x1b[201~\r")) return true;
        return false;
    }));
    EXPECT_TRUE(bar->store().attachments().isEmpty());
}

} // namespace
} // namespace tolvane
