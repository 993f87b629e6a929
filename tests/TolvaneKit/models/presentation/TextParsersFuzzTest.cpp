// Every message-text parser against random and hostile input: no crash, the
// limits hold, the time stays linear in the input, and parses on several
// threads at once agree with one thread.
#include "TolvaneKit/models/chat/ChatBubbleStyle.h"
#include "TolvaneKit/models/chat/ChatMessageLinks.h"
#include "TolvaneKit/models/chat/ChatRenderCache.h"
#include "TolvaneKit/models/chat/InlineMarkdown.h"
#include "TolvaneKit/models/chat/MessageCopyFormats.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionHtmlBlocks.h"
#include "TolvaneKit/models/presentation/SessionHtmlReply.h"
#include "TolvaneKit/models/presentation/SessionHtmlTree.h"

#include <gtest/gtest.h>

#include <ctime>


#include <algorithm>
#include <functional>
#include <random>
#include <thread>

using namespace tolvane;
namespace D = SessionConversationDisplay;

namespace {

// Builds at least `length` UTF-16 units and can run past that, because whole pieces are appended.
// It advances the caller's generator, so the order of calls decides which texts a seed gives.
QString randomText(std::mt19937& rng, qsizetype length)
{
    static const QString alphabet = QStringLiteral("ab \n\t<>/!-=\"'&;#*_`[]()|:.\\~+1>p\u00e9\u2028\U0001F600");
    QString out;
    out.reserve(length);
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
    static const QStringList words{"<p>", "</p>", "<div>", "<!--", "-->", "<script>", "</script>", "&amp;", "&#x41;",
                                   "| a | b |", "|---|---|", "```", "> ", "# ", "- ", "1. ", "[x](https://e.io/?t=1)",
                                   "**", "<a href=\"", "<li>", "\n\n"};
    std::uniform_int_distribution<int> pickWord(0, int(words.size()) - 1);
    while (out.size() < length) {
        // About one step in four adds a whole marker such as "<!--" or a table row, which single
        // random characters would seldom spell out.
        if (rng() % 4 == 0) out += words[pickWord(rng)];
        else {
            const QChar c = alphabet[pick(rng)];
            // The emoji takes two units in the alphabet. Picking its first unit appends both, and
            // picking its second appends nothing and the loop draws again, so the text never holds
            // half a pair.
            if (c.isHighSurrogate()) out += QStringView(alphabet).mid(alphabet.indexOf(c), 2);
            else if (!c.isLowSurrogate()) out += c;
        }
    }
    return out;
}

// Runs every parser once over the text.
void parseAll(const QString& text)
{
    (void)D::parseMarkdownBlocks(text);
    // When split finds a reply, its prefix and HTML go to the block builder as separate arguments.
    // Otherwise the whole text goes in as HTML with no prefix.
    const auto split = SessionHtmlReply::split(text);
    (void)SessionHtmlReply::balanced(text);
    (void)SessionHtmlTree::parse(text);
    (void)SessionHtmlBlocks::blocks(split ? split->prefix : std::nullopt, split ? split->html : text);
    (void)InlineMarkdown::parse(text);
    (void)ChatMessageLinks::collect(text);
}

/// The least processor time this thread spent on `work` over three runs:
/// time other programs hold the processor does not count, so a loaded
/// machine does not make a linear scan look quadratic.
double bestSeconds(const std::function<void()>& work)
{
    // This clock counts the calling thread only, so work that a parser handed to another thread
    // would not be measured.
    const auto cpuNow = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    };
    // Disturbances add time and do not take it away, so the least of the three runs is closest to
    // the real cost. The start value only has to be above any real run.
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const double start = cpuNow();
        work();
        best = std::min(best, cpuNow() - start);
    }
    return best;
}

// The small input grows until one run takes a few milliseconds (so timer and
// load noise stay small against it), then an input eight times larger must
// cost far less than the 64 times a quadratic scan would.
void expectLinear(const std::string& name, const std::function<QString(int)>& make,
                  const std::function<void(const QString&)>& run)
{
    // `make` must grow in proportion to k, or the ratio below means nothing. Texts are built
    // outside the timed calls, so only the parser is measured.
    int k = 1;
    QString small = make(k);
    double a = bestSeconds([&] { run(small); });
    // Doubling stops at 4 ms or at k = 256, which also bounds the large input at make(2048).
    while (a < 0.004 && k < 256) {
        k *= 2;
        small = make(k);
        a = bestSeconds([&] { run(small); });
    }
    const QString large = make(8 * k);
    const double b = bestSeconds([&] { run(large); });
    // Linear work gives a ratio near 8 and quadratic work one near 64. With a = 0.004 s, b must
    // stay under 0.112 s.
    EXPECT_LT(b / a, 28.0) << name << ": " << a << " s then " << b << " s";
}

