#include "TolvaneKit/models/sessions/SafeTitle.h"

#include <gtest/gtest.h>

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QElapsedTimer>

using namespace tolvane;

namespace {
const QString fallback = QStringLiteral("Session fallback");
}

TEST(SafeTitle, RedactionCases)
{
    struct Case {
        std::optional<QString> title;
        const char* expected; // nullptr: the fallback
    };
    const Case cases[] = {
        {std::nullopt, nullptr},
        {"", nullptr},
        {" \n\t ", nullptr},
        {"  Fix   the\nbuild  ", "Fix the build"},
        {"Reset password flow", nullptr},
        {"Pinned layout tweaks", nullptr},
        {"passport upload", nullptr},
        {"bypass cache", "bypass cache"},
        {"Rotate API-key", nullptr},
        {"rotate apikeys", nullptr},
        {"add Bearer header", nullptr},
        {"deploy to admin:hunter2@db.internal", nullptr},
        {"see https://example.com/a:b", "see https://example.com/a:b"},
        {"use sk-abcdef123456 now", nullptr},
        {"token ghp_abcdefghij", nullptr},
        {"github_pat_11ABCDEFG in env", nullptr},
        {"glpat-abcdefghijk", nullptr},
        {"slack xoxb-1234567890", nullptr},
        {"xapp-1-abcdef", nullptr},
        {"key AKIAIOSFODNN7EXAMPLE", nullptr},
        {"AIzaSyA-abcdefghij", nullptr},
        {"risk-assessment done", "risk-assessment done"},
        {"revert 3f786850e387550fdab836ed7e6dc881de23001b", nullptr},
        {"revert 3f78685", "revert 3f78685"},
        {"id 123e4567-e89b-12d3-a456-426614174000", nullptr},
        {"Refactor packages/core/src/api3/index", nullptr},
        {"Refactor packages/core/src/api/index", "Refactor packages/core/src/api/index"},
        {"dGhpcyBpcyBhIHNlY3JldCBrZXk1==", nullptr},
        {"Ünïcode títle ✓", "Ünïcode títle ✓"},
    };
    for (const Case& c : cases) {
        const QString expected = c.expected ? QString::fromUtf8(c.expected) : fallback;
        EXPECT_EQ(SafeTitle::text(c.title, fallback), expected) << c.title.value_or("<none>").toStdString();
    }
}

TEST(SafeTitle, LengthLimitCountsUserPerceivedCharacters)
{
    const QString sixty = QString(QLatin1Char('a')).repeated(30) + QLatin1Char(' ') + QString(QLatin1Char('b')).repeated(29);
    ASSERT_EQ(sixty.size(), 60);
    EXPECT_EQ(SafeTitle::text(sixty, fallback), sixty);

    const QString sixtyOne = sixty + QLatin1Char('c');
    const QString cut = SafeTitle::text(sixtyOne, fallback);
    EXPECT_EQ(cut, sixty.left(59) + QChar(0x2026));

    // The 59th character is a space: cut before it.
    const QString spaced = QString(QLatin1Char('x')).repeated(58) + QStringLiteral(" yy");
    EXPECT_EQ(SafeTitle::text(spaced, fallback), QString(QLatin1Char('x')).repeated(58) + QChar(0x2026));

    // Emoji and combining marks count once each.
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"); // one flag, four code units
    const QString accented = QStringLiteral("e\u0301");
    EXPECT_EQ(SafeTitle::text(flag.repeated(60), fallback), flag.repeated(60));
    EXPECT_EQ(SafeTitle::text(flag.repeated(61), fallback), flag.repeated(59) + QChar(0x2026));
    EXPECT_EQ(SafeTitle::text(accented.repeated(61), fallback), accented.repeated(59) + QChar(0x2026));

    // The fallback is returned unchanged.
    EXPECT_EQ(SafeTitle::text(QStringLiteral("my password"), QStringLiteral("  two   spaces ")),
              QStringLiteral("  two   spaces "));
}

