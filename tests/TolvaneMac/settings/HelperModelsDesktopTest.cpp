// The "Helper & default models" pane through the main window against the
// demo fleet: "Move down" saves the whole order; a refused reorder comes back
// in red; a drag past one midpoint reorders and one just short of it does
// not; the row's picture reaches the pointer's last place at the next frame,
// the screen shows it in its window, and a drop before that frame leaves no
// window behind; the add sheet refuses a 121-character id and keeps its input on a
// duplicate; a 0.5 s hold opens the confirmation; a flip within 1 s of the
// hold sends nothing.
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/stores/settings/HelperModelsStore.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelAddSheet.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelDragHandle.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelDragImage.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelDropIndicator.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelList.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelRowFrameReader.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelsSettingsView.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/settings/SettingsDesktopTest.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace tolvane {
namespace {

using homesim::SimResponse;

// Reads, reorders, adds and switch flips share this one path. The tests script it by method and
// read the PUTs back from it.
const QString helperDeskRoute = QStringLiteral("/api/home/orchestration-models");

// Both labels are the upper-cased ids, so id "a" is shown as "A" and its confirmation is titled
// "Remove A?". The list's key for a row joins cli and id with a colon, here "c:a".
QJsonObject helperDeskRow(const char* cli, const char* id, const char* tier, int priority, bool enabled)
{
    return {{"cli", cli}, {"cliLabel", QString::fromLatin1(cli).toUpper()}, {"id", id}, {"label", QString::fromLatin1(id).toUpper()},
            {"tier", tier}, {"priority", priority}, {"enabled", enabled}};
}

/// Three flash rows A, B, C (only A on when `oneOn`) and two strong rows.
QJsonObject helperDeskThree(bool oneOn = false)
{
    // The strong rows are given out of order on purpose for the checks: s2 with priority 9 stands
    // before s1 with priority 1, yet a saved order is expected to end in s1, s2. Priority decides
    // there, not the place in this array. `oneOn` turns off b and c but leaves both strong rows
    // on.
    return {{"models", QJsonArray{helperDeskRow("c", "a", "flash", 1, true), helperDeskRow("c", "b", "flash", 2, !oneOn),
                                  helperDeskRow("c", "c", "flash", 3, !oneOn), helperDeskRow("c", "s2", "strong", 9, true),
                                  helperDeskRow("c", "s1", "strong", 1, true)}},
            {"lookupChoices", QJsonArray{}},
            {"addChoices", QJsonArray{QJsonObject{{"cli", "c"}, {"cliLabel", "C"}, {"models", QJsonArray{}}}}}};
}

// The pane is looked up afresh on each use instead of being kept in a member, so the helpers
// follow whichever pane is visible. Apart from pane() itself, the helpers that go through it need
// open() to have succeeded, since they use its result without a null check.
class HelperModelsDesktop : public test::SettingsDesktopTest {
protected:
    void open()
    {
        openWindowAndSettings();
        ASSERT_TRUE(test::openSettingsTab(window->settingsWindow(), "models", "helper-models"));
        // pane() is null until the tab shows, so it is tested before its store is read. The events
        // processed afterwards let the rows get their layout, which the drag tests measure.
        ASSERT_TRUE(test::waitUntil([&] { return pane() && !pane()->store()->loading(); }));
        QApplication::processEvents();
    }
    // Hidden panes are skipped, so the result is null while another tab is showing.
    HelperModelsSettingsView* pane() const
    {
        for (auto* p : window->settingsWindow()->findChildren<HelperModelsSettingsView*>())
            if (p->isVisible()) return p;
        return nullptr;
    }
    template <class W> W* in(const QString& name) const { return pane()->findChild<W*>(name); }
    // Covers the rows in the list, not every model the server knows: with helperDeskThree() it
    // gives a, b, c, while s1 and s2 turn up only in the order that is sent.
    QStringList shownOrder() const
    {
        QStringList out;
        for (const HelperModelRow& r : pane()->list()->rows()) out << r.id;
        return out;
    }
    // Returns the bodies in the order the requests came. An empty result therefore means that no
    // reorder, add or flip at all has reached the server, not just none of one kind.
    QList<QJsonObject> puts()
    {
        QList<QJsonObject> out;
        for (const auto& r : server().requestsTo(helperDeskRoute))
            if (r.method == "PUT") out << r.json().toObject();
        return out;
    }
    // Waits for the end of a save, not for its success: a refused one ends it too. It is true at
    // once when nothing is being saved, so the action that starts the save must come first.
    bool saved() { return test::waitUntil([&] { return !pane()->store()->saving(); }); }
    static void screen(QWidget* widget, const QString& name)
    {
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QApplication::processEvents();
        QDir().mkpath(screens);
        QWidget* window = widget->window();
        // grab() renders this window's own widgets, and a dragged row's picture lives in a
        // separate window. That is why such windows are painted on afterwards.
        QPixmap shot = window->grab();
        // Windows floating over this one (a dragged row's picture) as the screen shows them.
        QPainter painter(&shot);
        // Takes only tool-tip windows whose parent belongs to this window, so one that floats over
        // some other window is left out. Their global position is mapped back into this window
        // before drawing.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window && top->isVisible() && top->windowType() == Qt::ToolTip && top->parentWidget()
                && top->parentWidget()->window() == window)
                painter.drawPixmap(window->mapFromGlobal(top->pos()), top->grab());
        // The painter has to let go of the pixmap before it is saved.
        painter.end();
        shot.save(screens + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    /// Drags row `key`'s handle by `dy` points in small steps, then releases
    /// unless told not to. Positions are taken in the list, which does not
    /// move, as a pointer's are.
    void drag(const QString& key, int dy, bool release = true)
    {
        HelperModelDragHandle* handle = pane()->list()->handle(key);
        ASSERT_TRUE(handle);
        QWidget* list = pane()->list();
        const QPoint start = handle->mapTo(list, handle->rect().center());
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, handle->rect().center());
        // The step offsets use whole-number division, but the last one is exactly `dy`: 30 gives
        // 5, 10, 15, 20, 25, 30. The manual clock does not move in this loop, so to code that
        // paces itself by that clock all six moves happen at the same instant.
        const int steps = 6;
        // Sent to the handle, which moves with its row: each point is mapped from the list anew.
        for (int i = 1; i <= steps; ++i) QTest::mouseMove(handle, handle->mapFrom(list, start + QPoint(0, dy * i / steps)));
        // With `release` false the button stays down, and the test has to send the release itself
        // once it has looked at the state in mid-drag.
        if (release) QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFrom(list, start + QPoint(0, dy)));
        QApplication::processEvents();
    }

};

} // namespace

