/*
 * Checks how session times given as text become seconds since 1970, by two readers with different
 * rules. SessionDateParser trims blanks and rejects zero and negative numbers; the chronology
 * reading in SessionTimeText does neither. Date texts read by either are expected to give the same
 * instants. A process-wide cache of date readings is tested last, with several threads filling it
 * at once.
 */
#include "TolvaneKit/models/sessions/SessionDateParser.h"
#include "TolvaneKit/models/sessions/SessionTimeText.h"

#include <gtest/gtest.h>

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QTimeZone>

#include <cmath>

using namespace tolvane;

TEST(SessionDateParser, SecondsTable)
{
    struct Case {
        std::optional<QString> text;
        std::optional<double> expected;
    };
    // The zoned rows name one instant in several ways: 06:06:07 at +01:00 and 00:06:07 at -0500
    // are both 05:06:07 UTC, which is 1741064767.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" \t\n ", std::nullopt},
        {"1700000000", 1700000000.0},
        {"  1700000000\n", 1700000000.0},
        {"1700000000.0", 1700000000.0},            // as the row decoder stores JSON numbers
        {"1700000000123", 1700000000.123},         // milliseconds
        {"10000000000", 10000000000.0},            // exactly 1e10 is seconds
        {"10000000001", 10000000.001},             // above it is milliseconds
        {"1.7e9", 1700000000.0},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"-1700000000123", std::nullopt},
        {"2025-03-04T05:06:07Z", 1741064767.0},
        {"2025-03-04T05:06:07.250Z", 1741064767.25},
        {"2025-03-04T06:06:07+01:00", 1741064767.0},
        {"2025-03-04T06:06:07.5+01:00", 1741064767.5},
        {"2025-03-04T00:06:07-0500", 1741064767.0},
        {"2025-03-04 05:06:07", 1741064767.0},     // no zone: UTC
        {"2025-03-04 05:06:07.125", 1741064767.125},
        {"2025-03-04T05:06:07", std::nullopt},     // "T" without a zone is none of the forms
        {"2025-03-04 05:06:07Z", std::nullopt},
        {"2025-03-04 05:06:07.1", std::nullopt},   // the spaced form takes exactly milliseconds
        {"2025-02-30T05:06:07Z", std::nullopt},
        {"2025-03-04T24:00:00Z", std::nullopt},
        {"2025-03-04", std::nullopt},
        {"yesterday", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"12abc", std::nullopt},
        {"+", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = SessionDateParser::seconds(c.text);
        // Presence is compared with ASSERT first, since the code below dereferences both
        // optionals.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text.value_or("<none>").toStdString();
        if (got) {
            // Fractions such as .123 have no exact double, so the values are compared with a small
            // tolerance.
            EXPECT_NEAR(*got, *c.expected, 1e-6) << c.text->toStdString();
        }
        // parse must accept and reject exactly the same texts as seconds.
        EXPECT_EQ(SessionDateParser::parse(c.text).has_value(), c.expected.has_value());
    }
    EXPECT_EQ(SessionDateParser::parse(QStringLiteral("2025-03-04T05:06:07Z")),
              QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), QTimeZone::utc()));
}

TEST(SessionTimeText, ChronologyReading)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // The limit between seconds and milliseconds is 1e11 here, not 1e10 as in the table above. A
    // value between the two, such as 50000000000, is seconds here and milliseconds there.
    const Case cases[] = {
        {"1700000000", 1700000000.0},
        {"1700000000123", 1700000000.123},
        {"100000000000", 100000000000.0}, // exactly 1e11 stays seconds
        {"0", 0.0},                       // zero and negatives are returned as they are
        {"-5", -5.0},
        {" 1700000000", std::nullopt},    // no trimming here
        {"2025-03-04T05:06:07.250Z", 1741064767.25},
        {"2025-03-04 05:06:07", 1741064767.0},
        {"", std::nullopt},
        {"soon", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = SessionTimeText::chronologySeconds(QString::fromUtf8(c.text));
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-6) << c.text;
        }
    }
}

TEST(SessionTimeText, CacheKeepsOnlyDateReadingsAndStaysBounded)
{
    // The cache is shared by the whole process, so it is emptied first; otherwise entries from
    // earlier tests would count.
    SessionTimeText::clearCache();
    // Neither a plain number nor a text that cannot be read leaves an entry behind.
    SessionDateParser::seconds(QStringLiteral("1700000000"));
    SessionDateParser::seconds(QStringLiteral("not a date"));
    EXPECT_EQ(SessionTimeText::cachedCount(), 0);
    SessionDateParser::seconds(QStringLiteral("2025-03-04T05:06:07Z"));
    // The same text a second time adds no second entry.
    SessionDateParser::seconds(QStringLiteral("2025-03-04T05:06:07Z"));
    EXPECT_EQ(SessionTimeText::cachedCount(), 1);

    // Many threads reading many distinct texts: correct answers, bounded cache.
    const QDateTime start(QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc());
    QList<int> indices;
    for (int i = 0; i < 8; ++i) indices.append(i);
    const QList<int> failures = QtConcurrent::blockingMapped(indices, [&](int worker) {
        // Each worker counts its own mismatches, so the threads share no counter and the checks
        // run after blockingMapped has waited for them all.
        int bad = 0;
        for (int i = 0; i < 9000; ++i) {
            // The ranges never overlap: worker 0 covers seconds 0 to 8999 and worker 1 starts at
            // 100000. Together the 8 workers read 72000 distinct texts.
            const QDateTime t = start.addSecs(qint64(worker) * 100000 + i);
            // This form carries no zone and is read as UTC, which matches the UTC start time.
            const QString text = t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const std::optional<double> s = SessionTimeText::dateSeconds(text);
            if (!s || qint64(*s) != t.toSecsSinceEpoch()) ++bad;
        }
        return bad;
    });
    for (int bad : failures) EXPECT_EQ(bad, 0);
    EXPECT_LE(SessionTimeText::cachedCount(), SessionTimeText::cacheLimit);
    // Leaves an empty cache for the tests that run later in the same process.
    SessionTimeText::clearCache();
}
