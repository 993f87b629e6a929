/*
 * Reduces a slot given as a number, text or push data to 1, 2 or 3: push data goes through
 * fromText, whose parsed number goes through normalized.
 */
#include "TolvaneKit/models/computer/ComputerSlot.h"

namespace tolvane {

int ComputerSlot::normalized(qint64 slot)
{
    return slot >= 1 && slot <= 3 ? int(slot) : 1;
}

int ComputerSlot::fromText(const QString& text)
{
    QStringView t(text);
    while (!t.isEmpty() && (t.front() == u' ' || t.front() == u'\t')) t = t.mid(1);
    while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\t')) t.chop(1);
    if (t.isEmpty()) return 1;
    QStringView digits = t;
    bool negative = false;
    if (digits.front() == u'+' || digits.front() == u'-') {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    // Eighteen digits always fit a qint64, so the loop cannot overflow; leading zeros count
    // towards this limit.
    if (digits.isEmpty() || digits.size() > 18) return 1;
    qint64 n = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') return 1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return normalized(negative ? -n : n);
}

std::optional<int> ComputerSlot::fromPushUserInfo(const QVariantMap& userInfo)
{
    const auto it = userInfo.constFind(QStringLiteral("openComputer"));
    // A missing key stays distinct from an unreadable value, which still gives slot 1.
    if (it == userInfo.constEnd()) return std::nullopt;
    return fromText(it->toString());
}

} // namespace tolvane