TEST_F(HelperModelsDesktop, MoveDownSavesTheWholeOrderAndARefusedReorderComesBackInRed)
{
    server().script("GET", helperDeskRoute, SimResponse::json(helperDeskThree()));
    open();
    ASSERT_EQ(shownOrder(), (QStringList{"a", "b", "c"}));
    HelperModelDragHandle* first = pane()->list()->handle("c:a");
    // The accessibility actions move a row without a pointer, so this test covers the saving of an
    // order apart from the drag geometry.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(first);
    ASSERT_TRUE(access && access->actionInterface());
    EXPECT_EQ(access->actionInterface()->actionNames(), (QStringList{"Move up", "Move down"}));
    access->actionInterface()->doAction("Move up"); // the first row cannot step up
    QApplication::processEvents();
    EXPECT_TRUE(puts().isEmpty());

    // The delay holds the answer back long enough for the new order and the "Saving order…" text
    // to be checked while the save is still under way.
    server().script("PUT", helperDeskRoute, SimResponse::json(helperDeskThree()).withDelay(150));
    access->actionInterface()->doAction("Move down");
    EXPECT_EQ(shownOrder(), (QStringList{"b", "a", "c"})) << "shown at once";
    EXPECT_EQ(in<QLabel>("helper-models-status")->text(), QStringLiteral("Saving order\u2026"));
    ASSERT_TRUE(saved());
    ASSERT_EQ(puts().size(), 1);
    QStringList sent;
    for (const QJsonValue& item : puts().last().value("order").toArray()) sent << item.toObject().value("id").toString();
    // The moved row alone is not enough: the request carries each model, including the two strong
    // ones that the list does not show.
    EXPECT_EQ(sent, (QStringList{"b", "a", "c", "s1", "s2"}));
    EXPECT_EQ(in<QLabel>("helper-models-status")->text(), "Order saved.");

    server().script("PUT", helperDeskRoute, SimResponse::error(500, QStringLiteral("Order store is read-only")));
    // Read from the list instead of written out, because the first PUT's answer carries the rows
    // as a, b, c again. Row c is last both in that order and in b, a, c, so "Move up" is possible
    // for it either way.
    const QStringList before = shownOrder();
    QAccessible::queryAccessibleInterface(pane()->list()->handle("c:c"))->actionInterface()->doAction("Move up");
    // True for the refused save as well; the failure shows in the order and the status text below.
    ASSERT_TRUE(saved());
    EXPECT_EQ(shownOrder(), before) << "rolled back";
    QLabel* status = in<QLabel>("helper-models-status");
    EXPECT_EQ(status->text(), "Could not save order: Order store is read-only");
    EXPECT_EQ(status->palette().color(QPalette::WindowText), FilterableLook::danger(status));
}

