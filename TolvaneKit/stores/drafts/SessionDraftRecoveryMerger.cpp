/*
 * Folds the draft envelope found on disk into the one about to be written, holding no state
 * between calls. mergeEnvelope decodes both sides, works out the text of each, and passes texts to
 * mergeText and attempts to mergeAttempts. The mergedFromDisk flag that comes back decides which
 * revision the result carries and whether it asks for a review.
 */
#include "TolvaneKit/stores/drafts/SessionDraftRecoveryMerger.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/drafts/SessionDraftSavedRecord.h"

namespace tolvane::SessionDraftRecoveryMerger {

namespace {

std::optional<SessionDraftSavedRecord> decodeRecord(const QByteArray& bytes)
{
    // Only JsonError becomes nullopt; another exception passes through mergeEnvelope to its
    // caller.
    try {
        return SessionDraftSavedRecord::decode(bytes);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace

// The flag is true only when disk text survives that memory did not have: "a" on disk and "b" in
// memory give "a\nb" and true, while equal texts give one copy and false.
TextMerge mergeText(const QString& disk, const QString& memory, const std::optional<QString>& excludingSentText)
{
    if (disk.isEmpty()) return {memory, false};
    // Must come before the next test, which would bring the sent text back into an empty composer.
    if (excludingSentText && !excludingSentText->isEmpty() && disk == *excludingSentText && memory.isEmpty())
        return {QString(), false};
    if (memory.isEmpty()) return {disk, true};
    if (disk == memory) return {memory, false};
    return {disk + QLatin1Char('\n') + memory, true};
}

QList<SessionDraftSubmission> mergeAttempts(const QList<SessionDraftSubmission>& disk,
                                            const QList<SessionDraftSubmission>& memory,
                                            const QSet<QString>& excludingIDs)
{
    if (disk.isEmpty()) return memory;
    // Memory wins for a shared id, and exclusions apply to disk entries only: disk [a, b, c],
    // memory [b] and excluded {c} give a from disk, then memory's b.
    QSet<QString> skip = excludingIDs;
    for (const SessionDraftSubmission& m : memory) skip.insert(m.requestID);
    QList<SessionDraftSubmission> out;
    out.reserve(disk.size() + memory.size());
    for (const SessionDraftSubmission& d : disk)
        if (!skip.contains(d.requestID)) out.append(d);
    out.append(memory);
    return out;
}

EnvelopeMerge mergeEnvelope(const QByteArray& existingRaw, const SessionDraftDiskEnvelope& incoming,
                            const std::optional<QString>& excludingSentText, const QSet<QString>& excludingAttemptIDs)
{
    SessionDraftDiskEnvelope existing;
    try {
        existing = SessionDraftDiskEnvelope::decode(existingRaw);
    } catch (const JsonError&) {
        // With no readable envelope there is nothing to merge, so the whole file counts as
        // corrupt.
        return {incoming, existingRaw};
    }

    std::optional<QByteArray> corrupt;
    std::optional<SessionDraftSavedRecord> diskRecord;
    if (existing.reconciledData) {
        diskRecord = decodeRecord(*existing.reconciledData);
        // Only the inner record is unreadable here; the envelope's plain text still takes part
        // below.
        if (!diskRecord) corrupt = existing.reconciledData;
    }
    const QString diskText = existing.plainTextOverridesReconciled ? existing.plainText
                             : diskRecord                          ? diskRecord->text
                                                                   : existing.plainText;
    const QList<SessionDraftSubmission> diskAttempts = diskRecord ? diskRecord->attempts : QList<SessionDraftSubmission>{};

    if (incoming.reconciledData) {
        if (const std::optional<SessionDraftSavedRecord> memoryRecord = decodeRecord(*incoming.reconciledData)) {
            const QString memoryText = incoming.plainTextOverridesReconciled ? incoming.plainText : memoryRecord->text;
            const TextMerge text = mergeText(diskText, memoryText, excludingSentText);
            SessionDraftSavedRecord merged;
            merged.text = text.text;
            merged.attempts = mergeAttempts(diskAttempts, memoryRecord->attempts, excludingAttemptIDs);
            // Text taken unchanged from the disk record keeps that record's revision, so attempts
            // made from it still match. A joined text, or one the record does not describe, gets a
            // new revision.
            if (!text.mergedFromDisk) merged.revision = memoryRecord->revision;
            else if (!memoryText.isEmpty() || existing.plainTextOverridesReconciled || !diskRecord)
                merged.revision = QUuid::createUuid();
            else merged.revision = diskRecord->revision;
            // The disk record's flag carries over even when both texts are equal, but not once the
            // text is empty.
            merged.needsLegacyReview = memoryRecord->needsLegacyReview || text.mergedFromDisk
                                       || (diskRecord && diskRecord->needsLegacyReview && !text.text.isEmpty());
            SessionDraftDiskEnvelope out{text.text, merged.encode(), incoming.plainTextOverridesReconciled};
            return {out, corrupt};
        }
    }

    // Reached when incoming has no record or one that does not decode, so only its plain text
    // speaks for memory.
    const TextMerge text = mergeText(diskText, incoming.plainText, excludingSentText);
    const QList<SessionDraftSubmission> attempts = mergeAttempts(diskAttempts, {}, excludingAttemptIDs);
    std::optional<QByteArray> reconciled;
    if (!attempts.isEmpty()) {
        SessionDraftSavedRecord record;
        record.text = text.text;
        record.attempts = attempts;
        if (!incoming.plainText.isEmpty() || existing.plainTextOverridesReconciled || !diskRecord)
            record.revision = QUuid::createUuid();
        else record.revision = diskRecord->revision;
        record.needsLegacyReview =
            text.mergedFromDisk || (diskRecord && diskRecord->needsLegacyReview && !text.text.isEmpty());
        reconciled = record.encode();
    } else {
        reconciled = incoming.reconciledData ? incoming.reconciledData : existing.reconciledData;
    }
    return {SessionDraftDiskEnvelope{text.text, reconciled, incoming.plainTextOverridesReconciled}, corrupt};
}

} // namespace tolvane::SessionDraftRecoveryMerger