TEST(SafeTitle, FailsClosedWhenAPatternCannotRun)
{
    QList<QRegularExpression> broken = SafeTitle::patterns();
    broken.append(QRegularExpression(QStringLiteral("(unclosed")));
    EXPECT_EQ(SafeTitle::text(QStringLiteral("Fix the build"), fallback, broken), "[REDACTED]");
    // Nothing to redact in an empty title: the fallback.
    EXPECT_EQ(SafeTitle::text(QStringLiteral("  "), fallback, broken), fallback);
    // A subject the pattern engine refuses (a lone surrogate) is not shown either.
    EXPECT_EQ(SafeTitle::text(QStringLiteral("Fix ") + QChar(0xD800) + QStringLiteral(" now"), fallback),
              "[REDACTED]");
    EXPECT_EQ(SafeTitle::patterns().size(), 6);
    for (const QRegularExpression& re : SafeTitle::patterns()) EXPECT_TRUE(re.isValid()) << re.pattern().toStdString();
}

TEST(SafeTitle, LongTitlesStayBoundedAndSecretsNearTheStartAreCaught)
{
    // Inputs built to make unbounded patterns quadratic.
    const QString colons = QStringLiteral("a:").repeated(100000);
    const QString letters = QString(QLatin1Char('z')).repeated(200000);
    QElapsedTimer timer;
    timer.start();
    const QString c = SafeTitle::text(colons, fallback);
    const QString l = SafeTitle::text(letters, fallback);
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_EQ(c, colons.left(59) + QChar(0x2026));
    EXPECT_EQ(l, letters.left(59) + QChar(0x2026));

    // A secret that reaches the shown part is caught even in a huge title.
    const QString filler = QStringLiteral(" lorem ipsum").repeated(20000);
    EXPECT_EQ(SafeTitle::text(QStringLiteral("Deploy sk-abcdefghijkl") + filler, fallback), fallback);
    EXPECT_EQ(SafeTitle::text(QString(QLatin1Char('x')).repeated(40) + QStringLiteral(" ") +
                                  QStringLiteral("0123456789abcdef").repeated(64) + filler,
                              fallback),
              fallback);
}

TEST(SafeTitle, ConcurrentFirstUse)
{
    QList<int> inputs;
    for (int i = 0; i < 64; ++i) inputs.append(i);
    const QList<QString> results = QtConcurrent::blockingMapped(inputs, [](int i) {
        return SafeTitle::text(i % 2 ? QStringLiteral("my password %1").arg(i) : QStringLiteral("Fix %1").arg(i),
                               QStringLiteral("F"));
    });
    for (int i = 0; i < 64; ++i) EXPECT_EQ(results[i], i % 2 ? QStringLiteral("F") : QStringLiteral("Fix %1").arg(i));
}

TEST(SafeTitle, RunStartPatternsAnswerLikeTheirPlainForms)
{
    // The credentials and encoded-key patterns start only at the beginning of
    // a run; on every text they must match exactly when the plain forms do.
    const auto options = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    const QRegularExpression plainCredentials(QStringLiteral(R"([^\s:@/]+:[^\s@/]+@[^\s/]+)"), options);
    const QRegularExpression plainEncoded(QStringLiteral(R"((?=[A-Za-z0-9+/_]*\d)[A-Za-z0-9+/_]{24,}={0,2})"), options);
    const QRegularExpression& credentials = SafeTitle::patterns().at(1);
    const QRegularExpression& encoded = SafeTitle::patterns().at(5);

    const QString alphabet = QStringLiteral("ab1Z:@/ +=_-.") + QChar(0x017F) + QChar(0x0663);
    quint32 state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    int credentialMatches = 0, encodedMatches = 0;
    for (int i = 0; i < 20000; ++i) {
        QString text;
        const int length = int(next() % 40);
        // Long runs of one kind make 24-character runs likely.
        for (int k = 0; k < length; ++k) {
            const QChar c = alphabet[int(next() % alphabet.size())];
            text += next() % 4 == 0 ? QString(c).repeated(int(next() % 12) + 1) : QString(c);
        }
        const bool c1 = plainCredentials.match(text).hasMatch();
        const bool e1 = plainEncoded.match(text).hasMatch();
        ASSERT_EQ(credentials.match(text).hasMatch(), c1) << text.toStdString();
        ASSERT_EQ(encoded.match(text).hasMatch(), e1) << text.toStdString();
        credentialMatches += c1;
        encodedMatches += e1;
    }
    // The corpus exercises both outcomes of both patterns.
    EXPECT_GT(credentialMatches, 100);
    EXPECT_GT(encodedMatches, 100);
    EXPECT_LT(credentialMatches, 19900);
    EXPECT_LT(encodedMatches, 19900);
}
