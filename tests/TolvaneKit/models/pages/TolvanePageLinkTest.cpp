// Page links found in text, page records and their lines, and where every
// kind of link opens.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/pages/TolvaneLinkRoute.h"
#include "TolvaneKit/models/pages/TolvanePage.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

#include <random>

using namespace tolvane;

namespace tolvane {
// GoogleTest finds PrintTo through the namespace of the argument's type, so it has to stand in
// tolvane and not in the unnamed namespace below. Without it a failed comparison would print the
// link as raw bytes.
void PrintTo(const TolvanePageLink& link, std::ostream* os)
{
    *os << qPrintable(link.pageId) << " " << qPrintable(link.linkText.value_or(QStringLiteral("(no text)")));
}
} // namespace tolvane

namespace {

// Exactly 22 characters. The near-miss cases are cut from this id or add to it, so its length must
// stay.
const QString kPageId = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV");
// Also 22 characters, with lower case, digits, "_" and "-", which covers the parts of the id
// alphabet that the first id lacks.
const QString kOtherId = QStringLiteral("abcdefghij_klmnop-1234");

// Pass an empty tail to get an address without the closing slash; leaving the argument out adds
// one.
QString pageAt(const QString& id, const QString& tail = QStringLiteral("/"))
{
    return QStringLiteral("https://pages.tolvane.app/p/") + id + tail;
}

TolvanePageLink linkOf(const QString& id, std::optional<QString> text = std::nullopt)
{
    return TolvanePageLink{id, std::move(text)};
}

// QJsonDocument reports bad text as a null document and does not throw, so a JsonError seen by a
// caller comes from TolvanePage::fromJson.
TolvanePage pageFromText(const char* json)
{
    return TolvanePage::fromJson(QJsonDocument::fromJson(json).object(), QString());
}

} // namespace

