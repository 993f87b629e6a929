/*
 * Checks the small widgets of the checks settings on their own, with no store and no server behind
 * them. Each test hands plain values to a widget's setters or constructor and reads back the
 * texts, bar value or rows it then shows. Several tests call a setter repeatedly on one widget,
 * because a new value has to replace the old content while state the user chose, such as an opened
 * group, has to survive. Clicks go through the real buttons where the widget has them.
 */
#include "TolvaneKit/views/settings/InlineSettingsError.h"
#include "TolvaneKit/views/settings/checks/FullSuiteReportSection.h"
#include "TolvaneKit/views/settings/checks/SpendMeterRow.h"
#include "TolvaneKit/views/settings/checks/VerifyModelPickerRow.h"

#include <QtCore/QLocale>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

TEST(InlineSettingsErrorView, RetryButtonOnlyWithAnActionAndOneRunPerPress)
{
    InlineSettingsError error;
    error.setError(QStringLiteral("First paragraph.\n\nSecond paragraph, shown in full."));
    error.show();
    // The widget is shown before this check; on a hidden one isVisible() would be false with or
    // without an action.
    EXPECT_FALSE(error.retryButton()->isVisible());
    EXPECT_EQ(error.message(), "First paragraph.\n\nSecond paragraph, shown in full.");
    int runs = 0;
    // The second call replaces the message and adds the action, which is what brings the button
    // out.
    error.setError(QStringLiteral("Could not load"), [&] { ++runs; });
    ASSERT_TRUE(error.retryButton()->isVisible());
    EXPECT_EQ(error.retryButton()->text(), "Try again");
    QTest::mouseClick(error.retryButton(), Qt::LeftButton);
    QTest::mouseClick(error.retryButton(), Qt::LeftButton);
    // The action is kept after a press, so a second press runs it again.
    EXPECT_EQ(runs, 2);
}

TEST(SpendMeterRowView, AmountsInUSDollarsAndACappedBar)
{
    // A default-constructed QLocale is the current default, kept here because setDefault() changes
    // it for the whole process.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SpendMeterRow row(QStringLiteral("Month-to-Date Judge Spend"));
    struct Case {
        double value, limit;
        const char* text;
        int bar;
    };
    // The bar counts in thousandths of the limit: 3.5 / 20 gives 175, while 25 / 20 would give
    // 1250 and stops at 1000. A limit of 0 gives an empty bar instead of a division by zero. The
    // text is not capped and shows the real amounts.
    for (const Case c : {Case{3.5, 20, "$3.50 / $20.00", 175}, Case{25, 20, "$25.00 / $20.00", 1000},
                         Case{5, 0, "$5.00 / $0.00", 0}, Case{0, 20, "$0.00 / $20.00", 0}}) {
        row.setAmounts(c.value, c.limit);
        EXPECT_EQ(row.amountsText(), c.text);
        EXPECT_EQ(row.barValue(), c.bar) << c.text;
    }
    // The loop uses EXPECT, which does not return, so this line is reached even after a mismatch.
    // An ASSERT there would leave the US locale set for later tests.
    QLocale::setDefault(previous);
}

TEST(FullSuiteReportSectionView, ShowsWhatTheReportHolds)
{
    FullSuiteReportSection section;
    EXPECT_EQ(section.shownTexts(), QStringList{"No nightly full-suite run has been recorded yet."});

    const VerifyFullSuite passed{"passed", 5, 0, 5, std::nullopt};
    // The backlog is filled although the run passed, to show that the failed count of 0 decides
    // and not the list.
    const QList<VerifyFailureBacklog> backlog{{"t.py", "A", std::nullopt, "", QStringList{"x", "x"}}};
    section.setReport(passed, std::nullopt, backlog, std::nullopt);
    EXPECT_EQ(section.shownTexts(), QStringList{"Passed \u00b7 5 passed \u00b7 0 failed out of 5"}) << "no failures area at 0";

    const VerifyFullSuite failed{"failed", 120, 2, 122, QStringLiteral("2026-12-19 03:12")};
    section.setReport(failed, VerifyClassCounts{1, 0, 1, 0}, {}, QStringLiteral("Nightly full-suite status could not load: x"));
    // The parts appear in a fixed order: result, time, class counts, failures, load error. An
    // empty backlog with 2 failed tests gives a sentence instead of silence, and the load error is
    // added below the report rather than replacing it.
    EXPECT_EQ(section.shownTexts(),
              (QStringList{"Failed \u00b7 120 passed \u00b7 2 failed out of 122", "2026-12-19 03:12", "A 1 \u00b7 B 0 \u00b7 C 1 \u00b7 D 0",
                           "Failure details are not available.", "Nightly full-suite status could not load: x"}));

    section.setReport(failed, std::nullopt, backlog, std::nullopt);
    const QStringList texts = section.shownTexts();
    EXPECT_TRUE(texts.contains("Failed tests"));
    // The entry's third field is empty, and the 2 equals the length of its list, in which "x"
    // stands twice.
    EXPECT_TRUE(texts.contains("t.py \u00b7 2 failures"));
}

