#pragma once
// The whole content of one draft file: the composer text, readable on its own,
// and the saved draft record (JSON bytes, Base64 in the file).

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionDraftDiskEnvelope {
    QString plainText;
    std::optional<QByteArray> reconciledData;
    /// `plainText` is newer than the text inside `reconciledData`.
    bool plainTextOverridesReconciled = false;

    /// Compact JSON; "reconciledData" only when present.
    QByteArray encode() const;
    /// Throws JsonError: "plainText" missing or not text, "reconciledData" not
    /// valid Base64, "plainTextOverridesReconciled" neither a flag nor null.
    static SessionDraftDiskEnvelope decode(const QByteArray& bytes);

    bool operator==(const SessionDraftDiskEnvelope&) const = default;
};

} // namespace tolvane
