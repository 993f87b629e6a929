// Ask card values: strict reading with its defaults and unknowns, the
// effective state at a moment, one-tap fields, answer and relay texts, the
// timestamps; the draft's validity, answer map, secrets and own answer; the
// one-time code rules; the tray's records, pinning, layouts and next change;
// and the summary rows of an answered card.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/askcards/AskCard.h"
#include "TolvaneKit/models/askcards/AskCardDraft.h"
#include "TolvaneKit/models/askcards/AskCardTray.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>

using namespace tolvane;

namespace {

// Malformed text gives a null document and so an empty object, with no parse error. Keep the
// literals valid JSON, or a case that expects a failed read passes for the wrong reason.
QJsonValue askModelJson(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Lets JsonError through when the strict reader refuses the text, which the table of readable and
// unreadable cards relies on.
AskCard askModelCard(const char* text)
{
    return AskCard::fromJson(askModelJson(text));
}

// Dereferences the parse result unchecked, so the text has to be a timestamp that
// AskCardTime::parse accepts.
QDateTime askModelAt(const char* iso)
{
    return *AskCardTime::parse(QString::fromLatin1(iso));
}

// Builds the field directly and not through the JSON reader, so the length is stored as given. The
// defaults, required and six digits, match what the reader fills in for absent keys.
AskCardField askModelField(const QString& id, AskFieldType type, bool required = true, qint64 length = 6)
{
    AskCardField f;
    f.id = id;
    f.type = type;
    f.required = required;
    f.length = length;
    return f;
}

// The state is left at its default, which the tests rely on being waiting. The title is built from
// the id, so a layout's compact title tells which card it came from.
AskCard askModelWaiting(const QString& id, std::optional<QString> createdAt, QList<AskCardField> fields = {})
{
    AskCard c;
    c.cardId = id;
    c.title = QStringLiteral("Title ") + id;
    c.createdAt = std::move(createdAt);
    c.fields = std::move(fields);
    return c;
}

} // namespace

TEST(AskCardModel, ReadingIsStrictWithItsDefaultsAndUnknowns)
{
    const AskCard card = askModelCard(R"({"cardId": "c1", "title": "T", "state": "waiting", "fields": [{"id": "f"}]})");
    ASSERT_EQ(card.fields.size(), 1);
    const AskCardField& f = card.fields.first();
    // A field without a type is still read, as unknown. Of the keys left out here, label falls
    // back to an empty string while help stays unset.
    EXPECT_EQ(f.type, AskFieldType::unknown);
    EXPECT_EQ(f.label, "");
    EXPECT_FALSE(f.help);
    EXPECT_TRUE(f.required);
    EXPECT_TRUE(f.options.isEmpty());
    EXPECT_EQ(f.length, 6);
    EXPECT_FALSE(f.submitOnTap);

    struct Case {
        const char* json;
        bool reads;
    };
    // Each refused case breaks one thing: a required key is missing, or a value has the wrong JSON
    // type. A type string need not be a known one, but a number in its place is refused. Length
    // must be a whole number, so 6.5 and "6" both fail. Null counts as absent for message and
    // relayedFrom, but not for a value inside answers.
    const Case cases[] = {
        {R"({"cardId": "c", "title": "T", "state": "waiting", "fields": []})", true},
        {R"({"cardId": "c", "title": "T", "state": "waiting", "fields": [{"id": "f", "type": "Choice"}]})", true},
        {R"({"cardId": "c", "title": "T", "state": "waiting", "fields": [{"id": "f", "type": 3}]})", false},
        {R"({"cardId": "c", "title": "T", "state": 1, "fields": []})", false},
        {R"({"cardId": "c", "title": "T", "fields": []})", false},
        {R"({"cardId": "c", "title": "T", "state": "waiting"})", false},
        {R"({"title": "T", "state": "waiting", "fields": []})", false},
        {R"({"cardId": "c", "title": "T", "state": "waiting", "fields": [{"id": "f", "options": [{"value": "v"}]}]})", false},
        {R"({"cardId": "c", "title": "T", "state": "waiting", "fields": [{"id": "f", "length": 6.5}]})", false},
        {R"({"cardId": "c", "title": "T", "state": "waiting", "fields": [{"id": "f", "length": "6"}]})", false},
        {R"({"cardId": "c", "title": "T", "state": "waiting", "fields": [], "answers": {"a": 1}})", false},
        {R"({"cardId": "c", "title": "T", "state": "waiting", "fields": [], "answers": {"a": null}})", false},
        {R"({"cardId": "c", "title": "T", "state": "waiting", "fields": [], "relayedFrom": {"id": "x"}})", false},
        {R"({"cardId": "c", "title": "T", "state": "waiting", "fields": [], "message": null, "relayedFrom": null})", true},
    };
    for (const Case& c : cases) {
        bool read = true;
        try {
            askModelCard(c.json);
        } catch (const JsonError&) {
            read = false;
        }
        EXPECT_EQ(read, c.reads) << c.json;
    }
}

TEST(AskCardModel, KindsStatesLengthsAndAnswerValues)
{
    const AskCard card = askModelCard(R"({"cardId": "c", "title": "T", "state": "archived", "fields": [
        {"id": "a", "type": "otp", "length": 2}, {"id": "b", "type": "otp", "length": 4},
        {"id": "c", "type": "otp", "length": 8}, {"id": "d", "type": "otp", "length": 11},
        {"id": "e", "type": "otp", "length": -1}, {"id": "f", "type": "slider"}],
        "answers": {"x": true, "y": "yes", "z": "true"}})");
    // A state name the reader does not know becomes expired, so the card cannot be taken for one
    // that still waits for an answer. It holds at any moment, even at the epoch and with no expiry
    // set.
    EXPECT_EQ(card.state, AskCardState::expired);
    EXPECT_EQ(card.effectiveState(QDateTime::fromSecsSinceEpoch(0)), AskCardState::expired);
    QList<qint64> lengths;
    for (const AskCardField& f : card.fields) lengths.append(f.length);
    // Lengths are clamped to 4..10 on reading: 2 and -1 become 4, and 11 becomes 10. The last
    // field names no length and gets the default 6.
    EXPECT_EQ(lengths, (QList<qint64>{4, 4, 8, 10, 4, 6}));
    // The original word "slider" is not kept, so writing the card puts "unknown" in its place.
    EXPECT_EQ(card.fields.last().toJson().value("type").toString(), "unknown");
    // A JSON true becomes a flag and the string "true" stays text. The two compare unequal, so the
    // kind of an answer survives reading.
    EXPECT_EQ(card.answers->value("x"), AskAnswerValue::flag(true));
    EXPECT_EQ(card.answers->value("y"), AskAnswerValue::text("yes"));
    EXPECT_EQ(card.answers->value("z"), AskAnswerValue::text("true"));
    EXPECT_NE(AskAnswerValue::text("true"), AskAnswerValue::flag(true));
    EXPECT_EQ(AskAnswerValue::flag(false).display(), "");
    EXPECT_EQ(AskAnswerValue::flag(true).display(), "Confirmed");
    // A card written and read again is the same card.
    EXPECT_EQ(AskCard::fromJson(card.toJson()), card);
}

