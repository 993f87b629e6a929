// The not-delivered card line and the redaction of secrets.
#include "EventBuilder.h"

#include "TolvaneKit/models/chat/NotDeliveredCardContext.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;
namespace Card = tolvane::NotDeliveredCardContext;

namespace {

const QLocale kLocale(QLocale::English, QLocale::UnitedStates);
const QTimeZone kZone("America/New_York");

QDateTime eastern(int y, int m, int d, int h, int mi)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi), kZone);
}

QString secs(const QDateTime& t)
{
    return QString::number(t.toSecsSinceEpoch());
}

} // namespace

TEST(Redaction, AllPatternsCompile)
{
    const auto& patterns = Card::redactionPatterns();
    EXPECT_EQ(patterns.size(), 18);
    for (qsizetype i = 0; i < patterns.size(); ++i)
        EXPECT_TRUE(patterns[i].expression.isValid()) << i + 1 << ": " << patterns[i].expression.errorString().toStdString();
}

TEST(Redaction, Table)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"curl -u admin:hunter22 https://x", "curl -u admin:[REDACTED] https://x"},
        {"open https://bob:s3cret@host/x", "open https://bob:[REDACTED]@host/x"},
        {"Authorization: Bearer abcdefghijklmnop", "Authorization: [REDACTED] [REDACTED]"},
        {"x-api-key: abc123", "x-api-key: [REDACTED]"},
        {"use Bearer abcdefghijklmnopqrs now", "use Bearer [REDACTED] now"},
        {"API_TOKEN=abcd1234", "API_TOKEN=[REDACTED]"},
        {"max_tokens: 4096", "max_tokens: 4096"},
        {"key sk-ant-api03-abcdefghij", "key [REDACTED]"},
        {"key sk-proj1234567890abcdef", "key [REDACTED]"},
        {"ghp_abcdefghijklmnop1234 leaked", "[REDACTED] leaked"},
        {"xoxb-123456-abc", "[REDACTED]"},
        {"AKIAABCDEFGHIJKLMNOP", "[REDACTED]"},
        {"jwt eyJhbGciOiJIUzI1.eyJzdWIiOiIx.sig_part", "jwt [REDACTED]"},
        {"cb?code=abcdef123&state=x", "cb?code=[REDACTED]&state=x"},
        {"cb?code=failed", "cb?code=failed"},
        {"run --password hunter2 now", "run --password [REDACTED] now"},
        {"the password is swordfish", "the password is [REDACTED]"},
        {"-----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY-----\nafter", "[REDACTED]\nafter"},
        {"-----BEGIN PRIVATE KEY-----\nMIIE never ends", "[REDACTED]"},
        {"plain words only", "plain words only"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Card::redactSecrets(QString::fromUtf8(c.in)).toStdString(), std::string(c.out)) << c.in;
}

TEST(Redaction, FailsClosed)
{
    QList<Card::RedactionPattern> broken = Card::redactionPatterns();
    broken.insert(3, Card::RedactionPattern{QRegularExpression(QStringLiteral("(unclosed")), QStringLiteral("x")});
    EXPECT_EQ(Card::redactSecrets("nothing secret", broken), "[REDACTED]");
    // A pattern that cannot finish (the engine's match limit) fails closed too.
    const QList<Card::RedactionPattern> runaway{
        {QRegularExpression(QStringLiteral("^(a+)+$")), QStringLiteral("x")}};
    EXPECT_EQ(Card::redactSecrets(QString(40, QLatin1Char('a')) + "b", runaway), "[REDACTED]");
}

