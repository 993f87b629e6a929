// The attach button and menu (forms, filtering, picks, a cancelled pick
// stopping its video's shrinking), picked photos and videos, and the camera
// picker over a fake camera.
#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/models/attachments/AttachmentTempFolders.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/attachments/TerminalAttachmentStore.h"
#include "TolvaneKit/views/composer/ComposerPlusMenu.h"
#include "TolvaneMac/attachments/MacAttachmentSources.h"
#include "TolvaneMac/attachments/MacCameraAttachmentPicker.h"
#include "TolvaneMac/attachments/MacCameraPlatform.h"
#include "TolvaneMac/attachments/MacPhotoPicks.h"
#include "TolvaneMac/terminal/MacTerminalAttachments.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RunTask.h"
#include "tests/support/VideoClips.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtTest/QTest>

#include <qcoro/qcorotimer.h>

namespace tolvane {
namespace {

using Kind = AttachmentSourceEntry::Kind;
using SourcesList = FilterableListContainer<AttachmentSourceEntry>;

// Keeps the list order, so one comparison of string lists checks both which sources are offered
// and the order they come in.
QStringList entryIDs(const QList<AttachmentSourceEntry>& entries)
{
    QStringList out;
    for (const auto& e : entries) out.append(e.id);
    return out;
}

// Flattens either side of the result into one string that a test can compare whole. The QString
// alternative is a failure's text and gives "error: ..."; an input gives its name and type, such
// as "input: shot.png image/png", with "(none)" for an absent name.
QString describe(const AttachmentResult& r)
{
    if (const auto* error = std::get_if<QString>(&r)) return "error: " + *error;
    const auto& input = std::get<SessionAttachmentInput>(r);
    return "input: " + input.name.value_or("(none)") + " " + input.mime;
}

/// A camera the test scripts: device, permission, the sheet's end.
class FakeCamera final : public MacCameraPlatform {
public:
    bool device = true;
    Authorization status = Authorization::authorized;
    bool sheetOpens = true;
    std::optional<bool> accessAnswer = true; // none: the owner has not answered yet
    int accessRequests = 0;
    int sheetsShown = 0;
    int sheetsEnded = 0;
    // Held from a sheet that opened until take, close or endCapture clears it; isCapturing reads
    // nothing else.
    CaptureDone done;

