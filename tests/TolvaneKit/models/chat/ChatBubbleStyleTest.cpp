/*
 * Checks how chat text turns into style and link runs, how finished bubbles are cached, and how
 * tall the chat editor may grow. The parsing tests flatten runs into short strings, so one
 * comparison covers their text and order. The bubble test builds text through ChatBubbleStyle and
 * then asks ChatRenderCache for the expected key, so it needs that shared cache empty at the
 * start. The height test works on plain numbers and shares no state with the rest.
 */
#include "TolvaneKit/models/chat/ChatBubbleStyle.h"
#include "TolvaneKit/models/chat/ChatEditorHeightCap.h"
#include "TolvaneKit/models/chat/ChatRenderCache.h"
#include "TolvaneKit/models/chat/InlineMarkdown.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tolvane;

namespace {

// Joins the runs that share at least one bit with intent, each closed by a bar. No match gives an
// empty string.
QString styled(const ReadableText& t, unsigned intent)
{
    QString out;
    for (const auto& run : t.runs())
        if (run.attributes.intent & intent) out += t.text().mid(run.start, run.length) + QLatin1Char('|');
    return out;
}

// Writes each link as text>address|, so a wrong range and a wrong target both show in one
// comparison.
QString linked(const ReadableText& t)
{
    QString out;
    for (const auto& run : t.links())
        out += t.text().mid(run.start, run.length) + QLatin1Char('>') + run.attributes.link->toString() + QLatin1Char('|');
    return out;
}

} // namespace

TEST(InlineMarkdown, RunsForInlineMarkup)
{
    const ReadableText t = InlineMarkdown::parse(
        QStringLiteral("*em* **strong** `code` ~~gone~~ [link](https://ex.com/x) <b>raw</b> a\\*b"));
    EXPECT_EQ(t.text(), QStringLiteral("em strong code gone link <b>raw</b> a*b"));
    EXPECT_EQ(styled(t, ReadableText::Emphasized), QStringLiteral("em|"));
    EXPECT_EQ(styled(t, ReadableText::StronglyEmphasized), QStringLiteral("strong|"));
    EXPECT_EQ(styled(t, ReadableText::Code), QStringLiteral("code|"));
    EXPECT_EQ(styled(t, ReadableText::Strikethrough), QStringLiteral("gone|"));
    EXPECT_EQ(linked(t), QStringLiteral("link>https://ex.com/x|"));

    // Blocks become lines; list items keep a marker; a hard break is a line break.
    EXPECT_EQ(InlineMarkdown::parse(QStringLiteral("# Head\n\npara one\nsame para\n\n- a\n- b\n\n3. c\n4. d\n\nx\\\ny")).text(),
              QStringLiteral("Head\npara one same para\n\u2022 a\n\u2022 b\n3. c\n4. d\nx\ny"));
    EXPECT_EQ(InlineMarkdown::parse(QString()).text(), QString());
}

TEST(MarkdownContent, WebAddressesOnlyNoFilePaths)
{
    const ReadableText t = SessionConversationDisplay::markdownContent(
        QStringLiteral("see https://ex.com/a and [f](file:///etc/x) /root/notes.txt"));
    // A single entry means that neither the file: link nor the bare path became a link.
    EXPECT_EQ(linked(t), QStringLiteral("https://ex.com/a>https://ex.com/a|"));
}