TEST_F(HelperModelsDesktop, ADragPastOneMidpointReordersAndOneJustShortDoesNot)
{
    open();
    // No answer is scripted in this test, so the rows come from the demo fleet. The order, the
    // keys and the distances are all read from the list, and no id is assumed.
    const QStringList start = shownOrder();
    ASSERT_GE(start.size(), 3) << pane()->store()->error().value_or("no error").toStdString();
    const QString a = pane()->list()->rows().at(0).rowKey();
    const QString b = pane()->list()->rows().at(1).rowKey();
    // Measured before any drag: these resting frames are what the picture, the slot and the
    // distances are compared with later on.
    const QHash<QString, QRectF> frames = HelperModelRowFrameReader::read(pane()->list());
    // The distance between the two row centres is how far the first row must travel for its centre
    // to reach the second's midpoint. With centres at 20 and 60 it is 40: the drag of 39 must
    // change nothing, and the one of 43 must swap the rows.
    const int toMidpoint = int(frames.value(b).center().y() - frames.value(a).center().y());

    drag(a, toMidpoint - 1);
    EXPECT_TRUE(puts().isEmpty()) << "just above the midpoint: nothing is sent";
    EXPECT_EQ(shownOrder(), start);

    HelperModelList* list = pane()->list();
    const QPoint handleAtRest = list->handle(a)->mapTo(list, QPoint());
    // The button stays down, so that the indicator, the picture and the slot can be checked before
    // the drop.
    drag(a, toMidpoint + 3, false);
    EXPECT_TRUE(list->dropIndicator()->isVisible());
    // The row's picture follows the pointer in a window of its own; the row stays put under an empty slot.
    HelperModelDragImage* image = list->dragImage();
    ASSERT_TRUE(image->isVisible());
    EXPECT_TRUE(image->isWindow());
    EXPECT_FALSE(image->picture().isNull());
    EXPECT_EQ(image->size(), frames.value(a).size().toSize());
    // The moves came within one frame: the window reaches the last one's place at the next frame.
    clock.advance(HelperModelFramePacing::frameMs);
    // The window's position is global, so the list's global origin is taken off before it is
    // compared with a frame in list coordinates. The expected place is the row's resting corner
    // plus the whole drag.
    EXPECT_EQ(image->pos() - list->mapToGlobal(QPoint()), frames.value(a).topLeft().toPoint() + QPoint(0, toMidpoint + 3));
    // The screen shows the row's picture in that window, inside its thin edge (the offscreen
    // screen reads the window's flushed backing store).
    QApplication::processEvents();
    // Both images are brought to the same format, without alpha, because QImage's comparison
    // should turn on the pixels and not on how each was stored.
    const QImage shown = image->screen()->grabWindow(image->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    // A grabbed image counts device pixels and a widget's size does not, so this holds only at a
    // device pixel ratio of 1. The comparison below relies on it.
    ASSERT_EQ(shown.size(), image->size());
    const QImage row = image->picture().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(row.size(), image->size());
    // Leaves out one pixel on each side, where the window draws its edge over the row's picture.
    const QRect inside = QRect(QPoint(), image->size()).adjusted(1, 1, -1, -1);
    EXPECT_EQ(shown.copy(inside), row.copy(inside));
    EXPECT_EQ(list->handle(a)->mapTo(list, QPoint()), handleAtRest);
    auto* slot = list->findChild<QWidget*>(QStringLiteral("helper-model-drag-slot"));
    ASSERT_TRUE(slot);
    EXPECT_TRUE(slot->isVisible());
    EXPECT_EQ(QRectF(slot->geometry()), frames.value(a));
    screen(pane(), "settings-helper-models");
    // No position is given, so QTest releases at the handle's centre, which is where the press
    // was. The rows still swap, so the drop goes by the last move and not by the place of the
    // release.
    QTest::mouseRelease(pane()->list()->handle(a), Qt::LeftButton);
    // The picture and the slot must be gone as soon as the button is up, before the save has
    // ended.
    EXPECT_FALSE(image->isVisible());
    EXPECT_FALSE(slot->isVisible());
    ASSERT_TRUE(saved());
    ASSERT_EQ(puts().size(), 1);
    EXPECT_EQ(puts().last().value("order").toArray().at(0).toObject().value("id").toString(), start[1]);
    EXPECT_EQ(shownOrder().mid(0, 2), (QStringList{start[1], start[0]}));
    EXPECT_FALSE(pane()->list()->dropIndicator()->isVisible());
}

TEST_F(HelperModelsDesktop, TheRowPictureEndsUnderThePointerAndADropLeavesNoWindowBehind)
{
    server().script("GET", helperDeskRoute, SimResponse::json(helperDeskThree()), -1);
    server().script("PUT", helperDeskRoute, SimResponse::json(helperDeskThree()), -1);
    open();
    HelperModelList* list = pane()->list();
    const QString a = QStringLiteral("c:a");
    const QHash<QString, QRectF> frames = HelperModelRowFrameReader::read(list);
    // Gives the screen position the picture should have after the pointer has moved by `dy`: the
    // row's resting corner shifted by that much, so the grip point stays the same.
    const auto underPointer = [&](int dy) { return list->mapToGlobal(frames.value(a).topLeft().toPoint() + QPoint(0, dy)); };
    // A drag's six moves at one instant: the first shows the picture, the others wait for the next frame.
    drag(a, 30, false);
    HelperModelDragImage* image = list->dragImage();
    ASSERT_TRUE(image->isVisible());
    EXPECT_TRUE(image->movePending());
    // The moves were 5, 10, up to 30, and the picture has so far taken just the first. If each
    // move were applied at once, it would already stand at 30.
    EXPECT_NE(image->pos(), underPointer(30)) << "not moved again within the frame";
    // Stops one millisecond short of the frame and then adds that millisecond, which pins the
    // exact moment at which the waiting move is applied.
    clock.advance(HelperModelFramePacing::frameMs - 1);
    EXPECT_TRUE(image->movePending());
    clock.advance(1);
    EXPECT_FALSE(image->movePending());
    EXPECT_EQ(image->pos(), underPointer(30)) << "exactly under the pointer after the last move";

    // One more move within the new frame, then the drop before that frame comes.
    HelperModelDragHandle* handle = list->handle(a);
    const QPoint start = handle->mapTo(list, handle->rect().center()); // the row stays put under its slot
    QTest::mouseMove(handle, handle->mapFrom(list, start + QPoint(0, 36)));
    ASSERT_TRUE(image->movePending());
    // Kept to show later that the waiting move to 36 was dropped: the hidden window must still
    // have this position after another frame.
    const QPoint shown = image->pos();
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFrom(list, start + QPoint(0, 36)));
    // Counts windows by type and parent instead of asking the known image, so a second picture
    // window left behind would be noticed too.
    const auto floating = [&] {
        int n = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowType() == Qt::ToolTip && top->parentWidget() && top->parentWidget()->window() == list->window())
                ++n;
        return n;
    };
    EXPECT_FALSE(image->isVisible());
    EXPECT_FALSE(image->movePending());
    EXPECT_EQ(floating(), 0);
    // Gives a frame that was still due its chance to fire; hiding the image without cancelling the
    // waiting move would show up here.
    clock.advance(HelperModelFramePacing::frameMs);
    QApplication::processEvents();
    EXPECT_FALSE(image->isVisible()) << "the dropped move shows nothing again";
    EXPECT_EQ(image->pos(), shown);
    EXPECT_EQ(floating(), 0);
    EXPECT_TRUE(saved());
}

