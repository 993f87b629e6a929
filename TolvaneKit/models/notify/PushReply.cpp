/*
 * Turns a notification's payload and the owner's response to it into values the rest of the
 * program can act on. A response runs from fromNotification, which reads the session and the tap
 * route out of one user info map, through PushReplyAction::make, which settles the intent, to
 * PushReplyRequest::make and toJsonBytes, which build the body to send. The buttons from
 * PushReplyCategories::actions carry the same constants that PushReplyAction::make compares
 * against, so the two must change together. The server's answer is read and worded here as well.
 */
#include "TolvaneKit/models/notify/PushReply.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/computer/ComputerSlot.h"

#include <QtCore/QUuid>

namespace tolvane {

// The source is tested before the kind: "needs_input" from source "ask" gets no category, while
// the same kind with no source gets "TN_NEEDS_INPUT". Comparisons are case-sensitive.
std::optional<QString> PushReplyCategories::identifier(const std::optional<QString>& kind, const std::optional<QString>& source)
{
    if (source && (*source == QLatin1String("ask") || *source == QLatin1String("computer"))) return std::nullopt;
    if (!kind) return std::nullopt;
    if (*kind == QLatin1String("needs_input")) return QString::fromLatin1(needsInput);
    static const QStringList sessionKinds{QStringLiteral("finished"), QStringLiteral("idle"), QStringLiteral("stuck"),
                                          QStringLiteral("error"), QStringLiteral("turn_failed")};
    if (sessionKinds.contains(*kind)) return QString::fromLatin1(session);
    return std::nullopt;
}

QList<PushReplyCategories::Action> PushReplyCategories::actions(const QString& category)
{
    const Action replyAction{QString::fromLatin1(reply), QStringLiteral("Reply")};
    if (category == QLatin1String(needsInput))
        return {{QString::fromLatin1(yes), QStringLiteral("Yes")}, {QString::fromLatin1(no), QStringLiteral("No")}, replyAction};
    if (category == QLatin1String(session)) return {replyAction};
    return {};
}

// The first reader that recognises the payload wins, so the order of the tests is the precedence:
// user info that yields both a computer slot and a session opens the computer.
PushTapRoute PushTapRoute::fromUserInfo(const QVariantMap& userInfo, const QString& title, const QStringList& machines)
{
    if (const std::optional<CLISignInTarget> target = CLISignInTarget::fromPushUserInfo(userInfo, machines)) return {*target};
    if (const std::optional<int> slot = ComputerSlot::fromPushUserInfo(userInfo)) return {Computer{*slot}};
    if (const std::optional<PushSessionRef> ref = PushSessionRef::fromUserInfo(userInfo))
        return {Session{*ref, title.isEmpty() ? std::nullopt : std::optional<QString>(title)}};
    // An empty initialiser leaves the variant on its first alternative, std::monostate, which is
    // what isNone() tests.
    return {};
}

PushReplyAction PushReplyAction::make(QString actionIdentifier, std::optional<QString> userText,
                                      std::optional<PushSessionRef> session, PushTapRoute fallback)
{
    // The action starts as `open` with empty text and an empty route; the branches below return
    // early once they have settled on an answer.
    PushReplyAction action{std::move(actionIdentifier), std::move(userText), std::move(session), Intent::open, {}, {}};
    if (action.actionIdentifier == QLatin1String(PushReplyCategories::reply)) {
        const QString typed = action.userText.value_or(QString());
        // Trimming is only for the blank test. " ok " is sent with its spaces, while "  " falls
        // through to the route below, as does a reply without a session.
        if (!typed.trimmed().isEmpty() && action.session) {
            action.intent = Intent::reply;
            action.text = typed;
            return action;
        }
    } else if (action.session && action.actionIdentifier == QLatin1String(PushReplyCategories::yes)) {
        action.intent = Intent::yes;
        return action;
    } else if (action.session && action.actionIdentifier == QLatin1String(PushReplyCategories::no)) {
        action.intent = Intent::no;
        return action;
    }
    // Reached by whatever was not returned above, including a yes or no without a session. Answers
    // that did return keep an empty route, so callers have to look at the intent before the route.
    action.route = std::move(fallback);
    return action;
}

PushReplyAction PushReplyAction::fromNotification(QString actionIdentifier, std::optional<QString> userText,
                                                  const QVariantMap& userInfo, const QString& title, const QStringList& machines)
{
    // The session and the route are read independently from the same map. A payload that routes to
    // a computer can still carry a session, so a yes would answer that session while a plain tap
    // opens the computer.
    return make(std::move(actionIdentifier), std::move(userText), PushSessionRef::fromUserInfo(userInfo),
                PushTapRoute::fromUserInfo(userInfo, title, machines));
}

std::optional<PushReplyRequest> PushReplyRequest::make(const PushReplyAction& action)
{
    // The session is dereferenced on the next line, and PushReplyAction is an open struct that can
    // be filled without make, so its presence is checked here again.
    if (!action.session) return std::nullopt;
    // Text starts out absent and only a reply fills it in. Each call draws a new UUID, so a repeat
    // that must keep its clientEventId has to resend the same request instead of making another.
    PushReplyRequest request{action.session->machine, action.session->cli, action.session->id, {}, std::nullopt,
                             QUuid::createUuid().toString(QUuid::WithoutBraces).toLower()};
    switch (action.intent) {
    case PushReplyAction::Intent::reply:
        request.action = QString::fromLatin1(PushReplyCategories::reply);
        request.text = action.text;
        return request;
    case PushReplyAction::Intent::yes: request.action = QString::fromLatin1(PushReplyCategories::yes); return request;
    case PushReplyAction::Intent::no: request.action = QString::fromLatin1(PushReplyCategories::no); return request;
    case PushReplyAction::Intent::open: return std::nullopt;
    }
    // The switch has no default case, so compilers can warn when a new intent is left out; this
    // return covers a value outside the enum.
    return std::nullopt;
}

QByteArray PushReplyRequest::toJsonBytes() const
{
    // The order of the set calls is the order of the keys in the bytes, which a QJsonObject would
    // not keep because it sorts its keys.
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine).set(QStringLiteral("cli"), cli).set(QStringLiteral("id"), id);
    w.set(QStringLiteral("action"), action).setOptional(QStringLiteral("text"), text);
    w.set(QStringLiteral("clientEventId"), clientEventId);
    return w.toOrderedBytes();
}

PushReplyAnswer PushReplyAnswer::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Values are matched to fields by position, and the last three share one type, so swapping two
    // of them would still compile.
    return {r.required<bool>(u"ok"), r.optional<QString>(u"delivered"), r.optional<QString>(u"error"), r.optional<QString>(u"code")};
}

// `ok` is not looked at, so the caller must have found the answer to be a failure first. An error
// made only of spaces counts as empty; otherwise the text is returned untrimmed.
QString PushReplyTexts::refused(const PushReplyAnswer& answer)
{
    // An empty error would leave the owner's notice without a reason.
    if (answer.error && !answer.error->trimmed().isEmpty()) return *answer.error;
    return QString::fromLatin1(notSent);
}

QString PushReplyTexts::noticeTitle(const QString& notificationTitle)
{
    return QStringLiteral("Couldn't send your reply to ")
           + (notificationTitle.isEmpty() ? QStringLiteral("the session") : notificationTitle);
}

} // namespace tolvane
