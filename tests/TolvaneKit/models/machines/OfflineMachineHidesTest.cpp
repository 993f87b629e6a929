/*
 * Covers the set of offline machines that are hidden, which is kept in the preferences as one JSON
 * text. encode() and decode() convert between set and text, hide() and load() work on the stored
 * setting, and forgetAnswered() takes machines out again once they have answered. It comes in two
 * forms: one computes a new set from its arguments, the other applies the result to the
 * preferences and writes only on a change.
 */
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/machines/OfflineMachineHides.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

TEST(OfflineMachineHides, StoredTextIsASortedCompactArray)
{
    EXPECT_EQ(OfflineMachineHides::key(), "tn-offline-hidden");
    EXPECT_EQ(OfflineMachineHides::encode({"server", "mac"}), R"(["mac","server"])");
    EXPECT_EQ(OfflineMachineHides::encode({}), "[]");
    // Sorting is by character code, so the capital "B" comes before "a". A QSet has no fixed order
    // of its own, and without sorting the same set could give different texts.
    EXPECT_EQ(OfflineMachineHides::encode({"b", "B", "a"}), R"(["B","a","b"])");
    EXPECT_EQ(OfflineMachineHides::encode({R"(odd "key")"}), R"(["odd \"key\""])");

    EXPECT_EQ(OfflineMachineHides::decode(R"(["mac","server","mac"])"), (QSet<QString>{"mac", "server"}));
    // Unusable text gives an empty set and no error. One wrong element is enough: the 3 also costs
    // the valid "mac".
    for (const char* bad : {"not json", R"({"mac":true})", R"(["mac",3])", "", "null", R"("mac")"})
        EXPECT_TRUE(OfflineMachineHides::decode(QString::fromUtf8(bad)).isEmpty()) << bad;
}

TEST(OfflineMachineHides, HidingWritesTheSettingExactly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    {
        QSettings settings(file, QSettings::IniFormat);
        Preferences prefs(&settings);
        EXPECT_TRUE(OfflineMachineHides::load(prefs).isEmpty());
        OfflineMachineHides::hide({"server"}, prefs);
        // "server" is already stored and still appears only once in the result.
        OfflineMachineHides::hide({"mac", "server"}, prefs);
        // Written out before the block ends and destroys this QSettings, so that the checks below
        // go through a newly opened one.
        prefs.sync();
    }
    QSettings reread(file, QSettings::IniFormat);
    EXPECT_EQ(reread.value("tn-offline-hidden").toString(), R"(["mac","server"])");
    Preferences prefs(&reread);
    EXPECT_EQ(OfflineMachineHides::load(prefs), (QSet<QString>{"mac", "server"}));
}

TEST(OfflineMachineHides, OfflineLineCountsComputers)
{
    // A single machine is called by name; any other number, zero included, is given as a count.
    EXPECT_EQ(OfflineMachineHides::offlineText({"Studio"}), "Studio is offline");
    EXPECT_EQ(OfflineMachineHides::offlineText({"Studio", "Lab"}), "2 computers are offline");
    EXPECT_EQ(OfflineMachineHides::offlineText({}), "0 computers are offline");
}

namespace {

FleetMachineReach reach(const char* state, std::optional<double> elapsedMs = std::nullopt)
{
    FleetMachineReach r;
    r.state = QString::fromLatin1(state);
    r.elapsedMs = elapsedMs;
    return r;
}

} // namespace

TEST(OfflineMachineHides, MachinesThatAnsweredAreForgotten)
{
    const QSet<QString> hidden{"a", "b", "c", "d", "e"};
    // A machine has answered when it is "slow", or when it is "ok" with an elapsed time above
    // zero. So a and b are forgotten, while c (no time), d (offline despite 900 ms) and e (0 ms)
    // stay. z was never hidden and is not added.
    const QMap<QString, FleetMachineReach> map{
        {"a", reach("slow")}, {"b", reach("ok", 12)}, {"c", reach("ok")}, {"d", reach("offline", 900)},
        {"e", reach("ok", 0)}, {"z", reach("slow")}};
    EXPECT_EQ(OfflineMachineHides::forgetAnswered(hidden, map), (QSet<QString>{"c", "d", "e"}));
    // Without any reach data nothing is known to have answered, so the set stays as it is.
    EXPECT_EQ(OfflineMachineHides::forgetAnswered(hidden, std::nullopt), hidden);
    EXPECT_EQ(OfflineMachineHides::forgetAnswered(hidden, QMap<QString, FleetMachineReach>{}), hidden);
}

TEST(OfflineMachineHides, ForgettingWritesBackOnlyAChangedSet)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("prefs.ini"), QSettings::IniFormat);
    Preferences prefs(&settings);

    // Nothing stored and nothing to forget: nothing is written.
    OfflineMachineHides::forgetAnswered(QMap<QString, FleetMachineReach>{{"a", reach("slow")}}, prefs);
    EXPECT_FALSE(prefs.contains("tn-offline-hidden"));

    // An unchanged set keeps the stored text as it was, even in another form.
    prefs.setValue("tn-offline-hidden", R"([ "b", "a" ])");
    OfflineMachineHides::forgetAnswered(QMap<QString, FleetMachineReach>{{"a", reach("offline")}}, prefs);
    EXPECT_EQ(prefs.string("tn-offline-hidden"), R"([ "b", "a" ])");

    // Now a has answered, so the set changes and the text is written anew in compact form, without
    // the spaces it had before.
    OfflineMachineHides::forgetAnswered(QMap<QString, FleetMachineReach>{{"a", reach("ok", 3.5)}}, prefs);
    EXPECT_EQ(prefs.string("tn-offline-hidden"), R"(["b"])");
}