TEST_F(HelperModelsDesktop, TheDropIndicatorShowsInsideTheListAtBothEnds)
{
    server().script("GET", helperDeskRoute, SimResponse::json(helperDeskThree()), -1);
    server().script("PUT", helperDeskRoute, SimResponse::json(helperDeskThree()), -1);
    open();
    HelperModelList* list = pane()->list();
    ASSERT_EQ(shownOrder(), (QStringList{"a", "b", "c"}));
    // A drag by the whole list height takes any row past the end, wherever it starts.
    const int span = list->height();
    // Covers both ends: the last row goes above the top and the first row below the bottom. These
    // are the places where an indicator centred on the gap could stick out of the list and be cut
    // off.
    for (const auto& [key, dy] : {std::pair{QStringLiteral("c:c"), -span}, std::pair{QStringLiteral("c:a"), span}}) {
        drag(key, dy, false);
        HelperModelDropIndicator* indicator = list->dropIndicator();
        ASSERT_TRUE(indicator->isVisible()) << key.toStdString();
        EXPECT_TRUE(list->rect().contains(indicator->geometry())) << key.toStdString() << " drawn where the list shows it";
        // The list draws it in the gap: the dot's centre is the accent, and no row covers the bar.
        const QImage shot = list->grab(indicator->geometry()).toImage();
        ASSERT_FALSE(shot.isNull());
        // Pixels wholly inside the dot (centre 3.5, 4.5; radius 3.5) and the bar (4.5 ± 1 high).
        const QPoint dot(int(3 * shot.devicePixelRatio()), int(HelperModelDropIndicator::height / 2 * shot.devicePixelRatio()));
        EXPECT_EQ(shot.pixelColor(dot).rgb(), FilterableLook::accent(list).rgb()) << key.toStdString();
        const QPoint bar(shot.width() / 2, dot.y());
        EXPECT_EQ(shot.pixelColor(bar).rgb(), FilterableLook::accent(list).rgb()) << key.toStdString();
        // In the window as it shows, the bar's edge rows are the accent at half strength over what
        // the gap shows beneath it (the indicator's top row, which only the dot reaches).
        QWidget* top = list->window();
        const QImage shown = top->grab(QRect(list->mapTo(top, indicator->geometry().topLeft()), indicator->geometry().size())).toImage();
        // The pixel positions below are not scaled, unlike those above, so they are right only at
        // this ratio.
        ASSERT_EQ(shown.devicePixelRatio(), 1.0);
        const QColor beneath = shown.pixelColor(shown.width() / 2, 0);
        const QColor accent = FilterableLook::accent(list);
        // The bar reaches from 3.5 to 5.5, so pixel row 4 is fully covered, while row 3, read
        // here, is covered by half and should show an even mix.
        const QColor edge = shown.pixelColor(shown.width() / 2, HelperModelDropIndicator::height / 2 - 1);
        // Rounds a half upwards: 200 over 101 gives 151. The tolerance of 2 in the checks leaves
        // room for rounding in the painter's own blending.
        const auto half = [](int over, int under) { return (over + under + 1) / 2; };
        EXPECT_NEAR(edge.red(), half(accent.red(), beneath.red()), 2) << key.toStdString();
        EXPECT_NEAR(edge.green(), half(accent.green(), beneath.green()), 2) << key.toStdString();
        EXPECT_NEAR(edge.blue(), half(accent.blue(), beneath.blue()), 2) << key.toStdString();
        QTest::mouseRelease(list->handle(key), Qt::LeftButton);
        // The save has to end before the next turn, so that the second drag starts from a settled
        // list.
        ASSERT_TRUE(saved());
    }
    ASSERT_EQ(puts().size(), 2);
    QList<QStringList> sent;
    for (const QJsonObject& put : puts()) {
        sent.append(QStringList());
        for (const QJsonValue& item : put.value("order").toArray()) sent.last() << item.toObject().value("id").toString();
    }
    EXPECT_EQ(sent.at(0).mid(0, 3), (QStringList{"c", "a", "b"})) << "c to the top";
    // The second drag starts from a, b, c again, since the first PUT's answer carries the rows in
    // that order. Had the list stayed at c, a, b, moving a to the bottom would have sent c, b, a.
    EXPECT_EQ(sent.at(1).mid(0, 3), (QStringList{"b", "c", "a"})) << "a to the bottom";
}