TEST(FullSuiteReportSectionView, AnOpenGroupStaysOpenWhenTheReportIsShownAgain)
{
    FullSuiteReportSection section;
    const VerifyFullSuite failed{"failed", 1, 2, 3, std::nullopt};
    const QList<VerifyFailureBacklog> backlog{{"a.py", "A", 1, std::nullopt, QStringList{"test_a"}},
                                              {"b.py", "B", 1, std::nullopt, QStringList{"test_b"}}};
    section.setReport(failed, std::nullopt, backlog, std::nullopt);
    section.show();
    // The buttons are searched for at the moment of each call, so no pointer to one is held while
    // setReport() changes the section.
    const auto toggles = [&] { return section.findChildren<QToolButton*>("full-suite-group"); };
    ASSERT_EQ(toggles().size(), 2);
    // Opens b.py and leaves a.py closed, giving the later calls one group of each state to
    // preserve.
    QTest::mouseClick(toggles().at(1), Qt::LeftButton);
    EXPECT_TRUE(section.shownTexts().contains("test_b"));
    section.setReport(failed, std::nullopt, backlog, std::nullopt); // what every store change does
    EXPECT_TRUE(section.shownTexts().contains("test_b")) << "the owner's open group stays open";
    EXPECT_FALSE(section.shownTexts().contains("test_a"));
    // The open group b.py drops out of the report, and a.py must not open in its place.
    section.setReport(failed, std::nullopt, {backlog.at(0)}, std::nullopt);
    EXPECT_FALSE(section.shownTexts().contains("test_a")) << "a group that was closed stays closed";
}

TEST(VerifyModelPickerView, CurrentChoiceFirstThenModelsFilteredBySearch)
{
    const QList<VerifyModel> models{{"b", "Beta", true}, {"a", "Alpha", false}, {"g/c", "Gamma", false}};
    VerifyModelPickerRow row(QStringLiteral("Overnight improver"));
    row.setModels(models);
    EXPECT_TRUE(row.text().startsWith("Not set"));
    row.setSelection("a");
    EXPECT_TRUE(row.text().startsWith("Alpha"));
    row.setSelection("gone");
    EXPECT_TRUE(row.text().startsWith("gone")) << "a choice missing from the list shows its id";
    // The slash of the id becomes a hyphen in the option's name; the id itself keeps it, as the
    // picked signal shows below.
    EXPECT_EQ(VerifyModelPickerSheet::optionName("g/c"), "verify-model-option-g-c");

    VerifyModelPickerSheet sheet("Overnight improver", "a", models);
    QStringList rows;
    // Headings are ordinary rows of the list model, so this returns them together with the
    // options, in order and as displayed.
    const auto shownRows = [&] {
        QStringList out;
        const QAbstractItemModel* lines = sheet.list()->model();
        for (int i = 0; i < lines->rowCount(); ++i) out << lines->index(i, 0).data().toString();
        return out;
    };
    rows = shownRows();
    // Alpha is the current choice and is not repeated under MODELS. The mark for a recommended
    // model is part of the row's text.
    EXPECT_EQ(rows, (QStringList{"CURRENT CHOICE", "\u2713 Alpha", "MODELS", "Beta  \u00b7 Recommended", "Gamma"}));
    sheet.searchField()->setText("gam");
    rows = shownRows();
    // The search covers the current choice too: Alpha does not match "gam", so it goes together
    // with its heading.
    EXPECT_EQ(rows, (QStringList{"MODELS", "Gamma"}));
    sheet.searchField()->setText("alp");
    EXPECT_EQ(shownRows(), (QStringList{"CURRENT CHOICE", "\u2713 Alpha"})) << "no models heading over nothing";
    sheet.searchField()->setText("zzz");
    EXPECT_TRUE(shownRows().isEmpty());
    QString picked;
    QObject::connect(&sheet, &VerifyModelPickerSheet::picked, [&](const QString& id) { picked = id; });
    // The search still hides the rows here; pick() works from the id alone and passes it on
    // unchanged.
    sheet.pick("g/c");
    EXPECT_EQ(picked, "g/c");

    VerifyModelPickerSheet empty("Judge", "", {});
    EXPECT_EQ(empty.list()->model()->rowCount(), 0);
}

} // namespace
