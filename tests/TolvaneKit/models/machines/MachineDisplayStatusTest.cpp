/*
 * Pins down how a machine row and a reason code turn into a status word, a tone and a longer note.
 * statusRow() builds a row that varies only in its online and disconnected values, and the tests
 * hand it to status() and note() together with a reason. tone() takes the status word itself, so
 * the two functions share the same spelling. Free-text repair errors go a separate way, through
 * repairFailureMessage().
 */
#include "TolvaneKit/models/machines/MachineDisplayStatus.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// An empty online is a third state beside true and false: with no reason given it leads to
// "Checking", not to "Offline".
MachineRow statusRow(std::optional<bool> online, bool disconnected = false)
{
    MachineRow row(MachineID("pc"), QStringLiteral("PC"), std::nullopt, MachineOS::windows, QString(), 0, false, false,
                   QStringLiteral("active"), online);
    row.disconnected = disconnected;
    return row;
}

} // namespace

TEST(MachineDisplayStatus, TheFirstRuleThatAppliesWins)
{
    // Several rules can apply to one row, so their order decides. With online=false, repair_failed
    // still gives "Needs repair", but listener_update_needed loses to "Offline". A disconnected
    // row stays "Disconnected" even when it is online and has a reason.
    struct Case {
        std::optional<MachineRow> row;
        std::optional<QString> reason;
        const char* status;
    } cases[] = {
        {std::nullopt, QStringLiteral("repair_failed"), "Checking"},
        {statusRow(true, true), QStringLiteral("listener_update_needed"), "Disconnected"},
        {statusRow(false), QStringLiteral("repair_failed"), "Needs repair"},
        {statusRow(false), QStringLiteral("listener_update_needed"), "Offline"},
        {statusRow(true), QStringLiteral("machine_offline"), "Offline"},
        {statusRow(true), QStringLiteral("listener_update_needed"), "Update needed"},
        {statusRow(true), QStringLiteral("owner_unreachable"), "Needs repair"},
        {statusRow(std::nullopt), QStringLiteral("health_error"), "Needs repair"},
        {statusRow(true), std::nullopt, "Online"},
        {statusRow(std::nullopt), std::nullopt, "Checking"},
    };
    for (const Case& c : cases) EXPECT_EQ(MachineDisplayStatus::status(c.row, c.reason), c.status) << c.status;
    EXPECT_EQ(MachineDisplayStatus::tone("Online"), MachineDisplayStatus::Tone::good);
    EXPECT_EQ(MachineDisplayStatus::tone("Update needed"), MachineDisplayStatus::Tone::warning);
    EXPECT_EQ(MachineDisplayStatus::tone("Offline"), MachineDisplayStatus::Tone::plain);
}

TEST(MachineDisplayStatus, NotesExplainWhatFixConnectionDoes)
{
    // Without a row there is no note, even when a failure text is passed in.
    EXPECT_FALSE(MachineDisplayStatus::note(std::nullopt, QStringLiteral("x"), QStringLiteral("failed")));
    // A failure text given as the third argument comes back word for word.
    EXPECT_EQ(MachineDisplayStatus::note(statusRow(false), QStringLiteral("repair_failed"), QStringLiteral("The computer is not answering.")),
              "The computer is not answering.");
    EXPECT_FALSE(MachineDisplayStatus::note(statusRow(true), QStringLiteral("machine_offline"), std::nullopt));
    EXPECT_FALSE(MachineDisplayStatus::note(statusRow(true), std::nullopt, std::nullopt));
    EXPECT_EQ(MachineDisplayStatus::note(statusRow(true), QStringLiteral("listener_update_needed"), std::nullopt),
              "Its Tolvane helper needs an update. Fix connection installs it.");
    EXPECT_EQ(MachineDisplayStatus::note(statusRow(true), QStringLiteral("owner_unreachable"), std::nullopt),
              "It is online, but Tolvane can't reach its helper. Fix connection repairs it.");
    // The reason that gave a note for an online row gives none here, because that note states that
    // the computer is online.
    EXPECT_FALSE(MachineDisplayStatus::note(statusRow(false), QStringLiteral("owner_unreachable"), std::nullopt));
}

TEST(MachineDisplayStatus, RepairFailuresAreNamedByTheFirstMatchingGroup)
{
    struct Case {
        const char* description;
        const char* text;
    } cases[] = {
        {"Connection Refused by 10.0.0.7", "The helper is not running on the computer."},
        {"health_timeout after update", "The helper is not running on the computer."},
        {"The computer is not answering", "The computer is not answering."},
        {"OWNER_UNREACHABLE", "The computer is not answering."},
        {"backup could not be written", "The helper update failed."},
        {"Something Else Broke", "Something Else Broke"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MachineDisplayStatus::repairFailureMessage(QString::fromLatin1(c.description)), c.text) << c.description;
}
