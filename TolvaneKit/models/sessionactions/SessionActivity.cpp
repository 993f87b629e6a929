#include "TolvaneKit/models/sessionactions/SessionActivity.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

QString SessionActivity::toString(State state)
{
    switch (state) {
    case State::working: return QStringLiteral("working");
    case State::idle: return QStringLiteral("idle");
    case State::waiting: return QStringLiteral("waiting");
    case State::waiting_on_helpers: return QStringLiteral("waiting_on_helpers");
    case State::locked: return QStringLiteral("locked");
    case State::disconnected: return QStringLiteral("disconnected");
    case State::failed: return QStringLiteral("failed");
    case State::unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

SessionActivity::State SessionActivity::fromString(const QString& raw)
{
    for (State s : {State::working, State::idle, State::waiting, State::waiting_on_helpers, State::locked,
                    State::disconnected, State::failed, State::unknown})
        if (toString(s) == raw) return s;
    return State::unknown;
}

qint64 SessionActivity::helperCountFrom(const std::optional<QString>& text)
{
    if (!text) return 0;
    const qsizetype open = text->lastIndexOf(QLatin1Char('('));
    if (open < 0) return 0;
    const qsizetype close = text->indexOf(QLatin1Char(')'), open);
    if (close < 0) return 0;
    bool ok = false;
    const qint64 n = text->mid(open + 1, close - open - 1).toLongLong(&ok, 10);
    return ok ? n : 0;
}

SessionActivity SessionActivity::fromChat(const SessionChatActivity& chat)
{
    using C = SessionChatActivity::State;
    SessionActivity a;
    switch (chat.state) {
    case C::working: a.state = State::working; break;
    case C::idle: a.state = State::idle; break;
    case C::waiting: a.state = State::waiting; break;
    case C::waiting_on_helpers: a.state = State::waiting_on_helpers; break;
    case C::disconnected: a.state = State::disconnected; break;
    case C::unknown:
    case C::error: a.state = State::unknown; break;
    }
    a.phrase = chat.phrase;
    a.helperCount = chat.helperCount ? *chat.helperCount : helperCountFrom(chat.label);
    return a;
}

SessionActivity SessionActivity::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionActivity a;
    a.state = fromString(r.required<QString>(u"state"));
    a.phrase = r.optional<QString>(u"phrase");
    a.at = r.optional<QString>(u"at");
    a.helperCount = r.optional<qint64>(u"helperCount");
    return a;
}

QJsonObject SessionActivity::toJson() const
{
    QJsonObject o{{QStringLiteral("state"), toString(state)}};
    if (phrase) o.insert(QStringLiteral("phrase"), *phrase);
    if (at) o.insert(QStringLiteral("at"), *at);
    if (helperCount) o.insert(QStringLiteral("helperCount"), *helperCount);
    return o;
}

} // namespace tolvane
