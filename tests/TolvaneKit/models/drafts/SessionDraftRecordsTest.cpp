/*
 * Checks that session draft records survive the trip to JSON bytes and back, and that damaged
 * input is refused with JsonError. The records nest: a submission is one attempt inside a saved
 * record, and a saved record's bytes can travel as base64 inside a disk envelope. The bytes from
 * encode() are held against the QJsonObject from toJson(), and the DraftJson helpers against what
 * Qt itself reads or writes. The last test drives an encoder that keeps state between saves, so
 * its steps build on one another and their order matters.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/drafts/SessionDraftDiskEnvelope.h"
#include "TolvaneKit/models/drafts/SessionDraftSavedRecord.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// Fills only the required fields. The tests compare against a fresh minimal() and expect exact
// keys, so setting one more field here breaks them.
SessionDraftSubmission minimal()
{
    SessionDraftSubmission s;
    s.requestID = "r1";
    s.target = {"server", "codex", "abc"};
    // Given in lower case on purpose: toJson() writes the UUID in upper case, and the reader
    // accepts both.
    s.revision = QUuid::fromString(QStringLiteral("6f1c2a3b-0000-4000-8000-00000000abcd"));
    s.text = "hello";
    // Out of order on purpose, so that attachmentList() returning a, b, c shows that it sorts.
    s.attachmentIDs = {"b", "a", "c"};
    return s;
}

QJsonObject parseObject(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

TEST(SessionDraftRecords, SubmissionWithOnlyRequiredFieldsWritesExactlyFiveKeys)
{
    const QJsonObject o = minimal().toJson();
    // Unset optional fields must leave no key at all, not a null, so the whole key list is
    // compared instead of single lookups.
    QStringList keys = o.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"attachmentIDs", "requestID", "revision", "target", "text"}));
    EXPECT_EQ(o.value("revision").toString(), "6F1C2A3B-0000-4000-8000-00000000ABCD");
    EXPECT_EQ(o.value("target").toObject(), (QJsonObject{{"machine", "server"}, {"cli", "codex"}, {"id", "abc"}}));

    const SessionDraftSubmission back = SessionDraftSubmission::fromJson(o);
    EXPECT_EQ(back, minimal());
    EXPECT_FALSE(back.isFailed());
    EXPECT_TRUE(back.messageAttachments().isEmpty());
    EXPECT_EQ(back.attachmentList(), (QStringList{"a", "b", "c"}));
}

TEST(SessionDraftRecords, OptionalFieldsRoundTripAndDatesCountFrom2001)
{
    SessionDraftSubmission s = minimal();
    s.sentText = "hello!";
    s.inputMode = "queue";
    // 1 minute 40.5 seconds after the start of 2001 in UTC, which is written as the number 100.5.
    // The half second shows that fractions are kept.
    s.createdAt = QDateTime(QDate(2001, 1, 1), QTime(0, 1, 40, 500), Qt::UTC);
    s.state = "failed";
    s.failure = "boom";
    s.serverClaimed = false; // false read from disk is written back as false
    s.retryOf = "r0";
    SessionAttachment a;
    a.attachmentId = "att1";
    a.name = "p.png";
    a.mime = "image/png";
    a.size = 12;
    a.reference = "ref";
    s.stagedAttachments = QList<SessionAttachment>{a};

    const QJsonObject o = s.toJson();
    EXPECT_DOUBLE_EQ(o.value("createdAt").toDouble(), 100.5);
    // An optional false differs from an unset one: it must be written out, or the round trip would
    // turn it into "not known".
    EXPECT_EQ(o.value("serverClaimed"), QJsonValue(false));
    const SessionDraftSubmission back = SessionDraftSubmission::fromJson(o);
    EXPECT_EQ(back, s);
    EXPECT_TRUE(back.isFailed());
    ASSERT_EQ(back.messageAttachments().size(), 1);
    // Fields the stored attachment never had must come back unset, not as empty values.
    EXPECT_FALSE(back.messageAttachments().first().localPreviewID.has_value());
    EXPECT_FALSE(back.messageAttachments().first().tails.has_value());
    EXPECT_EQ(back.messageAttachments().first().attachmentId, "att1");
}

TEST(SessionDraftRecords, DecodingRules)
{
    const QJsonObject good = minimal().toJson();
    // Each case alters a fresh copy of a good object, so a refusal can only come from that one
    // change.
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change;
        bool decodes;
    };
    // An optional field may be null and unknown keys are ignored, but a required key may not be
    // missing. A date must be a number that fits a date: text is refused, and so is 1e300,
    // although it is valid JSON.
    const QList<Case> cases{
        {"null state", [](QJsonObject& o) { o.insert("state", QJsonValue::Null); }, true},
        {"lower-case revision", [](QJsonObject& o) { o.insert("revision", o.value("revision").toString().toLower()); }, true},
        {"unknown key", [](QJsonObject& o) { o.insert("extra", 1); }, true},
        {"no attachmentIDs", [](QJsonObject& o) { o.remove("attachmentIDs"); }, false},
        {"revision not a UUID", [](QJsonObject& o) { o.insert("revision", "nope"); }, false},
        {"ISO date", [](QJsonObject& o) { o.insert("createdAt", "2024-01-01T00:00:00Z"); }, false},
        {"huge date", [](QJsonObject& o) { o.insert("createdAt", 1e300); }, false},
        {"target not an object", [](QJsonObject& o) { o.insert("target", "x"); }, false},
    };
    for (const Case& c : cases) {
        QJsonObject o = good;
        c.change(o);
        bool decoded = true;
        try {
            SessionDraftSubmission::fromJson(o);
        } catch (const JsonError&) {
            decoded = false;
        }
        EXPECT_EQ(decoded, c.decodes) << c.name;
    }
}

TEST(SessionDraftRecords, SavedRecordNeedsAllKeysAndEveryAttempt)
{
    SessionDraftSavedRecord record{"text", minimal().revision, {minimal()}, true};
    EXPECT_EQ(SessionDraftSavedRecord::decode(record.encode()), record);

    QJsonObject o = record.toJson();
    // The flag is required even though it is a plain boolean; a record without it is refused
    // instead of being read as false.
    o.remove("needsLegacyReview");
    EXPECT_THROW(SessionDraftSavedRecord::decode(QJsonDocument(o).toJson()), JsonError);

    QJsonObject broken = record.toJson();
    QJsonObject attempt = minimal().toJson();
    attempt.remove("attachmentIDs");
    // A good attempt stands before the bad one. The whole record must fail, since skipping the bad
    // attempt would lose a submission without notice.
    broken.insert("attempts", QJsonArray{minimal().toJson(), attempt});
    EXPECT_THROW(SessionDraftSavedRecord::decode(QJsonDocument(broken).toJson()), JsonError);
    EXPECT_THROW(SessionDraftSavedRecord::decode("not json"), JsonError);
}

TEST(SessionDraftRecords, EnvelopeForm)
{
    const SessionDraftDiskEnvelope plain{"hi", std::nullopt, false};
    const QJsonObject o = parseObject(plain.encode());
    // Missing reconciled data leaves its key out, while the override flag is written even when
    // false.
    EXPECT_FALSE(o.contains("reconciledData"));
    EXPECT_EQ(o.value("plainTextOverridesReconciled"), QJsonValue(false));

    const SessionDraftDiskEnvelope full{"hi", QByteArray("{\"x\":1}"), true};
    // The inner bytes are stored as base64 text, not as nested JSON, so they come back byte for
    // byte.
    EXPECT_EQ(parseObject(full.encode()).value("reconciledData").toString(), QString::fromLatin1(QByteArray("{\"x\":1}").toBase64()));
    EXPECT_EQ(SessionDraftDiskEnvelope::decode(full.encode()), full);

    // Only plainText is required; a missing or null flag reads as false. A flag of the wrong type
    // is refused, as the "yes" case below shows.
    EXPECT_EQ(SessionDraftDiskEnvelope::decode(R"({"plainText":"a"})"), (SessionDraftDiskEnvelope{"a", std::nullopt, false}));
    EXPECT_EQ(SessionDraftDiskEnvelope::decode(R"({"plainText":"a","plainTextOverridesReconciled":null})"),
              (SessionDraftDiskEnvelope{"a", std::nullopt, false}));
    // In order: no plainText, plainText as a number, text that is not base64, a flag that is not a
    // boolean, JSON cut off before its closing brace, and an array where an object belongs.
    for (const QByteArray& bad : {QByteArray("{}"), QByteArray(R"({"plainText":3})"),
                                 QByteArray(R"({"plainText":"a","reconciledData":"***"})"),
                                 QByteArray(R"({"plainText":"a","plainTextOverridesReconciled":"yes"})"),
                                 QByteArray("{\"plainText\":\"a\""), QByteArray("[]")}) {
        EXPECT_THROW(SessionDraftDiskEnvelope::decode(bad), JsonError) << bad.constData();
    }
}

TEST(SessionDraftRecords, FastEncodingMatchesTheJsonForm)
{
    SessionDraftSubmission s = minimal();
    // Mixes what JSON must escape (quote, backslash, control characters) with characters of two
    // and four UTF-8 bytes. The space after \x01 ends the hex escape; a hex digit there would
    // become part of it.
    s.text = QString::fromUtf8("quote \" backslash \\ tab\t nl\n ctrl\x01 é 😀 </script>");
    s.sentText = s.text;
    s.createdAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    s.state = "failed";
    s.serverClaimed = true;
    SessionAttachment a;
    a.attachmentId = "att";
    a.name = "n\"ame";
    s.stagedAttachments = QList<SessionAttachment>{a};
    const SessionDraftSavedRecord record{s.text, s.revision, {s, minimal()}, true};
    const QByteArray fast = record.encode();
    // Compares parsed objects, not bytes, so key order and the choice of escapes may differ
    // between the two forms.
    EXPECT_EQ(QJsonDocument::fromJson(fast).object(), record.toJson());
    EXPECT_EQ(SessionDraftSavedRecord::decode(fast), record);
    // Wraps the record's bytes in an envelope as on disk, so the same awkward text passes through
    // both layers.
    const SessionDraftDiskEnvelope envelope{s.text, fast, true};
    EXPECT_EQ(SessionDraftDiskEnvelope::decode(envelope.encode()), envelope);
}

TEST(SessionDraftRecords, StringsReadBackExactlyWhateverTheyHoldAndWherever)
{
    // Every character below 0x80 alone, next to others and in runs, plus
    // characters of two to four UTF-8 bytes; appended after what is there.
    QString every;
    for (char16_t c = 0; c < 0x80; ++c) every += QChar(c);
    // The last case holds 6001 characters of which 6000 need an escape, so the output grows to
    // about twice the input or more. A buffer sized by the text's length alone would be too small.
    const QString cases[] = {
        QString(),
        every,
        every + every,
        QStringLiteral("plain text with no escapes at all"),
        QStringLiteral("\n\n\\\"\"") + QString(QChar(0x1f)) + QChar(0),
        QString::fromUtf8("é – 😀 \u2028 end\n"),
        QString(3000, QLatin1Char('\n')) + QStringLiteral("x") + QString(3000, QLatin1Char('"')),
    };
    for (const QString& text : cases) {
        // The buffer already holds the start of an array. If appendString() overwrote it or left a
        // quote open, the parse or the element checks below would fail.
        QByteArray out("[1,");
        DraftJson::appendString(out, text);
        out += ']';
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(out, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " in " << out.left(200).constData();
        EXPECT_EQ(document.array().at(0).toInt(), 1);
        EXPECT_EQ(document.array().at(1).toString(), text);
        EXPECT_EQ(document.array().size(), 2);
    }
}

TEST(SessionDraftRecords, Base64MatchesQtForEveryTailLength)
{
    QByteArray bytes;
    // The input grows by one byte per pass, from 0 to 299, so each remainder modulo 3, and with it
    // each form of base64 padding, comes up many times.
    for (int i = 0; i < 300; ++i) {
        QByteArray out("prefix:");
        DraftJson::appendBase64(out, bytes);
        EXPECT_EQ(out, "prefix:" + bytes.toBase64()) << i;
        // 151 is odd, so the first 256 steps give 256 different values: 7, 158, 53 and so on.
        bytes.append(char((i * 151 + 7) & 0xff)); // every byte value, in scattered order
    }
}

TEST(SessionDraftRecords, ReusingEncoderWritesTheSameBytesAndReencodesOnlyChanges)
{
    SessionDraftSavedRecord record{"draft", QUuid::fromString(QStringLiteral("6f1c2a3b-0000-4000-8000-00000000abcd")), {},
                                   false};
    for (int i = 0; i < 5; ++i) {
        SessionDraftSubmission s = minimal();
        s.requestID = QString("r%1").arg(i);
        s.sentText = s.text;
        s.state = "sending";
        s.createdAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + i, Qt::UTC);
        record.attempts.append(s);
    }
    SessionDraftRecordEncoder encoder;
    struct Step {
        const char* name;
        std::function<void(SessionDraftSavedRecord&)> change;
        // How many attempts the encoder must encode anew for this save; the others have to come
        // from what it kept.
        int reencoded;
    };
    // The steps change one shared record in turn. The appended minimal() has the id "r1", which an
    // earlier attempt with other content already uses, so matching by id alone would give wrong
    // bytes. The last step expects 0 because that attempt must still be known after the save with
    // no attempts.
    const QList<Step> steps{
        {"first save encodes all", [](SessionDraftSavedRecord&) {}, 5},
        {"unchanged", [](SessionDraftSavedRecord&) {}, 0},
        {"text and revision only", [](SessionDraftSavedRecord& r) { r.text = "other"; r.revision = QUuid::createUuid(); },
         0},
        {"one marked failed", [](SessionDraftSavedRecord& r) { r.attempts[2].state = "failed"; r.attempts[2].failure = "x"; },
         1},
        {"attachment set changed", [](SessionDraftSavedRecord& r) { r.attempts[0].attachmentIDs.insert("z"); }, 1},
        {"one appended", [](SessionDraftSavedRecord& r) { r.attempts.append(minimal()); }, 1},
        {"one removed, order changed",
         [](SessionDraftSavedRecord& r) {
             // Takes out the first "r1", leaving r0, r2, r3, r4 and the appended r1; the swap then
             // gives r3, r2, r0, r4, r1. Moved attempts must be found again by content, not by
             // position.
             r.attempts.removeAt(1);
             r.attempts.swapItemsAt(0, 2);
         },
         0},
        {"same id, other content", [](SessionDraftSavedRecord& r) { r.attempts[0].text = "new"; }, 1},
        {"review flag", [](SessionDraftSavedRecord& r) { r.needsLegacyReview = true; }, 0},
        {"emptied", [](SessionDraftSavedRecord& r) { r.attempts.clear(); }, 0},
        {"a removed one returns", [](SessionDraftSavedRecord& r) { r.attempts.append(minimal()); }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(record);
        // The bytes must equal those of the stateless encode(), so reuse can never change what is
        // saved. This call also sets the count read on the next line.
        EXPECT_EQ(encoder.encode(record), record.encode());
        EXPECT_EQ(encoder.lastEncodedAttempts(), step.reencoded);
    }
}