TEST(ChatBubbleStyle, RichTextKeysOutlineAndMachine)
{
    // richCount below is compared with an exact number, so entries left by other tests would break
    // it.
    ChatRenderCache::clear();
    auto os = [](const QString& machine) { return machine == u"box" ? QStringLiteral("linux") : QStringLiteral("unknown"); };
    const QString text = QStringLiteral("open [docs](https://ex.com/d) or /root/file.txt");
    const ReadableText plain = ChatBubbleStyle::richText(text, false, true, QStringLiteral("box"), os);
    const ReadableText outlined = ChatBubbleStyle::richText(text, true, true, QStringLiteral("box"), os);
    // Text and machine are the same, but the outline flag is part of the key, hence two entries.
    EXPECT_EQ(ChatRenderCache::richCount(), 2);
    EXPECT_EQ(styled(plain, ReadableText::OutlineLink), QString());
    EXPECT_EQ(styled(outlined, ReadableText::OutlineLink), QStringLiteral("docs|/root/file.txt|"));
    // The key holds the system that os returns for box, not the machine name.
    EXPECT_TRUE(ChatRenderCache::cachedRichText(
        ChatRenderCache::bubbleKey(text, true, true, QStringLiteral("linux"))));
    // The file path is linked only when allowed for a machine of that system.
    EXPECT_TRUE(linked(plain).contains(QStringLiteral("tolvane-file")));
    const ReadableText noPaths = ChatBubbleStyle::richText(text, false, false, QStringLiteral("box"), os);
    EXPECT_FALSE(linked(noPaths).contains(QStringLiteral("tolvane-file")));
    // With paths off, the key carries no system even though box was passed in.
    EXPECT_TRUE(ChatRenderCache::cachedRichText(ChatRenderCache::bubbleKey(text, false, false, std::nullopt)));
    EXPECT_EQ(ChatBubbleStyle::machineWord(true, std::nullopt, os), QString());
    EXPECT_EQ(ChatBubbleStyle::machineWord(false, QStringLiteral("box"), os), QString());

    const ReadableText code = ChatBubbleStyle::codeText(QStringLiteral("**not bold** `x` https://ex.com"), false,
                                                        std::nullopt, os);
    EXPECT_EQ(code.text(), QStringLiteral("**not bold** `x` https://ex.com"));
    EXPECT_EQ(linked(code), QStringLiteral("https://ex.com>https://ex.com|"));
    EXPECT_TRUE(ChatRenderCache::cachedRichText(
        ChatRenderCache::codeKey(QStringLiteral("**not bold** `x` https://ex.com"), false, std::nullopt)));
    ChatRenderCache::clear();
}

TEST(ChatEditorHeightCap, CapsAndStrips)
{
    namespace C = ChatEditorHeightCap;
    // At 17 a line plus 16, the cap is 8 lines: 8 * 17 + 16 = 152. With 120 available it is 3
    // lines, 67, and small heights stop at 2 lines, 50. Zero or negative heights give the full
    // 152.
    const QList<std::pair<double, double>> caps{{300, 152}, {120, 67}, {60, 50}, {0, 152}, {-5, 152}, {10, 50}};
    for (const auto& [available, expected] : caps) EXPECT_DOUBLE_EQ(C::maxHeight(17, 16, available), expected) << available;
    EXPECT_DOUBLE_EQ(C::maxHeight(0, 16, 300), 16);
    // A negative line height is not clamped: 8 * -2 + 0 = -16.
    EXPECT_DOUBLE_EQ(C::maxHeight(-2, 0, 300), -16);
    EXPECT_DOUBLE_EQ(C::maxHeight(17, 16, std::numeric_limits<double>::quiet_NaN()), 152);
    // 160 is the last height that counts as tight; zero and NaN do not count.
    EXPECT_TRUE(C::wantsTightStrip(160));
    EXPECT_FALSE(C::wantsTightStrip(160.5));
    EXPECT_FALSE(C::wantsTightStrip(0));
    EXPECT_FALSE(C::wantsTightStrip(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_DOUBLE_EQ(C::keyboardFallback(800, 600), 300);
    EXPECT_DOUBLE_EQ(C::keyboardFallback(800, 800), 0);
    EXPECT_DOUBLE_EQ(C::keyboardFallback(0, 100), 0);
    // 500 - 100 + 40 = 440. A third argument of 0 gives 0, and 50 - 200 + 40 = -110 is raised to
    // 0.
    EXPECT_DOUBLE_EQ(C::editorAvailable(500, 100, 40), 440);
    EXPECT_DOUBLE_EQ(C::editorAvailable(500, 100, 0), 0);
    EXPECT_DOUBLE_EQ(C::editorAvailable(50, 200, 40), 0);
    EXPECT_DOUBLE_EQ(C::combineHeights(80, 120), 120);
    EXPECT_DOUBLE_EQ(C::combineHeights(120, 80), 120);
}
