// Reading server time texts and ordering event lists by time.
#include "TolvaneKit/models/chat/SessionConversationChronology.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>

#include <atomic>
#include <random>
#include <thread>

using namespace tolvane;
namespace Chrono = tolvane::SessionConversationChronology;

namespace {

// Expected values come from Qt's own ISO parser, so the table does not check the code under test
// against itself. Texts passed in need a zone, because Qt reads one without as local time and the
// result would then depend on the machine. Dividing by 1000.0 keeps the fraction:
// 2025-01-01T00:00:00.250Z gives 1735689600.25.
double utc(const char* iso)
{
    return double(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch()) / 1000.0;
}

// The time text is stored unchecked, so a test can place an unreadable one such as "bogus" next to
// an absent one and expect both to count as undated.
SessionConversationEvent at(const char* id, std::optional<QString> time)
{
    SessionConversationEvent e;
    e.eventID = QString::fromLatin1(id);
    e.type = QStringLiteral("assistant.output");
    e.source = QStringLiteral("native");
    e.at = std::move(time);
    return e;
}

QStringList chronologyIds(const QList<SessionConversationEvent>& events)
{
    QStringList out;
    for (const auto& e : events) out << e.eventID;
    return out;
}

} // namespace

TEST(Chronology, SecondsTable)
{
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    // A number above 1e11 is taken as milliseconds and divided by 1000, so 1735689600123 gives
    // 1735689600.123. An offset is removed to reach UTC: 00:00:00.5 at -01:30 is 01:30:00.5 UTC.
    const Case cases[] = {
        {"1735689600", 1735689600.0},
        {"1735689600123", 1735689600.123},
        {"100000000000", 100000000000.0}, // exactly 1e11 stays seconds
        {"100000000001", 100000000.001},
        {"-5", -5.0},
        {"0", 0.0},
        {"1.5e3", 1500.0},
        {"2025-01-01T00:00:00.250Z", utc("2025-01-01T00:00:00.250Z")},
        {"2025-01-01T00:00:00Z", utc("2025-01-01T00:00:00Z")},
        {"2025-01-01T02:00:00+02:00", utc("2025-01-01T00:00:00Z")},
        {"2025-01-01T00:00:00.5-01:30", utc("2025-01-01T01:30:00.500Z")},
        {"2025-01-01 00:00:00", utc("2025-01-01T00:00:00Z")},          // no zone: UTC
        {"2025-01-01 00:00:00.125", utc("2025-01-01T00:00:00.125Z")},  // no zone: UTC
        {"2025-01-01T02:00:00+0200", utc("2025-01-01T00:00:00Z")},
        {"2024-02-29 12:00:00", utc("2024-02-29T12:00:00Z")},
        {"2025-01-01T00:00:00", std::nullopt},      // a time without a zone is undated
        {"2025-01-01 00:00:00Z", std::nullopt},
        {"2025-01-01 00:00:00.12", std::nullopt},   // the fallback takes exactly three digits
        {"2025-02-29 00:00:00", std::nullopt},
        {"2025-13-01T00:00:00Z", std::nullopt},
        {"2025-01-01T24:00:00Z", std::nullopt},
        {"2025-01-01", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"1e999", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = Chrono::seconds(QString::fromLatin1(c.text));
        // Fatal on purpose: past this line both sides are dated or both are not, so the
        // dereference of got below cannot hit an empty optional.
        ASSERT_EQ(got.has_value(), c.seconds.has_value());
        if (c.seconds) {
            // Doubles near 1.7e9 lie about 2.4e-7 apart, so a millisecond fraction is not exact. A
            // tolerance of 1e-6 absorbs that and still tells neighbouring milliseconds apart.
            EXPECT_NEAR(*got, *c.seconds, 1e-6);
        }
    }
}

TEST(Chronology, MemoKeepsDatesOnlyAndStaysBounded)
{
    // The memo outlives a single test, so the counts below only mean something from an empty
    // start.
    Chrono::clearMemo();
    Chrono::seconds(QStringLiteral("1735689600"));
    Chrono::seconds(QStringLiteral("not a date"));
    Chrono::seconds(QStringLiteral("not a date"));
    EXPECT_EQ(Chrono::memoCount(), 0);
    Chrono::seconds(QStringLiteral("2025-01-01T00:00:00Z"));
    Chrono::seconds(QStringLiteral("2025-01-01T00:00:00Z"));
    EXPECT_EQ(Chrono::memoCount(), 1);

    const QDateTime base = QDateTime::fromString(QStringLiteral("2020-01-01T00:00:00Z"), Qt::ISODate);
    // Every second gives a new text, so more distinct dates arrive than the memo may hold. The
    // texts have a space and no zone, which sends them through the form that is read as UTC.
    for (int i = 0; i < Chrono::kMemoLimit + 10000; ++i) {
        const QString text = base.addSecs(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const std::optional<double> expected = double(base.addSecs(i).toSecsSinceEpoch());
        // Exact comparison works because whole seconds of this size fit a double. It runs on each
        // pass, so answers must stay right after the limit is reached too.
        ASSERT_EQ(Chrono::seconds(text), expected);
    }
    EXPECT_LE(Chrono::memoCount(), Chrono::kMemoLimit);
    EXPECT_GT(Chrono::memoCount(), 0);
    Chrono::clearMemo();
}

TEST(Chronology, ConcurrentReadersAgree)
{
    Chrono::clearMemo();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 5000; ++i) {
                // 7 and 3000 share no factor, so each thread meets all 3000 texts in its first
                // 3000 steps and repeats 2000 of them afterwards. The offset t makes the threads
                // reach the same text at different moments.
                const int k = (i * 7 + t) % 3000;
                const QString text = QStringLiteral("2025-03-01T10:%1:%2Z")
                                         .arg(k / 60 % 60, 2, 10, QLatin1Char('0'))
                                         .arg(k % 60, 2, 10, QLatin1Char('0'));
                const auto s = Chrono::seconds(text);
                // Threads only count mismatches in an atomic; the single assertion runs on the
                // main thread after the joins.
                if (!s || *s != Chrono::parseDate(text)) ++wrong;
            }
        });
    }
    // The threads hold a reference to wrong, so they must end before it is read or goes out of
    // scope.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Chronology, OrderingKeepsUndatedBehindTheirPredecessor)
{
    // [u1, A at 10, u2, B at 5, C at 10] -> [u1, B, A, u2, C]
    const QList<SessionConversationEvent> input{at("u1", std::nullopt), at("A", QString("10")), at("u2", std::nullopt),
                                                at("B", QString("5")), at("C", QString("10"))};
    EXPECT_FALSE(Chrono::isOrdered(input));
    // u1 has nothing before it and stays in front, u2 travels with A, and C ties with A at 10 but
    // came later, so it ends last.
    EXPECT_EQ(chronologyIds(Chrono::ordered(input)), (QStringList{"u1", "B", "A", "u2", "C"}));

    const QList<SessionConversationEvent> interleaved{at("a", QString("1")), at("x", QString("bogus")),
                                                      at("b", QString("2")), at("y", std::nullopt),
                                                      at("c", QString("2"))};
    // Undated events are passed over, leaving 1, 2, 2, and equal neighbours count as ordered.
    EXPECT_TRUE(Chrono::isOrdered(interleaved));
    EXPECT_EQ(Chrono::ordered(interleaved), interleaved);

    const QList<SessionConversationEvent> undated{at("p", std::nullopt), at("q", QString("nope"))};
    EXPECT_EQ(Chrono::ordered(undated), undated);
    EXPECT_FALSE(Chrono::lastDatedSeconds(undated));
    EXPECT_EQ(Chrono::lastDatedSeconds(input), 10.0);
    EXPECT_TRUE(Chrono::isOrdered({}));
}

