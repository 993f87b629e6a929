// The owner's reading of supervisor answers: session activity, the fleet
// inspection and every other answer, from well and badly shaped objects.
#include "TolvaneKit/models/supervisor/SupervisorPresentation.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

using Shape = SupervisorPresentation::Shape;
using Card = SupervisorPresentation::Card;

// Text that is not an object gives an empty object, so a broken literal would read like an empty
// answer.
QJsonObject presentationJson(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(SupervisorPresentationTest, AnswersReadAsTitledCards)
{
    const QString noIdentity = "The server did not return a session identity.";
    const QString none = "No readable activity is available yet.";
    // The expected value is filled in the order title, message, cards, tail. No tail and an empty
    // tail are different results.
    struct Case {
        const char* name;
        Shape shape;
        const char* answer;
        SupervisorPresentation expected;
    };
    // Only a non-empty text tail earns the "readable" message; an empty one is kept but still
    // counts as no activity. The session card joins the parts that are text, so the numeric id 7
    // is dropped. A key that is present ends the search for a fallback even when its value is
    // unusable: a null updatedAt hides observedAt, and a numeric message hides detail. Machines
    // follow the sorted keys of QJsonObject, capitals first, so "C" precedes "a". A false ok
    // outweighs any sessions listed, and a machine that isn't an object counts zero.
    const QList<Case> cases{
        {"activity with everything", Shape::sessionActivity,
         R"({"session":{"machine":"server","cli":"claude","id":"s1"},"source":"terminal","updatedAt":"t1","tail":"line"})",
         {"Session activity", "Readable activity for this exact session.",
          {Card{"Exact session", QStringLiteral("server \u00B7 claude \u00B7 s1")}, Card{"Source", "terminal"}, Card{"Updated", "t1"}}, "line"}},
        {"activity without a session object", Shape::sessionActivity, R"({"session":"s1","source":"log","at":"t3"})",
         {"Session activity", none, {Card{"Exact session", noIdentity}, Card{"Source", "log"}, Card{"Updated", "t3"}}, std::nullopt}},
        {"numeric id, empty tail", Shape::sessionActivity, R"({"session":{"machine":"m","cli":"c","id":7},"tail":""})",
         {"Session activity", none, {Card{"Exact session", QStringLiteral("m \u00B7 c")}}, QString()}},
        {"numeric tail, null updatedAt stops observedAt", Shape::sessionActivity,
         R"({"tail":5,"updatedAt":null,"observedAt":"t2"})", {"Session activity", none, {Card{"Exact session", noIdentity}}, std::nullopt}},
        {"observedAt without updatedAt", Shape::sessionActivity, R"({"observedAt":"t2"})",
         {"Session activity", none, {Card{"Exact session", noIdentity}, Card{"Updated", "t2"}}, std::nullopt}},
        {"inspection", Shape::fleetInspection,
         R"({"machines":{"b":{"sessions":[1]},"a":{"sessions":[]},"C":{"sessions":[1,2]},"d":"x","e":{"ok":false,"sessions":[1]},"f":{"ok":false,"error":"down"}}})",
         {"Fleet status", "Live sessions by machine.",
          {Card{"C", "2 live sessions"}, Card{"a", "0 live sessions"}, Card{"b", "1 live session"}, Card{"d", "0 live sessions"},
           Card{"e", "Inspection failed"}, Card{"f", "down"}},
          std::nullopt}},
        {"inspection without machines", Shape::fleetInspection, R"({"tail":"ignored"})",
         {"Fleet status", "Live sessions by machine.", {}, std::nullopt}},
        {"general with a number message", Shape::general, R"({"message":3,"detail":"d","session":{"machine":"m","cli":"c","id":"i"}})",
         {"Fleet Supervisor", "Request completed", {Card{"Exact session", QStringLiteral("m \u00B7 c \u00B7 i")}}, std::nullopt}},
        {"general detail", Shape::general, R"({"detail":"queued","tail":"x"})", {"Fleet Supervisor", "queued", {}, std::nullopt}},
        {"general empty", Shape::general, "{}", {"Fleet Supervisor", "Request completed", {}, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SupervisorPresentation p = SupervisorPresentation::make(c.shape, presentationJson(c.answer));
        // The parts are compared one by one so that a failure names the part that differs, with
        // the trace giving the case.
        EXPECT_EQ(p.title, c.expected.title);
        EXPECT_EQ(p.message, c.expected.message);
        EXPECT_EQ(p.cards, c.expected.cards);
        EXPECT_EQ(p.tail, c.expected.tail);
    }
    // The id is built from both texts, so two cards with the same title and value share one id.
    EXPECT_EQ((Card{"a", "b"}).id(), "a|b");
}

} // namespace
