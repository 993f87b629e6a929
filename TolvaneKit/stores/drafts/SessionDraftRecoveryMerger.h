#pragma once
// Merges a draft file that the writer may never have seen with the envelope
// being written: text and attempts found only on disk are kept in front, the
// text just sent and the attempts just finished are left out, and bytes that
// cannot be understood are handed back to be set aside. Pure; any thread.

#include "TolvaneKit/models/drafts/SessionDraftDiskEnvelope.h"
#include "TolvaneKit/models/drafts/SessionDraftSubmission.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace tolvane::SessionDraftRecoveryMerger {

struct TextMerge {
    QString text;
    bool mergedFromDisk = false;
    bool operator==(const TextMerge&) const = default;
};

struct EnvelopeMerge {
    SessionDraftDiskEnvelope envelope;
    std::optional<QByteArray> corruptBytes;
};

TextMerge mergeText(const QString& disk, const QString& memory, const std::optional<QString>& excludingSentText);

QList<SessionDraftSubmission> mergeAttempts(const QList<SessionDraftSubmission>& disk,
                                            const QList<SessionDraftSubmission>& memory,
                                            const QSet<QString>& excludingIDs);

EnvelopeMerge mergeEnvelope(const QByteArray& existingRaw, const SessionDraftDiskEnvelope& incoming,
                            const std::optional<QString>& excludingSentText, const QSet<QString>& excludingAttemptIDs);

} // namespace tolvane::SessionDraftRecoveryMerger
