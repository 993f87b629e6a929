#pragma once
// The saved draft of a session's composer: text, revision, every kept send
// attempt and the legacy-review flag. All four keys are required.

#include "TolvaneKit/models/drafts/SessionDraftSubmission.h"

#include <QtCore/QByteArray>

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

} // namespace tolvane