// Reserves the full size once, so that building the very large inputs does not keep reallocating.
// Zero times gives an empty text.
QString repeated(const QString& piece, int times)
{
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

} // namespace

TEST(TextParsersFuzz, RandomTextNeverBreaksALimit)
{
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 rng(20261217);
    for (int round = 0; round < 200; ++round) {
        // The remainder is 0 to 599, so the requested length is 1 to 600 and never zero.
        const QString text = randomText(rng, 1 + qsizetype(rng() % 600));
        parseAll(text);
        const auto blocks = SessionHtmlBlocks::blocks(std::nullopt, text);
        for (const auto& b : blocks) {
            EXPECT_GE(b.depth, 0);
            EXPECT_LE(b.depth, SessionHtmlTree::maxOpenElements + 1);
            if (b.kind == SessionMarkdownBlock::Kind::numbered) {
                EXPECT_GE(b.value, 0);
                EXPECT_LE(b.value, 1'000'000 + 64 * 1024);
            }
        }
        (void)MessageCopyFormats::html(text);
        (void)MessageCopyFormats::plain(text);
    }
    // The caches outlive this test, so they are emptied before other tests run.
    ChatRenderCache::clear();
    ChatMessageLinks::clearCache();
}

// Each row pairs a text that grows with k with the parsers it is meant to strain. A new row needs
// a text whose length is proportional to k.
TEST(TextParsersFuzz, HostileInputsStayLinear)
{
    using Run = std::function<void(const QString&)>;
    const Run blocks = [](const QString& t) { (void)D::parseMarkdownBlocks(t); };
    const Run tree = [](const QString& t) { (void)SessionHtmlTree::parse(t); };
    const Run balanced = [](const QString& t) { (void)SessionHtmlReply::balanced(t); };
    const Run inlineRuns = [](const QString& t) { (void)InlineMarkdown::parse(t); };
    const Run links = [](const QString& t) {
        // Without this, the second and third timed runs could be answered from the cache, and the
        // least time would be that of a lookup instead of a scan.
        ChatMessageLinks::clearCache();
        (void)ChatMessageLinks::collect(t);
    };
    const QString line = QStringLiteral("a|b *c* _d_ `e` [f](https://g.io/h) <i>j</i> &amp; \\| ");
    struct Input {
        const char* name;
        std::function<QString(int)> make;
        QList<std::pair<const char*, Run>> parsers;
    };
    const QList<Input> inputs{
        {"one long line", [&](int k) { return repeated(line, 50 * k); },
         {{"blocks", blocks}, {"tree", tree}, {"inline", inlineRuns}, {"links", links}}},
        {"unclosed comments", [](int k) { return QStringLiteral("<p>") + repeated(QStringLiteral("<!--"), 1'000 * k); },
         {{"tree", tree}, {"balanced", balanced}, {"inline", inlineRuns}}},
        {"open divs", [](int k) { return repeated(QStringLiteral("<div>"), 1'000 * k); }, {{"tree", tree}, {"balanced", balanced}}},
        {"open quotes in tags", [](int k) { return repeated(QStringLiteral("<a x=\"<b y='"), 500 * k) + "\"'<"; },
         {{"tree", tree}, {"balanced", balanced}}},
        {"brackets", [](int k) { return repeated(QStringLiteral("[["), 2'000 * k) + "]("; }, {{"inline", inlineRuns}}},
        {"stars", [](int k) { return repeated(QStringLiteral("*a"), 500 * k); }, {{"inline", inlineRuns}}},
        {"quote markers", [](int k) { return repeated(QStringLiteral("> > > > > >\n"), 200 * k); }, {{"blocks", blocks}}},
        {"table lines",
         [](int k) { return QStringLiteral("| a | b |\n|---|---|\n") + repeated(QStringLiteral("| 1 | 2 |\n"), 200 * k); },
         {{"blocks", blocks}}},
    };
    // The joined name, such as "stars / inline", tells which pair failed.
    for (const Input& input : inputs)
        for (const auto& [parser, run] : input.parsers)
            expectLinear(std::string(input.name) + " / " + parser, input.make, run);
    ChatMessageLinks::clearCache();
}

TEST(TextParsersFuzz, LimitsHoldOnDeepAndLargeInput)
{
    // 1 MB on one line: one paragraph, nothing lost.
    const QString mb = repeated(QStringLiteral("word "), 200'000).trimmed();
    // 200,000 pieces of five characters, less the trailing space, make 999,999 characters that
    // must come back whole.
    const auto blocks = D::parseMarkdownBlocks(mb);
    // An ASSERT, because the next line reads blocks[0] and must not run on an empty list.
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].content, mb);
    EXPECT_EQ(InlineMarkdown::parse(mb).text(), mb);
    (void)SessionHtmlTree::parse(mb);
    (void)SessionHtmlReply::split(mb);
    EXPECT_TRUE(ChatMessageLinks::collect(mb).isEmpty());

    // Deep nesting: 64 open elements at most; blocks never deeper than that.
    const QString deep = repeated(QStringLiteral("<ul><li>x"), 5'000);
    // The 5,000 repeats open 10,000 elements and close none.
    const auto html = SessionHtmlBlocks::blocks(std::nullopt, deep);
    int maxDepth = 0;
    for (const auto& b : html) maxDepth = std::max(maxDepth, b.depth);
    EXPECT_LE(maxDepth, SessionHtmlTree::maxOpenElements);
    // An empty result would leave maxDepth at 0 and pass the check above without testing anything.
    EXPECT_FALSE(html.isEmpty());

    // 100,000 unclosed comments: the tree keeps the text before them; the
    // balance scan finishes and says no.
    const QString comments = QStringLiteral("<p>kept</p>") + repeated(QStringLiteral("<!--"), 100'000);
    // The one root is the closed paragraph; the comments after it add no node.
    EXPECT_EQ(SessionHtmlTree::parse(comments).size(), 1);
    parseAll(comments);
    // The paragraph closes before the comments begin, so the text still counts as balanced. In the
    // next check a div is left open before the same comments, and the answer turns to no.
    EXPECT_TRUE(SessionHtmlReply::balanced(comments));
    EXPECT_FALSE(SessionHtmlReply::balanced(QStringLiteral("<div>") + repeated(QStringLiteral("<!--"), 100'000)));

    // Quotes nest four deep at most.
    const auto quotes = D::parseMarkdownBlocks(repeated(QStringLiteral(">"), 10'000) + QStringLiteral(" x"));
    // Follows the first child from quote to quote and counts the levels. With no blocks the count
    // stays 0 and the comparison fails without reading a missing element.
    int quoteDepth = 0;
    for (const SessionMarkdownBlock* b = quotes.isEmpty() ? nullptr : &quotes[0];
         b && b->kind == SessionMarkdownBlock::Kind::quote; b = b->children.isEmpty() ? nullptr : &b->children[0])
        ++quoteDepth;
    // Equality, not an upper bound: 10,000 markers must reach the limit as well as stop there.
    EXPECT_EQ(quoteDepth, D::maxQuoteDepth);
    ChatMessageLinks::clearCache();
}

TEST(TextParsersFuzz, FourThreadsAgreeWithOne)
{
    std::mt19937 rng(7);
    QStringList texts;
    for (int i = 0; i < 60; ++i) texts << randomText(rng, 300 + qsizetype(rng() % 300));
    texts << SessionHtmlReplyFixture::message() << QStringLiteral("~~struck~~ and **bold** [l](https://x.io/~a)");
    // Starts from empty caches, so the reference results do not come from entries left by earlier
    // tests.
    ChatRenderCache::clear();
    ChatMessageLinks::clearCache();

    // The three lists run parallel to texts: entry i of each belongs to texts[i]. They are
    // complete before the threads start, and the workers only compare against them.
    QList<QList<SessionMarkdownBlock>> blocks;
    QList<QList<ChatMessageLink>> links;
    QList<ReadableText> rich;
    for (const QString& t : texts) {
        blocks << D::parseMarkdownBlocks(t);
        links << ChatMessageLinks::collect(t);
        rich << InlineMarkdown::parse(t);
    }
    // Emptied again so that the workers begin cold and have to fill the caches at the same time.
    ChatRenderCache::clear();
    ChatMessageLinks::clearCache();

    std::atomic<int> mismatches{0};
    // Captures the locals by reference, so every thread must be joined before this test returns.
    auto worker = [&](int offset) {
        for (int round = 0; round < 3; ++round) {
            for (qsizetype k = 0; k < texts.size(); ++k) {
                // The threads begin at texts 0, 7, 14 and 21 and wrap around, so they are mostly
                // busy with different texts while still sharing all of them.
                const qsizetype i = (k + offset * 7) % texts.size();
                // The flag is true in rounds 0 and 2 and false in round 1. The two calls are
                // compared with each other, not with the reference list.
                if (!sameBlocks(D::markdownBlocks(texts[i], round % 2 == 0), D::markdownBlocks(texts[i], round % 2 == 0)))
                    ++mismatches;
                if (!sameBlocks(D::parseMarkdownBlocks(texts[i]), blocks[i])) ++mismatches;
                if (ChatMessageLinks::collect(texts[i]) != links[i]) ++mismatches;
                if (!(InlineMarkdown::parse(texts[i]) == rich[i])) ++mismatches;
            }
            // One thread empties the link cache after each of its rounds, while the others may be
            // in the middle of collecting.
            if (offset == 0) ChatMessageLinks::clearCache();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(worker, t);
    // The count is final only after all four have joined.
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    ChatRenderCache::clear();
    ChatMessageLinks::clearCache();
}