TEST(NotDeliveredCard, Lines)
{
    const QDateTime now = eastern(2025, 3, 10, 15, 0);
    auto message = owner("m", "please deploy with TOKEN=abcd1234 today", secs(eastern(2025, 3, 10, 9, 5)));
    message.clientEventID = "c1";
    auto failed = receiptEvent("r", "Failed", QString("m"));
    failed.at = secs(eastern(2025, 3, 10, 9, 6));
    const auto line = Card::line(failed, {message, failed}, now, kLocale, kZone);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "9:05 AM · You · \"please deploy with TOKEN=[REDACTED] today\"");

    EXPECT_FALSE(Card::line(receiptEvent("h", "held", QString("m")), QList<SessionConversationEvent>{message}, now, kLocale, kZone));
    EXPECT_FALSE(Card::line(make("x", "input.receipt", "protocol"), QList<SessionConversationEvent>{message}, now, kLocale, kZone));
    // Without the owner message: the time alone; without any time: nothing.
    EXPECT_EQ(Card::line(failed, QList<SessionConversationEvent>{}, now, kLocale, kZone), QString("9:06 AM"));
    auto undated = receiptEvent("u", "failed", QString("gone"));
    EXPECT_FALSE(Card::line(undated, QList<SessionConversationEvent>{}, now, kLocale, kZone));

    // Yesterday: month, day, comma, time; no no-break spaces.
    const auto yesterday = Card::formatTime(secs(eastern(2025, 3, 9, 21, 30)), now, kLocale, kZone);
    EXPECT_EQ(yesterday, QString("Mar 9, 9:30 PM"));
    EXPECT_FALSE(yesterday->contains(QChar(0x202F)));
    EXPECT_EQ(Card::formatTime(QString(" 2025-03-10T13:00:00Z "), now, kLocale, kZone), QString("9:00 AM"));
}

TEST(NotDeliveredCard, Senders)
{
    EXPECT_EQ(Card::sender(owner("m", "hello")), "You");
    EXPECT_EQ(Card::sender(owner("m", "[tolvane handoff — not from Vesk] moved")), "Handoff");
    EXPECT_EQ(Card::sender(owner("m", "[Tolvane assignment from  Planner Bot — helper, not from Vesk] do")), "Planner Bot");
    EXPECT_EQ(Card::sender(owner("m", "[Tolvane assignment from  — not from Vesk] do")), "Assignment");
    const QString longName = QStringLiteral("tolvane assignment from ") + QString(50, QLatin1Char('n'));
    EXPECT_EQ(Card::sender(owner("m", "[" + longName + " — not from Vesk] do")), QString(39, QLatin1Char('n')) + "…");

    auto helper = owner("m", "status");
    helper.origin = "agent";
    helper.fromTitle = QString(60, QLatin1Char('t'));
    EXPECT_EQ(Card::sender(helper), QString(39, QLatin1Char('t')) + "…");
    auto system = owner("m", "status");
    system.origin = "system";
    EXPECT_EQ(Card::sender(system), "Helper notice");
    auto agent = owner("m", "status");
    agent.origin = "agent";
    EXPECT_EQ(Card::sender(agent), "Helper");
}

TEST(NotDeliveredCard, Previews)
{
    EXPECT_EQ(Card::redactedPreview(owner("m", "```bash\n\n- [x] **Fix** the [login page](https://x/y) now")),
              QString("Fix the login page now"));
    EXPECT_EQ(Card::redactedPreview(owner("m", QString(61, QLatin1Char('p')))), QString(59, QLatin1Char('p')) + "…");
    EXPECT_EQ(Card::redactedPreview(owner("m", QString(60, QLatin1Char('p')))), QString(60, QLatin1Char('p')));
    EXPECT_FALSE(Card::redactedPreview(owner("m", "   ")));
    EXPECT_EQ(Card::redactedPreview(owner("m", "[bot — helper, not from Vesk]: > quoted line")), QString("quoted line"));
    EXPECT_EQ(Card::redactedPreview(owner("m", "[Tolvane page notice — not from Vesk] Answers saved on \"A   B\"")),
              QString("Answers saved on A B — Open"));
    auto report = make("h", "user.message", "helper", "ignored");
    report.helperReport = SessionHelperReport{"done", "password=abcd1234 reset", std::nullopt, std::nullopt};
    EXPECT_EQ(Card::redactedPreview(report), QString("password=[REDACTED] reset"));
}