TEST(TolvanePageLink, FindsLinksInText)
{
    struct Case {
        const char* name;
        QString text;
        QList<TolvanePageLink> expected;
    };
    const QString p = pageAt(kPageId);
    // Links are listed once per page id, in the order first seen. A bare address that comes first
    // takes its text from a later markdown link, while a text already found is kept over later
    // ones. Blank text, or text that is itself an address, counts as none. An id of 23 characters
    // yields its first 22, but 21 yield nothing. Scheme and host must match exactly, so http,
    // upper-case HTTPS and user info before the host find no link.
    const QList<Case> cases{
        {"markdown inside words", "See [ Plan ](" + p + ") for details", {linkOf(kPageId, "Plan")}},
        {"bare then markdown", p + " and [Plan](" + p + ")", {linkOf(kPageId, "Plan")}},
        {"markdown then bare", "[Plan](" + p + ") and " + p, {linkOf(kPageId, "Plan")}},
        {"two texts keep the first", "[Plan](" + p + ") [Other](" + p + ")", {linkOf(kPageId, "Plan")}},
        {"blank link text", "[   ](" + p + ")", {linkOf(kPageId)}},
        {"link text that is an address", "[https://x](" + p + ")", {linkOf(kPageId)}},
        {"query and fragment are one page", pageAt(kPageId, "/?a=1") + " " + pageAt(kPageId, "#top"), {linkOf(kPageId)}},
        {"first-seen order", pageAt(kOtherId) + " " + p + " " + pageAt(kOtherId, ""), {linkOf(kOtherId), linkOf(kPageId)}},
        {"query inside brackets", "(" + pageAt(kPageId, "/?x=1") + ") tail", {linkOf(kPageId)}},
        {"23 id characters give the first 22", pageAt(kPageId + "W", ""), {linkOf(kPageId)}},
        {"query ends at angle bracket", "<" + pageAt(kPageId, "?q=1") + ">", {linkOf(kPageId)}},
        {"http scheme", "http://pages.tolvane.app/p/" + kPageId + "/", {}},
        {"upper-case scheme", "HTTPS://pages.tolvane.app/p/" + kPageId + "/", {}},
        {"other host", "https://pages.example.com/p/" + kPageId + "/", {}},
        {"21 id characters", pageAt(kPageId.left(21)), {}},
        {"character outside the alphabet", pageAt(kPageId.left(10) + "!" + kPageId.mid(11)), {}},
        {"user info before the host", "https://me@pages.tolvane.app/p/" + kPageId + "/", {}},
        {"no host at all", "just words", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TolvanePageLink::find(c.text), c.expected) << c.name;
}

namespace {

/// Page links read by the find pattern itself, taken globally (what `find`
/// answers, spelled the slow way).
QList<TolvanePageLink> pageLinksByPattern(const QString& text)
{
    // A list and not a map, because the answer has to keep the order in which the pages first
    // appear.
    QList<TolvanePageLink> out;
    const TolvanePageLink::Patterns& p = TolvanePageLink::patterns();
    // globalMatch walks the text from left to right without overlaps, so an address taken into a
    // markdown match is not found again as a bare one.
    for (auto it = p.findRegex.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Group 2 of the find pattern is the whole address; the second pattern cuts the page id
        // out of it. captured returns a copy, so the id does not depend on the match.
        const QString id = p.pageIdRegex.match(m.capturedView(2)).captured(1);
        std::optional<QString> linkText;
        // The start is -1 when group 1 took no part in the match, which is the case of a bare
        // address. An empty text would have a start of 0 or more.
        if (m.capturedStart(1) >= 0) {
            // Only blanks and tabs are stripped. QString::trimmed would also remove line ends and
            // other Unicode spaces and could then disagree with find.
            QString t = m.captured(1);
            while (!t.isEmpty() && (t.front() == u' ' || t.front() == u'\t')) t.remove(0, 1);
            while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\t')) t.chop(1);
            // Text that is blank after stripping, or that starts with an address, leaves linkText
            // unset, so a later link to the same page can still supply one.
            if (!t.isEmpty() && !t.startsWith(u"https://")) linkText = t;
        }
        auto existing = std::find_if(out.begin(), out.end(), [&](const TolvanePageLink& l) { return l.pageId == id; });
        // A repeated page adds no entry. It can only fill in a missing text: a bare address
        // followed by [Plan] ends as one link with "Plan", and a third link named [Other] changes
        // nothing.
        if (existing == out.end()) out.append(TolvanePageLink{id, linkText});
        else if (!existing->linkText && linkText) existing->linkText = linkText;
    }
    return out;
}

} // namespace

TEST(TolvanePageLink, FindAgreesWithThePatternOnMixedText)
{
    // Brackets, line ends, queries and near-miss addresses in every order: the
    // scan must pick the same leftmost "[", the same match ends and the same
    // address lengths as the pattern.
    const QStringList pieces{
        "[", "]", "(", ")", "](", "\n", " ", "\t", "Plan", "<", ">", "?x=1", "#top", "/", "丯",
        pageAt(kPageId), pageAt(kOtherId, ""), pageAt(kPageId, "?q=[a"), pageAt(kOtherId, "/#f)"),
        pageAt(kPageId.left(21)), pageAt(kOtherId + "W", ""), "https://pages.tolvane.app/p/", "https://x/",
        "HTTPS://pages.tolvane.app/p/" + kPageId, "[Plan](", "[ A ](" + pageAt(kOtherId) + ")"};
    // The seed is fixed and the C++ standard defines the output of mt19937, so every run tests the
    // same texts and a failure can be repeated. Taking remainders keeps that true, since the
    // standard distributions may differ between libraries.
    std::mt19937 random(20261218);
    int withLinks = 0;
    for (int round = 0; round < 4000; ++round) {
        QString text;
        // The remainder is 0 to 13, so a text has 1 to 14 pieces and is never empty.
        const int count = 1 + int(random() % 14);
        for (int i = 0; i < count; ++i) text += pieces.at(int(random() % pieces.size()));
        const QList<TolvanePageLink> expected = pageLinksByPattern(text);
        withLinks += expected.isEmpty() ? 0 : 1;
        // ASSERT stops at the first text that differs, which is printed whole, where EXPECT could
        // report thousands.
        ASSERT_EQ(TolvanePageLink::find(text), expected) << qPrintable(text);
    }
    // Without this bound the test would also pass if both sides found nothing at all.
    EXPECT_GT(withLinks, 1000); // the mix really holds links
}

TEST(TolvanePageLink, StandaloneAndPageId)
{
    const QString p = pageAt(kPageId);
    struct Case {
        QString text;
        std::optional<TolvanePageLink> standalone;
    };
    // Standalone means that the trimmed text is one link and nothing else. An angle bracket on
    // either side is tolerated, even without its partner. Any further word or second link gives
    // nothing, and so does an id of 23 characters, although find takes the first 22 of it.
    const QList<Case> cases{
        {"\n\n[Plan](" + p + ")\n\n", linkOf(kPageId, "Plan")},
        {"  " + p + "  ", linkOf(kPageId)},
        {"<" + p + ">", linkOf(kPageId)},
        {"<" + p, linkOf(kPageId)},
        {p + ">", linkOf(kPageId)},
        {pageAt(kPageId, "?t=abc"), linkOf(kPageId)},
        {p + " more", std::nullopt},
        {p + " " + pageAt(kOtherId), std::nullopt},
        {pageAt(kPageId + "W", ""), std::nullopt},
        {"[Plan](" + p + ") extra", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TolvanePageLink::standalone(c.text), c.standalone) << qPrintable(c.text);

    // pageIdFrom reads one address as it stands and strips nothing, so the leading blank further
    // down is enough to fail. A blank inside the fragment is accepted, a line end after the slash
    // is not.
    EXPECT_EQ(TolvanePageLink::pageIdFrom(p), kPageId);
    EXPECT_EQ(TolvanePageLink::pageIdFrom(pageAt(kPageId, "")), kPageId);
    EXPECT_EQ(TolvanePageLink::pageIdFrom(pageAt(kPageId, "#x y")), kPageId);
    EXPECT_FALSE(TolvanePageLink::pageIdFrom(pageAt(kPageId + "W", "")));
    EXPECT_FALSE(TolvanePageLink::pageIdFrom(pageAt(kPageId, "/\nnext")));
    EXPECT_FALSE(TolvanePageLink::pageIdFrom(" " + p));
    // The url is rebuilt from the id alone, in the form with the closing slash, so a query or
    // fragment in the text it was found in is lost.
    EXPECT_EQ(linkOf(kPageId).url(), QUrl(p));
}

TEST(TolvanePageLink, FollowsAConfiguredLoopbackOrigin)
{
    // The origin is shared by the whole process: finding, routing and building links follow it
    // from here until resetOrigin. ASSERT ends the test if it is refused, as the checks below
    // would mean nothing.
    ASSERT_TRUE(TolvanePagesHost::setOrigin(QUrl(QStringLiteral("http://127.0.0.1:18655"))));
    const QString local = QStringLiteral("http://127.0.0.1:18655/p/") + kPageId + "/";
    EXPECT_EQ(TolvanePageLink::find("see " + local), QList<TolvanePageLink>{linkOf(kPageId)});
    // The configured origin replaces the usual one and does not add to it, so links to the usual
    // host are no longer found.
    EXPECT_TRUE(TolvanePageLink::find("see " + pageAt(kPageId)).isEmpty());
    // The same host on the next port is another origin.
    EXPECT_TRUE(TolvanePageLink::find(QStringLiteral("http://127.0.0.1:18656/p/") + kPageId + "/").isEmpty());
    EXPECT_EQ(TolvaneLinkRoute::of(QUrl(local)), TolvaneLinkRoute::page(kPageId));
    EXPECT_EQ(linkOf(kPageId).url(), QUrl(local));
    // Plain http only for loopback hosts.
    EXPECT_FALSE(TolvanePagesHost::setOrigin(QUrl(QStringLiteral("http://pages.example.com"))));
    // An origin is scheme, host and port, so an address with a path is refused even over https.
    EXPECT_FALSE(TolvanePagesHost::setOrigin(QUrl(QStringLiteral("https://pages.example.com/sub"))));
    // The other tests expect the usual host, so the origin has to be put back here. The checks
    // above use EXPECT, which does not return on failure, so this line is still reached when one
    // of them fails.
    TolvanePagesHost::resetOrigin();
    EXPECT_EQ(TolvanePagesHost::webHost(), QStringLiteral("pages.tolvane.app"));
}

TEST(TolvaneLinkRoute, ClassifiesEveryKindOfLink)
{
    using R = TolvaneLinkRoute;
    struct Case {
        QString text;
        R expected;
    };
    // Web and system routes keep the address they were given, while a page route keeps only the
    // page id.
    const auto web = [](const QString& t) { return R::web(QUrl(t)); };
    const auto sys = [](const QString& t) { return R::system(QUrl(t)); };
    // A page link whose query has the key "t" goes to the web route with its address intact, even
    // when the key has no value, while other queries still open the page. Ids of 21 or 23
    // characters are ordinary web links. User info in the address sends it to the system, on the
    // pages host too, as do schemes other than http and https and relative paths. Upper-case HTTPS
    // is not taken as a page when read from text, though QUrl lowers the scheme in the result.
    const QList<Case> cases{
        {pageAt(kPageId), R::page(kPageId)},
        {pageAt(kPageId, ""), R::page(kPageId)},
        {pageAt(kPageId, "/?x=1"), R::page(kPageId)},
        {pageAt(kPageId, "/#frag"), R::page(kPageId)},
        {pageAt(kPageId, "/?t=abc"), web(pageAt(kPageId, "/?t=abc"))},
        {pageAt(kPageId, "/?x=1&t"), web(pageAt(kPageId, "/?x=1&t"))},
        {"HTTPS://pages.tolvane.app/p/" + kPageId + "/", web("https://pages.tolvane.app/p/" + kPageId + "/")},
        {"https://me@pages.tolvane.app/p/" + kPageId + "/", sys("https://me@pages.tolvane.app/p/" + kPageId + "/")},
        {pageAt(kPageId.left(21)), web(pageAt(kPageId.left(21)))},
        {pageAt(kPageId + "W"), web(pageAt(kPageId + "W"))},
        {"http://example.com/a", web("http://example.com/a")},
        {"https://example.com/a", web("https://example.com/a")},
        {"https://user:pw@example.com/", sys("https://user:pw@example.com/")},
        {"mailto:a@example.com", sys("mailto:a@example.com")},
        {"tel:+123", sys("tel:+123")},
        {"tolvane://add-computer", sys("tolvane://add-computer")},
        {"file:///etc/passwd", sys("file:///etc/passwd")},
        {"notes/readme.md", sys("notes/readme.md")},
    };
    for (const Case& c : cases) EXPECT_EQ(R::of(c.text), c.expected) << qPrintable(c.text);
    // A URL value reads the same way (its scheme is already lower case).
    EXPECT_EQ(R::of(QUrl(pageAt(kPageId, "?x=1"))), R::page(kPageId));
    // Only the kind is compared. An empty value for "t" counts just as a filled one does.
    EXPECT_EQ(R::of(QUrl(pageAt(kPageId, "?t="))).kind, R::Kind::web);
}

TEST(TolvanePage, DecodesStrictlyAndEncodesOnlyWhatItHas)
{
    // The unknown key "extra" is ignored, so a record with added fields still decodes.
    const TolvanePage page = pageFromText(R"({"pageId":"p1","title":"Plan","url":"https://x/p/p1/","version":3,
        "updatedAt":"2026-01-01T10:00:00Z","sessionRef":{"machine":"m","cli":"claude","id":"s"},"extra":1})");
    EXPECT_EQ(page.pageId, "p1");
    EXPECT_EQ(page.version, 3);
    ASSERT_TRUE(page.sessionRef);
    EXPECT_EQ(page.sessionRef->cli, "claude");
    EXPECT_FALSE(page.createdAt);
    // Absent optional fields are left out and not written as null, which lets the encoded record
    // decode to an equal page.
    const QJsonObject encoded = page.toJson();
    EXPECT_FALSE(encoded.contains("createdAt"));
    EXPECT_FALSE(encoded.contains("sessionTitle"));
    EXPECT_EQ(TolvanePage::fromJson(encoded, QString()), page);

    // One broken field fails the whole record: a missing pageId or version, a version given as
    // text, a title given as a number. A sessionRef with only its machine fails too and is not
    // dropped as if absent.
    for (const char* bad : {R"({"title":"t","url":"u","version":1})", R"({"pageId":"p","title":"t","url":"u"})",
                            R"({"pageId":"p","title":"t","url":"u","version":"1"})",
                            R"({"pageId":"p","title":"t","url":"u","version":1,"sessionRef":{"machine":"m"}})",
                            R"({"pageId":"p","title":7,"url":"u","version":1})"})
        EXPECT_THROW(pageFromText(bad), JsonError) << bad;
}

TEST(TolvanePage, Lines)
{
    // A fixed present moment, handed to updatedLine, keeps the ages independent of the clock of
    // the machine that runs the test.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-01-01T12:00:00Z"), Qt::ISODate);
    TolvanePage page{QStringLiteral("p"), QStringLiteral("Plan"), QStringLiteral("u"), 3};
    struct Case {
        // The time is kept as text, so an unreadable value such as "yesterday" reaches updatedLine
        // and has to be handled there.
        std::optional<QString> updatedAt;
        QString age;
    };
    // Ages are rounded down: 11:55:00.250 is 4 minutes and 59.75 seconds before noon and reads as
    // 4 minutes. A time in the future, as from a clock that runs ahead, reads "just now" and not
    // as a negative age. A time that cannot be read is treated like a missing one.
    const QList<Case> cases{
        {std::nullopt, "a while ago"},
        {"2026-01-01T11:59:30Z", "just now"},
        {"2026-01-01T12:05:00Z", "just now"},
        {"2026-01-01T11:55:00.250Z", "4 minutes ago"},
        {"2026-01-01T11:00:00+00:00", "1 hour ago"},
        {"2025-12-29T12:00:00Z", "3 days ago"},
        {"yesterday", "a while ago"},
    };
    for (const Case& c : cases) {
        page.updatedAt = c.updatedAt;
        EXPECT_EQ(page.updatedLine(now), "Updated " + c.age + QString::fromUtf8(" \xC2\xB7 version 3"))
            << qPrintable(c.updatedAt.value_or("none"));
    }

    // With neither a title nor a sessionRef the name is empty, and the two lines switch to fixed
    // sentences.
    EXPECT_EQ(page.sessionName(), QString());
    EXPECT_EQ(page.madeByLine(), "Made outside a session");
    EXPECT_EQ(page.sendsLine(), "Not linked to a session");

    // The name is now built from the reference: the cli with a capital letter and the machine name
    // as it is.
    page.sessionRef = TolvanePage::SessionRef{QStringLiteral("unknown-box"), QStringLiteral("claude"), QStringLiteral("s")};
    EXPECT_EQ(page.sessionName(), "Claude session on unknown-box");
    EXPECT_EQ(page.madeByLine(), "Made by Claude session on unknown-box");
    EXPECT_EQ(page.sendsLine(), "Sends saves to: Claude session on unknown-box");
    // Runs of blanks and line ends fold into one blank, so a title cannot break the line. A usable
    // title goes before the name built from the reference.
    page.sessionTitle = QStringLiteral("  Trip\n  plan  ");
    EXPECT_EQ(page.sendsLine(), "Sends saves to: Trip plan");
    // A title that reads as if it held a password is not shown; the line falls back to the name
    // built from the reference.
    page.sessionTitle = QStringLiteral("my password is hunter2");
    EXPECT_EQ(page.sendsLine(), "Sends saves to: Claude session on unknown-box");
}
