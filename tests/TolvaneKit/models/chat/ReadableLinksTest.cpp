// Readable links in message text and the transcript document.
#include "EventBuilder.h"

#include "TolvaneKit/models/chat/ConversationReadableLinks.h"
#include "TolvaneKit/models/chat/ConversationTranscriptDocument.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <random>
#include <vector>

using namespace tolvane;
using namespace tolvane::test;
namespace Links = tolvane::ConversationReadableLinks;

namespace {

// Checks how message text gets its links and how a conversation turns into transcript turns. The
// link tests pass a ReadableText to Links::annotate, and readableLinked reduces the result to
// pairs of visible text and URL that are easy to compare. osTable plays the machine registry: it
// maps a machine name to the operating system that decides which paths become links. The
// transcript tests build events or chat bubbles and compare the ids, titles and symbols of the
// turns made from them.
QString osTable(const QString& machine)
{
    if (machine == u"linuxbox") return QStringLiteral("linux");
    if (machine == u"mac") return QStringLiteral("macos");
    if (machine == u"win") return QStringLiteral("windows");
    return QStringLiteral("unknown");
}

// "text" of every link run, with its URL.
QList<QPair<QString, QString>> readableLinked(const ReadableText& t)
{
    QList<QPair<QString, QString>> out;
    // The link is dereferenced without a check, which relies on links() returning only runs that
    // have one.
    for (const auto& run : t.links()) out.append({t.text().mid(run.start, run.length), run.attributes.link->toString()});
    return out;
}

} // namespace

// Annotating also takes links away: the mailto and relative markup links are dropped, while the
// web link stays even with its scheme in capitals, as QUrl lowercases schemes.
TEST(ReadableLinks, MarkupLinksAndWebAddresses)
{
    ReadableText markup;
    markup.append("mail me", ReadableText::Attributes{QUrl("mailto:a@b.c"), ReadableText::NoIntent});
    markup.append(" or ");
    markup.append("site", ReadableText::Attributes{QUrl("HTTPS://example.com"), ReadableText::NoIntent});
    markup.append(" or ");
    markup.append("rel", ReadableText::Attributes{QUrl("docs/readme.md"), ReadableText::NoIntent});
    const auto out = Links::annotate(markup, false, std::nullopt);
    // Only attributes may change; the visible characters, and so every run offset, stay as they
    // were.
    EXPECT_EQ(out.text(), markup.text());
    ASSERT_EQ(readableLinked(out).size(), 1);
    EXPECT_EQ(readableLinked(out)[0].first, "site");

    // Trailing punctuation is left out of an address, but a closing bracket that has its opening
    // one stays: "a_(b)." links up to "a_(b)". A bare www address gets an http scheme, and the
    // domain inside the mail address does not count as a web address.
    const auto plain = Links::annotate(ReadableText("see https://example.com/a_(b). and www.qt.io, mail bob@example.com"),
                                       false, std::nullopt);
    const auto links = readableLinked(plain);
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].first, "https://example.com/a_(b)");
    EXPECT_EQ(links[1].first, "www.qt.io");
    EXPECT_EQ(links[1].second, "http://www.qt.io");

    // With nothing to link, the result equals the input even though file paths are switched on and
    // a machine is named.
    const ReadableText bare("nothing to see here");
    EXPECT_EQ(Links::annotate(bare, true, QString("linuxbox"), osTable), bare);
}

TEST(ReadableLinks, AppLinksStayLinksForTheRouterAndFileLinksBecomeText)
{
    ReadableText markup;
    markup.append("add", ReadableText::Attributes{QUrl("tolvane://add-computer"), ReadableText::NoIntent});
    markup.append(" ");
    markup.append("secrets", ReadableText::Attributes{QUrl("file:///etc/passwd"), ReadableText::NoIntent});
    markup.append(" ");
    markup.append("run", ReadableText::Attributes{QUrl("javascript:alert(1)"), ReadableText::NoIntent});
    const auto links = readableLinked(Links::annotate(markup, false, std::nullopt));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].second, "tolvane://add-computer");
}