    bool hasVideoDevice() override { return device; }
    Authorization authorization() override { return status; }
    // Waits in 1 ms steps while accessAnswer is empty, so a test can hold the permission question
    // open and answer it later by assigning the field. The counter goes up before the first wait,
    // which lets a test wait on accessRequests and know the question is pending.
    QCoro::Task<bool> requestAccess() override
    {
        ++accessRequests;
        while (!accessAnswer) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return *accessAnswer;
    }
    // A refused sheet returns before the counter and the callback are touched, so sheetsShown
    // counts just the sheets that opened.
    bool beginCapture(QWidget*, CaptureDone finished) override
    {
        if (!sheetOpens) return false;
        ++sheetsShown;
        done = std::move(finished);
        return true;
    }
    // Drops the callback without calling it. A picker that ends the sheet itself hears nothing
    // back from here and has to give its own answer.
    void endCapture() override
    {
        ++sheetsEnded;
        done = nullptr;
    }
    bool isCapturing() const override { return bool(done); }
    // Plays a shot taken by the user. A sheet must be showing, since the stored callback is called
    // without a check. It is moved out and the field cleared before the call, so isCapturing is
    // already false while the callback runs, and an endCapture from inside it cannot destroy the
    // function being executed.
    void take(const QImage& picture)
    {
        auto finished = std::move(done);
        done = nullptr;
        finished(true, picture);
    }
    // Ends the sheet from the user's side without a picture: false and a null image, with the same
    // clearing before the call as in take.
    void close()
    {
        auto finished = std::move(done);
        done = nullptr;
        finished(false, QImage());
    }
};

// Collects a picker's answers in order. An empty optional is an answer too, the one for a closed
// or cancelled capture, so the size of the list counts completions, not pictures. The completion
// holds this object's address, so the object must stay in place and outlive the request.
struct Answers {
    QList<std::optional<AttachmentResult>> got;
    MacCameraAttachmentPicker::Completion completion()
    {
        return [this](std::optional<AttachmentResult> r) { got.append(std::move(r)); };
    }
};

// Default options give the three basic sources and the paperclip wording. Turning on the three
// extra offers appends their entries after the basic ones and changes symbol, name and tooltip to
// the plus form.
TEST(MacAttachmentSources, TheTwoFormsOfTheButton)
{
    MacAttachmentSources terminal({});
    EXPECT_EQ(entryIDs(terminal.entries()), (QStringList{"photos", "files", "camera"}));
    EXPECT_EQ(terminal.symbol(), "paperclip");
    EXPECT_EQ(terminal.accessibleName(), "Attach");
    EXPECT_EQ(terminal.toolTip(), "Attach from Photos, Files or Camera");
    MacAttachmentSources::Options all;
    all.offersDrive = all.offersSkills = all.offersConnectors = true;
    MacAttachmentSources composer(all);
    EXPECT_EQ(entryIDs(composer.entries()), (QStringList{"photos", "files", "camera", "drive", "skills", "connectors"}));
    EXPECT_EQ(composer.symbol(), "plus");
    EXPECT_EQ(composer.accessibleName(), "Add");
    EXPECT_EQ(composer.toolTip(), "Add a photo, file, camera shot or skill");
    EXPECT_EQ(composer.size(), QSize(36, 36));
}

// Offering skills alone is enough for the plus form, whose click opens a ComposerPlusMenu and
// leaves menuList() null. The filter is checked first, then one pick by keyboard and one by mouse.
TEST(MacAttachmentSources, ThePlusPanelFiltersAndPicks)
{
    QWidget window;
    window.resize(400, 300);
    MacAttachmentSources::Options options;
    options.offersSkills = true;
    auto* sources = new MacAttachmentSources(options, &window);
    window.show();
    QSignalSpy skills(sources, &MacAttachmentSources::skillsRequested);
    QSignalSpy files(sources, &MacAttachmentSources::filesRequested);
    sources->click();
    ASSERT_TRUE(sources->popover());
    ComposerPlusMenu* panel = sources->plusMenu();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(sources->menuList());
    QLineEdit* field = panel->grid()->searchBar()->field();
    EXPECT_EQ(field->placeholderText(), "Filter add menu");
    EXPECT_EQ(field->objectName(), "mac-attachment-menu-search");
    // Primary sources as tiles, then the trailing rows under a divider.
    const auto shown = [&] {
        // Sums the panel up in one string, such as "primary:photos,files,camera|trailing*:skills".
        // The bar appears only when both parts are there, and the star marks a drawn divider. The
        // state without matches replaces the whole string, so it cannot pass for a list of rows.
        QStringList tiles;
        for (ComposerPlusTileButton* t : panel->visibleTiles()) tiles.append(t->tile().id);
        QString out = tiles.isEmpty() ? QString() : "primary:" + tiles.join(',');
        if (panel->showsSkills()) out += QString(out.isEmpty() ? "" : "|") + "trailing" + (panel->showsDivider() ? "*" : "") + ":skills";
        if (panel->isShowingNoMatches()) out = "No matches";
        return out;
    };
    EXPECT_EQ(shown(), "primary:photos,files,camera|trailing*:skills");
    EXPECT_EQ(panel->tileButton("camera")->objectName(), "attachment-source-camera");
    EXPECT_EQ(panel->tileButton("camera")->tile().icon, ComposerPlusIcon::system("camera.fill"));
    // Saving an image does not create folders, so this one is made first. Neither outcome is
    // asserted: the picture is a by-product, not a condition of the test.
    QDir().mkpath(QCoreApplication::applicationDirPath() + "/snapshots");
    sources->popover()->grab().save(QCoreApplication::applicationDirPath() + "/snapshots/attach-menu-plus.png");
    struct Case {
        QString query;
        QString expected;
    };
    // The last query matters beyond its own check, because it leaves files as the one tile for the
    // Return key below. "slash" finds the skills row without tiles, so no divider is drawn.
    // "photo" puts camera before photos, unlike the unfiltered order, and a query of blanks counts
    // as no query.
    for (const Case& c : {Case{"slash", "trailing:skills"}, Case{"cloud", "No matches"}, Case{"photo", "primary:camera,photos"},
                          Case{"   ", "primary:photos,files,camera|trailing*:skills"}, Case{"fil", "primary:files"}}) {
        panel->setQuery(c.query);
        EXPECT_EQ(shown(), c.expected) << c.query.toStdString();
    }
    // Read while "fil" still matches a tile, so this checks the label's text and not whether the
    // label is showing.
    EXPECT_EQ(panel->grid()->noMatchesView()->messageLabel()->text(), "No matches");
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(files.count(), 1);
    EXPECT_FALSE(sources->popover()); // closed first
    // The pick closed the popover, so a new one is opened and plusMenu() is asked again; the panel
    // pointer belongs to the closed one.
    sources->click();
    ASSERT_TRUE(sources->plusMenu());
    QTest::mouseClick(sources->plusMenu()->skillsRow(), Qt::LeftButton);
    EXPECT_EQ(skills.count(), 1);
    EXPECT_FALSE(sources->popover());
}

// Covers three ways to a pick in the full panel: Return on a filtered row, a click on a tile and a
// click on the row under the divider. Each pick closes the popover, so each needs a new click on
// the button.
TEST(MacAttachmentSources, AllSourcesPutDriveAmongTheTilesAndConnectorsUnderSkills)
{
    QWidget window;
    MacAttachmentSources::Options options;
    options.offersDrive = options.offersSkills = options.offersConnectors = true;
    auto* sources = new MacAttachmentSources(options, &window);
    window.show();
    QSignalSpy connectors(sources, &MacAttachmentSources::connectorsRequested);
    QSignalSpy drive(sources, &MacAttachmentSources::driveRequested);
    sources->click();
    ComposerPlusMenu* panel = sources->plusMenu();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), 340); // four tiles
    ASSERT_TRUE(panel->tileButton("drive"));
    EXPECT_TRUE(panel->tileButton("drive")->tile().icon.isDrive());
    ASSERT_TRUE(panel->extraRow());
    auto* row = panel->extraRow()->findChild<ComposerPlusRow*>("composer-plus-connectors");
    ASSERT_TRUE(row);
    // "google" keeps Google Drive among the tiles and Connectors under the divider.
    panel->setQuery("google");
    QStringList tiles;
    for (ComposerPlusTileButton* t : panel->visibleTiles()) tiles.append(t->tile().id);
    EXPECT_EQ(tiles, QStringList{"drive"});
    EXPECT_TRUE(panel->showsExtra() && panel->showsDivider());
    EXPECT_FALSE(panel->showsSkills());
    // This query leaves the connectors row alone. With no tile above it the divider goes too, and
    // Return picks the row instead of a tile.
    panel->setQuery("mcp");
    EXPECT_TRUE(panel->showsExtra());
    EXPECT_FALSE(panel->showsTiles() || panel->showsDivider());
    QTest::keyClick(panel->grid()->searchBar()->field(), Qt::Key_Return);
    EXPECT_EQ(connectors.count(), 1);
    EXPECT_FALSE(sources->popover());
    sources->click();
    QTest::mouseClick(sources->plusMenu()->tileButton("drive"), Qt::LeftButton);
    EXPECT_EQ(drive.count(), 1);
    sources->click();
    // Looked up again because the earlier row belonged to a popover that has closed. The count
    // below reaches 2, since Return on the "mcp" query already sent the signal once.
    row = sources->plusMenu()->extraRow()->findChild<ComposerPlusRow*>("composer-plus-connectors");
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(connectors.count(), 2);
}

