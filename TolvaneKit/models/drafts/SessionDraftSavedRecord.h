#pragma once
// The saved draft of a session's composer: text, revision, every kept send
// attempt and the legacy-review flag. All four keys are required.

#include "TolvaneKit/models/drafts/SessionDraftSubmission.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>

namespace tolvane {

struct SessionDraftSavedRecord {
    QString text;
    QUuid revision;
    QList<SessionDraftSubmission> attempts;
    bool needsLegacyReview = false;

    static SessionDraftSavedRecord fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;

    /// Compact JSON bytes.
    QByteArray encode() const;
    /// Throws JsonError when the bytes are not a saved draft.
    static SessionDraftSavedRecord decode(const QByteArray& bytes);

    bool operator==(const SessionDraftSavedRecord&) const = default;
};

/// Writes the same bytes as `SessionDraftSavedRecord::encode`, reusing the
/// JSON of every attempt that is unchanged since an earlier call: a save of a
/// long outbox then encodes only what is new. One owner, one thread.
class SessionDraftRecordEncoder {
public:
    QByteArray encode(const SessionDraftSavedRecord& record);
    /// Attempts whose JSON was written afresh by the last `encode`.
    int lastEncodedAttempts() const { return m_lastEncoded; }

private:
    struct Entry {
        SessionDraftSubmission attempt;
        QByteArray json;
        quint64 lastUse = 0;
    };
    QHash<QString, Entry> m_entries; // by request id
    quint64 m_use = 0;
    int m_lastEncoded = 0;
};

} // namespace tolvane