TEST_F(HelperModelsDesktop, ClosingSettingsMidDragTakesTheRowPictureAwayAndSendsNothing)
{
    server().script("GET", helperDeskRoute, SimResponse::json(helperDeskThree()), -1);
    open();
    HelperModelList* list = pane()->list();
    // Goes past the end and is not released, so a drop here would certainly change the order. That
    // makes the empty PUT list at the end meaningful.
    drag(QStringLiteral("c:a"), list->height(), false);
    ASSERT_TRUE(list->dragImage()->isVisible());
    // Closing hides the window but leaves the list alive, which is why the pointer can still be
    // used below.
    window->settingsWindow()->close();
    QApplication::processEvents();
    EXPECT_FALSE(list->dragImage()->isVisible());
    EXPECT_FALSE(list->dragState().dragging());
    // The button goes up only after the drag was ended by the close. This late release must not be
    // taken for a drop.
    QTest::mouseRelease(list->handle(QStringLiteral("c:a")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(puts().isEmpty());
}

TEST_F(HelperModelsDesktop, TheAddSheetRefusesLongIdsAndKeepsItsInputOnADuplicate)
{
    open();
    QTest::mouseClick(in<QPushButton>("helper-model-add"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return pane()->addSheet() && pane()->addSheet()->isVisible(); }));
    HelperModelAddSheet* sheet = pane()->addSheet();
    auto* id = sheet->findChild<QLineEdit*>("helper-model-add-id");
    auto* confirm = sheet->findChild<QPushButton*>("helper-model-add-confirm");
    // One character over the limit and then exactly on it: 121 is refused with a hint, and 120
    // must still be accepted.
    id->setText(QString(121, QLatin1Char('m')));
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_TRUE(sheet->findChild<QLabel*>("helper-model-add-id-hint")->isVisible());
    id->setText(QString(120, QLatin1Char('m')));
    EXPECT_TRUE(confirm->isEnabled());

    QTest::keyClicks(sheet->findChild<QLineEdit*>("helper-model-add-filter"), "haiku");
    // The filter text alone brings about this choice; the request checked below takes its "cli"
    // value from it.
    EXPECT_EQ(sheet->selectedCLI(), "claude");
    id->setText(QStringLiteral("claude-haiku-4-5"));
    sheet->findChild<QLineEdit*>("helper-model-add-name")->setText(QStringLiteral("Haiku again"));
    screen(sheet, "settings-helper-add");
    QTest::mouseClick(confirm, Qt::LeftButton);
    auto* error = sheet->findChild<QLabel*>("helper-model-add-error");
    ASSERT_TRUE(test::waitUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), "That model is already in the list.");
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(id->text(), "claude-haiku-4-5");
    EXPECT_EQ(sheet->findChild<QLineEdit*>("helper-model-add-name")->text(), "Haiku again");
    // The duplicate did reach the server, so the refusal comes from its answer and not from a
    // check in the sheet. Whole objects are compared, so an extra field in the body would fail as
    // well.
    EXPECT_EQ(puts().last(), (QJsonObject{{"action", "add"}, {"cli", "claude"}, {"id", "claude-haiku-4-5"}, {"label", "Haiku again"}}));

    // Only the id is changed. The name must have survived the refusal, since the status line
    // afterwards says "Added Haiku again."
    id->setText(QStringLiteral("claude-3-7-haiku"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !pane()->addSheet(); }));
    EXPECT_EQ(in<QLabel>("helper-models-status")->text(), "Added Haiku again.");
    EXPECT_TRUE(shownOrder().contains("claude-3-7-haiku"));
}