// Without extra offers the same click opens a list instead of the tile panel: menuList() is set
// and plusMenu() is null, the reverse of the plus form.
TEST(MacAttachmentSources, ThePaperclipMenuIsAFilterableList)
{
    QWidget window;
    window.resize(400, 300);
    auto* sources = new MacAttachmentSources({}, &window);
    window.show();
    QSignalSpy files(sources, &MacAttachmentSources::filesRequested);
    sources->click();
    ASSERT_TRUE(sources->popover());
    EXPECT_FALSE(sources->plusMenu());
    // The cast pins the row type as well: it gives null unless the list really is a container of
    // AttachmentSourceEntry.
    auto* list = dynamic_cast<SourcesList*>(sources->menuList());
    ASSERT_TRUE(list);
    // Writes the sections left after filtering as "id:entries" joined by bars, with a star on a
    // section that leads with a divider.
    const auto shown = [&] {
        QStringList out;
        for (const auto& s : list->displayedSections())
            out.append(s.id + (s.showsLeadingDivider ? "*" : "") + ":" + entryIDs(s.items).join(','));
        return out.join('|');
    };
    EXPECT_EQ(shown(), "primary:photos,files,camera");
    EXPECT_EQ(list->searchBar()->field()->placeholderText(), "Filter add menu");
    // In the plus panel this query finds the skills row. Skills are not offered here, so the list
    // has to end up empty.
    list->setQuery("slash");
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->isShowingEmptyState());
    list->setQuery("fil");
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), "primary:files");
    QTest::keyClick(list->searchBar()->field(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(files.count(), 1);
    EXPECT_FALSE(sources->popover());
}

// A good picture, an unreadable one and a video are picked together. The failure takes its own
// slot as an error text and does not stop the other two, so a result can be matched to its file by
// position.
TEST(MacAttachmentSources, ThreePickedFilesGiveThreeResultsInOrder)
{
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir.filePath("shot.png"), "PNG"));
    QFile notImage(dir.filePath("broken.jpg"));
    ASSERT_TRUE(notImage.open(QIODevice::WriteOnly));
    // The name says JPEG but the bytes are text, so the reading has to fail on the content.
    notImage.write("this is not a picture");
    notImage.close();
    QFile video(dir.filePath("clip.mp4"));
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    // The start of an MP4 file: a box size of 0x18 (24), then "ftyp" and the brand "mp42", 12
    // bytes in all, followed by 64 bytes of filler. The length is given because the leading zeros
    // would end a plain C string. The literal is split because "f" is a hex digit and would
    // otherwise be read as part of the \x18 escape.
    video.write(QByteArray("\x00\x00\x00\x18" "ftypmp42", 12) + QByteArray(64, 'v'));
    video.close();

    test::FakeFilePicker picker;
    picker.nextOpen = {dir.filePath("shot.png"), dir.filePath("broken.jpg"), dir.filePath("clip.mp4")};
    MacAttachmentSources::Options options;
    options.photoPicker = &picker;
    MacAttachmentSources sources(options);
    QList<AttachmentResults> delivered;
    QObject::connect(&sources, &MacAttachmentSources::attachmentsPicked, [&](const AttachmentResults& r) { delivered.append(r); });
    sources.performEntry(Kind::photos);
    ASSERT_TRUE(test::waitUntil([&] { return !delivered.isEmpty(); }));
    ASSERT_EQ(delivered.first().items.size(), 3);
    QStringList described;
    for (const AttachmentResult& r : delivered.first().items) described.append(describe(r));
    EXPECT_EQ(described[0], "input: shot.png image/png");
    EXPECT_TRUE(described[1].startsWith("error: The file “broken.jpg”")) << described[1].toStdString();
    EXPECT_EQ(described[2], "input: clip.mp4 video/mp4");
    EXPECT_EQ(std::get<SessionAttachmentInput>(delivered.first().items[0]).kind, SessionAttachmentKind::photo);
    EXPECT_FALSE(sources.isLoading());
    // Closing the dialog with nothing picked starts nothing.
    picker.nextOpen = {};
    sources.performEntry(Kind::photos);
    EXPECT_FALSE(sources.isLoading());
    EXPECT_EQ(delivered.size(), 1);
}

