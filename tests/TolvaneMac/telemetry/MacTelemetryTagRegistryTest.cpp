// Which control a click names: the innermost visible tag in the clicked
// region and scroll area, nothing inside text inputs or behind an open sheet,
// and otherwise the nearest button or control by role and fixed path, never
// by its accessible label. Also the signature the monitor takes of a window.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/telemetry/TelemetryTapTag.h"
#include "TolvaneMac/telemetry/MacInteractionMonitor.h"
#include "TolvaneMac/telemetry/MacTelemetryTagRegistry.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace tolvane;

namespace {

// Asks MacInteractionMonitor which target a point names in a real, shown 600 by 400 window with a
// tagged toolbar on top and a scrolling list below. The tests change one thing at a time
// (visibility, scrolling, a sheet, an untagged control) and ask again, so a result is compared
// with one taken before or after it. Fixed geometry allows literal points: (150, 50) lies in the
// panel but misses the button, the twin and the field. The last test compares whole window
// signatures instead. GoogleTest builds a fresh fixture for each test, so these changes do not
// carry over.
class MacTelemetryTagRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(600, 400);
        panel = place(new QWidget(&window), QRect(0, 0, 600, 100));
        TelemetryTapTag::set(panel, "toolbar");
        button = place(new QPushButton("Go", panel), QRect(10, 10, 80, 30));
        TelemetryTapTag::set(button, "toolbar-go", "button", "Go");
        twin = place(new QWidget(panel), QRect(200, 10, 80, 30));
        TelemetryTapTag::set(twin, "twin-outer");
        // It fills its parent exactly, so neither position nor size can decide between the two
        // tags; only depth in the tree can.
        twinInner = place(new QWidget(twin), QRect(0, 0, 80, 30));
        TelemetryTapTag::set(twinInner, "twin-inner");
        field = place(new QLineEdit(panel), QRect(300, 10, 120, 30));
        TelemetryTapTag::set(field, "search-field", "textfield");

        scroll = place(new QScrollArea(&window), QRect(0, 100, 600, 300));
        // It has no parent until setWidget hands it to the scroll area, which then owns it. Its
        // height of 1000 exceeds the 300 of the scroll area by far, so a later scroll by 60 is not
        // clamped.
        auto* content = new QWidget;
        content->resize(580, 1000);
        firstRow = place(new QWidget(content), QRect(0, 0, 580, 40));
        TelemetryTapTag::set(firstRow, "list-row");
        scroll->setWidget(content);
        // The children made above become visible together with the window. A widget added after
        // this point needs its own show().
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    template <class W> static W* place(W* widget, QRect geometry)
    {
        widget->setGeometry(geometry);
        return widget;
    }
    // Two cases end as nullopt here: no target at all, and a target that has no path. A test that
    // must tell them apart calls target() directly.
    std::optional<QString> pathAt(QPoint at) const
    {
        const std::optional<InteractionEvent::Target> target = MacInteractionMonitor::target(at, &window);
        return target ? target->path : std::nullopt;
    }
    // The result is in window coordinates, as target() expects. For the button, the centre of its
    // 80 by 30 rect is (39, 14), and its offset of (10, 10) makes that (49, 24).
    QPoint centreOf(const QWidget* widget) const { return widget->mapTo(&window, widget->rect().center()); }

    // The window owns the widgets below through Qt's parent links and deletes them when it is
    // destroyed. The pointers only borrow them.
    QWidget window;
    QWidget* panel = nullptr;
    QWidget* button = nullptr;
    QWidget* twin = nullptr;
    QWidget* twinInner = nullptr;
    QWidget* field = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* firstRow = nullptr;
};

