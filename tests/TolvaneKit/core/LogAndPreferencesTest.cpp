#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

TEST(Log, FailureLinesCarryThePrefixAndAreCaptured)
{
    Log::Capture outer;
    {
        Log::Capture inner;
        Log::failure("kill session failed: boom");
        EXPECT_EQ(inner.lines(), QStringList{"DROVANIX kill session failed: boom"});
    }
    Log::failure("second");
    EXPECT_EQ(outer.lines().size(), 2);
    EXPECT_TRUE(outer.contains("DROVANIX second"));
}

TEST(Preferences, KeepsDottedKeysAndTypes)
{
    QTemporaryDir dir;
    QSettings settings(dir.path() + "/p.ini", QSettings::IniFormat);
    Preferences prefs(&settings);
    prefs.setValue("account.signedOut", true);
    prefs.setValue("server_base_url", "http://127.0.0.1:1");
    prefs.setValue("rail.pinned.manual", QStringList{"a", "b"});
    prefs.sync();
    QSettings reread(dir.path() + "/p.ini", QSettings::IniFormat);
    Preferences again(&reread);
    EXPECT_TRUE(again.boolean("account.signedOut", false));
    EXPECT_EQ(again.string("server_base_url"), QString("http://127.0.0.1:1"));
    EXPECT_EQ(again.stringList("rail.pinned.manual"), (QStringList{"a", "b"}));
    EXPECT_FALSE(again.string("absent"));
    EXPECT_EQ(again.integer("absent", 9), 9);
    EXPECT_TRUE(reread.childGroups().isEmpty());
}