// The same text gives different links per machine: the /tmp path for a Linux one, the /Users path
// for a Mac.
TEST(ReadableLinks, FilePathsForTheNamedMachinesOnly)
{
    // The bracket after out.log has no opening partner, so it is cut off together with the full
    // stop; the comma after a.txt is cut as well.
    const ReadableText text("open /tmp/claude-1/out.log). and /Users/v/a.txt, now");
    const auto linux = Links::annotate(text, true, QString("linuxbox"), osTable);
    auto l = readableLinked(linux);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].first, "/tmp/claude-1/out.log");
    EXPECT_EQ(Links::filePath(QUrl(l[0].second)), QString("/tmp/claude-1/out.log"));
    // A linked path is also marked as code. The intent is a set of bits, hence the test with & and
    // not with equality.
    EXPECT_TRUE(linux.attributesAt(text.text().indexOf("/tmp")).intent & ReadableText::Code);

    const auto mac = Links::annotate(text, true, QString("mac"), osTable);
    l = readableLinked(mac);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].first, "/Users/v/a.txt");

    // A Windows path ends at the first space, giving "C:\work\a". In "xC:\no" a letter stands
    // before the drive letter, so it is no path.
    const auto windows = Links::annotate(ReadableText("at C:\\work\\a b and xC:\\no"), true, QString("win"), osTable);
    l = readableLinked(windows);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].first, "C:\\work\\a");

    // Each of three conditions alone prevents file links: a machine whose system is unknown, the
    // switch being off, and no machine being named.
    EXPECT_TRUE(readableLinked(Links::annotate(text, true, QString("elsewhere"), osTable)).isEmpty());
    EXPECT_TRUE(readableLinked(Links::annotate(text, false, QString("linuxbox"), osTable)).isEmpty());
    EXPECT_TRUE(readableLinked(Links::annotate(text, true, std::nullopt, osTable)).isEmpty());
    // Without a registry only the home server is known (as Linux).
    EXPECT_EQ(readableLinked(Links::annotate(ReadableText("/root/x"), true, QString("server"))).size(), 1);

    // Paths with query characters survive the round trip through the link.
    const QString odd = QStringLiteral("/root/a&b=c#d+e%f");
    // In a URL, # starts a fragment and % starts an escape, so the path must be encoded on the way
    // in and decoded on the way out.
    EXPECT_EQ(Links::filePath(Links::fileURL(odd)), odd);
    EXPECT_EQ(Links::fileURL("/root/x").scheme(), "tolvane-file");
    EXPECT_EQ(Links::fileURL("/root/x").host(), "open");
}

// Ranges applied in one pass give what one `update` per range gives, over
// text that already carries runs of its own (styles, markup links).
TEST(ReadableLinks, RangesInOnePassMatchOneUpdateAtATime)
{
    // A fixed seed gives the same 300 cases on each run. Plain remainders are used because the
    // standard's distributions may differ between libraries.
    std::mt19937 random(51);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        ReadableText text;
        const int pieces = 1 + int(random() % 8);
        for (int p = 0; p < pieces; ++p) {
            ReadableText::Attributes a;
            // Style and link are drawn separately, so the ranges below meet plain, styled and
            // linked pieces, and pieces that are both.
            if (random() % 3 == 0) a.intent = ReadableText::Code;
            if (random() % 4 == 0) a.link = QUrl(QStringLiteral("https://m.example/%1").arg(p));
            text.append(QString(1 + int(random() % 9), QChar(u'a' + p)), a);
        }
        const qsizetype n = text.text().size();
        // Sorted ranges that do not overlap, some empty, some past the end.
        QList<ReadableText::Range> ranges;
        // The step after a range is at least one, so ranges neither overlap nor touch: start 2
        // with length 3 moves to 5, and the next start is 6 to 9.
        for (qsizetype at = qsizetype(random() % 3); at <= n + 2; at += 1 + qsizetype(random() % 4)) {
            const qsizetype length = qsizetype(random() % 5);
            ranges.append(ReadableText::Range{at, length});
            at += length;
        }
        ReadableText oneByOne = text;
        for (qsizetype i = 0; i < ranges.size(); ++i)
            oneByOne.update(ranges[i].start, ranges[i].length, [i](ReadableText::Attributes& a) {
                a.link = QUrl(QStringLiteral("https://r.example/%1").arg(i));
                // Adding the bit keeps a Code style the piece already had, whereas the assignment
                // above replaces its link.
                a.intent |= ReadableText::Strikethrough;
            });
        ReadableText onePass = text;
        // The index counts positions in the list, empty ranges included; skipping those in the
        // count would give later ranges the wrong URL.
        onePass.updateRanges(ranges, [](qsizetype i, ReadableText::Attributes& a) {
            a.link = QUrl(QStringLiteral("https://r.example/%1").arg(i));
            a.intent |= ReadableText::Strikethrough;
        });
        EXPECT_EQ(onePass, oneByOne);
    }
    // Overlapping ranges: the earlier keeps what they share.
    ReadableText t(QStringLiteral("0123456789"));
    // The first range covers 0 to 5 and the second 4 to 7. Characters 4 and 5 stay with the first,
    // the second gets 6 and 7, and 8 and 9 keep no attributes.
    t.updateRanges({{0, 6}, {4, 4}}, [](qsizetype i, ReadableText::Attributes& a) { a.intent = i == 0 ? 1u : 2u; });
    EXPECT_EQ(t.runs(), (QList<ReadableText::Run>{{0, 6, {std::nullopt, 1u}}, {6, 2, {std::nullopt, 2u}}, {8, 2, {}}}));
}

