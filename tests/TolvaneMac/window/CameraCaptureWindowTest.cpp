// The composer's Camera in the main window over a stand-in camera stack:
// the capture sheet lists the video inputs (the default first, a chooser
// only when there are two), previews the chosen one, and "Take Photo" hands
// a PNG of the still to the composer like a picked photo; Cancel stages
// nothing and says nothing; a camera that refuses says so in the sheet.
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/views/composer/ComposerPlusMenu.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/attachments/CameraCaptureSheet.h"
#include "TolvaneMac/attachments/LinuxCameraPlatform.h"
#include "TolvaneMac/attachments/MacCameraAttachmentPicker.h"
#include "TolvaneMac/attachments/MacAttachmentSources.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/MacSessionConversationComposerDock.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/window/ConversationTabSupport.h"
#include "tests/support/RunTask.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

const SessionConversationTarget kCameraChat{QStringLiteral("server"), QStringLiteral("codex"),
                                            QStringLiteral("7c2e9d40-release-24")};

/// What the stand-in cameras were asked, shared by the backend and its feeds.
struct CameraStandInLog {
    QList<QByteArray> started;
    int stops = 0;
    int stills = 0;
    /// Devices that refuse to start, with their message.
    QHash<QByteArray, QString> refusing;
};

QColor cameraStandInColour(const QByteArray& id)
{
    return id == "usb-1" ? QColor(0x20, 0xa0, 0x40) : QColor(0xd0, 0x30, 0x30);
}

/// A feed that shows one solid frame per device, a moment after it starts,
/// as a camera does, and takes a still of the same colour.
class CameraStandInFeed final : public CameraFeed {
public:
    explicit CameraStandInFeed(std::shared_ptr<CameraStandInLog> log) : m_log(std::move(log)) {}
    void start(const QByteArray& id) override
    {
        m_log->started.append(id);
        m_id = id;
        m_ready = false;
        Q_EMIT readyForStillChanged(false);
        if (m_log->refusing.contains(id)) {
            const QString message = m_log->refusing.value(id);
            QTimer::singleShot(0, this, [this, message] { Q_EMIT failed(message); });
            return;
        }
        QTimer::singleShot(0, this, [this, id] {
            if (m_id != id) return;
            QImage frame(320, 240, QImage::Format_RGB32);
            frame.fill(cameraStandInColour(id));
            Q_EMIT this->frame(frame);
            m_ready = true;
            Q_EMIT readyForStillChanged(true);
        });
    }
    void stop() override
    {
        if (m_id.isEmpty()) return;
        ++m_log->stops;
        m_id.clear();
        m_ready = false;
    }
    bool readyForStill() const override { return m_ready; }
    void takeStill() override
    {
        ++m_log->stills;
        const QByteArray id = m_id;
        QTimer::singleShot(0, this, [this, id] {
            QImage still(64, 48, QImage::Format_RGB32);
            still.fill(cameraStandInColour(id));
            Q_EMIT stillTaken(still);
        });
    }

private:
    std::shared_ptr<CameraStandInLog> m_log;
    QByteArray m_id;
    bool m_ready = false;
};

class CameraStandInBackend final : public CameraBackend {
public:
    CameraStandInBackend(QList<CameraDevice> devices, std::shared_ptr<CameraStandInLog> log)
        : m_devices(std::move(devices)), m_log(std::move(log))
    {
    }
    QList<CameraDevice> devices() override { return m_devices; }
    std::unique_ptr<CameraFeed> open() override { return std::make_unique<CameraStandInFeed>(m_log); }

private:
    QList<CameraDevice> m_devices;
    std::shared_ptr<CameraStandInLog> m_log;
};

