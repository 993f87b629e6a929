/*
 * Checks the pure merging that joins a draft held in memory with the one already on disk. Small
 * tables cover the text merge and the attempt merge alone. The later tests build whole envelopes
 * as raw bytes, pass them through mergeEnvelope and decode the record inside the result, so they
 * also cover encoding, revision choice and the review flag. The helpers build the inputs and
 * reduce attempt lists to their request ids, which is what most order and membership checks
 * compare.
 */
#include "TolvaneKit/models/drafts/SessionDraftSavedRecord.h"
#include "TolvaneKit/stores/drafts/SessionDraftRecoveryMerger.h"

#include <gtest/gtest.h>

using namespace tolvane;
namespace Merger = tolvane::SessionDraftRecoveryMerger;

namespace {

// Each call draws a random revision, so two attempts built with the same id are still different
// values. The tests therefore compare ids, or change one field such as the text, to tell which
// copy survived a merge.
SessionDraftSubmission attempt(const QString& id)
{
    SessionDraftSubmission s;
    s.requestID = id;
    s.target = {"m", "claude", "s"};
    s.revision = QUuid::createUuid();
    s.text = "t-" + id;
    return s;
}

QStringList ids(const QList<SessionDraftSubmission>& list)
{
    QStringList out;
    for (const auto& a : list) out.append(a.requestID);
    return out;
}

QList<SessionDraftSubmission> attempts(const QStringList& names)
{
    QList<SessionDraftSubmission> out;
    for (const QString& n : names) out.append(attempt(n));
    return out;
}

// With no record the envelope carries plain text alone, and reconciledData stays unset rather than
// becoming an empty byte array.
QByteArray file(const QString& plainText, const std::optional<SessionDraftSavedRecord>& record, bool overrides = false)
{
    return SessionDraftDiskEnvelope{plainText, record ? std::optional<QByteArray>(record->encode()) : std::nullopt,
                                    overrides}
        .encode();
}


// Expects an envelope whose reconciledData is set, because the optional is dereferenced without a
// check.
SessionDraftSavedRecord recordIn(const SessionDraftDiskEnvelope& e)
{
    return SessionDraftSavedRecord::decode(*e.reconciledData);
}

} // namespace

