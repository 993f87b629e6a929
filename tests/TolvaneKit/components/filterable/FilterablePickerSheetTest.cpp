/*
 * Drives a filterable picker sheet with simulated key and mouse events and checks what reaches the
 * caller's binding, when the sheet closes, and what its rows, labels and buttons expose. The
 * interactive tests build options with SheetFixture::defaults, which ties the binding, select
 * callback, event recorder and manual clock to fixture members, then call open, which shows the
 * sheet and waits until its search field has focus. Keys go straight to that field, so open has to
 * come before any typing. The sheet deletes itself on close, so the fixture tracks it through a
 * guarded pointer and reads results from its own members afterwards.
 */
#include "FilterableTestSupport.h"

#include "TolvaneKit/components/filterable/FilterablePickerSheet.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using SheetOption = FilterableOption<QString>;
using Sheet = FilterablePickerSheet<QString>;

// Subtitle, group, keywords and disabled reason keep their defaults; a test that needs one sets it
// on the returned value, as the accessibility test does.
SheetOption option(const char* id, const char* title, bool disabled = false)
{
    SheetOption o;
    o.id = QString::fromUtf8(id);
    o.title = QString::fromUtf8(title);
    o.isDisabled = disabled;
    return o;
}

struct SheetFixture {
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    ManualClock clock;
    RecordedEvents telemetry;
    std::optional<QString> selection;
    QList<std::pair<QString, std::optional<QString>>> selected; // (picked id, binding seen by onSelect)
    // Guarded because WA_DeleteOnClose frees the sheet without telling the fixture. The pointer
    // then turns null, which isOpen and the deletion check rely on.
    QPointer<Sheet> sheet;

    // Destroys the host, and with it the child sheet, while the other members still exist. Members
    // die in reverse order of declaration, so the host, declared first, would otherwise outlive
    // the clock, selection and recorder that the sheet's options refer to.
    ~SheetFixture() { host.reset(); }

    // The returned options hold the addresses of selection and clock and a callback that captures
    // this, so the fixture must stay in place and outlive the sheet opened with them.
    Sheet::Options defaults(QList<SheetOption> options)
    {
        Sheet::Options o;
        o.title = QStringLiteral("Model");
        o.options = std::move(options);
        o.selection = FilterableBinding<std::optional<QString>>::to(&selection);
        o.prompt = QStringLiteral("Search models");
        o.emptyMessage = QStringLiteral("No models match.");
        // Stores the binding's value at the moment of the call next to the picked id, so a test
        // can tell whether the binding was written before the callback ran.
        o.onSelect = [this](const SheetOption& picked) { selected.append({picked.id, selection}); };
        o.recorder = telemetry.recorder();
        o.clock = &clock;
        return o;
    }

    // Makes the sheet a child of the host, which then owns it. The ASSERT macros need a void
    // function and return only from this one, so the calling test carries on after a failed open.
    void open(Sheet::Options options)
    {
        host->resize(600, 600);
        host->show();
        sheet = new Sheet(std::move(options), host.get());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // Modality is set before the sheet is shown, since Qt applies a change on a visible window
        // only after it is hidden and shown again.
        sheet->setWindowModality(Qt::WindowModal);
        sheet->open();
        QApplication::setActiveWindow(sheet);
        // Keyboard focus comes with window activation, so the search field is checked only after
        // the window has become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.data()));
        ASSERT_TRUE(sheet->list()->searchHasFocus());
    }

    // Goes through the sheet pointer without a null test, so it may be called only while the sheet
    // still exists.
    QLineEdit* field() const { return sheet->list()->searchBar()->field(); }
    void key(Qt::Key k) { QTest::keyClick(field(), k); }
    // False both for a hidden sheet that still awaits deletion and for one already freed, because
    // the guarded pointer is tested first.
    bool isOpen() const { return sheet && sheet->isVisible(); }
    // A deferred delete is carried out only when control returns to an event loop, which does not
    // happen inside a test body. Sending these events by hand completes the deletion.
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QList<QPushButton*> buttons() const { return sheet->findChildren<QPushButton*>(); }
};

} // namespace

