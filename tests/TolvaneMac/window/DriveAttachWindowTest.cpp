// Google Drive in the main window over the demo fleet, as the owner reaches
// it: a conversation's "+" → "Google Drive" on a server with nothing set up
// shows the connect card; saving the OAuth client offers "Connect Google",
// whose sign-in (the demo page's Continue, through a stand-in window) lists
// the demo Drive; two chosen files become two chips in the composer and the
// sheet closes.
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/connections/GoogleWebAuth.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/views/composer/ComposerPlusMenu.h"
#include "TolvaneKit/views/google/GoogleDriveConnectCard.h"
#include "TolvaneKit/views/google/GoogleDriveFileRow.h"
#include "TolvaneKit/views/google/GoogleDrivePickerSheet.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/attachments/MacAttachmentSources.h"
#include "TolvaneMac/composer/MacAttachmentChips.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/MacSessionConversationComposerDock.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/window/ConversationTabSupport.h"
#include "tests/support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QUrlQuery>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

const SessionConversationTarget kDriveChat{QStringLiteral("server"), QStringLiteral("codex"),
                                           QStringLiteral("7c2e9d40-release-24")};

/// The sign-in window of the test: it presses the demo page's Continue and
/// answers with the return link the page redirects to.
class DriveStandInSignIn final : public GoogleWebAuth {
public:
    /// `press` GETs a path on the stand-in server and answers its "Location".
    std::function<QByteArray(const QString&)> press;
    QCoro::Task<GoogleCallbackResult> authenticate(QUrl authURL, QString) override
    {
        opened.append(authURL);
        const QString state = QUrlQuery(authURL).queryItemValue(QStringLiteral("state"));
        const QUrl back(QString::fromUtf8(press(QStringLiteral("/demo/google/sign-in/continue?state=") + state)));
        co_return GoogleCallbackResult::parse(back).value_or(GoogleWebAuth::unavailable());
    }
    QList<QUrl> opened;
};

class DriveAttachWindow : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
        SessionAttachmentWorkspace::retained(kDriveChat)->setAttachments({});
        signIn.press = [this](const QString& path) { return get(path).header("Location"); };
        GoogleWebAuth::provide(&signIn);
    }
    void TearDown() override
    {
        window.reset();
        GoogleWebAuth::provide(nullptr);
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        SessionAttachmentWorkspace::retained(kDriveChat)->setAttachments({});
        AppShellTest::TearDown();
    }
    void screen(QWidget* widget, const QString& name)
    {
        QApplication::processEvents();
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QDir().mkpath(screens);
        widget->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    /// Clicks the row of a file id in the sheet's list.
    void clickRow(GoogleDrivePickerSheet* sheet, const QString& id)
    {
        const int row = sheet->fileModel()->rowOf(id);
        ASSERT_GE(row, 0) << id.toStdString();
        const QModelIndex index = sheet->fileModel()->index(row);
        EXPECT_EQ(index.data(GoogleDriveFileModel::identifierRole).toString(), QStringLiteral("google-drive-row-") + id);
        sheet->fileList()->scrollTo(index);
        QTest::mouseClick(sheet->fileList()->viewport(), Qt::LeftButton, {}, sheet->fileList()->visualRect(index).center());
    }

    DriveStandInSignIn signIn;
    std::unique_ptr<MainWindow> window;
};

