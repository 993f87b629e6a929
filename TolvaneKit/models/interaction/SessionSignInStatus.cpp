/*
 * Decodes one sign-in status record and derives from it whether the owner must act and which
 * address to offer. Decoding keeps addresses and the state word as received; they are parsed and
 * filtered only when a reading asks for them. The readings build on each other: links are cut out
 * of the detail text, filtered by scheme and link check, and the result serves both the attention
 * test and the recovery address. Nothing is cached, so each call works from the current fields.
 */
#include "TolvaneKit/models/interaction/SessionSignInStatus.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

namespace tolvane {

SessionCallbackPrompt SessionCallbackPrompt::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Values are placed by position, so their order must follow the struct's declaration; swapping
    // input and instruction would still compile, as both are optional text.
    return SessionCallbackPrompt{r.optional<bool>(u"required"), r.required<QString>(u"prompt"),
                                 r.optional<QString>(u"input"), r.optional<QString>(u"instruction")};
}

SessionSignInStatus SessionSignInStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionSignInStatus s;
    // Absent and null are filtered out before the machine decoder runs, so the field stays unset
    // and matches() returns false.
    if (const QJsonValue m = r.raw(u"machine"); !m.isUndefined() && !m.isNull())
        s.machine = SessionConversationTarget::decodeMachine(m);
    s.cli = r.optional<QString>(u"cli");
    s.id = r.optional<QString>(u"id");
    s.state = r.required<QString>(u"state");
    s.label = r.required<QString>(u"label");
    s.detail = r.required<QString>(u"detail");
    s.signInUrl = r.optional<QString>(u"signInUrl");
    s.callbackUrl = r.optional<QString>(u"callbackUrl");
    s.redirectUri = r.optional<QString>(u"redirectUri");
    s.callbackPrompt = r.optional<SessionCallbackPrompt>(u"callbackPrompt");
    return s;
}

bool SessionSignInStatus::matches(const SessionConversationTarget& target) const
{
    return machine && cli && id && *machine == target.machine && *cli == target.cli && *id == target.id;
}

// Given the same arguments, this is true whenever recoveryURL() finds an address, because it
// consults the same three sources; a required callback prompt or a listed state word can also make
// it true without one.
bool SessionSignInStatus::needsAttention(const KindHosts& kindHosts, const AuthHubOAuthURLValidator::Hosts& hosts) const
{
    if (signInUrl) return true;
    if (callbackURL()) return true;
    if (callbackPrompt && callbackPrompt->isRequired.value_or(false)) return true;
    if (recoveryURLFromDetail(kindHosts, hosts)) return true;
    static const QStringList states{QStringLiteral("expired"),          QStringLiteral("sign_in_required"),
                                    QStringLiteral("sign_in_pending"),  QStringLiteral("sign_in_link_incomplete"),
                                    QStringLiteral("browser_required"), QStringLiteral("waiting_for_browser"),
                                    QStringLiteral("waiting_for_auth")};
    // The comparison is exact and case-sensitive, so "expired" counts but "Expired" does not.
    return states.contains(state);
}

std::optional<QString> SessionSignInStatus::callbackURL() const
{
    // A candidate that fails a test is skipped, not fatal: a callbackUrl carrying a fragment still
    // lets redirectUri be tried.
    for (const std::optional<QString>& candidate : {callbackUrl, redirectUri}) {
        if (!candidate) continue;
        const QUrl url(*candidate, QUrl::StrictMode);
        if (!url.isValid()) continue;
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) continue;
        if (url.host().isEmpty()) continue;
        if (!url.userName().isEmpty() || !url.password().isEmpty() || url.hasFragment()) continue;
        // The result is the parsed address written out again in encoded form, so it can differ
        // from the received text.
        return url.toString(QUrl::FullyEncoded);
    }
    return std::nullopt;
}

QStringList SessionSignInStatus::linksIn(const QString& text)
{
    // Any scheme matches here, not just web ones, so callers must filter; a match runs until
    // whitespace, an angle bracket, a quote or a backtick.
    static const QRegularExpression pattern(QStringLiteral("\\b[A-Za-z][A-Za-z0-9+.-]*://[^\\s<>\"'`]+"));
    QStringList links;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        // Trimming takes one character at a time: a match ending in ")." loses the full stop, then
        // the bracket, and stops at a letter or slash.
        QString link = it.next().captured(0);
        // Closing punctuation of the sentence is not part of the address.
        while (!link.isEmpty() && QStringLiteral(".,;:!?)]}").contains(link.back())) link.chop(1);
        if (!link.isEmpty()) links.append(link);
    }
    return links;
}

std::optional<QString> SessionSignInStatus::recoveryURLFromDetail(const KindHosts& kindHosts,
                                                                  const AuthHubOAuthURLValidator::Hosts& hosts) const
{
    const QString kind = cli.value_or(QStringLiteral("claude"));
    // The default argument is an empty function, and calling one throws, hence the test; the host
    // list is then empty.
    const QStringList listed = kindHosts ? kindHosts(kind) : QStringList();
    for (const QString& link : linksIn(detail)) {
        const QUrl url(link, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) continue;
        // The same encoded string is checked and returned, so the caller gets exactly what passed.
        const QString absolute = url.toString(QUrl::FullyEncoded);
        if (AuthHubOAuthURLValidator::handoff(absolute, kind, listed, hosts).isReady()) return absolute;
    }
    return std::nullopt;
}

std::optional<QString> SessionSignInStatus::recoveryURL(const KindHosts& kindHosts,
                                                        const AuthHubOAuthURLValidator::Hosts& hosts) const
{
    if (signInUrl) return signInUrl;
    if (std::optional<QString> callback = callbackURL()) return callback;
    return recoveryURLFromDetail(kindHosts, hosts);
}

} // namespace tolvane
