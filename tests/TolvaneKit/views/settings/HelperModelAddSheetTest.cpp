// The add sheet's two pickers as the filter changes: what each offers
// (headings not selectable, the id behind every model), the CLI and the
// picked model kept or moved on, and a picker whose entries stay the same is
// left alone instead of being filled again.
#include "TolvaneKit/views/settings/helpermodels/HelperModelAddSheet.h"

#include <gtest/gtest.h>

#include <QtCore/QAbstractItemModel>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace tolvane {
namespace {

using AddSheetModel = HelperAddChoice::Model;

// Works the add sheet through its own widgets: text set in the filter narrows the choices, and the
// model picker lists the matching models of the selected CLI. The sample data has both shapes, a
// CLI whose models fall into two groups and one whose models have no group. Picker contents are
// flattened to strings so that text, id and enabled state are compared together, and resets of the
// pickers' item models are counted to tell a refill from a picker left alone.
QList<HelperAddChoice> addSheetChoices()
{
    return {HelperAddChoice{"claude", "Claude Code",
                            {AddSheetModel{"haiku-4", "Haiku 4", QStringLiteral("Fast")}, AddSheetModel{"haiku-3", "Haiku 3", QStringLiteral("Fast")},
                             AddSheetModel{"sonnet", "Sonnet", QStringLiteral("Balanced")}}},
            HelperAddChoice{"gemini", "Gemini CLI", {AddSheetModel{"flash", "Gemini Flash", std::nullopt}, AddSheetModel{"flash-lite", "Flash Lite", std::nullopt}}}};
}

/// Each entry of a picker: its text, its id (or "-" for none) and "off" when it cannot be chosen.
QStringList addSheetEntries(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) {
        const QModelIndex index = box->model()->index(i, 0);
        const QVariant id = box->itemData(i);
        // The test is for a valid id, not a non-empty one: the placeholder carries an empty id and
        // reads "Choose a model|", while a heading carries none and reads "Fast|-|off".
        out << box->itemText(i) + QLatin1Char('|') + (id.isValid() ? id.toString() : QStringLiteral("-"))
                   + (index.flags().testFlag(Qt::ItemIsEnabled) ? QString() : QStringLiteral("|off"));
    }
    return out;
}

class HelperModelAddSheetTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the sheet has to come first: the lookups
    // below search its children. findChild gives null when no child has that type and name, which
    // is why each test asserts the three pointers before using them.
    HelperModelAddSheet sheet{addSheetChoices(), nullptr, nullptr, nullptr};
    QLineEdit* filter = sheet.findChild<QLineEdit*>(QStringLiteral("helper-model-add-filter"));
    QComboBox* cli = sheet.findChild<QComboBox*>(QStringLiteral("helper-model-add-cli"));
    QComboBox* model = sheet.findChild<QComboBox*>(QStringLiteral("helper-model-add-model"));
};

} // namespace

TEST_F(HelperModelAddSheetTest, PickersOfferTheFilteredModelsWithTheirIdsAndGroupHeadings)
{
    ASSERT_TRUE(filter && cli && model);
    EXPECT_EQ(addSheetEntries(cli), (QStringList{"Claude Code|claude", "Gemini CLI|gemini"}));
    EXPECT_EQ(addSheetEntries(model), (QStringList{"Choose a model|", "Fast|-|off", "Haiku 4|haiku-4", "Haiku 3|haiku-3",
                                                   "Balanced|-|off", "Sonnet|sonnet"}));
    // The index counts the placeholder and the heading too: 0 is "Choose a model", 1 "Fast", 2
    // "Haiku 4" and 3 "Haiku 3".
    model->setCurrentIndex(3);
    EXPECT_EQ(sheet.pickedModel(), "haiku-3");

    // With the heading gone, Haiku 3 moves from index 3 to index 2, so the pick survives only if
    // it is kept by id and not by position.
    filter->setText(QStringLiteral("haiku"));
    EXPECT_EQ(addSheetEntries(cli), (QStringList{"Claude Code|claude"}));
    EXPECT_EQ(addSheetEntries(model), (QStringList{"Choose a model|", "Haiku 4|haiku-4", "Haiku 3|haiku-3"}))
        << "one group left: no heading";
    EXPECT_EQ(sheet.pickedModel(), "haiku-3") << "still offered, still picked";
    EXPECT_EQ(model->currentText(), "Haiku 3");

    // Only Flash Lite matches, so Claude Code drops out and the selection moves to Gemini CLI. The
    // earlier pick, haiku-3, is no longer offered, so the model picker falls back to the
    // placeholder and its empty id.
    filter->setText(QStringLiteral("lite"));
    EXPECT_EQ(sheet.selectedCLI(), "gemini") << "the CLI that is left";
    EXPECT_EQ(cli->currentText(), "Gemini CLI");
    EXPECT_EQ(sheet.pickedModel(), "");
    EXPECT_EQ(model->currentIndex(), 0);
    EXPECT_EQ(addSheetEntries(model).value(1), "Flash Lite|flash-lite");

    model->setCurrentIndex(1);
    EXPECT_EQ(sheet.chosenID(), "flash-lite");
    cli->setCurrentIndex(-1); // no CLI chosen: nothing changes
    EXPECT_EQ(sheet.selectedCLI(), "gemini");
}

TEST_F(HelperModelAddSheetTest, APickerWhoseEntriesStayTheSameIsNotFilledAgain)
{
    ASSERT_TRUE(filter && cli && model);
    // The spies are attached once the sheet is built, so the first fill is not counted. They watch
    // the item models the boxes hold at this moment, so the counts rely on a refill resetting
    // those same objects.
    QSignalSpy cliResets(cli->model(), &QAbstractItemModel::modelReset);
    QSignalSpy modelResets(model->model(), &QAbstractItemModel::modelReset);

    // Both pickers change here: the CLIs go from two to one, and the models from six entries to
    // three as Sonnet and the headings go. The longer texts that follow match the same two models,
    // so neither count may rise.
    filter->setText(QStringLiteral("ha"));
    EXPECT_EQ(cliResets.count(), 1) << "Gemini left";
    EXPECT_EQ(modelResets.count(), 1);
    for (const char* longer : {"hai", "haik", "haiku"}) filter->setText(QString::fromLatin1(longer));
    EXPECT_EQ(cliResets.count(), 1) << "the same CLI";
    EXPECT_EQ(modelResets.count(), 1) << "the same two models";
    EXPECT_EQ(addSheetEntries(model), (QStringList{"Choose a model|", "Haiku 4|haiku-4", "Haiku 3|haiku-3"}));

    filter->setText(QStringLiteral("flash"));
    EXPECT_EQ(cliResets.count(), 2);
    EXPECT_EQ(modelResets.count(), 2);
    EXPECT_EQ(addSheetEntries(cli), (QStringList{"Gemini CLI|gemini"}));
    // Clearing the filter brings Claude Code back, which refills the CLI picker a third time.
    // Gemini CLI stays selected, and its two models are the same with "flash" as with no filter,
    // so the model picker's count stays at 2.
    filter->setText(QString());
    EXPECT_EQ(cliResets.count(), 3);
    EXPECT_EQ(addSheetEntries(cli).size(), 2);
    EXPECT_EQ(sheet.selectedCLI(), "gemini") << "still offered, still chosen";
    EXPECT_EQ(cli->currentText(), "Gemini CLI");
    EXPECT_EQ(addSheetEntries(model), (QStringList{"Choose a model|", "Gemini Flash|flash", "Flash Lite|flash-lite"}));
    EXPECT_EQ(modelResets.count(), 2) << "Gemini's two models either way";
}

} // namespace tolvane
