/*
 * Reads a session's activity from JSON, decides whether it still holds at a given moment, and
 * prepares its text for display. A busy reading is trusted only inside a short window; outside it,
 * callers get a placeholder in its place. The stored reading is never changed, so the check can be
 * repeated with a later time.
 */
#include "TolvaneKit/models/chat/SessionChatActivity.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/SessionConversationChronology.h"

namespace tolvane {

QString SessionChatActivity::toString(State state)
{
    switch (state) {
    case State::working: return QStringLiteral("working");
    case State::idle: return QStringLiteral("idle");
    case State::waiting: return QStringLiteral("waiting");
    case State::waiting_on_helpers: return QStringLiteral("waiting_on_helpers");
    case State::unknown: return QStringLiteral("unknown");
    case State::disconnected: return QStringLiteral("disconnected");
    case State::error: return QStringLiteral("error");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("unknown");
}

SessionChatActivity::State SessionChatActivity::fromString(const QString& raw)
{
    // Comparing through toString keeps the raw names in one place; a new state must also be added
    // to this list, or its name reads back as `unknown`.
    for (State s : {State::working, State::idle, State::waiting, State::waiting_on_helpers, State::unknown,
                    State::disconnected, State::error})
        if (toString(s) == raw) return s;
    return State::unknown;
}

SessionChatActivity SessionChatActivity::placeholder(const QString& label, State state)
{
    SessionChatActivity a;
    a.state = state;
    a.label = label;
    return a;
}

SessionChatActivity SessionChatActivity::unavailable()
{
    return placeholder(QStringLiteral("Activity status unavailable"));
}

SessionChatActivity SessionChatActivity::checking()
{
    return placeholder(QStringLiteral("Checking activity…"));
}

SessionChatActivity SessionChatActivity::paused()
{
    return placeholder(QStringLiteral("Activity paused"));
}

QString SessionChatActivity::displayText() const
{
    QString base = label;
    if (phrase) {
        const QString trimmed = phrase->trimmed();
        if (!trimmed.isEmpty()) base = trimmed;
    }
    QString out;
    out.reserve(base.size());
    int scalars = 0;
    // Working on code points rather than UTF-16 units keeps the cut from splitting a surrogate
    // pair. Skipped characters do not count towards the 180.
    const QList<uint> ucs4 = base.toUcs4();
    for (uint c : ucs4) {
        const QChar::Category cat = QChar::category(char32_t(c));
        if (cat == QChar::Other_Control || cat == QChar::Other_Format) continue;
        if (scalars == 180) break;
        out.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
        ++scalars;
    }
    return out;
}

SessionChatActivity SessionChatActivity::current(const QDateTime& now, const QDateTime& receivedAt) const
{
    // Only the busy and waiting states go stale; the others are returned whatever their age.
    if (state != State::working && state != State::waiting && state != State::waiting_on_helpers) return *this;
    if (!now.isValid() || !receivedAt.isValid()) return unavailable();
    const auto observed = observedAt.isEmpty() ? std::nullopt : SessionConversationChronology::seconds(observedAt);
    const auto expires = expiresAt.isEmpty() ? std::nullopt : SessionConversationChronology::seconds(expiresAt);
    if (!observed || !expires) return unavailable();
    const double nowSeconds = double(now.toMSecsSinceEpoch()) / 1000.0;
    const double receivedSeconds = double(receivedAt.toMSecsSinceEpoch()) / 1000.0;
    const double o = *observed;
    const double e = *expires;
    // All five conditions must hold. With observed 100, expires 130 and received 101, the reading
    // holds at 109 but not at 110, since an age of 10 is no longer below 10. An observed time up
    // to 5 seconds ahead of the local clock is tolerated.
    const bool fresh = e > o && nowSeconds < e && nowSeconds - o < 10.0 && o - nowSeconds <= 5.0 &&
                       nowSeconds - receivedSeconds < 10.0;
    return fresh ? *this : unavailable();
}

SessionChatActivity SessionChatActivity::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionChatActivity a;
    // An absent state keeps the default `idle`, whereas an unrecognised one becomes `unknown`.
    if (auto s = r.optional<QString>(u"state")) a.state = fromString(*s);
    a.label = r.value<QString>(u"label", QStringLiteral("Ready"));
    a.phrase = r.optional<QString>(u"phrase");
    a.source = r.value<QString>(u"source", QStringLiteral("none"));
    a.observedAt = r.value<QString>(u"observedAt", QString());
    a.expiresAt = r.value<QString>(u"expiresAt", QString());
    a.helperCount = r.optional<qint64>(u"helperCount");
    return a;
}

} // namespace tolvane