// With "c" at index 2 disabled, the active index goes 1, 1, 3, 0, 3. The first Down only reveals
// the highlight on the current choice, and the later arrows move it.
TEST(FilterablePickerSheet, KeyboardSessionPicksOnceAndCloses)
{
    SheetFixture f;
    f.selection = QStringLiteral("b");
    f.open(f.defaults({option("a", "Alpha"), option("b", "Bravo"), option("c", "Charlie", true), option("d", "Delta")}));
    auto* list = f.sheet->list();
    EXPECT_EQ(list->activeIndex(), 1) << "the current choice is the active row";

    f.key(Qt::Key_Return); // blank query, no arrow: nothing, and the dialog stays open
    EXPECT_TRUE(f.selected.isEmpty());
    EXPECT_TRUE(f.isOpen());

    f.key(Qt::Key_Down); // the first arrow shows the highlight on the choice
    EXPECT_EQ(list->activeIndex(), 1);
    f.key(Qt::Key_Down); // skips the disabled "Charlie"
    EXPECT_EQ(list->activeIndex(), 3);
    f.key(Qt::Key_Down); // wraps
    EXPECT_EQ(list->activeIndex(), 0);
    f.key(Qt::Key_Up); // wraps up
    EXPECT_EQ(list->activeIndex(), 3);

    // The query is still blank, as it was at the first Return, but the arrows have made the
    // highlight visible, so this Return picks index 3.
    f.key(Qt::Key_Return);
    ASSERT_EQ(f.selected.size(), 1);
    EXPECT_EQ(f.selected[0].first, QStringLiteral("d"));
    EXPECT_EQ(f.selected[0].second, QStringLiteral("d")) << "onSelect sees the binding already written";
    EXPECT_EQ(f.selection, QStringLiteral("d"));
    EXPECT_FALSE(f.isOpen());
    f.flushDeletes();
    EXPECT_TRUE(f.sheet.isNull()) << "the closed sheet is deleted once the event is done";
}

// The best match is deliberately last in the input: "gpt4o" must rank "gpt-4o" above "gpt-4o-mini"
// although the longer name comes earlier.
TEST(FilterablePickerSheet, ReturnWithAQueryPicksTheBestMatch)
{
    SheetFixture f;
    f.open(f.defaults({option("claude", "claude-sonnet"), option("mini", "gpt-4o-mini"), option("4o", "gpt-4o")}));
    QTest::keyClicks(f.field(), QStringLiteral("gpt4o"));
    QStringList shown;
    for (const SheetOption& o : f.sheet->list()->flatItems()) shown << o.title;
    // value(0) yields an empty string for an empty list, so a filter that finds nothing fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(shown.value(0), QStringLiteral("gpt-4o")) << shown.join(", ").toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("claude-sonnet")));
    f.key(Qt::Key_Return);
    ASSERT_EQ(f.selected.size(), 1);
    EXPECT_EQ(f.selected[0].first, QStringLiteral("4o"));
    // One event is recorded for each typed character, carrying the number of matches left.
    // "claude-sonnet" has no "g" and drops out at the first letter, so all five characters report
    // 2.
    EXPECT_EQ(f.telemetry.counts(), (QList<qint64>{2, 2, 2, 2, 2}));
}

// Escape works in two steps: with text in the field it empties the query and brings back both
// rows, and only with an empty field does it close the sheet. Closing this way leaves the
// selection alone and does not call onSelect.
TEST(FilterablePickerSheet, EscapeClearsAQueryFirstThenCloses)
{
    SheetFixture f;
    f.selection = QStringLiteral("a");
    f.open(f.defaults({option("a", "Alpha"), option("b", "Bravo")}));
    QTest::keyClicks(f.field(), QStringLiteral("brav"));
    f.key(Qt::Key_Escape);
    EXPECT_TRUE(f.isOpen());
    EXPECT_EQ(f.field()->text(), QString());
    EXPECT_EQ(f.sheet->list()->visibleItemCount(), 2);
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.isOpen());
    EXPECT_TRUE(f.selected.isEmpty());
    EXPECT_EQ(f.selection, QStringLiteral("a"));
}

