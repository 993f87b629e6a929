// The small rail records: fleet disclosure and its collapse notification,
// side-panel questions and section requests.
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/models/organizer/RailFleetDisclosure.h"
#include "TolvaneKit/models/organizer/RailQuestions.h"

#include "OrganizerTestSupport.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test::organizer;

namespace {

// Checks two sets of small records: a disclosure flag driven by events, and side-panel questions
// and section requests. The first test sends one event to a fresh disclosure per case and compares
// the flag, then posts a collapse notice through a hub that has one matching and one unrelated
// observer. The second reads questions from JSON through the shared decode helpers and checks the
// section names, labels and request identity.
TEST(RailFleetDisclosure, EventsAndCollapseNotifications)
{
    using E = RailFleetDisclosure::Event;
    struct Case {
        bool start;
        E event;
        bool end;
    };
    const Case cases[] = {
        {false, E::toggle(), true},          {true, E::toggle(), false},       {false, E::setExpanded(true), true},
        {true, E::setExpanded(true), true},  {true, E::actionPicked(), false}, {true, E::sessionSelected(), false},
        {true, E::settingsOpened(), false},  {true, E::listTapped(), false},   {false, E::listTapped(), false},
    };
    for (const Case& c : cases) {
        // A new disclosure per case keeps the rows independent. The last row shows that a list tap
        // on a closed disclosure leaves it closed and does not toggle it.
        RailFleetDisclosure d{c.start};
        d.handle(c.event);
        EXPECT_EQ(d.isExpanded, c.end) << int(c.event.kind);
    }
    EXPECT_FALSE(RailFleetDisclosure{}.isExpanded);

    for (auto trigger : RailFleetDisclosure::allTriggers())
        EXPECT_EQ(RailFleetDisclosure::triggerFromString(RailFleetDisclosure::toString(trigger)), trigger);
    // The round trip above covers just what allTriggers lists, so this fixed count makes a change
    // to that list show up here.
    EXPECT_EQ(RailFleetDisclosure::allTriggers().size(), 9);
    EXPECT_FALSE(RailFleetDisclosure::triggerFromString("SearchFocused"));
    EXPECT_FALSE(RailFleetDisclosure::triggerFromString(""));

    NotificationHub hub;
    QObject context;
    QStringList seen;
    hub.observe(RailFleetDisclosure::collapseNotificationName(), &context,
                [&](const QVariant& object) { seen.append(object.toString()); });
    int others = 0;
    hub.observe("SomethingElse", &context, [&](const QVariant&) { ++others; });
    RailFleetDisclosure::notifyCollapse(hub, RailFleetDisclosure::CollapseTrigger::disclosureExpanded);
    EXPECT_EQ(seen, QStringList{"disclosureExpanded"}); // delivered before the post returned
    EXPECT_EQ(others, 0);
    EXPECT_EQ(RailFleetDisclosure::collapseNotificationName(), "TolvaneRailFleetCollapse");
}

TEST(RailQuestions, QuestionsAndSections)
{
    const auto open = decode<RailQuestion>(R"({"eventId":"e1","preview":"Why?","at":null})");
    EXPECT_FALSE(open.isAnswered());
    EXPECT_EQ(open.id(), "e1");
    // A set answeredBy is what marks a question answered; the unknown key "extra" is ignored.
    EXPECT_TRUE(decode<RailQuestion>(R"({"eventId":"e1","preview":"Why?","answeredBy":"e2","extra":1})").isAnswered());
    EXPECT_TRUE(decodeError<RailQuestion>(R"({"eventId":"e1"})"));
    EXPECT_TRUE(decodeError<RailQuestion>(R"({"eventId":"e1","preview":"p","at":5})"));
    EXPECT_TRUE(decodeError<RailQuestion>(R"({"eventId":7,"preview":"p"})"));

    // The wire spelling is read, not the enumerator's own name.
    EXPECT_EQ(RailSessionSections::fromString("ai_tasks"), RailSessionSection::aiTasks);
    EXPECT_FALSE(RailSessionSections::fromString("aiTasks"));
    EXPECT_EQ(RailSessionSections::label(RailSessionSection::aiTasks), "AI tasks (my work list)");
    EXPECT_EQ(RailSessionSections::systemImage(RailSessionSection::helpers), "person.2");
    const RailSessionSectionRequest a(RailSessionSection::files);
    const RailSessionSectionRequest b(RailSessionSection::files);
    // Two requests for the same section differ, so equality rests on more than the section.
    EXPECT_NE(a, b);
    EXPECT_EQ(a, a);
}

} // namespace