TEST(MacAttachmentSources, ANewerPickCancelsTheOlderAndHidingDeliversNothing)
{
    // Shared, so that copies of the loader all look at the same flag.
    auto release = std::make_shared<bool>(false);
    MacAttachmentSources::Options options;
    // Holds every load open until the flag is set, then answers with the path as the text
    // alternative, so a delivered result names the pick it came from. The token goes unused: a
    // dropped pick has to stay undelivered even when its loading runs to the end.
    options.loader = [release](QString path, CancellationToken) -> QCoro::Task<AttachmentResult> {
        while (!*release) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return AttachmentResult(path);
    };
    QWidget window;
    auto* sources = new MacAttachmentSources(options, &window);
    window.show();
    QList<AttachmentResults> delivered;
    QObject::connect(sources, &MacAttachmentSources::attachmentsPicked, [&](const AttachmentResults& r) { delivered.append(r); });
    // Both picks start while loading is held, so the second one finds the first unfinished. Once
    // released, the paths of both could come back, but one delivery with the single item "b1" is
    // expected.
    sources->photosSelected({"a1", "a2"});
    sources->photosSelected({"b1"});
    *release = true;
    ASSERT_TRUE(test::waitUntil([&] { return !delivered.isEmpty(); }));
    // One more turn of the event loop gives a late delivery from the older pick the chance to
    // appear before the count is taken.
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered.size(), 1);
    ASSERT_EQ(delivered.first().items.size(), 1);
    EXPECT_EQ(std::get<QString>(delivered.first().items.first()), "b1");
    EXPECT_FALSE(sources->isLoading());

    *release = false;
    sources->photosSelected({"c1"});
    EXPECT_TRUE(sources->isLoading());
    // Hiding ends the pick at once: isLoading() must be false while the loader is still held.
    window.hide();
    EXPECT_FALSE(sources->isLoading());
    *release = true;
    // The held load can now return. The wait gives it time to do so, and the count has to stay at
    // the one delivery from "b1".
    QTest::qWait(20);
    EXPECT_EQ(delivered.size(), 1);
}