// A push button in a Qt dialog is auto-default unless told otherwise, and Return in a line edit
// would then click one. Return must stay with the list, so each push button has to have both flags
// off.
TEST(FilterablePickerSheet, NoButtonIsEverADefaultButton)
{
    SheetFixture f;
    f.selection = QStringLiteral("a");
    auto o = f.defaults({option("a", "Alpha"), option("b", "Bravo")});
    // The clear row needs this flag and a current choice; both are set so that its button is among
    // those checked.
    o.allowsClearSelection = true;
    f.open(o);
    // The query is entered, cleared and entered again, so the no-matches view has come, gone and
    // come back before the buttons are collected.
    QTest::keyClicks(f.field(), QStringLiteral("zzz")); // the no-matches view brings its own button
    f.sheet->list()->setQuery(QString());
    QTest::keyClicks(f.field(), QStringLiteral("zzz"));
    QStringList names;
    for (QPushButton* b : f.buttons()) {
        names << b->objectName();
        EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
        EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
    }
    // Shows that the loop really met these two buttons, since it would also pass on an empty list.
    EXPECT_TRUE(names.contains(QStringLiteral("filterable-picker-done")));
    EXPECT_TRUE(names.contains(QStringLiteral("filterable-picker-clear-selection")));
    // "Clear filter" is a pill, which no dialog can make its default button.
    auto* clearFilter = f.sheet->findChild<QAbstractButton*>(QStringLiteral("filterable-picker-clear-filter"));
    // Looked up as QAbstractButton because a search for QPushButton, like the one in the loop
    // above, would not find it.
    ASSERT_NE(clearFilter, nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(clearFilter), nullptr);
    // Return with no match reaches no button: the sheet stays open, nothing changes.
    f.key(Qt::Key_Return);
    EXPECT_TRUE(f.isOpen());
    EXPECT_EQ(f.selection, QStringLiteral("a"));
}

TEST(FilterablePickerSheet, ClearSelectionAndDoneCloseWithoutOnSelect)
{
    {
        SheetFixture f;
        f.selection = QStringLiteral("gone"); // a choice no option has
        auto o = f.defaults({option("a", "Alpha")});
        o.allowsClearSelection = true;
        o.clearSelectionTitle = QStringLiteral("Use default");
        f.open(o);
        // The clear row depends on a value being chosen, not on that value matching an option:
        // "gone" is enough to bring it up.
        auto* clear = f.sheet->findChild<QPushButton*>(QStringLiteral("filterable-picker-clear-selection"));
        ASSERT_NE(clear, nullptr);
        EXPECT_EQ(clear->text(), QStringLiteral("Use default"));
        QTest::mouseClick(clear, Qt::LeftButton);
        EXPECT_FALSE(f.selection.has_value());
        EXPECT_TRUE(f.selected.isEmpty());
        EXPECT_FALSE(f.isOpen());
    }
    {
        SheetFixture f; // nothing chosen: no clear row
        auto o = f.defaults({option("a", "Alpha")});
        o.allowsClearSelection = true;
        f.open(o);
        // The flag alone does not bring up the row; without a current choice there is nothing to
        // clear.
        EXPECT_EQ(f.sheet->findChild<QPushButton*>(QStringLiteral("filterable-picker-clear-selection")), nullptr);
        QTest::mouseClick(f.sheet->doneButton(), Qt::LeftButton);
        EXPECT_FALSE(f.isOpen());
        EXPECT_TRUE(f.selected.isEmpty());
    }
}

// Two empty states have to stay apart: a sheet with no options shows a fixed text, while options
// that all fail the query show the caller's emptyMessage.
TEST(FilterablePickerSheet, EmptyOptionsAndNoMatchesMessages)
{
    SheetFixture f;
    f.open(f.defaults({}));
    auto* label = f.sheet->findChild<QLabel*>();
    QStringList texts;
    for (QLabel* l : f.sheet->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("No options available."))) << texts.join(u'|').toStdString();
    Q_UNUSED(label);

    SheetFixture g;
    g.open(g.defaults({option("a", "Alpha")}));
    QTest::keyClicks(g.field(), QStringLiteral("zzz"));
    texts.clear();
    for (QLabel* l : g.sheet->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("No models match.")));
    EXPECT_FALSE(texts.contains(QStringLiteral("No options available.")));
}

// Each row covers one case: a subtitle is joined to the title, a selected and disabled row joins
// both states in its value, and a disabled reason becomes the description.
TEST(FilterablePickerSheet, RowsCarryTheirAccessibilityTexts)
{
    SheetFixture f;
    f.selection = QStringLiteral("b");
    SheetOption a = option("a", "Alpha");
    a.subtitle = QStringLiteral("first");
    SheetOption b = option("b", "Bravo", true);
    SheetOption c = option("c", "Charlie", true);
    c.disabledReason = QStringLiteral("Needs sign-in");
    f.open(f.defaults({a, b, c}));
    auto* model = f.sheet->list()->body()->model();
    // Item indexes and model rows are different numberings, so an option's row is looked up
    // through rowOfItem.
    const auto role = [&](qsizetype i, int r) { return model->data(model->index(model->rowOfItem(i)), r).toString(); };
    EXPECT_EQ(role(0, Qt::AccessibleTextRole), QStringLiteral("Alpha, first"));
    EXPECT_EQ(role(0, FilterableRowsModel::AccessibleValueRole), QString());
    EXPECT_EQ(role(1, FilterableRowsModel::AccessibleValueRole), QStringLiteral("Selected, Unavailable"));
    EXPECT_EQ(role(2, Qt::AccessibleDescriptionRole), QStringLiteral("Needs sign-in"));
    // Being disabled does not take the selected mark away: "b" is both.
    EXPECT_TRUE(model->data(model->index(model->rowOfItem(1)), FilterableRowsModel::SelectedRole).toBool());
}

