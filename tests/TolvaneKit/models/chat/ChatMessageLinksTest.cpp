/*
 * Checks which links are collected from a chat message, how they are labelled, and when the cache
 * of results is emptied. The table test compares whole lists, so order, copy text, label and
 * address must all match. An entry without an address can be copied but carries nothing to open.
 * The cache is static state, so its test clears it before counting and again at the end.
 */
#include "TolvaneKit/models/chat/ChatMessageLinks.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Used only in the failure message; a dash stands for a missing address.
std::string describe(const QList<ChatMessageLink>& links)
{
    std::string out;
    for (const auto& l : links)
        out += "{" + l.copyText.toStdString() + " | " + l.label.toStdString() + " | " +
               (l.url ? l.url->toString().toStdString() : std::string("-")) + "}";
    return out;
}

// The copy text doubles as the address, so this fits only links whose copied text is the full URL.
ChatMessageLink open(const char* copy, const char* label)
{
    return {QString::fromUtf8(copy), QString::fromUtf8(label), QUrl(QString::fromUtf8(copy))};
}

ChatMessageLink closed(const char* copy, const char* label)
{
    return {QString::fromUtf8(copy), QString::fromUtf8(label), std::nullopt};
}

} // namespace

TEST(ChatMessageLinks, CollectTable)
{
    struct Case {
        const char* text;
        QList<ChatMessageLink> links;
    };
    // A repeated address keeps its first entry and label. A query key such as TOKEN, in either
    // case, or a user and password leaves a labelled link without its address, and a bare https
    // address with such a key is dropped. The same word in the fragment changes nothing.
    const QList<Case> cases{
        {"See [the build page](https://ex.com/builds/42?tab=log) now",
         {open("https://ex.com/builds/42?tab=log", "the build page")}},
        {"[https://ex.com/a?q=1](https://ex.com/a?q=1) and https://other.io/ and https://x.dev/p/q?z=2",
         {open("https://ex.com/a?q=1", "ex.com/a"), open("https://other.io/", "other.io"),
          open("https://x.dev/p/q?z=2", "x.dev/p/q")}},
        {"[**bold** words](https://ex.com/b)", {open("https://ex.com/b", "bold words")}},
        {"https://ex.com/dup then [again](https://ex.com/dup)", {open("https://ex.com/dup", "ex.com/dup")}},
        {"[see https://inner.io/x](https://outer.io/)", {open("https://outer.io/", "see https://inner.io/x")}},
        {"[dropped https://inner.io/x](javascript:alert(1))", {}},
        {"[log in](https://ex.com/cb?TOKEN=1)", {closed("log in", "log in")}},
        {"[here](https://u:p@ex.com/x)", {closed("here", "here")}},
        {"https://ex.com/cb?Access_Token=abc", {}},
        {"ex.com/cb?key=1", {closed("ex.com/cb?key=1", "ex.com/cb?key=1")}},
        {"[t](file:///x/y.txt) [m](mailto:me@ex.com) [j](javascript:alert(1)) me@ex.com",
         {closed("/x/y.txt", "t"), open("mailto:me@ex.com", "m")}},
        {"[sig](https://ex.com/?x=1#token=2)", {open("https://ex.com/?x=1#token=2", "sig")}},
        {"no links here", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const auto got = ChatMessageLinks::collect(QString::fromUtf8(c.text));
        EXPECT_EQ(got, c.links) << c.text << " gave " << describe(got);
    }
}

TEST(ChatMessageLinks, Labels)
{
    const QString forty(40, QLatin1Char('a'));
    EXPECT_EQ(ChatMessageLinks::label(forty, std::nullopt), forty);
    // 41 characters are one too many: 39 are kept and the ellipsis makes 40.
    EXPECT_EQ(ChatMessageLinks::label(forty + QStringLiteral("b"), std::nullopt), QString(39, QLatin1Char('a')) + QChar(0x2026));
    EXPECT_EQ(ChatMessageLinks::label(QStringLiteral(" two\nlines "), std::nullopt), QStringLiteral("two lines"));
    EXPECT_EQ(ChatMessageLinks::label(QString(), QUrl(QStringLiteral("https://ex.com/"))), QStringLiteral("ex.com"));
    // Text that is itself an address is shortened like one, whatever its case: scheme, query and
    // fragment go.
    EXPECT_EQ(ChatMessageLinks::label(QStringLiteral("HTTPS://EX.COM/a"), QUrl(QStringLiteral("https://ex.com/a?q#f"))),
              QStringLiteral("ex.com/a"));
    // Emoji count as one character each.
    const QString flags = QString(41, QLatin1Char('x')).replace(0, 1, QStringLiteral("\U0001F1EB\U0001F1F7"));
    // The flag is one character but 4 UTF-16 units. Of the 41 characters 39 stay, the flag and 38
    // x, then comes the ellipsis: 43 units.
    EXPECT_EQ(ChatMessageLinks::label(flags, std::nullopt).size(), 4 + 38 + 1);
}

TEST(ChatMessageLinks, CacheSkipsLinklessTextsAndEmptiesWhole)
{
    ChatMessageLinks::clearCache();
    ChatMessageLinks::collect(QStringLiteral("nothing link like"));
    EXPECT_EQ(ChatMessageLinks::cacheCount(), 0);
    for (int i = 0; i < ChatMessageLinks::cacheCountLimit; ++i)
        ChatMessageLinks::collect(QStringLiteral("https://ex.com/%1").arg(i));
    EXPECT_EQ(ChatMessageLinks::cacheCount(), ChatMessageLinks::cacheCountLimit);
    // A text already in the cache must not count as new, or the full cache would be emptied here.
    const auto again = ChatMessageLinks::collect(QStringLiteral("https://ex.com/7"));
    EXPECT_EQ(again, QList<ChatMessageLink>({open("https://ex.com/7", "ex.com/7")}));
    EXPECT_EQ(ChatMessageLinks::cacheCount(), ChatMessageLinks::cacheCountLimit);
    // One text past the limit drops all earlier entries and then stores itself, hence 1.
    ChatMessageLinks::collect(QStringLiteral("https://ex.com/new"));
    EXPECT_EQ(ChatMessageLinks::cacheCount(), 1);

    // The byte budget empties it the same way: two texts of 3 MB (UTF-16)
    // fit in 8 MB, the third does not.
    ChatMessageLinks::clearCache();
    const QString big(1536 * 1024, QLatin1Char('/'));
    // The digit at the end keeps the keys apart; equal texts would share one entry.
    ChatMessageLinks::collect(big + QStringLiteral("1"));
    ChatMessageLinks::collect(big + QStringLiteral("2"));
    EXPECT_EQ(ChatMessageLinks::cacheCount(), 2);
    ChatMessageLinks::collect(big + QStringLiteral("3"));
    EXPECT_EQ(ChatMessageLinks::cacheCount(), 1);
    ChatMessageLinks::clearCache();
}