// A message with thousands of web addresses links them all in about the time
// it takes to find them: the links go on in one pass, not one walk of the
// whole text per address (which took seconds for a few thousand).
TEST(ReadableLinks, ManyAddressesLinkInAboutTheTimeOfFindingThem)
{
    // This builds 88,890 characters, enough for a walk of the whole text per address to stand out.
    QString text;
    for (int i = 0; i < 3000; ++i) text += QStringLiteral("see https://ex.com/p/%1 and ").arg(i);
    // The middle of three runs is taken, so a single run slowed by other work on the machine does
    // not decide the result.
    const auto median = [](auto work) {
        std::vector<qint64> times;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            work();
            times.push_back(timer.nsecsElapsed());
        }
        std::sort(times.begin(), times.end());
        return double(times[1]);
    };
    qsizetype found = 0;
    const double finding = median([&] { found = Links::detectWebAddresses(text).size(); });
    qsizetype links = 0;
    const double linking = median([&] { links = Links::annotate(ReadableText(text), false, std::nullopt).links().size(); });
    EXPECT_EQ(found, 3000);
    EXPECT_EQ(links, 3000);
    // The limit is a ratio, so a slow machine slows both sides: if finding takes 2 ms, linking
    // must stay below 8 ms.
    EXPECT_LT(linking, 4 * finding) << "finding " << finding / 1e6 << " ms, linking " << linking / 1e6 << " ms";
}

// Ten events give seven turns. The blank thinking event, the delivered receipt and the Not_Sent
// receipt produce none.
TEST(TranscriptDocument, TurnsFromEvents)
{
    auto failed = receiptEvent("r1", "FAILED");
    failed.receipt.mutate().error = "pane gone";
    auto routine = receiptEvent("r2", "delivered");
    auto notSent = receiptEvent("r3", "Not_Sent");
    const QList<SessionConversationEvent> events{
        owner("m", "hello", QString("1700000000")), thinking("t", "  "), thinking("t2", "pondering"), tool("u", "$ ls"),
        output("o", "answer"), make("p", "assistant.output", "pane", "screen"), failed, routine, notSent,
        make("e", "error", "protocol", "boom")};
    const auto turns = ConversationTranscriptDocument::turns(events, "Codex", std::nullopt);
    QStringList shape;
    // Folding each turn into one string checks order, omissions and labels in a single comparison.
    for (const auto& t : turns) shape << t.id + ":" + t.title + ":" + t.symbol;
    EXPECT_EQ(shape, (QStringList{"m:You:person", "t2:Thinking:brain", "u:Tool activity:wrench.and.screwdriver",
                                  "o:Codex:sparkles", "p:Observed terminal output:terminal",
                                  "r1:Not delivered:checkmark.seal", "e:Session error:checkmark.seal"}));
    // The time string is read as seconds since the epoch. The indexes here follow the list above,
    // so 1 is t2, 2 is u and 5 is r1.
    EXPECT_EQ(turns[0].time->toSecsSinceEpoch(), 1700000000);
    EXPECT_TRUE(turns[1].isCollapsedByDefault());
    EXPECT_TRUE(turns[2].isMonospaced());
    EXPECT_EQ(turns[5].content, "pane gone");
    // Seven turns go in but the subtitle says 2, so not every turn counts. The owner's message
    // alone counts as one.
    EXPECT_EQ(ConversationTranscriptDocument::subtitle("T", "Codex", turns), "T · Codex · 2 turns");
    EXPECT_EQ(ConversationTranscriptDocument::subtitle("T", "Codex", turns.mid(0, 1)), "T · Codex · 1 turn");
    EXPECT_EQ(ConversationTranscriptDocument::subtitle("T", "Codex", {}), "T · Codex · 0 turns");
    EXPECT_EQ(ConversationTranscriptDocument::summary("  a\n\n b   c "), "a b c");
    // The summary is cut at 140 characters with no ellipsis added.
    EXPECT_EQ(ConversationTranscriptDocument::summary(QString(300, QLatin1Char('z'))), QString(140, QLatin1Char('z')));
}

TEST(TranscriptDocument, TurnsFromBubbles)
{
    const QList<ChatStoreBubble> bubbles{{QUuid::createUuid(), ChatStoreBubble::Role::user, "hi", QDateTime::currentDateTimeUtc()},
                                         {QUuid::createUuid(), ChatStoreBubble::Role::assistant, "yo", std::nullopt},
                                         {QUuid::createUuid(), ChatStoreBubble::Role::failure, "bad", std::nullopt}};
    const auto turns = ConversationTranscriptDocument::turns(bubbles, "Codex", QString("Vesk"));
    ASSERT_EQ(turns.size(), 3);
    EXPECT_EQ(turns[0].title, "Vesk");
    // The first bubble carries a date, yet its turn has no time.
    EXPECT_FALSE(turns[0].time);
    EXPECT_EQ(turns[1].symbol, "sparkles");
    EXPECT_EQ(turns[2].title, "Tolvane error");
    EXPECT_EQ(turns[2].symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(turns[2].kind, ConversationTranscriptTurn::Kind::status);
    // QUuid adds braces by default, so an id compared with this one must be written without them.
    EXPECT_EQ(turns[0].id, bubbles[0].id.toString(QUuid::WithoutBraces));
}