// Stops a real encode halfway by hiding the window, then looks for what it left on disk. TMPDIR
// points into this test's own directory for the duration, so files of other runs do not disturb
// the checks for empty folders.
TEST(MacAttachmentSources, CancellingAPickStopsTheVideoItIsShrinkingAndLeavesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The environment belongs to the whole process, so the old value is kept and put back on the
    // last line.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.path().toUtf8());
    const QString clip = dir.filePath("long take.mp4");
    QString error;
    // 30 * 1'048'576 is 31,457,280 bytes. The test depends on the clip being large enough to be
    // shrunk and long enough for the encode to be caught while it runs.
    ASSERT_TRUE(test::makeVideoClip(clip, {.bytes = 30 * 1'048'576, .seconds = 20}, &error)) << error.toStdString();
    QList<AttachmentResult> loaded;
    MacAttachmentSources::Options options;
    // The default reading, watched.
    options.loader = [&loaded](QString path, CancellationToken token) -> QCoro::Task<AttachmentResult> {
        auto loading = MacPhotoPicks::load(std::move(path), {}, std::move(token));
        AttachmentResult result = co_await std::move(loading);
        loaded.append(result);
        co_return result;
    };
    QWidget window;
    auto* sources = new MacAttachmentSources(options, &window);
    window.show();
    QList<AttachmentResults> delivered;
    QObject::connect(sources, &MacAttachmentSources::attachmentsPicked, [&](const AttachmentResults& r) { delivered.append(r); });
    sources->photosSelected({clip});
    // The shrinking runs once the encode has written into its work folder.
    const QString work = AttachmentTempFolders::area(AttachmentTempFolders::compressedVideos);
    // Adds up the files one level down, inside the run folders of the work area. A folder that
    // does not exist yet lists nothing and counts as 0.
    const auto written = [&] {
        qint64 bytes = 0;
        for (const QFileInfo& run : QDir(work).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QFileInfo& file : QDir(run.filePath()).entryInfoList(QDir::Files)) bytes += file.size();
        return bytes;
    };
    ASSERT_TRUE(test::waitUntil([&] { return written() > 0; }, std::chrono::seconds(60)));
    // Hidden only once output exists, so the checks below cover the removal of a partial file and
    // not a load that never began to encode.
    window.hide();
    // Waits for the loader's own return, since there is no delivery to wait for.
    ASSERT_TRUE(test::waitUntil([&] { return loaded.size() == 1; }, std::chrono::seconds(20)));
    // Tells an encode that was stopped from one that finished first, which would have given an
    // input.
    EXPECT_EQ(describe(loaded.first()), "error: " + MacPhotoPicks::cancelledText()) << "the encode ran to its end";
    QTest::qWait(20);
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_TRUE(QDir(work).isEmpty()) << "the partial output stayed";
    EXPECT_TRUE(QDir(AttachmentTempFolders::area(AttachmentTempFolders::pickedVideos)).isEmpty()) << "the pick's copy stayed";
    // Cleaning up must reach the copies alone; the file the user picked stays.
    EXPECT_TRUE(QFile::exists(clip));
    qputenv("TMPDIR", oldTemp);
}