TEST_F(MacTelemetryTagRegistryTest, TheInnermostVisibleTagUnderTheClickIsNamed)
{
    EXPECT_EQ(pathAt(centreOf(button)), "toolbar-go");
    const std::optional<InteractionEvent::Target> go = MacInteractionMonitor::target(centreOf(button), &window);
    ASSERT_TRUE(go);
    // Role and label are the ones SetUp gave the tag with the path.
    EXPECT_EQ(go->role, "button");
    EXPECT_EQ(go->label, "Go");
    EXPECT_EQ(pathAt(QPoint(150, 50)), "toolbar") << "the panel around the button";
    EXPECT_EQ(pathAt(centreOf(twin)), "twin-inner") << "equal frames: the deeper one";
    EXPECT_EQ(pathAt(centreOf(firstRow)), "list-row");

    // Hidden, faded out or turned off: the panel behind is named instead.
    button->hide();
    EXPECT_EQ(pathAt(QPoint(50, 25)), "toolbar");
    button->show();
    auto* fade = new QGraphicsOpacityEffect(button);
    fade->setOpacity(0);
    button->setGraphicsEffect(fade);
    EXPECT_EQ(pathAt(QPoint(50, 25)), "toolbar");
    // Clearing the effect also deletes it, so fade must not be used after this line.
    button->setGraphicsEffect(nullptr);
    // This turns off the tag, while the button itself stays visible. The enclosing panel's tag is
    // still preferred to treating the button as an untagged control.
    TelemetryTapTag::setEnabled(button, false);
    EXPECT_EQ(pathAt(QPoint(50, 25)), "toolbar");
    TelemetryTapTag::setEnabled(button, true);
    EXPECT_EQ(pathAt(QPoint(50, 25)), "toolbar-go");
}

TEST_F(MacTelemetryTagRegistryTest, ScrollAreasAndTheirClippingKeepTagsApart)
{
    // The toolbar panel is not in the list's scroll area: a click on the
    // list's empty part names nothing, though nothing else is there.
    const QPoint emptyListSpot = scroll->viewport()->mapTo(&window, QPoint(100, 200));
    EXPECT_EQ(pathAt(emptyListSpot), std::nullopt);
    // Scrolled up out of view, the row's frame lies over the toolbar: a click
    // there names the toolbar, not the row of another scroll area.
    scroll->verticalScrollBar()->setValue(60);
    QCoreApplication::processEvents();
    const QPoint overToolbar(300, 70);
    // Checks the premise: if the row's unclipped frame did not cover the point, the toolbar result
    // would say nothing about clipping.
    ASSERT_TRUE(firstRow->geometry().translated(firstRow->parentWidget()->mapTo(&window, QPoint(0, 0))).contains(overToolbar));
    EXPECT_EQ(pathAt(overToolbar), "toolbar");
}

TEST_F(MacTelemetryTagRegistryTest, TextInputsAndOpenSheetsNameNothing)
{
    // The field is tagged and stands in a tagged panel, yet neither its own path nor "toolbar"
    // comes back. A text input stops the search instead of passing it outwards.
    EXPECT_EQ(pathAt(centreOf(field)), std::nullopt) << "a tagged text field is still the owner's text";
    auto* editor = place(new QPlainTextEdit(panel), QRect(440, 10, 120, 60));
    TelemetryTapTag::set(editor, "notes");
    editor->show();
    // The widget under this point is the editor's viewport, a child without a tag of its own, so
    // the text input has to be recognised through its parent.
    EXPECT_EQ(pathAt(editor->viewport()->mapTo(&window, QPoint(5, 5))), std::nullopt) << "its viewport too";

    auto* sheet = new SheetWindow(new QLabel("sheet"), &window);
    sheet->present();
    QCoreApplication::processEvents();
    EXPECT_TRUE(MacTelemetryTagRegistry::hasOpenSheet(&window));
    // The same point gives "toolbar-go" once the sheet is closed, so the open sheet alone accounts
    // for the missing name.
    EXPECT_EQ(pathAt(centreOf(button)), std::nullopt);
    sheet->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(pathAt(centreOf(button)), "toolbar-go");
}

