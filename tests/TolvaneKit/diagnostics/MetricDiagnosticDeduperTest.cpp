/*
 * Checks two helpers for crash diagnostics: a store that lets each diagnostic through once, and
 * formatters that turn optional reason fields into one short line. The deduper tests drive
 * identity, claim and persistIfNew against an ini file in a temporary folder, so a second deduper
 * on the same storage stands for a later launch. An id becomes known only after its callback
 * succeeds. The formatter tests pass optionals straight in and compare the text.
 */
#include "TolvaneKit/diagnostics/CrashDiagnosticReason.h"
#include "TolvaneKit/diagnostics/MetricDiagnosticDeduper.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QTemporaryDir>

using namespace tolvane;

TEST(MetricDiagnosticDeduper, IdentityCoversTimeSignalAndFiveFrames)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1'735'787'045, Qt::UTC); // 2025-01-02T03:04:05Z
    const QString id = MetricDiagnosticDeduper::identity(t, "11", {"a+1", "b+2"});
    EXPECT_EQ(id, QString::fromLatin1(QCryptographicHash::hash("2025-01-02T03:04:05Z\n11\na+1\nb+2", QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(id.size(), 64);
    // 400 ms later still falls in second 03:04:05, and the time is hashed in whole seconds, so the
    // id is unchanged. One full second more changes it.
    EXPECT_EQ(MetricDiagnosticDeduper::identity(t.addMSecs(400), "11", {"a+1", "b+2"}), id);
    EXPECT_NE(MetricDiagnosticDeduper::identity(t.addSecs(1), "11", {"a+1", "b+2"}), id);
    const QStringList five{"1", "2", "3", "4", "5"};
    // Frames past the fifth are ignored, so a sixth frame leaves the id as it was.
    EXPECT_EQ(MetricDiagnosticDeduper::identity(t, "hang", five), MetricDiagnosticDeduper::identity(t, "hang", five + QStringList{"6"}));
    EXPECT_NE(MetricDiagnosticDeduper::identity(t, "hang", {}), MetricDiagnosticDeduper::identity(t, "hang", {"1"}));
}

TEST(MetricDiagnosticDeduper, PersistsOnceRetriesFailuresAndRefusesWhileInFlight)
{
    QTemporaryDir dir;
    const auto storage = MetricDiagnosticDeduper::settingsFile(dir.filePath("s.ini"));
    MetricDiagnosticDeduper d(storage, "sent");
    int calls = 0;
    // A callback that returns false leaves the id unknown, which is what lets the next call run it
    // again.
    EXPECT_FALSE(d.persistIfNew("x", [&] { ++calls; return false; }));
    EXPECT_TRUE(d.known().isEmpty());
    bool nested = true;
    EXPECT_TRUE(d.persistIfNew("x", [&] {
        ++calls;
        // The nested call is refused without running its callback, so calls stops at 2: one failed
        // try and one success.
        nested = d.persistIfNew("x", [&] { ++calls; return true; }); // a second delivery meanwhile
        return true;
    }));
    EXPECT_FALSE(nested);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(d.persistIfNew("x", [&] { ++calls; return true; }));
    EXPECT_EQ(calls, 2);
    // A later launch remembers it.
    MetricDiagnosticDeduper later(storage, "sent");
    EXPECT_FALSE(later.persistIfNew("x", [&] { ++calls; return true; }));
    EXPECT_EQ(calls, 2);
}

TEST(MetricDiagnosticDeduper, KeepsTheNewest500)
{
    QTemporaryDir dir;
    MetricDiagnosticDeduper d(MetricDiagnosticDeduper::settingsFile(dir.filePath("s.ini")), "sent");
    // 501 claims, "0" to "500", overflow the limit by one, so "0" is dropped and "1" becomes the
    // oldest.
    for (int i = 0; i <= 500; ++i) ASSERT_TRUE(d.claim(QString::number(i)));
    EXPECT_EQ(d.known().size(), 500);
    EXPECT_EQ(d.known().first(), "1");
    EXPECT_FALSE(d.claim("500"));
    EXPECT_TRUE(d.claim("0")); // pushed out, so new again
}

TEST(CrashDiagnosticReason, CleanedLineAndObjcReason)
{
    using namespace CrashDiagnosticReason;
    EXPECT_FALSE(cleaned(QString("   ")));
    EXPECT_FALSE(cleaned(QString("  (null) ")));
    EXPECT_FALSE(cleaned(QString("?")));
    EXPECT_FALSE(cleaned(QString("<null>")));
    EXPECT_EQ(cleaned(QString(" a\nb\t")), "a b");
    EXPECT_EQ(line(std::nullopt, QString(""), std::nullopt, std::nullopt, 700), "");
    EXPECT_EQ(line(std::nullopt, std::nullopt, QString("0x0 not mapped"), std::nullopt, 700), "region=0x0 not mapped");
    EXPECT_EQ(line(QString("r"), QString("t"), QString("g"), QString("c"), 700), "reason=r termination=t category=c region=g");
    // "reason=" adds 7 characters to 743, giving 750. The line is cut to 700 and the ellipsis
    // makes 701.
    const QString cut = line(QString(750 - 7, QChar('x')), std::nullopt, std::nullopt, std::nullopt, 700);
    EXPECT_EQ(cut.size(), 701);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_EQ(line(QString("é"), std::nullopt, std::nullopt, std::nullopt, 8), "reason=é"); // 8 characters exactly
    EXPECT_EQ(objcReason(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringList{"a", "b"}), "args=a,b");
    // An empty argument list counts as no reason at all, not as "args=".
    EXPECT_FALSE(objcReason(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringList{}));
    EXPECT_EQ(objcReason(QString("NSRangeException"), QString("t"), QString("C"), QString("out of range"), std::nullopt),
              "NSRangeException type=t class=C out of range");
}