// Each failure has to end in exactly one answer carrying its message, with no sheet shown. One
// picker serves all the cases, so each case also shows that the failure before it left the picker
// free: an open during a running request is ignored.
TEST(MacCameraAttachmentPicker, AnswersEachFailureWithItsMessage)
{
    FakeCamera camera;
    QWidget window;
    window.show();
    Answers answers;

    MacCameraAttachmentPicker noWindow(&camera, [] { return nullptr; });
    noWindow.open(answers.completion());
    // No wait here: without a window the answer comes before open returns.
    ASSERT_EQ(answers.got.size(), 1);
    EXPECT_EQ(std::get<QString>(*answers.got[0]), MacCameraAttachmentPicker::noWindowMessage);
    EXPECT_FALSE(noWindow.isBusy());

    MacCameraAttachmentPicker picker(&camera, [&] { return &window; });
    struct Case {
        bool device;
        MacCameraPlatform::Authorization status;
        std::optional<bool> access;
        bool sheetOpens;
        QString message;
    };
    using A = MacCameraPlatform::Authorization;
    const QList<Case> cases{{false, A::authorized, true, true, MacCameraAttachmentPicker::noCameraMessage},
                            {true, A::denied, true, true, MacCameraAttachmentPicker::accessMessage},
                            {true, A::restricted, true, true, MacCameraAttachmentPicker::accessMessage},
                            {true, A::notDetermined, false, true, MacCameraAttachmentPicker::accessMessage},
                            {true, A::authorized, true, false, MacCameraAttachmentPicker::pickerMessage}};
    for (const Case& c : cases) {
        // Cleared for each case, so a size of 1 below means one answer to this request.
        answers.got.clear();
        camera.device = c.device;
        camera.status = c.status;
        camera.accessAnswer = c.access;
        camera.sheetOpens = c.sheetOpens;
        picker.open(answers.completion());
        ASSERT_TRUE(test::waitUntil([&] { return !answers.got.isEmpty(); })) << c.message.toStdString();
        ASSERT_EQ(answers.got.size(), 1);
        ASSERT_TRUE(answers.got[0]);
        EXPECT_EQ(std::get<QString>(*answers.got[0]), c.message);
        EXPECT_EQ(camera.sheetsShown, 0);
    }
    // Just the notDetermined case asks the owner. Denied and restricted fail on the status alone,
    // even though the fake would have granted access.
    EXPECT_EQ(camera.accessRequests, 1);
}