TEST_F(MacTelemetryTagRegistryTest, UntaggedControlsGoByRoleAndFixedPathNeverByLabel)
{
    // Covers the whole window and is raised above the tagged widgets. Both points clicked below
    // also lie over the toolbar, and (30, 30) even over the tagged button, so the expected paths
    // also show that covered tags are not named.
    auto* plain = new QWidget(&window);
    plain->setGeometry(0, 0, 600, 400);
    plain->show();
    plain->raise();
    struct Case {
        const char* name;
        QString objectName;
        // An invalid QVariant leaves the property unset, and the path then comes from the object
        // name. When set, the property wins, which keeps a file name such as "holiday.mov" out of
        // the path.
        QVariant fixedPath;
        // Here nullopt means a target with a role but no path, not a missing target.
        std::optional<QString> expectedPath;
    };
    const QList<Case> cases{
        {"object name", "dialog-ok", {}, "dialog-ok"},
        {"data in the object name", "recording-play-holiday.mov", QString("recording-play"), "recording-play"},
        {"no name", "", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        auto* ok = new QPushButton("Delete “Fix the nightly backup job”", plain);
        ok->setGeometry(20, 20, 200, 40);
        ok->setObjectName(c.objectName);
        ok->setAccessibleName("Delete “Fix the nightly backup job”");
        if (c.fixedPath.isValid()) ok->setProperty(TelemetryTapTag::pathProperty, c.fixedPath);
        auto* glyph = new QLabel("x", ok); // a plain view inside the button
        glyph->setGeometry(5, 5, 20, 20);
        ok->show();
        // The first point hits the button itself. The second is (10, 10) inside the button, on the
        // glyph, so the search must climb from the label to its parent.
        for (const QPoint at : {QPoint(150, 40), QPoint(30, 30)}) {
            const std::optional<InteractionEvent::Target> target = MacInteractionMonitor::target(at, &window);
            ASSERT_TRUE(target) << c.name;
            EXPECT_EQ(target->role, "button") << c.name;
            EXPECT_EQ(target->path, c.expectedPath) << c.name;
            EXPECT_FALSE(target->label) << c.name << ": the accessible label holds a title";
            EXPECT_FALSE(target->action);
        }
        // Removes the button from the background, so the next case's button is alone at this spot.
        delete ok;
    }
    EXPECT_FALSE(MacInteractionMonitor::target(QPoint(300, 300), &window)) << "a plain background names nothing";
}

TEST_F(MacTelemetryTagRegistryTest, TheSignatureSeesFocusSheetsAndTreeChanges)
{
    // Each object below holds a pointer to one or more declared before it. Destruction runs in
    // reverse, so this order keeps those pointers valid to the end.
    QTemporaryDir dir;
    QSettings settings(dir.path() + "/prefs.ini", QSettings::IniFormat);
    Preferences prefs(&settings);
    ManualClock clock;
    InteractionRecorder recorder(&prefs, std::nullopt, QStringLiteral("device"), &clock);
    recorder.setScreen("chat");
    MacInteractionMonitor monitor(&recorder, &clock);

    const StateSignature first = monitor.signature(&window);
    EXPECT_EQ(first.screen, "chat");
    EXPECT_EQ(monitor.signature(&window), first) << "nothing changed";
    EXPECT_EQ(MacInteractionMonitor::viewTreeRevision(&window), first.viewTreeRevision);

    twinInner->hide();
    const StateSignature hidden = monitor.signature(&window);
    EXPECT_NE(hidden.viewTreeRevision, first.viewTreeRevision);
    // The later signature is asked, with the earlier one as its argument. A changed view tree is
    // enough to count as a response.
    EXPECT_EQ(hidden.outcome(first), InteractionOutcome::responded);
    twinInner->show();
    // Undoing the change brings back an equal signature, so the revision reflects the present
    // state of the tree. A counter that grew with each change would fail here.
    EXPECT_EQ(monitor.signature(&window), first);

    // hasFocus() needs an active window, and activation may arrive later through the event loop,
    // hence the wait below.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
    EXPECT_TRUE(monitor.signature(&window).firstResponder);
    button->setFocus();
    // The button has focus now, yet the flag is false: it reports focus in a text input, not focus
    // in general.
    EXPECT_FALSE(monitor.signature(&window).firstResponder);

    auto* sheet = new SheetWindow(new QLabel("sheet"), &window);
    sheet->present();
    QCoreApplication::processEvents();
    EXPECT_EQ(monitor.signature(&window).presentedSheets, QStringList{"sheet"});
    sheet->close();

    // Without a window there is no focus, sheet or tree to read, and the revision falls back to
    // the one in the recorder's own signature.
    const StateSignature none = monitor.signature(nullptr);
    EXPECT_FALSE(none.firstResponder);
    EXPECT_TRUE(none.presentedSheets.isEmpty());
    EXPECT_EQ(none.viewTreeRevision, recorder.signature().viewTreeRevision);
}

} // namespace
