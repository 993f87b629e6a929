#pragma once
// A page's request for a secret ("tnSecretRequest"): {"event": "secretRequest",
// "pageId", "requestId" ^[A-Za-z0-9_-]{16,100}$, "name" ^[A-Za-z0-9_. -]{1,160}$,
// "label" 1-120 characters without control or format characters}, every value
// text. A request that breaks a rule is dropped in silence. Pure.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct PageSecretRequest {
    QString requestId;
    QString pageId;
    QString name;
    QString label;
    bool operator==(const PageSecretRequest&) const = default;

    static std::optional<PageSecretRequest> parse(const QJsonValue& body, const QString& pageId);
    static bool validRequestId(const QString& id);
    static bool validName(const QString& name);
    static bool validLabel(const QString& label);
    /// The name a save form reports: 1-160 code points, none below U+0020.
    static bool validSavedName(const QString& name);
};

} // namespace tolvane