TEST_F(DriveAttachWindow, ConnectThenAttachTwoFilesAsChips)
{
    // Nothing set up on the server: no OAuth client, no Google account.
    const QByteArray cookie = signInToDemo(QString::fromLatin1(test::kShellDemoPassword));
    ASSERT_EQ(send("POST", QStringLiteral("/api/homesim/connections/fresh"), "{}",
                   {{"Cookie", cookie}, {"Content-Type", "application/json"}})
                  .status,
              200);

    clock.setNow(QDateTime::currentDateTimeUtc());
    makeContext();
    app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
    test::runTask(context->machines().refresh());
    window = test::shownMainWindow(*app);
    MacSessionConversationView* view = test::selectChatTab(*window, kDriveChat, QStringLiteral("Cut the 2.4 release"));
    ASSERT_TRUE(view);

    // "+" → "Google Drive".
    auto* plus = view->dock()->composerCard()->findChild<MacAttachmentSources*>();
    ASSERT_TRUE(plus);
    QTest::mouseClick(plus, Qt::LeftButton);
    ASSERT_TRUE(plus->plusMenu());
    ComposerPlusTileButton* drive = plus->plusMenu()->tileButton("drive");
    ASSERT_TRUE(drive);
    QTest::mouseClick(drive, Qt::LeftButton);
    GoogleDrivePickerSheet* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        sheet = window->findChild<GoogleDrivePickerSheet*>();
        return sheet && sheet->isVisible() && sheet->face() == 1 && sheet->connectCard();
    }));
    QWidget* dialog = sheet->window();
    EXPECT_GE(dialog->width(), GoogleDrivePickerSheet::kMinimumWidth);
    EXPECT_GE(dialog->height(), GoogleDrivePickerSheet::kMinimumHeight);

    // The connect card: no client yet, so "Add the client first" and the client form.
    GoogleDriveConnectCard* card = sheet->connectCard();
    auto* addFirst = card->findChild<TNPillButton*>(QStringLiteral("google-drive-add-client-first"));
    auto* save = card->findChild<TNPillButton*>(QStringLiteral("google-drive-save-client"));
    ASSERT_TRUE(addFirst && save);
    ASSERT_TRUE(test::waitUntil([&] { return addFirst->isVisible(); }));
    EXPECT_FALSE(addFirst->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(card->clientSecretField()->echoMode(), QLineEdit::Password);
    QTest::keyClicks(card->clientIdField(), QStringLiteral("418277065930-owner.apps.googleusercontent.com"));
    QTest::keyClicks(card->clientSecretField(), QStringLiteral("GOCSPX-owner-secret"));
    screen(dialog, QStringLiteral("drive-connect-card"));
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);

    auto* connectButton = card->findChild<TNPillButton*>(QStringLiteral("google-drive-connect-button"));
    ASSERT_TRUE(connectButton);
    // Saved: the form goes, its fields emptied, and "Connect Google" takes the placeholder's place.
    ASSERT_TRUE(test::waitUntil([&] {
        return connectButton->isVisible() && !save->isVisible() && card->clientIdField()->text().isEmpty() &&
               card->clientSecretField()->text().isEmpty();
    }));
    EXPECT_EQ(connectButton->text(), QStringLiteral("Connect Google"));
    QTest::mouseClick(connectButton, Qt::LeftButton);

    // Signed in: the list of Recent.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->face() == 2 && sheet->fileModel()->rowCount() == 5; }));
    EXPECT_EQ(signIn.opened.size(), 1);
    EXPECT_EQ(server().requestsTo(QStringLiteral("/api/google/drive/files")).last().rawPathAndQuery,
              QStringLiteral("/api/google/drive/files"));

    clickRow(sheet, QStringLiteral("pdf-release"));
    clickRow(sheet, QStringLiteral("doc-roadmap"));
    auto* attach = sheet->findChild<TNPillButton*>(QStringLiteral("google-drive-attach-button"));
    ASSERT_TRUE(attach);
    EXPECT_EQ(attach->text(), QStringLiteral("Attach 2"));
    EXPECT_TRUE(attach->isEnabled());
    // Wait for the thumbnail of the image row before the screen.
    test::waitUntil([&] { return server().hitCount(QStringLiteral("/demo/google/drive/thumbnail")) > 0; }, std::chrono::seconds(3));
    QTest::qWait(100);
    screen(dialog, QStringLiteral("drive-picker-selection"));
    // The thumbnail went straight to its link without the server's cookie.
    for (const auto& r : server().requestsTo(QStringLiteral("/demo/google/drive/thumbnail"))) {
        EXPECT_FALSE(r.hasHeader("Cookie"));
        EXPECT_FALSE(r.hasHeader("Authorization"));
    }

    QPointer<QWidget> sheetWindow(dialog);
    QTest::mouseClick(attach, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sheetWindow.isNull() || !sheetWindow->isVisible(); }));
    const auto attached = server().requestsTo(QStringLiteral("/api/google/drive/attach"));
    ASSERT_EQ(attached.size(), 2);
    EXPECT_EQ(attached.at(0).json().toObject().value("fileId").toString(), QStringLiteral("pdf-release"));
    EXPECT_EQ(attached.at(1).json().toObject().value("fileId").toString(), QStringLiteral("doc-roadmap"));
    EXPECT_EQ(attached.at(0).json().toObject().value("id").toString(), kDriveChat.id);

    auto* chips = view->dock()->findChild<MacAttachmentChips*>();
    ASSERT_TRUE(chips);
    ASSERT_TRUE(test::waitUntil([&] { return chips->attachments().size() == 2; }));
    EXPECT_EQ(chips->attachments().at(0).name, QStringLiteral("Release notes 2.4.pdf"));
    EXPECT_EQ(chips->attachments().at(1).name, QStringLiteral("Fleet roadmap.pdf"));
    EXPECT_EQ(SessionAttachmentWorkspace::retained(kDriveChat)->attachments().size(), 2);
}

} // namespace
} // namespace tolvane
