/*
 * Checks how GoogleDrivePickerStore keeps a selection, attaches the chosen files to a conversation
 * and hands the results on. choose() fills the selection from the listed files, performAttach()
 * sends one request per file in selection order, and handler() records the lists it receives in
 * handed. A file that attaches leaves the selection, while one that fails or was not reached stays
 * for another try. The tests compare the requests the server saw with what was handed on, and
 * cover failure, cancelling, destruction of the store and staging in a workspace.
 */
#include "tests/TolvaneKit/stores/google/GoogleDrivePickerFixture.h"

#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"

#include <QtCore/QSettings>

using namespace tolvane;
using namespace tolvane::test;

namespace {

const QString kDriveAttachPath = QStringLiteral("/api/google/drive/attach");
const SessionConversationTarget kDriveTarget{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("conv-1")};

class GoogleDrivePickerAttach : public GoogleDrivePickerFixture {
protected:
    /// Chooses the listed files of these ids, in this order (an unknown id: a file the server lacks).
    void choose(const QStringList& ids)
    {
        for (const QString& id : ids) {
            GoogleDriveFile file = GoogleDriveFile::make(id, id + QStringLiteral(".pdf"), QStringLiteral("application/pdf"));
            for (const GoogleDriveFile& listed : picker->files())
                if (listed.id == id) file = listed;
            // Toggling works both ways: an id that is already selected is taken off, which
            // SelectionRules uses on purpose.
            picker->toggleSelect(file);
        }
    }
    QStringList attachedFileIDs()
    {
        QStringList out;
        // Read from the server's own record, so this gives the files actually asked for, in order
        // of arrival, whether or not they succeeded.
        for (const auto& r : server().requestsTo(kDriveAttachPath)) out.append(r.json().toObject().value("fileId").toString());
        return out;
    }

    // One entry per call of the handler, so a test can tell one call with two files from two calls
    // with one.
    QList<QList<SessionAttachment>> handed;
    GoogleDrivePickerStore::AttachedHandler handler()
    {
        // The handler captures the fixture, which must outlive any run that uses it.
        return [this](const QList<SessionAttachment>& list) { handed.append(list); };
    }
};

} // namespace

TEST_F(GoogleDrivePickerAttach, SelectionRules)
{
    openConnected();
    EXPECT_EQ(picker->attachButtonTitle(), "Attach");
    // Folders cannot be attached, so toggling one leaves the selection empty.
    picker->toggleSelect(GoogleDriveFile::make("fld", "Folder", GoogleDriveFile::folderMimeType));
    EXPECT_EQ(picker->selectedCount(), 0);
    choose({"doc-roadmap", "pdf-release", "csv-usage"});
    EXPECT_EQ(picker->attachButtonTitle(), "Attach 3");
    choose({"doc-roadmap"}); // off
    choose({"doc-roadmap"}); // on again, now last
    EXPECT_EQ(picker->selectedIDs(), (QStringList{"pdf-release", "csv-usage", "doc-roadmap"}));

    // Browsing leaves the selection alone.
    runTask(picker->selectTab(GoogleDrivePickerStore::BrowseTab::myDrive));
    EXPECT_EQ(picker->selectedCount(), 3);
    picker->clearSelection();
    EXPECT_EQ(picker->selectedCount(), 0);
    EXPECT_TRUE(picker->selectedFilesByID().isEmpty());
}

TEST_F(GoogleDrivePickerAttach, AFailedSecondFileStaysChosenAndTheOthersArriveInOneCall)
{
    openConnected();
    // The failing file is in the middle, so the run has to go past it to reach the last one.
    choose({"doc-roadmap", "gone-file", "pdf-release"});
    Log::Capture capture;
    // The result tells the caller whether the picker may close. With a file left over it stays
    // open.
    const bool closes = runTask(picker->performAttach(kDriveTarget, handler()));
    EXPECT_FALSE(closes);
    EXPECT_EQ(attachedFileIDs(), (QStringList{"doc-roadmap", "gone-file", "pdf-release"}));
    const QJsonObject body = server().requestsTo(kDriveAttachPath).first().json().toObject();
    EXPECT_EQ(body, (QJsonObject{{"machine", "server"}, {"cli", "claude"}, {"id", "conv-1"}, {"fileId", "doc-roadmap"}}));

    // One call for the whole run, in selection order and without the failed file.
    ASSERT_EQ(handed.size(), 1);
    ASSERT_EQ(handed.first().size(), 2);
    EXPECT_EQ(handed.first().at(0).name, "Fleet roadmap.pdf");
    EXPECT_EQ(handed.first().at(1).name, "Release notes 2.4.pdf");
    EXPECT_EQ(picker->selectedIDs(), QStringList{"gone-file"});
    EXPECT_EQ(picker->failedFileIDs(), QSet<QString>{"gone-file"});
    // The title follows what is left: three were chosen, two attached, one remains to retry.
    EXPECT_EQ(picker->attachButtonTitle(), "Attach 1");
    EXPECT_TRUE(picker->lastAttachHadFailures());
    EXPECT_EQ(picker->error(), "file_not_found. Tap Attach again to retry.");
    EXPECT_TRUE(capture.contains("DROVANIX google drive attach HTTP 404: file_not_found. Tap Attach again to retry."));
    EXPECT_EQ(reports(1), QStringList{"file_not_found. Tap Attach again to retry."});
    EXPECT_FALSE(picker->attaching());
}

