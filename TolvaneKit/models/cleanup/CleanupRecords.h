#pragma once
// The records of the clean-up routes of finished helpers: the policy
// ("/api/home/cleanup-policy"), the preview ("/api/home/agents/cleanup-preview"),
// keeping a helper ("/api/home/agents/keep"), deleting one saved conversation
// after a backup ("/api/home/delete-saved", the review queue's own body, no
// "stopFirst") and the approved clean-up
// ("/api/home/supervisor/orchestration-cleanup-apply").
//
// Decoding is strict: a required key missing or null, any present value of
// the wrong type and one bad element of a list fail the whole answer with
// the key path; optional keys take their default. Texts (timestamps too)
// are kept exactly as sent. Bodies write only their own keys, in order.

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct CleanupPolicy {
    bool autoApply = false;
    qint64 retentionDays = 1;
    qint64 parentGoneHours = 1;
    std::optional<QString> firstApplyApprovedAt;
    qint64 automationIdleMinutes = 30;
    bool showAutomation = false;
    /// Set by the pane once a policy has arrived; never read or written on the wire.
    bool loaded = false;

    static CleanupPolicy fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const CleanupPolicy&) const = default;
};

struct CleanupPolicyEnvelope {
    CleanupPolicy policy;
    static CleanupPolicyEnvelope fromJson(const QJsonValue& value, const QString& path = {});
};

/// The body of a policy save: only the fields that hold a value are written.
struct CleanupPolicyPatch {
    std::optional<bool> autoApply;
    std::optional<bool> showAutomation;
    std::optional<qint64> retentionDays;
    std::optional<qint64> parentGoneHours;

    QByteArray toJsonBytes() const;
};

struct CleanupParent {
    QString machine;
    QString cli;
    QString id;

    template <class Node> static CleanupParent readNode(Node& node);
    static CleanupParent fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const CleanupParent&) const = default;
};

/// One finished helper. Every field has a default, so "{}" decodes.
struct CleanupAgent {
    QString machine;
    QString cli;
    QString agentId; // travels under "id"
    std::optional<QString> title;
    QString status = QStringLiteral("unknown");
    std::optional<QString> reason;
    bool eligible = false;
    bool ambiguous = false;
    bool keep = false;
    bool live = false;
    QString providerDelete = QStringLiteral("unsupported");
    std::optional<QString> lastActivityAt;
    std::optional<QString> createdAt;
    std::optional<QString> releasedAt;
    std::optional<QString> statusAt;
    std::optional<CleanupParent> parent;

    /// machine + ":" + cli + ":" + agentId, nothing escaped ("::" for an empty helper).
    QString id() const;
    /// The title, else the agent id.
    QString displayTitle() const;
    /// machine · cli · status.
    QString detailLine() const;
    /// "Delete now…" is offered: the saved conversation can be deleted and it is not running.
    bool deletable() const;

    template <class Node> static CleanupAgent readNode(Node& node);
    static CleanupAgent fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const CleanupAgent&) const = default;
};

struct CleanupLegacy {
    QList<CleanupAgent> sessions;

    template <class Node> static CleanupLegacy readNode(Node& node);
    static CleanupLegacy fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const CleanupLegacy&) const = default;
};

struct CleanupPreview {
    QString approvalDigest;
    std::optional<QString> generatedAt;
    QList<CleanupAgent> registry;
    /// Absent is not the same as empty on the wire; the pane reads both as empty.
    std::optional<QList<CleanupAgent>> reviewQueue;
    std::optional<CleanupLegacy> legacy;

    template <class Node> static CleanupPreview readNode(Node& node);
    static CleanupPreview fromJson(const QJsonValue& value, const QString& path = {});
    /// Reads answer bytes straight into the preview (throws JsonError).
    static CleanupPreview fromBytes(const QByteArray& bytes);
    bool operator==(const CleanupPreview&) const = default;
};

/// The body of a keep: all four keys, always.
struct CleanupIdentityBody {
    QString machine;
    QString cli;
    QString id;
    bool keep = true;

    static CleanupIdentityBody of(const CleanupAgent& row, bool keep);
    QByteArray toJsonBytes() const;
};

/// The keep route's answer: any JSON is accepted and nothing is read.
struct CleanupActionResult {
    static CleanupActionResult fromJson(const QJsonValue& value, const QString& path = {});
};

/// The body of the review queue's delete: machine, cli and id, always.
struct CleanupDeleteBody {
    QString machine;
    QString cli;
    QString id;

    static CleanupDeleteBody of(const CleanupAgent& row);
    QByteArray toJsonBytes() const;
};

struct CleanupDeleteResult {
    std::optional<QString> backup;
    static CleanupDeleteResult fromJson(const QJsonValue& value, const QString& path = {});
};

/// The approved clean-up: the preview's digest as it came and the chosen ids.
struct CleanupApplyBody {
    QString approvalDigest;
    QStringList ids;
    QByteArray toJsonBytes() const;
};

struct CleanupApplyReceipt {
    QStringList deleted;
    QStringList skipped;
    QString receipt;
    static CleanupApplyReceipt fromJson(const QJsonValue& value, const QString& path = {});
};

struct CleanupApplyResult {
    CleanupApplyReceipt receipt;
    static CleanupApplyResult fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace tolvane