class CameraCaptureWindow : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
        SessionAttachmentWorkspace::retained(kCameraChat)->setAttachments({});
        SessionAttachmentWorkspace::retained(kCameraChat)->setError(std::nullopt);
    }
    void TearDown() override
    {
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        SessionAttachmentWorkspace::retained(kCameraChat)->setAttachments({});
        SessionAttachmentWorkspace::retained(kCameraChat)->setError(std::nullopt);
        AppShellTest::TearDown();
    }

    /// The main window on the release chat, its composer's camera over `devices`.
    MacSessionConversationView* openWith(QList<CameraDevice> devices)
    {
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        TolvaneMacApp::Options options = recordingOptions();
        auto backend = std::make_shared<CameraStandInBackend>(std::move(devices), log);
        options.camera = [backend] { return std::make_unique<LinuxCameraPlatform>(backend); };
        app = std::make_unique<TolvaneMacApp>(*context, std::move(options));
        test::runTask(context->machines().refresh());
        window = test::shownMainWindow(*app);
        QApplication::setActiveWindow(window.get());
        auto* view = test::selectChatTab(*window, kCameraChat, QStringLiteral("Cut the 2.4 release"));
        EXPECT_TRUE(view && view->store());
        return view;
    }
    /// Picks Camera in the composer's "+" panel, as the owner does.
    void pickCamera(MacSessionConversationView* view)
    {
        auto* plus = view->dock()->composerCard()->findChild<MacAttachmentSources*>();
        ASSERT_TRUE(plus);
        QTest::mouseClick(plus, Qt::LeftButton);
        ASSERT_TRUE(plus->plusMenu());
        ComposerPlusTileButton* camera = plus->plusMenu()->tileButton("camera");
        ASSERT_TRUE(camera);
        QTest::mouseClick(camera, Qt::LeftButton);
    }
    CameraCaptureSheet* shownSheet() const
    {
        for (CameraCaptureSheet* sheet : window->findChildren<CameraCaptureSheet*>())
            if (sheet->isVisible()) return sheet;
        return nullptr;
    }
    int uploads()
    {
        int n = 0;
        for (const homesim::SimRequest& r : server().requestsTo(QStringLiteral("/api/home/chat/attachment")))
            if (r.method == "POST") ++n;
        return n;
    }

    std::shared_ptr<CameraStandInLog> log = std::make_shared<CameraStandInLog>();
    std::unique_ptr<MainWindow> window;
};

TEST_F(CameraCaptureWindow, TakePhotoStagesAPngOfTheChosenCamera)
{
    MacSessionConversationView* view =
        openWith({CameraDevice{"usb-1", QStringLiteral("USB Camera"), false},
                  CameraDevice{"built-in", QStringLiteral("Integrated Camera"), true}});
    ASSERT_TRUE(view);
    pickCamera(view);
    CameraCaptureSheet* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = shownSheet()) != nullptr; }));
    EXPECT_EQ(sheet->objectName(), "camera-capture-sheet");
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // Two cameras: a chooser, the system's default first and previewed first.
    QComboBox* chooser = sheet->deviceChooser();
    EXPECT_TRUE(chooser->isVisible());
    ASSERT_EQ(chooser->count(), 2);
    EXPECT_EQ(chooser->itemText(0), "Integrated Camera");
    EXPECT_EQ(chooser->itemText(1), "USB Camera");
    EXPECT_EQ(log->started, QList<QByteArray>{"built-in"});
    // "Take Photo" waits for the camera.
    EXPECT_FALSE(sheet->takeButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return sheet->takeButton()->isEnabled(); }));
    EXPECT_EQ(sheet->lastFrame().pixelColor(10, 10), cameraStandInColour("built-in"));

    chooser->setCurrentIndex(1);
    EXPECT_EQ(log->started, (QList<QByteArray>{"built-in", "usb-1"}));
    ASSERT_TRUE(test::waitUntil([&] {
        return sheet->takeButton()->isEnabled() && sheet->lastFrame().pixelColor(10, 10) == cameraStandInColour("usb-1");
    }));
    QTest::mouseClick(sheet->takeButton(), Qt::LeftButton);
    EXPECT_EQ(log->stills, 1);
    EXPECT_FALSE(sheet->takeButton()->isEnabled()); // one still at a time

    // The still becomes one PNG upload of the composer, like a picked photo.
    SessionAttachmentWorkspace* staged = view->dock()->workspace();
    ASSERT_TRUE(test::waitUntil([&] { return staged->attachments().size() == 1; }));
    EXPECT_FALSE(shownSheet());
    EXPECT_GE(log->stops, 1); // the camera is off once the sheet is gone
    EXPECT_EQ(staged->attachments().first().mime, "image/png");
    EXPECT_EQ(uploads(), 1);
    const homesim::SimRequest upload = server().requestsTo(QStringLiteral("/api/home/chat/attachment")).first();
    EXPECT_EQ(upload.queryValue(QStringLiteral("mime")), "image/png");
    const QImage sent = QImage::fromData(upload.body, "PNG");
    ASSERT_FALSE(sent.isNull());
    EXPECT_EQ(sent.size(), QSize(64, 48));
    EXPECT_EQ(sent.pixelColor(5, 5), cameraStandInColour("usb-1"));
    EXPECT_FALSE(view->dock()->failureLine()->isVisible());
}

