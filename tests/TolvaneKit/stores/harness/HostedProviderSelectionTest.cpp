// The hosted provider choice: a read and a save confirm the value (and the
// CLI marks' setting), a failed or wrongly shaped answer keeps the last
// confirmed value, and nothing is saved before a read or for the same value.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/TolvaneIconMap.h"
#include "TolvaneKit/stores/harness/HostedProviderSelection.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

using namespace tolvane;

namespace {

/// Steps that answer the bytes given, decoded like the desktop's steps.
struct HostedProviderFakeSteps {
    QByteArray readAnswer = R"({"provider": "openrouter"})";
    QByteArray saveAnswer;
    QStringList saves;
    HostedProviderSelection::Load load()
    {
        return [this]() -> QCoro::Task<HostedProviderSelection::Choice> {
            co_return HostedProviderSelection::Choice::fromJson(json::parse(readAnswer));
        };
    }
    HostedProviderSelection::Save save()
    {
        return [this](QString key) -> QCoro::Task<HostedProviderSelection::Choice> {
            saves.append(key);
            co_return HostedProviderSelection::Choice::fromJson(json::parse(saveAnswer.isEmpty() ? QByteArray(R"({"provider": ")" + key.toUtf8() + "\"}") : saveAnswer));
        };
    }
};

} // namespace

TEST(HostedProviderSelection, ConfirmsAndKeepsTheLastConfirmedValue)
{
    TolvaneIconMap::setHostedProvider("nanogpt");
    HostedProviderFakeSteps steps;
    HostedProviderSelection selection(steps.load(), steps.save());
    test::runTask(selection.choose("openrouter"));
    EXPECT_TRUE(steps.saves.isEmpty()) << "nothing is saved before a read";

    test::runTask(selection.refresh());
    EXPECT_TRUE(selection.loaded());
    EXPECT_EQ(selection.provider(), "openrouter");
    EXPECT_EQ(TolvaneIconMap::hostedProvider(), "openrouter");
    test::runTask(selection.choose("openrouter"));
    EXPECT_TRUE(steps.saves.isEmpty()) << "the confirmed value is not saved again";

    // An answer without "provider" keeps the last confirmed value.
    steps.readAnswer = R"({"name": "nanogpt"})";
    test::runTask(selection.refresh());
    EXPECT_EQ(selection.provider(), "openrouter");
    EXPECT_TRUE(selection.loaded());
    ASSERT_TRUE(selection.error());
    EXPECT_TRUE(selection.error()->startsWith("Could not read the provider: ")) << selection.error()->toStdString();

    steps.saveAnswer = R"({"provider": 7})";
    selection.setProvider("nanogpt");
    test::runTask(selection.choose("nanogpt"));
    EXPECT_EQ(steps.saves, QStringList{"nanogpt"});
    EXPECT_EQ(selection.provider(), "openrouter") << "the field goes back to the confirmed value";
    EXPECT_TRUE(selection.error()->startsWith("Save failed: "));
    EXPECT_EQ(TolvaneIconMap::hostedProvider(), "openrouter");

    steps.saveAnswer.clear();
    test::runTask(selection.choose("nanogpt"));
    EXPECT_EQ(selection.saved(), "nanogpt");
    EXPECT_FALSE(selection.error());
    EXPECT_EQ(TolvaneIconMap::hostedProvider(), "nanogpt");
}
