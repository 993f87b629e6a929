#include "TolvaneKit/models/sessionactions/SessionActivity.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

namespace {
struct StateName {
    SessionActivity::State state;
    const char* raw;
};
constexpr StateName stateNames[] = {
    {SessionActivity::State::working, "working"},
    {SessionActivity::State::idle, "idle"},
    {SessionActivity::State::waiting, "waiting"},
    {SessionActivity::State::waiting_on_helpers, "waiting_on_helpers"},
    {SessionActivity::State::locked, "locked"},
    {SessionActivity::State::disconnected, "disconnected"},
    {SessionActivity::State::failed, "failed"},
    {SessionActivity::State::unknown, "unknown"},
};
} // namespace

QString SessionActivity::toString(State state)
{
    for (const StateName& n : stateNames)
        if (n.state == state) return QString::fromLatin1(n.raw);
    return QStringLiteral("unknown");
}

SessionActivity::State SessionActivity::stateFromString(const QString& raw)
{
    for (const StateName& n : stateNames)
        if (raw == QLatin1String(n.raw)) return n.state;
    return State::unknown;
}

SessionActivity SessionActivity::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionActivity a;
    a.state = stateFromString(r.required<QString>(u"state"));
    a.phrase = r.optional<QString>(u"phrase");
    a.at = r.optional<QString>(u"at");
    a.helperCount = r.optional<qint64>(u"helperCount");
    return a;
}

QJsonObject SessionActivity::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("state"), toString(state));
    w.setOptional(QStringLiteral("phrase"), phrase);
    w.setOptional(QStringLiteral("at"), at);
    w.setOptional(QStringLiteral("helperCount"), helperCount);
    return w.toObject();
}

size_t qHash(const SessionActivity& a, size_t seed)
{
    return ValueHash::combine(seed, SessionActivity::toString(a.state), a.phrase, a.at, a.helperCount);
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


} // namespace tolvane