TEST(AskCardModel, EffectiveStateTapFieldsRelayAndTimes)
{
    AskCard c = askModelWaiting("c", std::nullopt);
    c.expiresAt = QStringLiteral("2025-03-01T10:00:00Z");
    // The expiry instant itself still counts as waiting. The card expires one millisecond later.
    EXPECT_EQ(c.effectiveState(askModelAt("2025-03-01T10:00:00Z")), AskCardState::waiting);
    EXPECT_EQ(c.effectiveState(askModelAt("2025-03-01T10:00:00.001Z")), AskCardState::expired);
    c.state = AskCardState::answered;
    // Expiry applies to waiting cards. One already answered keeps its state however late it is
    // looked at.
    EXPECT_EQ(c.effectiveState(askModelAt("2026-01-01T00:00:00Z")), AskCardState::answered);
    c.state = AskCardState::waiting;
    c.expiresAt = QStringLiteral("soon");
    // An expiry text that cannot be parsed is treated as no expiry, so the card goes on waiting.
    EXPECT_EQ(c.effectiveState(askModelAt("2099-01-01T00:00:00Z")), AskCardState::waiting);

    struct TapCase {
        QList<AskFieldType> kinds;
        bool tap;
    };
    // One tap can answer a card when it has exactly one field and that field is a confirm or a
    // choice. Two choices, a lone text field or no fields at all give no tap field.
    const TapCase taps[] = {{{AskFieldType::confirm}, true}, {{AskFieldType::choice}, true}, {{AskFieldType::text}, false},
                            {{AskFieldType::choice, AskFieldType::choice}, false}, {{}, false}};
    for (const TapCase& t : taps) {
        AskCard card = askModelWaiting("t", std::nullopt);
        for (AskFieldType kind : t.kinds) card.fields.append(askModelField("f", kind));
        EXPECT_EQ(card.tapField().has_value(), t.tap) << t.kinds.size();
    }
    AskCardField action = askModelField("action", AskFieldType::choice);
    // The id "action" is enough for a choice to send on tap, though submitOnTap was not set here.
    // For a confirm field the flag makes no difference.
    EXPECT_TRUE(action.sendsOnTap());
    AskCardField confirm = askModelField("x", AskFieldType::confirm);
    confirm.submitOnTap = true;
    EXPECT_FALSE(confirm.sendsOnTap());

    AskCardRelay relay;
    relay.title = QString(200, QLatin1Char('h'));
    // The 200-character title is cut to 160, and the prefix does not count towards that limit.
    EXPECT_EQ(relay.line(), "From helper: " + QString(160, QLatin1Char('h')));

    struct TimeCase {
        const char* text;
        std::optional<qint64> ms;
    };
    // Fractions of a second are optional and an offset may be written without a colon:
    // 15:05:09+0100 is the same instant as 14:05:09Z. A space in place of the T is refused.
    const TimeCase times[] = {
        {"2025-03-01T14:05:09.123Z", 1740837909123},
        {"2025-03-01T14:05:09Z", 1740837909000},
        {"2025-03-01T15:05:09+0100", 1740837909000},
        {"2025-03-01 14:05:09Z", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const TimeCase& t : times) {
        const std::optional<QDateTime> at = AskCardTime::parse(QString::fromLatin1(t.text));
        EXPECT_EQ(at ? std::optional<qint64>(at->toMSecsSinceEpoch()) : std::nullopt, t.ms) << t.text;
    }
    const QDateTime now = askModelAt("2025-03-01T10:00:00Z");
    // With no timestamp the clock falls back to the moment passed in. The expected text is built
    // with the machine's own locale and time zone, so the test does not depend on either.
    EXPECT_EQ(AskCardTime::clock(std::nullopt, now), QLocale().toString(now.toLocalTime().time(), QLocale::ShortFormat));
}

TEST(AskCardDraftRules, ValidityByKindAndRequired)
{
    struct Case {
        AskFieldType kind;
        bool required;
        std::optional<QString> text;
        bool valid;
    };
    // Text is trimmed before it is judged, but whitespace in a secret counts as content. A partial
    // code is invalid even in an optional field: five digits of six fail, while leaving it empty
    // passes. A required field of unknown kind with nothing entered keeps the card from being
    // valid.
    const Case cases[] = {
        {AskFieldType::text, true, QStringLiteral(" \n "), false},
        {AskFieldType::text, true, QStringLiteral(" a "), true},
        {AskFieldType::text, false, std::nullopt, true},
        {AskFieldType::secret, true, QStringLiteral(" \n "), true},
        {AskFieldType::secret, true, std::nullopt, false},
        {AskFieldType::otp, true, QStringLiteral("12345"), false},
        {AskFieldType::otp, false, QStringLiteral("12345"), false},
        {AskFieldType::otp, false, std::nullopt, true},
        {AskFieldType::otp, true, std::nullopt, false},
        {AskFieldType::otp, true, QStringLiteral("123456"), true},
        {AskFieldType::unknown, true, std::nullopt, false},
        {AskFieldType::unknown, false, std::nullopt, true},
        {AskFieldType::confirm, true, std::nullopt, false},
        {AskFieldType::choice, true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        AskCardDraft draft;
        if (c.text) draft.texts.insert("f", *c.text);
        EXPECT_EQ(draft.isValid(askModelField("f", c.kind, c.required)), c.valid)
            << AskFieldTypes::raw(c.kind).toStdString() << " " << c.required << " " << c.text.value_or("-").toStdString();
    }
    AskCardDraft picked;
    picked.picked.insert("f", QString());
    // What counts is that an entry exists for the field, not its value, so an option whose value
    // is empty is still a valid pick.
    EXPECT_TRUE(picked.isValid(askModelField("f", AskFieldType::choice)));
    EXPECT_TRUE(AskCardDraft().isValid(askModelWaiting("empty", std::nullopt)));
}

TEST(AskCardDraftRules, AnswersSecretsAndOwnAnswer)
{
    const AskCard card = askModelWaiting("c", std::nullopt,
                                         {askModelField("name", AskFieldType::text), askModelField("pick", AskFieldType::choice),
                                          askModelField("pw", AskFieldType::secret), askModelField("code", AskFieldType::otp),
                                          askModelField("ok", AskFieldType::confirm), askModelField("off", AskFieldType::confirm),
                                          askModelField("odd", AskFieldType::unknown)});
    AskCardDraft draft;
    draft.texts = {{"name", "  Ada \n"}, {"pw", " s3 "}, {"code", ""}, {"odd", "x"}};
    draft.picked = {{"pick", ""}};
    draft.confirmed = {"ok"};
    const AskAnswers sent = draft.answers(card);
    // Text is trimmed, a secret goes out exactly as typed, and an empty code is left out. A picked
    // option is sent even when its value is empty. The unticked "off" is omitted, not sent as
    // false, and "odd" is dropped despite its text because its kind is unknown.
    EXPECT_EQ(sent, (AskAnswers{{"name", AskAnswerValue::text("Ada")},
                                {"pick", AskAnswerValue::text("")},
                                {"pw", AskAnswerValue::text(" s3 ")},
                                {"ok", AskAnswerValue::flag(true)}}));
    // `only` answers its field whatever the draft holds; an unknown id adds nothing.
    const AskAnswers tapped = draft.answers(card, std::pair{QStringLiteral("name"), AskAnswerValue::text("Bo")});
    EXPECT_EQ(tapped.value("name"), AskAnswerValue::text("Bo"));
    // The tapped value replaces the draft's own answer for "name", so the count stays at four.
    EXPECT_EQ(tapped.size(), sent.size());
    EXPECT_EQ(draft.answers(card, std::pair{QStringLiteral("nope"), AskAnswerValue::flag(true)}), sent);

    // A code field is listed just while it holds something. Its text is empty here, so "pw" stands
    // alone until the code is filled in below.
    EXPECT_EQ(draft.secureIDs(card), QStringList{"pw"});
    draft.texts.insert("code", "123456");
    EXPECT_EQ(draft.secureIDs(card), (QStringList{"pw", "code"}));
    // The four texts are name, pw, code and odd, since filling in the code replaced its empty
    // entry. The description gives counts and no values, which keeps a secret out of anything that
    // prints a draft.
    EXPECT_EQ(draft.description(), "AskCardDraft(4 text, 1 choice, 1 confirm, own 0 chars)");
    EXPECT_FALSE(draft.description().contains("s3"));
    // Clears the secret and the code but leaves ordinary text alone, still untrimmed, because
    // trimming happens when the answers are built.
    draft.clearSecrets(card);
    EXPECT_TRUE(draft.secureIDs(card).isEmpty());
    EXPECT_EQ(draft.texts.value("name"), "  Ada \n");
    EXPECT_FALSE(draft.texts.contains("pw"));

    struct OwnCase {
        QString text;
        std::optional<QString> own;
    };
    // The owner's own text is trimmed, then cut to 2000 characters. Blank text gives no answer at
    // all, not an empty one.
    const OwnCase owns[] = {{" \n ", std::nullopt}, {" yes ", QStringLiteral("yes")},
                            {QString(2500, QLatin1Char('a')), QString(2000, QLatin1Char('a'))}};
    for (const OwnCase& o : owns) {
        AskCardDraft d;
        d.ownText = o.text;
        EXPECT_EQ(d.ownAnswer(), o.own) << o.text.size();
    }
}

TEST(AskCardDraftRules, OneTimeCodes)
{
    struct CodeCase {
        QString pasted;
        std::optional<QString> code;
    };
    // The first run of digits that is long enough wins: 12345 is taken although a full six-digit
    // run follows it. Separators are not bridged, so 12-34-56 gives nothing, and a longer run is
    // cut to its first six digits. Full-width digits do not count in pasted text.
    const CodeCase codes[] = {
        {"Your code is 123456.", QStringLiteral("123456")},
        {"12-34-56", std::nullopt},
        {"12345678901234", QStringLiteral("123456")},
        {"first 12345 then 654321", QStringLiteral("12345")},
        {QString::fromUtf8("\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16"), std::nullopt},
    };
    for (const CodeCase& c : codes) EXPECT_EQ(AskCardOTP::code(c.pasted, 6), c.code) << c.pasted.toStdString();
    // Cleaning typed input is looser than finding a code in pasted text: digits are collected
    // across gaps and cut to the length. Full-width digits are kept here.
    EXPECT_EQ(AskCardOTP::sanitize("12a3", 6), "123");
    EXPECT_EQ(AskCardOTP::sanitize("1 2 3 4 5 6 7", 6), "123456");
    EXPECT_EQ(AskCardOTP::sanitize(QString::fromUtf8("\uFF11\uFF12x"), 6), QString::fromUtf8("\uFF11\uFF12"));
}

TEST(AskCardTrayRules, RecordsPinningAndNextChange)
{
    AskCardTray tray;
    AskCard card = askModelWaiting("a", QStringLiteral("2025-03-01T09:00:00Z"));
    card.title = QString(100, QLatin1Char('t'));
    // A card that is still waiting is pinned but makes no record. The tray has to see it in this
    // state first for it to get a done window later.
    EXPECT_TRUE(tray.update({card}, askModelAt("2025-03-01T09:59:00Z")).isEmpty());
    EXPECT_TRUE(tray.isPinned(card, askModelAt("2025-03-01T09:59:00Z")));

    card.state = AskCardState::answered;
    card.answeredAt = QStringLiteral("2025-03-01T09:59:30Z");
    const QDateTime ten = askModelAt("2025-03-01T10:00:00Z");
    const QList<AskCardRecord> records = tray.update({card}, ten);
    ASSERT_EQ(records.size(), 1);
    // The title is cut from 100 characters to 80. The time shown is when the card was answered,
    // 09:59:30, not when the tray learned of it.
    EXPECT_EQ(records.first().line, "Card: " + QString(80, QLatin1Char('t')) + " - Answered " +
                                        AskCardTime::clock(card.answeredAt, ten));
    EXPECT_EQ(records.first().askedAt, askModelAt("2025-03-01T09:00:00Z"));
    // The done window is 3 s from the update that first saw the card finished, at 10:00:00, not
    // from answeredAt. Counted from the answer it would have closed before the card could be shown
    // as done.
    EXPECT_EQ(tray.nextChange(askModelAt("2025-03-01T10:00:01Z")), askModelAt("2025-03-01T10:00:03Z"));
    // The end of the window is exclusive: the card shows at 2.999 s and is gone at exactly 3 s,
    // the moment nextChange announced.
    EXPECT_EQ(tray.layout(askModelAt("2025-03-01T10:00:02.999Z"), false, false, false, false).shown.size(), 1);
    EXPECT_TRUE(tray.layout(askModelAt("2025-03-01T10:00:03Z"), false, false, false, false).shown.isEmpty());
    EXPECT_TRUE(tray.update({card}, askModelAt("2025-03-01T10:00:04Z")).isEmpty()) << "one record per card";

    // Outcomes of cards first seen finished: recorded once, never shown.
    struct Outcome {
        AskCardState state;
        std::optional<QString> expiresAt;
        const char* ending;
    };
    // The last case keeps the state waiting but expired an hour before the update, so the record
    // follows the effective state, not the stored one.
    const Outcome outcomes[] = {{AskCardState::declined, std::nullopt, " - Declined"},
                                {AskCardState::dismissed, std::nullopt, " - Closed"},
                                {AskCardState::waiting, QStringLiteral("2025-03-01T09:00:00Z"), " - Expired"}};
    for (const Outcome& o : outcomes) {
        AskCardTray fresh;
        AskCard done = askModelWaiting("d", std::nullopt);
        done.state = o.state;
        done.expiresAt = o.expiresAt;
        const QList<AskCardRecord> made = fresh.update({done}, ten);
        ASSERT_EQ(made.size(), 1);
        EXPECT_TRUE(made.first().line.endsWith(QString::fromLatin1(o.ending))) << made.first().line.toStdString();
        EXPECT_FALSE(fresh.isPinned(done, ten));
        // With no done window and no expiry still ahead, there is nothing to wake up for.
        EXPECT_FALSE(fresh.nextChange(ten));
    }

    // Removing hides a waiting card at once and drops its expiry from the next change.
    AskCardTray removing;
    AskCard waiting = askModelWaiting("w", std::nullopt);
    waiting.expiresAt = QStringLiteral("2025-03-01T11:00:00Z");
    removing.update({waiting}, ten);
    // For a waiting card the next change is its expiry. A caller can sleep until then and lay the
    // tray out again.
    EXPECT_EQ(removing.nextChange(ten), askModelAt("2025-03-01T11:00:00Z"));
    removing.remove("w");
    EXPECT_FALSE(removing.isPinned(waiting, ten));
    EXPECT_FALSE(removing.nextChange(ten));
}

TEST(AskCardTrayRules, Layouts)
{
    AskCardTray tray;
    const QDateTime now = askModelAt("2025-03-01T10:00:00Z");
    // Given out of order on purpose: the tray sorts newest first and puts cards without a date
    // last, giving new, old, undated.
    const QList<AskCard> cards{askModelWaiting("old", QStringLiteral("2025-03-01T08:00:00Z")),
                               askModelWaiting("undated", std::nullopt),
                               askModelWaiting("new", QStringLiteral("2025-03-01T09:00:00Z"))};
    tray.update(cards, now);
    const auto ids = [](const QList<AskCard>& list) {
        QStringList out;
        for (const AskCard& c : list) out.append(c.cardId);
        return out;
    };
    struct Case {
        bool keyboard, editing, bar, list;
        std::optional<QString> compact;
        QStringList shown;
        qint64 more;
        bool fewer;
    };
    // With the keyboard up and no bar open, the tray shrinks to the newest title and lists no
    // cards. Opening the bar, or lowering the keyboard, shows the newest card and counts the other
    // two as more. The open list shows all three, so more drops to 0 and the bar for fewer
    // appears.
    const Case cases[] = {
        {true, false, false, false, QStringLiteral("Title new"), {}, 0, false},
        {true, false, true, false, std::nullopt, {"new"}, 2, false},
        {false, false, false, false, std::nullopt, {"new"}, 2, false},
        {false, false, false, true, std::nullopt, {"new", "old", "undated"}, 0, true},
    };
    for (const Case& c : cases) {
        const AskCardTray::Layout layout = tray.layout(now, c.keyboard, c.editing, c.bar, c.list);
        EXPECT_EQ(layout.compactTitle, c.compact);
        EXPECT_EQ(ids(layout.shown), c.shown);
        EXPECT_EQ(layout.moreCount, c.more);
        EXPECT_EQ(layout.showsFewerBar, c.fewer);
    }
    AskCardTray single;
    single.update({cards.first()}, now);
    // A single card has nothing to fold away, so the open list offers no bar for fewer.
    EXPECT_FALSE(single.layout(now, false, false, false, true).showsFewerBar);

    // The keyboard up with only a card in its done window shows that card.
    AskCardTray finishing;
    AskCard card = cards.first();
    // The card goes in as waiting before it is declined, since a card first seen finished gets no
    // done window and would not be shown.
    finishing.update({card}, now);
    card.state = AskCardState::declined;
    finishing.update({card}, now);
    // One second into the 3 s window. A waiting card would shrink to its title here, but the
    // finished one stays whole so that its outcome can be seen.
    const AskCardTray::Layout done = finishing.layout(now.addSecs(1), true, false, false, false);
    EXPECT_FALSE(done.compactTitle);
    EXPECT_EQ(ids(done.shown), QStringList{"old"});
}

TEST(AskCardTrayRules, SummaryRows)
{
    const AskCard card = askModelCard(R"({"cardId": "c", "title": "T", "state": "answered", "fields": [
        {"id": "pw", "type": "secret", "label": "Password"},
        {"id": "pw2", "type": "secret", "label": "Other"},
        {"id": "ok", "type": "confirm", "label": "Go"},
        {"id": "no", "type": "confirm", "label": "No"},
        {"id": "pick", "type": "choice", "label": "Pick", "options": [{"value": "a", "label": "Apple"}]},
        {"id": "odd", "type": "choice", "label": "Odd"},
        {"id": "t", "type": "text", "label": "Text"},
        {"id": "missing", "type": "text", "label": "Missing"}]})");
    const AskAnswers local{{"pw2", AskAnswerValue::text("hunter2")}, {"ok", AskAnswerValue::flag(true)},
                           {"no", AskAnswerValue::flag(false)}, {"pick", AskAnswerValue::text("a")},
                           {"odd", AskAnswerValue::text("zzz")}, {"t", AskAnswerValue::text("")}};
    // The last argument lists the secure fields that were sent. "pw" gets its row from that list
    // alone, as there is no local answer for it.
    const QList<AskCardSummaryRow> rows = AskCardSummaryRow::rows(card, local, {"pw"});
    // Rows follow the card's field order. "pw2" has a local answer but is not in the sent list, so
    // it gets no row and its text does not surface. An unticked confirm is left out, while an
    // empty text keeps its row. A choice shows its option's label, or the raw value when no option
    // matches, as with "zzz".
    const QList<AskCardSummaryRow> expected{{"pw", "Password", AskCardSummaryRow::secureText, true},
                                            {"ok", "Go", "Confirmed", false},
                                            {"pick", "Pick", "Apple", false},
                                            {"odd", "Odd", "zzz", false},
                                            {"t", "Text", "", false}};
    EXPECT_EQ(rows, expected);
    // A card carrying answers (even none) is summed up from them.
    AskCard carrying = card;
    // Empty but present, which is different from unset: the card's own answers and secure list
    // replace the local ones passed in, so no rows are left.
    carrying.answers = AskAnswers{};
    carrying.sentSecure = QStringList{};
    EXPECT_TRUE(AskCardSummaryRow::rows(carrying, local, {"pw"}).isEmpty());
}