// Takes one request through to a picture and a second one to a closed sheet, on the same picker,
// so the second also shows that a finished request frees it.
TEST(MacCameraAttachmentPicker, APictureBecomesAPngPhotoAndClosingAnswersNothing)
{
    FakeCamera camera;
    QWidget window;
    window.show();
    MacCameraAttachmentPicker picker(&camera, [&] { return &window; });
    Answers answers;
    Answers ignored;
    picker.open(answers.completion());
    // The sheet need not be up when open returns, and take needs the callback that beginCapture
    // stores, so the test waits for the sheet first.
    ASSERT_TRUE(test::waitUntil([&] { return camera.sheetsShown == 1; }));
    picker.open(ignored.completion()); // a request is in progress: ignored
    QImage picture(16, 9, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    camera.take(picture);
    // The answer arrives inside take, so it can be read without waiting.
    ASSERT_EQ(answers.got.size(), 1);
    const auto& input = std::get<SessionAttachmentInput>(*answers.got[0]);
    EXPECT_EQ(input.mime, "image/png");
    EXPECT_FALSE(input.name);
    EXPECT_EQ(input.kind, SessionAttachmentKind::photo);
    // Checks the PNG signature in the bytes themselves, not just the declared type.
    EXPECT_TRUE(input.data.startsWith("\x89PNG"));
    EXPECT_TRUE(ignored.got.isEmpty());

    picker.open(answers.completion());
    ASSERT_TRUE(test::waitUntil([&] { return camera.sheetsShown == 2; }));
    camera.close();
    ASSERT_EQ(answers.got.size(), 2);
    // Closing is still answered, with an empty optional: the caller learns that the request is
    // over and has no error to show.
    EXPECT_FALSE(answers.got[1]);
    // A null image gives the unreadable text instead of an input.
    EXPECT_EQ(std::get<QString>(MacCameraAttachmentPicker::pictureResult(QImage())), MacCameraAttachmentPicker::unreadableMessage);
}

// Ends a request in three ways: cancelled during the permission question, cancelled with the sheet
// up, and overtaken by a hidden window. Each gives one empty answer. The fake's counters run on
// through all three parts, so the expected numbers build on the earlier ones.
TEST(MacCameraAttachmentPicker, CancellingAnswersOnceWithNothing)
{
    FakeCamera camera;
    QWidget window;
    window.show();
    MacCameraAttachmentPicker picker(&camera, [&] { return &window; });
    Answers answers;
    // While the owner is asked: nothing at once, and a later grant shows no sheet.
    camera.status = MacCameraPlatform::Authorization::notDetermined;
    camera.accessAnswer.reset();
    picker.open(answers.completion());
    ASSERT_TRUE(test::waitUntil([&] { return camera.accessRequests == 1; }));
    picker.cancel();
    // The cancel answers before it returns, while the permission question is still open.
    ASSERT_EQ(answers.got.size(), 1);
    EXPECT_FALSE(answers.got[0]);
    camera.accessAnswer = true;
    // The grant now reaches a request that is over. The wait lets the fake's 1 ms steps notice it,
    // after which neither the sheets nor the answers may have grown.
    QTest::qWait(20);
    EXPECT_EQ(camera.sheetsShown, 0);
    EXPECT_EQ(answers.got.size(), 1);
    // While the sheet shows: it closes, one answer.
    camera.status = MacCameraPlatform::Authorization::authorized;
    picker.open(answers.completion());
    ASSERT_TRUE(test::waitUntil([&] { return camera.sheetsShown == 1; }));
    picker.cancel();
    // The picker closes the sheet through endCapture, which drops the fake's callback, so the
    // single answer below is the cancel's own.
    EXPECT_EQ(camera.sheetsEnded, 1);
    ASSERT_EQ(answers.got.size(), 2);
    EXPECT_FALSE(answers.got[1]);
    // A hidden window by the time access is granted: nothing.
    camera.status = MacCameraPlatform::Authorization::notDetermined;
    camera.accessAnswer.reset();
    picker.open(answers.completion());
    ASSERT_TRUE(test::waitUntil([&] { return camera.accessRequests == 2; }));
    // Hidden while the question is open. After the grant the picker answers with nothing instead
    // of opening a sheet, so sheetsShown stays at the 1 from the part before.
    window.hide();
    camera.accessAnswer = true;
    ASSERT_TRUE(test::waitUntil([&] { return answers.got.size() == 3; }));
    EXPECT_FALSE(answers.got[2]);
    EXPECT_EQ(camera.sheetsShown, 1);
}

// Follows a camera failure through the whole bar: the entry is performed on its sources, and the
// message ends up in the store's failed selections behind the prefix "Attachment selection: ". The
// sources must not be left loading afterwards.
TEST(MacAttachmentSources, TheTerminalBarsCameraWithoutACameraShowsTheFailure)
{
    SessionConversationTarget target{"workstation", "claude", "s-attach"};
    TerminalAttachmentStore store(target, nullptr, TerminalAttachmentStore::Operations{});
    test::FakeFilePicker picker;
    QWidget window;
    auto* bar = new MacTerminalAttachments(target, store, {}, &picker, new QWidget, &window);
    window.show();
    ASSERT_TRUE(bar->sources());
    EXPECT_EQ(bar->sources()->objectName(), "attachment-sources");
    EXPECT_EQ(bar->sources()->symbol(), "paperclip");
    bar->sources()->performEntry(Kind::camera);
    ASSERT_TRUE(test::waitUntil([&] { return !store.failedSelections().isEmpty(); }));
    EXPECT_EQ(store.failedSelections().first(), "Attachment selection: " + MacCameraAttachmentPicker::noCameraMessage);
    EXPECT_FALSE(bar->sources()->isLoading());
}

} // namespace
} // namespace tolvane