TEST_F(CameraCaptureWindow, CancelStagesNothingAndARefusingCameraSaysSoInTheSheet)
{
    log->refusing.insert("built-in", QStringLiteral("Device or resource busy"));
    MacSessionConversationView* view = openWith({CameraDevice{"built-in", QStringLiteral("Integrated Camera"), true}});
    ASSERT_TRUE(view);
    pickCamera(view);
    CameraCaptureSheet* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = shownSheet()) != nullptr; }));
    // One camera: no chooser.
    EXPECT_FALSE(sheet->deviceChooser()->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return sheet->failureLine()->isVisible(); }));
    EXPECT_EQ(sheet->failureLine()->text(), "Device or resource busy");
    EXPECT_FALSE(sheet->takeButton()->isEnabled());

    auto* cancel = sheet->findChild<QPushButton*>(QStringLiteral("camera-capture-cancel"));
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !shownSheet(); }));
    QTest::qWait(50);
    EXPECT_TRUE(view->dock()->workspace()->attachments().isEmpty());
    EXPECT_EQ(uploads(), 0);
    // A closed sheet is no failure of the composer.
    EXPECT_FALSE(view->dock()->failureLine()->isVisible());

    // The next request opens a fresh sheet; Escape closes it the same way.
    log->refusing.clear();
    pickCamera(view);
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = shownSheet()) != nullptr && sheet->takeButton()->isEnabled(); }));
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !shownSheet(); }));
    EXPECT_EQ(log->started.size(), 2);
    EXPECT_EQ(log->stills, 0);
    EXPECT_TRUE(view->dock()->workspace()->attachments().isEmpty());
}

// The picker over this computer's platform: a request it cancels while the
// sheet is up closes the sheet and is answered once, with nothing; a request
// after that opens a new sheet; with no video input no sheet opens at all.
TEST(CameraCapturePicker, CancelClosesTheSheetAndAnswersOnceWithNothing)
{
    auto log = std::make_shared<CameraStandInLog>();
    LinuxCameraPlatform platform(std::make_shared<CameraStandInBackend>(
        QList<CameraDevice>{CameraDevice{"built-in", QStringLiteral("Integrated Camera"), true}}, log));
    QWidget window;
    window.resize(800, 600);
    window.show();
    MacCameraAttachmentPicker picker(&platform, [&window] { return &window; });
    QList<std::optional<AttachmentResult>> answers;
    picker.open([&](std::optional<AttachmentResult> result) { answers.append(std::move(result)); });
    ASSERT_TRUE(test::waitUntil([&] { return platform.isCapturing(); }));
    QPointer<CameraCaptureSheet> sheet = platform.sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->parentWidget(), &window);
    picker.cancel();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_FALSE(answers.first().has_value());
    EXPECT_FALSE(platform.isCapturing());
    EXPECT_FALSE(picker.isBusy());
    EXPECT_EQ(log->stops, 1);
    // The closed sheet goes with its camera (deleted later, as the event loop does at its level).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
    QTest::qWait(20);
    EXPECT_EQ(answers.size(), 1);

    // Taken after all: a new request, a new sheet, a PNG photo without a name.
    picker.open([&](std::optional<AttachmentResult> result) { answers.append(std::move(result)); });
    ASSERT_TRUE(test::waitUntil([&] { return platform.sheet() && platform.sheet()->takeButton()->isEnabled(); }));
    platform.sheet()->takeButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return answers.size() == 2; }));
    ASSERT_TRUE(answers.last().has_value());
    const auto* input = std::get_if<SessionAttachmentInput>(&*answers.last());
    ASSERT_TRUE(input);
    EXPECT_EQ(input->mime, "image/png");
    EXPECT_FALSE(input->name.has_value());
    EXPECT_EQ(input->kind, SessionAttachmentKind::photo);
    EXPECT_EQ(QImage::fromData(input->data, "PNG").pixelColor(1, 1), cameraStandInColour("built-in"));

    LinuxCameraPlatform none(std::make_shared<CameraStandInBackend>(QList<CameraDevice>{}, log));
    EXPECT_FALSE(none.hasVideoDevice());
    EXPECT_FALSE(none.beginCapture(&window, [](bool, QImage) {}));
    EXPECT_FALSE(none.sheet());
}

} // namespace
} // namespace tolvane