TEST(SessionDraftRecoveryMerger, TextMergeTable)
{
    struct Case {
        QString disk, memory;
        std::optional<QString> excluded;
        Merger::TextMerge expected;
    };
    // Disk text goes first, and joining two different texts asks for review. The excluded text
    // counts only when memory is empty: disk "A" with excluded "A" gives "", but with "B" in
    // memory it still gives "A\nB". An empty excluded text does not match "A", so "A" comes back
    // with review.
    const QList<Case> cases{
        {"", "A", std::nullopt, {"A", false}},
        {"A", "", std::nullopt, {"A", true}},
        {"A", "", QString("A"), {"", false}},
        {"A", "A", std::nullopt, {"A", false}},
        {"A", "B", std::nullopt, {"A\nB", true}},
        {"A", "B", QString("A"), {"A\nB", true}},
        {"A", "", QString(""), {"A", true}},
        {"", "", QString("A"), {"", false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Merger::mergeText(c.disk, c.memory, c.excluded), c.expected) << c.disk.toStdString() << "|"
                                                                                << c.memory.toStdString();
}

TEST(SessionDraftRecoveryMerger, AttemptMergeTable)
{
    // The finished ids filter the disk side: c is dropped there, b is shared and d comes from
    // memory.
    EXPECT_EQ(ids(Merger::mergeAttempts(attempts({"a", "b", "c"}), attempts({"b", "d"}), {"c"})),
              (QStringList{"a", "b", "d"}));
    // An attempt still in memory stays even when its id is listed as finished.
    EXPECT_EQ(ids(Merger::mergeAttempts({}, attempts({"x"}), {"x"})), (QStringList{"x"}));
    // Repeated ids within the disk list are not collapsed; matching happens between the two sides.
    EXPECT_EQ(ids(Merger::mergeAttempts(attempts({"a", "a"}), {}, {})), (QStringList{"a", "a"}));

    // The memory copy of a shared id wins, in its memory position.
    QList<SessionDraftSubmission> memory = attempts({"b"});
    memory[0].text = "memory";
    const auto merged = Merger::mergeAttempts(attempts({"b", "a"}), memory, {});
    EXPECT_EQ(ids(merged), (QStringList{"a", "b"}));
    EXPECT_EQ(merged.last().text, "memory");
}

TEST(SessionDraftRecoveryMerger, UndecodableFilesAreHandedBack)
{
    const SessionDraftDiskEnvelope incoming{"new", std::nullopt, false};
    // The JSON breaks off inside a string, so nothing can be taken from the disk side. The
    // incoming envelope passes through unchanged and all the raw bytes come back for the caller to
    // keep.
    const Merger::EnvelopeMerge truncated = Merger::mergeEnvelope("{\"plainText\":\"ab", incoming, std::nullopt, {});
    EXPECT_EQ(truncated.envelope, incoming);
    EXPECT_EQ(truncated.corruptBytes, QByteArray("{\"plainText\":\"ab"));

    // Reconciled data that is not a record: the plain text is the disk text,
    // no disk attempts, and the data is handed back.
    const QByteArray garbage = SessionDraftDiskEnvelope{"disk", QByteArray("nope"), false}.encode();
    const Merger::EnvelopeMerge m = Merger::mergeEnvelope(garbage, SessionDraftDiskEnvelope{"", std::nullopt, false},
                                                          std::nullopt, {});
    EXPECT_EQ(m.corruptBytes, QByteArray("nope"));
    EXPECT_EQ(m.envelope.plainText, "disk");
    EXPECT_EQ(m.envelope.reconciledData, QByteArray("nope"));
}

TEST(SessionDraftRecoveryMerger, EnvelopeMergeExamples)
{
    SessionDraftSavedRecord disk{"A", QUuid::createUuid(), attempts({"a"}), false};
    const QByteArray raw = file("A", disk);

    // Empty composer over a disk record: disk text, disk attempt, disk revision, review.
    SessionDraftSavedRecord empty{"", QUuid::createUuid(), {}, false};
    auto m = Merger::mergeEnvelope(raw, SessionDraftDiskEnvelope{"", empty.encode(), false}, std::nullopt, {});
    EXPECT_FALSE(m.corruptBytes);
    SessionDraftSavedRecord r = recordIn(m.envelope);
    EXPECT_EQ(m.envelope.plainText, "A");
    EXPECT_EQ(r.text, "A");
    EXPECT_EQ(ids(r.attempts), QStringList{"a"});
    EXPECT_EQ(r.revision, disk.revision);
    EXPECT_TRUE(r.needsLegacyReview);

    // Text B in memory: both texts, a new revision, review.
    SessionDraftSavedRecord typed{"B", QUuid::createUuid(), attempts({"b"}), false};
    m = Merger::mergeEnvelope(raw, SessionDraftDiskEnvelope{"B", typed.encode(), false}, std::nullopt, {});
    r = recordIn(m.envelope);
    EXPECT_EQ(r.text, "A\nB");
    EXPECT_EQ(m.envelope.plainText, "A\nB");
    EXPECT_NE(r.revision, disk.revision);
    EXPECT_NE(r.revision, typed.revision);
    EXPECT_TRUE(r.needsLegacyReview);
    EXPECT_EQ(ids(r.attempts), (QStringList{"a", "b"}));

    // The text just sent is not brought back; a finished attempt stays out.
    m = Merger::mergeEnvelope(raw, SessionDraftDiskEnvelope{"", empty.encode(), false}, QString("A"), {"a"});
    r = recordIn(m.envelope);
    EXPECT_EQ(r.text, "");
    EXPECT_TRUE(r.attempts.isEmpty());
    EXPECT_EQ(r.revision, empty.revision);
    EXPECT_FALSE(r.needsLegacyReview);
}

TEST(SessionDraftRecoveryMerger, PlainTextSaveOverARecord)
{
    SessionDraftSavedRecord disk{"A", QUuid::createUuid(), attempts({"a", "b"}), false};
    const QByteArray raw = file("A", disk);
    // The incoming envelope has plain text and the override flag but no record of its own. Attempt
    // b must still be carried over from the disk record, and it is stored under a new revision
    // because the text is now "A\ntyped".
    auto m = Merger::mergeEnvelope(raw, SessionDraftDiskEnvelope{"typed", std::nullopt, true}, std::nullopt, {"a"});
    EXPECT_TRUE(m.envelope.plainTextOverridesReconciled);
    EXPECT_EQ(m.envelope.plainText, "A\ntyped");
    const SessionDraftSavedRecord r = recordIn(m.envelope);
    EXPECT_EQ(ids(r.attempts), QStringList{"b"});
    EXPECT_NE(r.revision, disk.revision);

    // No surviving attempt: the disk's reconciled data is written back unchanged.
    m = Merger::mergeEnvelope(raw, SessionDraftDiskEnvelope{"typed", std::nullopt, true}, std::nullopt, {"a", "b"});
    EXPECT_EQ(m.envelope.reconciledData, disk.encode());
    EXPECT_TRUE(m.envelope.plainTextOverridesReconciled);
}