TEST_F(GoogleDrivePickerAttach, AnAuthFailureOnTheFirstEndsTheRun)
{
    openConnected();
    choose({"doc-roadmap", "pdf-release", "csv-usage"});
    scriptGoogle(QStringLiteral("attach"), QStringLiteral("ok-false-signin"));
    // A lost sign-in would fail for the remaining files too, so the run stops after one request,
    // unlike the missing file in the test before.
    EXPECT_FALSE(runTask(picker->performAttach(kDriveTarget, handler())));
    EXPECT_EQ(attachedFileIDs(), QStringList{"doc-roadmap"});
    EXPECT_TRUE(handed.isEmpty());
    // The unreached files stay selected but are not marked as failed, so the selection can be
    // retried after signing in.
    EXPECT_EQ(picker->selectedIDs(), (QStringList{"doc-roadmap", "pdf-release", "csv-usage"}));
    EXPECT_EQ(picker->failedFileIDs(), QSet<QString>{"doc-roadmap"});
    EXPECT_FALSE(picker->isConnected());
    EXPECT_EQ(picker->error(), "Your Google Drive sign-in expired or was disconnected. Tap Connect Google to sign in again.");
}

TEST_F(GoogleDrivePickerAttach, CancelDuringTheSecondKeepsTheThirdChosen)
{
    openConnected();
    choose({"doc-roadmap", "pdf-release", "csv-usage"});
    // Answers are used in order: the first file passes at once and the second is slow, which
    // leaves time to act in the middle of the run.
    scriptGoogle(QStringLiteral("attach"), QStringLiteral("pass"));
    scriptGoogle(QStringLiteral("attach"), QStringLiteral("delay"));
    std::optional<bool> closes;
    picker->start(QStringLiteral("attach"), [this, &closes](GoogleDrivePickerStore* s, CancellationToken t) -> QCoro::Task<void> {
        closes = co_await s->performAttach(kDriveTarget, handler(), t);
    });
    // Two requests seen means that the first file is done and the second is still waiting for its
    // answer.
    ASSERT_TRUE(waitUntil([&] { return attachedFileIDs().size() == 2; }));
    EXPECT_TRUE(picker->attaching());
    // Browsing and toggling are refused while the run goes on.
    runTask(picker->selectTab(GoogleDrivePickerStore::BrowseTab::myDrive));
    EXPECT_EQ(picker->tab(), GoogleDrivePickerStore::BrowseTab::recent);
    picker->clearSelection();
    // Two and not three: the first file left the selection as soon as it was attached. Not zero
    // either, because clearing is refused.
    EXPECT_EQ(picker->selectedCount(), 2);
    // During a run this asks it to stop and returns false, so the picker stays open. With no run
    // going, as at the end of the test, it returns true.
    EXPECT_FALSE(picker->handleCancelOrStop());
    ASSERT_TRUE(waitUntil([&] { return closes.has_value(); }));
    EXPECT_FALSE(*closes);
    // The third file was never requested: the cancel takes effect between files.
    EXPECT_EQ(attachedFileIDs().size(), 2);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first().size(), 2); // the second answered after the cancel: attached and handed on
    EXPECT_EQ(picker->selectedIDs(), QStringList{"csv-usage"});
    EXPECT_TRUE(picker->lastAttachWasCancelled());
    EXPECT_FALSE(picker->lastAttachHadFailures());
    EXPECT_TRUE(picker->handleCancelOrStop());
}

TEST_F(GoogleDrivePickerAttach, ADestroyedStoreEndsItsRunAndHandsNothingOn)
{
    openConnected();
    choose({"doc-roadmap", "pdf-release"});
    // The held answer keeps the run suspended inside its request while the store is destroyed.
    scriptGoogle(QStringLiteral("attach"), QStringLiteral("hold"));
    picker->start(QStringLiteral("attach"), [this](GoogleDrivePickerStore* s, CancellationToken t) -> QCoro::Task<void> {
        co_await s->performAttach(kDriveTarget, handler(), t);
    });
    ASSERT_TRUE(waitUntil([&] { return attachedFileIDs().size() == 1; }));
    picker.reset();
    // Give queued events a chance to run, so that a late resumption would show up as a handed list
    // or a second request.
    QCoreApplication::processEvents();
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(attachedFileIDs().size(), 1);
}

TEST_F(GoogleDrivePickerAttach, AllAttachedClosesAndAttachmentsAreStagedOnce)
{
    openConnected();
    choose({"doc-roadmap", "img-dashboard"});
    EXPECT_TRUE(runTask(picker->performAttach(kDriveTarget, handler())));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(picker->selectedCount(), 0);

    QTemporaryDir dir;
    // Settings go to a temporary file, so the test neither reads nor changes the user's own.
    QSettings settings(dir.filePath("prefs.ini"), QSettings::IniFormat);
    Preferences prefs(&settings);
    SessionAttachmentWorkspace workspace(kDriveTarget, &prefs);
    int changes = 0;
    QObject::connect(&workspace, &SessionAttachmentWorkspace::attachmentsChanged, [&] { ++changes; });
    EXPECT_EQ(workspace.stageServerAttachments(handed.first()), 2);
    // Two attachments in one call give one signal, so a view refreshes once per batch.
    EXPECT_EQ(changes, 1);
    // The same attachment again (and one twice in one list) leaves one chip each.
    SessionAttachment third = handed.first().first();
    third.attachmentId = QStringLiteral("drive-new");
    // Three entries, one new: the first is already staged and the repeated new id counts once,
    // which makes 2 + 1 = 3 chips.
    EXPECT_EQ(workspace.stageServerAttachments({handed.first().first(), third, third}), 1);
    EXPECT_EQ(workspace.attachments().size(), 3);
    EXPECT_EQ(workspace.stageServerAttachments({handed.first().last()}), 0);
    // The call that added nothing sent no signal, so the count is one for each of the two calls
    // that did.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(workspace.attachments().size(), 3);
}
