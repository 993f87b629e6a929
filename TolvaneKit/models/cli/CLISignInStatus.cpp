/*
 * Decodes the sign-in state of one CLI and answers questions about it, such as whether it is
 * running and which link may be opened. readNode first collects the members, then derives a state
 * and an error text from "reason" and "ok" where the server sent none. The two steps must stay in
 * that order, because members can arrive in any order. Kinds go through one pair of text
 * conversions, and times are left to CLISignInExpiry.
 */
#include "TolvaneKit/models/cli/CLISignInStatus.h"

#include "TolvaneKit/core/JsonBytes.h"

namespace tolvane {

namespace {

const QString kMachineDisconnected = QStringLiteral("machine_disconnected");
const QString kMachineOffline = QStringLiteral("machine_offline");

} // namespace

QString toString(CLISignInStatus::Kind kind)
{
    switch (kind) {
    case CLISignInStatus::Kind::deviceCode: return QStringLiteral("device_code");
    case CLISignInStatus::Kind::linkWait: return QStringLiteral("link_wait");
    case CLISignInStatus::Kind::linkCode: return QStringLiteral("link_code");
    case CLISignInStatus::Kind::pasteFinalURL: return QStringLiteral("paste_final_url");
    case CLISignInStatus::Kind::apiKey: return QStringLiteral("api_key");
    case CLISignInStatus::Kind::none: return QStringLiteral("none");
    }
    // Reached only by a value outside the enum. Without a default label, compilers can warn when a
    // new kind has no case above.
    return {};
}

// Compares the text with what toString gives for each listed kind, so the spellings exist in one
// place. A new kind must also join this list, or its text would decode to none. "link_wait" gives
// linkWait, while "linkWait" gives none.
std::optional<CLISignInStatus::Kind> cliSignInKindFromString(const QString& raw)
{
    using Kind = CLISignInStatus::Kind;
    for (Kind kind : {Kind::deviceCode, Kind::linkWait, Kind::linkCode, Kind::pasteFinalURL, Kind::apiKey, Kind::none})
        if (toString(kind) == raw) return kind;
    return std::nullopt;
}

CLISignInStatus CLISignInStatus::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<CLISignInStatus>(value, json::Path(path));
}

template <class Node> CLISignInStatus CLISignInStatus::readNode(Node& node)
{
    using L = QLatin1StringView;
    using OptionalText = std::optional<QString>;
    CLISignInStatus status;
    std::optional<QString> state;
    node.members([&](const json::Key& key, Node& v) {
        // A success flag of another type must not read as success.
        if (key == L("ok")) status.ok = json::optional<bool>(v).value_or(true);
        else if (key == L("reason")) status.reason = json::tolerant<OptionalText>(v, std::nullopt);
        else if (key == L("machine")) status.machine = json::tolerant<QString>(v, QString());
        else if (key == L("cli")) status.cli = json::tolerant<QString>(v, QString());
        else if (key == L("state")) state = v.lenientText();
        else if (key == L("kind")) {
            // An unknown kind leaves the field unset, which differs from the text "none": that one
            // sets Kind::none.
            if (const OptionalText kind = json::tolerant<OptionalText>(v, std::nullopt))
                status.kind = cliSignInKindFromString(*kind);
        }
        else if (key == L("url")) status.url = json::tolerant<OptionalText>(v, std::nullopt);
        else if (key == L("userCode")) status.userCode = json::tolerant<OptionalText>(v, std::nullopt);
        else if (key == L("expiresAt")) status.expiresAt = json::tolerant<OptionalText>(v, std::nullopt);
        else if (key == L("error")) status.error = json::tolerant<OptionalText>(v, std::nullopt);
        else if (key == L("startAgain")) status.startAgain = json::tolerant<bool>(v, false);
        else if (key == L("isLongLived")) status.isLongLived = json::tolerant<bool>(v, false);
        else if (key == L("provider")) status.provider = json::tolerant<OptionalText>(v, std::nullopt);
        else if (key == L("longLived"))
            status.longLived = json::tolerant<std::optional<CLISignInLongLived>>(v, std::nullopt);
        else if (key == L("label")) status.label = json::tolerant<OptionalText>(v, std::nullopt);
        else if (key == L("providers"))
            status.providers = json::tolerant<std::optional<QList<CLISignInProvider>>>(v, std::nullopt);
        else if (key == L("defaultProvider")) status.defaultProvider = json::tolerant<OptionalText>(v, std::nullopt);
        else if (key == L("unsupported")) status.unsupported = json::tolerant<OptionalText>(v, std::nullopt);
    });

    // A state sent by the server wins, then a known reason, then the success flag. With no state,
    // ok true and reason "machine_offline" still give "failed", and an empty object gives "idle".
    // An absent reason compares unequal to both constants.
    if (state) status.state = *state;
    else if (status.reason == kMachineDisconnected) status.state = QStringLiteral("disconnected");
    else if (status.reason == kMachineOffline) status.state = QStringLiteral("failed");
    else status.state = status.ok ? QStringLiteral("idle") : QStringLiteral("failed");

    // Text from the server is kept; only a missing or empty error is filled in. This looks at the
    // reason alone, so it also applies when the server sent its own state.
    if (!status.error || status.error->isEmpty()) {
        if (status.reason == kMachineDisconnected)
            status.error = QStringLiteral("Disconnected \u2014 Tolvane is not checking this machine.");
        else if (status.reason == kMachineOffline)
            status.error = QStringLiteral("Not answering right now. Check that it is on.");
    }
    return status;
}

// These two instances are what other files link against, as the template's body is visible only
// here.
template CLISignInStatus CLISignInStatus::readNode<json::ValueNode>(json::ValueNode&);
template CLISignInStatus CLISignInStatus::readNode<json::BytesNode>(json::BytesNode&);

// Works on a copy, so the status it is called on stays unchanged. Passing no error keeps the one
// already there.
CLISignInStatus CLISignInStatus::failed(const std::optional<QString>& error) const
{
    CLISignInStatus copy = *this;
    copy.state = QStringLiteral("failed");
    // The link and the code belong to the attempt that has ended, so the copy must not offer them
    // again.
    copy.url.reset();
    copy.userCode.reset();
    if (error) copy.error = error;
    return copy;
}

// Any other text, including a state this code does not know, counts as not running.
bool CLISignInStatus::isRunning() const
{
    return state == QLatin1String("starting") || state == QLatin1String("waiting") ||
           state == QLatin1String("submitting");
}

std::optional<QUrl> CLISignInStatus::browserURL() const
{
    // The scheme must be written "https" exactly (the parser would lower-case it).
    if (!url || !url->startsWith(QLatin1String("https:"))) return std::nullopt;
    // Strict mode refuses malformed text instead of repairing it. The host check below also turns
    // away text such as "https:abc", which has the right prefix but names no host.
    const QUrl parsed(*url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https") || parsed.host().isEmpty())
        return std::nullopt;
    return parsed;
}

// Brings the expiry text and the given time to seconds before comparing them. The caller passes
// the time in, so the result depends only on the arguments and this status.
qint64 CLISignInStatus::minutesLeft(const QDateTime& now) const
{
    return CLISignInExpiry::minutesLeft(CLISignInExpiry::expirySeconds(expiresAt), CLISignInExpiry::seconds(now));
}

} // namespace tolvane