TEST(FilterablePickerSheet, ClickOnADisabledOptionDoesNothing)
{
    SheetFixture f;
    f.open(f.defaults({option("a", "Alpha", true), option("b", "Bravo")}));
    auto* view = f.sheet->list()->body()->view();
    auto* model = f.sheet->list()->body()->model();
    // Item views receive mouse events on their viewport, and visualRect gives coordinates relative
    // to it, so the two belong together.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(model->rowOfItem(0))).center());
    EXPECT_TRUE(f.isOpen());
    EXPECT_TRUE(f.selected.isEmpty());
    // An enabled row is picked by one click, with no highlight or query needed first, and the pick
    // closes the sheet.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(model->rowOfItem(1))).center());
    EXPECT_FALSE(f.isOpen());
    ASSERT_EQ(f.selected.size(), 1);
    EXPECT_EQ(f.selected[0].first, QStringLiteral("b"));
}

// The wrapper presents a binding of a plain value as one of an optional value. Setting nullopt is
// dropped, so "x" stays, while a real value such as "y" is written through.
TEST(FilterablePickerSheet, RequiredSelectionNeverReceivesAnAbsentValue)
{
    QString value = QStringLiteral("x");
    const auto binding = Sheet::requiredSelection(FilterableBinding<QString>::to(&value));
    EXPECT_EQ(binding.get(), QStringLiteral("x"));
    binding.set(std::nullopt);
    EXPECT_EQ(value, QStringLiteral("x"));
    binding.set(QStringLiteral("y"));
    EXPECT_EQ(value, QStringLiteral("y"));
}

// With the account set to dark on a light desktop the sheet painted its dark
// fill while its title, "Done" and the typed text stayed black: a separate
// window does not inherit the main window's palette. Every top-level window
// follows the appearance.
TEST(FilterablePickerSheet, FollowsTheAccountAppearanceOnALightDesktop)
{
    Appearance* appearance = Appearance::instance();
    // The appearance is one shared instance, so both schemes are saved here and put back at the
    // end; otherwise later tests would run with the ones set below.
    const ColorScheme account = appearance->accountScheme();
    const ColorScheme portal = appearance->portalScheme();
    appearance->setPortalScheme(ColorScheme::light);
    appearance->setAccountScheme(ColorScheme::dark);
    {
        SheetFixture f;
        f.open(f.defaults({option("a", "Alpha"), option("b", "Bravo")}));
        QTest::keyClicks(f.field(), QStringLiteral("al"));
        const QColor fill = RedesignPalette::sheet.resolve(f.sheet.data());
        // Compares lightness on a scale from 0 to 1. On a fill of 0.2, black text differs by 0.2
        // and fails, while white text differs by 0.8 and passes.
        const auto contrasts = [&](const QColor& text) { return std::abs(text.lightnessF() - fill.lightnessF()) > 0.4; };
        QLabel* title = nullptr;
        for (QLabel* label : f.sheet->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Model")) title = label;
        ASSERT_TRUE(title);
        // The label is asked for its own foreground role, because it need not draw its text with
        // the default one.
        EXPECT_TRUE(contrasts(title->palette().color(title->foregroundRole()))) << "title";
        QPushButton* done = f.sheet->findChild<QPushButton*>(QStringLiteral("filterable-picker-done"));
        ASSERT_TRUE(done);
        EXPECT_TRUE(contrasts(done->palette().color(QPalette::ButtonText))) << "Done";
        EXPECT_TRUE(contrasts(f.field()->palette().color(QPalette::Text))) << "typed text";

        // And it follows a change while it is open.
        appearance->setAccountScheme(ColorScheme::light);
        // The contrasts lambda still compares with the dark fill, so the fill is resolved again
        // here. No event loop runs in between, so the new palette has to reach the title within
        // setAccountScheme itself.
        const QColor lightFill = RedesignPalette::sheet.resolve(f.sheet.data());
        EXPECT_GT(std::abs(title->palette().color(title->foregroundRole()).lightnessF() - lightFill.lightnessF()), 0.4);
    }
    appearance->setAccountScheme(account);
    appearance->setPortalScheme(portal);
}