// Random lists: the result is a permutation with dated events sorted, stable
// on ties, and every undated event right behind its input predecessor.
TEST(Chronology, OrderingIsAStablePermutation)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        QList<SessionConversationEvent> input;
        const int n = int(rng() % 40);
        for (int i = 0; i < n; ++i) {
            const QByteArray id = "e" + QByteArray::number(i);
            // About a quarter of the events are undated, and the others share ten possible times
            // among up to 39 events, so ties are common. A round may also have no events.
            if (rng() % 4 == 0) input << at(id.constData(), std::nullopt);
            else input << at(id.constData(), QString::number(rng() % 10));
        }
        const auto out = Chrono::ordered(input);
        ASSERT_EQ(out.size(), input.size());
        QStringList sortedIn = chronologyIds(input), sortedOut = chronologyIds(out);
        sortedIn.sort();
        sortedOut.sort();
        ASSERT_EQ(sortedIn, sortedOut);
        ASSERT_TRUE(Chrono::isOrdered(out));
        QHash<QString, qsizetype> inputPos;
        for (qsizetype i = 0; i < input.size(); ++i) inputPos.insert(input[i].eventID, i);
        for (qsizetype i = 1; i < out.size(); ++i) {
            const auto& prev = out[i - 1];
            const auto& cur = out[i];
            // Example from the fixed case above: u2 at input position 2 must directly follow A
            // from position 1.
            if (!Chrono::seconds(cur)) {
                // An undated event follows the event that preceded it in the input.
                ASSERT_EQ(inputPos[prev.eventID], inputPos[cur.eventID] - 1);
            } else if (Chrono::seconds(prev) && *Chrono::seconds(prev) == *Chrono::seconds(cur)) {
                ASSERT_LT(inputPos[prev.eventID], inputPos[cur.eventID]);
            }
        }
    }
}