TEST_F(HelperModelsDesktop, AHoldOpensTheConfirmationAndAFlipWithinASecondSendsNothing)
{
    // Row a is the only flash model that is on, which is what brings the last sentence of the
    // confirmation, "No helper model will be left on." The strong rows are on too but do not count
    // for it.
    server().script("GET", helperDeskRoute, SimResponse::json(helperDeskThree(true)), -1);
    open();
    AccentSwitch* toggle = pane()->list()->toggle("c:a");
    ASSERT_TRUE(toggle);
    // A point 12 in from the right end of the switch, at mid-height: with a width of 40 the centre
    // is 19, and 19 + 20 - 12 gives 27. The clicks on the c:b switch use the same point.
    const QPoint knob = toggle->rect().center() + QPoint(toggle->width() / 2 - 12, 0);
    QTest::mousePress(toggle, Qt::LeftButton, Qt::NoModifier, knob);
    // The hold is timed by the manual clock, so it lasts exactly 500 ms however slowly the test
    // runs.
    clock.advance(500);
    QTest::mouseRelease(toggle, Qt::LeftButton, Qt::NoModifier, knob);
    ASSERT_TRUE(test::waitUntil([&] { return pane()->confirmation() && pane()->confirmation()->isVisible(); }));
    QMessageBox* box = pane()->confirmation();
    EXPECT_EQ(box->text(), "Helpers will not use this model. You can add it back with +. No helper model will be left on.");
    EXPECT_EQ(box->windowTitle(), "Remove A?");
    EXPECT_TRUE(puts().isEmpty()) << "the hold's own click is not a flip";
    box->findChild<QPushButton*>("helper-model-remove-confirm-cancel")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !pane()->confirmation(); }));

    // The pause counts from the hold: 400 ms later a flip is still ignored, and the 700 ms added
    // below bring it to 1100 ms, past the second. It covers other rows too, since the hold was on
    // c:a and the click is on c:b.
    clock.advance(400);
    QTest::mouseClick(pane()->list()->toggle("c:b"), Qt::LeftButton, Qt::NoModifier, knob);
    QApplication::processEvents();
    EXPECT_TRUE(puts().isEmpty()) << "within 1 s of the hold";
    EXPECT_FALSE(pane()->list()->toggle("c:b")->isOn()) << "the switch keeps the server's value";

    clock.advance(700);
    QTest::mouseClick(pane()->list()->toggle("c:b"), Qt::LeftButton, Qt::NoModifier, knob);
    // Exactly one request in the whole test: the hold, the cancelled removal and the early click
    // have sent none.
    ASSERT_TRUE(test::waitUntil([&] { return puts().size() == 1; }));
    EXPECT_EQ(puts().last(), (QJsonObject{{"cli", "c"}, {"id", "b"}, {"enabled", true}}));
}

} // namespace tolvane
