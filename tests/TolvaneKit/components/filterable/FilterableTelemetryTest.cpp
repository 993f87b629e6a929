/*
 * Follows keystrokes from the filterable list through the toInteractionRecorder adapter into an
 * InteractionRecorder, then reads the result back with recent(). Settings live in a temporary
 * directory and the recorder has its own clock, so the user's preferences play no part.
 */
#include "FilterableTestSupport.h"

#include "TolvaneKit/components/filterable/FilterableTelemetry.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

using namespace tolvane;
using namespace tolvane::test;

// Typing into a list reaches the interaction recorder as key events with the
// match count; the typed text is in no field of any event.
TEST(FilterableTelemetry, TypingReachesTheInteractionRecorderWithoutTheQuery)
{
    // Each object here is used by the next, so the order of declaration matters: destruction runs
    // backwards and the list fixture, declared last, goes first.
    QTemporaryDir dir;
    QSettings settings(dir.path() + QStringLiteral("/prefs.ini"), QSettings::IniFormat);
    Preferences prefs(&settings);
    ManualClock recorderClock;
    InteractionRecorder recorder(&prefs, std::nullopt, QStringLiteral("device"), &recorderClock);

    ListFixture f;
    auto o = f.defaults(rows({"secret-alpha", "secret-beta", "other"}));
    // Replaces the fixture's own collector, so f.telemetry stays empty in this test.
    o.recorder = FilterableRecorder(FilterableTelemetry::toInteractionRecorder(recorder));
    f.make(o);
    f.type(QStringLiteral("secr"));

    const QList<InteractionEvent> events = recorder.recent();
    // Four typed characters give four events, one for each key.
    ASSERT_EQ(events.size(), 4);
    const InteractionEvent& last = events.last();
    EXPECT_EQ(last.kind, InteractionKind::key);
    ASSERT_TRUE(last.target.has_value());
    EXPECT_EQ(last.target->action, QStringLiteral("filter"));
    EXPECT_EQ(last.target->label, QStringLiteral("picker-filter"));
    EXPECT_EQ(last.target->role, QStringLiteral("search"));
    EXPECT_FALSE(last.target->path.has_value());
    EXPECT_EQ(last.key, QStringLiteral("printable"));
    EXPECT_EQ(last.outcome, InteractionOutcome::responded);
    // "secr" matches secret-alpha and secret-beta but not other, hence 2.
    EXPECT_EQ(last.detail, (InteractionDetail{{QStringLiteral("count"), InteractionDetailValue::integer(2)}}));
    // Searching the serialised form also covers fields that have no check of their own above.
    for (const InteractionEvent& e : events) {
        const QByteArray wire = QJsonDocument(e.toJson()).toJson(QJsonDocument::Compact);
        EXPECT_FALSE(wire.contains("secr")) << wire.constData();
    }
}
