#include "TolvaneKit/models/chat/ChatActivityGroups.h"

#include "TolvaneKit/models/chat/GraphemeText.h"
#include "TolvaneKit/models/chat/SessionConversationChronology.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionOwnerTurn.h"
#include "TolvaneKit/models/presentation/SessionProviderActivity.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

bool isActivityEvent(const SessionConversationEvent& e)
{
    return e.type == u"assistant.thinking" || e.type == u"tool.activity";
}

bool isGroupReceipt(const SessionConversationEvent& e)
{
    return e.type == u"input.receipt" || e.type.startsWith(u"audit");
}

void sortCounts(QList<QPair<QString, qsizetype>>& counts)
{
    std::sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
}

QString stepPart(const ChatActivityGroup& g)
{
    return QString::number(g.stepCount()) + (g.stepCount() == 1 ? QStringLiteral(" step") : QStringLiteral(" steps"));
}

} // namespace

const QString& ChatTimelineItem::id() const
{
    if (const auto* e = eventValue()) return e->eventID;
    return groupValue()->id();
}

qsizetype ChatActivityGroup::toolStepCount() const
{
    return std::count_if(events.cbegin(), events.cend(), isActivityEvent);
}

qsizetype ChatActivityGroup::noteCount() const
{
    return std::count_if(events.cbegin(), events.cend(),
                         [](const SessionConversationEvent& e) { return e.type == u"assistant.output"; });
}

QString ChatActivityGroup::latestPreview() const
{
    return SessionProviderActivity::preview(latest());
}

std::optional<double> ChatActivityGroup::startedAt() const
{
    return ChatActivityGroups::date(events.first().at);
}

std::optional<double> ChatActivityGroup::endedAt() const
{
    return ChatActivityGroups::date(events.last().at);
}

std::optional<double> ChatActivityGroup::elapsed() const
{
    const auto start = startedAt();
    const auto end = endedAt();
    if (!start || !end) return std::nullopt;
    return std::max(0.0, *end - *start);
}

QList<QPair<QString, qsizetype>> ChatActivityGroup::toolCounts() const
{
    QHash<QString, qsizetype> counts;
    QStringList order;
    for (const SessionConversationEvent& e : events) {
        if (!isActivityEvent(e)) continue;
        const QString name = ChatActivityGroups::toolName(e);
        if (!counts.contains(name)) order << name;
        ++counts[name];
    }
    QList<QPair<QString, qsizetype>> out;
    for (const QString& name : order) out.append({name, counts.value(name)});
    sortCounts(out);
    return out;
}

namespace ChatActivityGroups {

std::optional<double> date(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    return SessionConversationChronology::seconds(*text);
}

QList<ChatTimelineItem> fold(const QList<SessionConversationEvent>& events, bool expandOwnerNarration)
{
    const QSet<QString> narration = SessionOwnerTurn::narrationGroupEventIDs(events);
    QList<ChatTimelineItem> out;
    out.reserve(events.size());
    ChatActivityGroup open;
    auto closeGroup = [&](bool trailing) {
        if (open.events.isEmpty()) return;
        open.isTrailing = trailing;
        out.append(ChatTimelineItem::group(std::move(open)));
        open = ChatActivityGroup();
    };
    for (const SessionConversationEvent& e : events) {
        const bool isNarration = narration.contains(e.eventID);
        if (expandOwnerNarration && isNarration) {
            closeGroup(false);
            out.append(ChatTimelineItem::event(e));
        } else if (isActivityEvent(e) || isNarration) {
            open.events.append(e);
        } else if (!open.events.isEmpty()) {
            if (isGroupReceipt(e)) {
                open.receipts.append(e);
            } else {
                closeGroup(false);
                out.append(ChatTimelineItem::event(e));
            }
        } else {
            out.append(ChatTimelineItem::event(e));
        }
    }
    closeGroup(true);
    return out;
}

QString toolName(const SessionConversationEvent& e)
{
    if (e.type == u"assistant.thinking") return QStringLiteral("thinking");
    const QString text = SessionConversationDisplay::sanitizeActivityFull(e.content.value_or(QString()));
    if (text.startsWith(QLatin1Char('$'))) return QStringLiteral("bash");
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r' && text[end] != QChar(0x2028) &&
           text[end] != QChar(0x2029) && text[end] != QChar(0x85) && text[end] != QChar(0x0B) && text[end] != QChar(0x0C))
        ++end;
    const QString firstLine = text.left(end);
    const qsizetype sep = firstLine.indexOf(QStringLiteral(" · "));
    const QString piece = (sep >= 0 ? firstLine.left(sep) : firstLine).toLower();
    if (piece.isEmpty() || piece.size() > 24) return QStringLiteral("tool");
    for (QChar c : piece) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!ok) return QStringLiteral("tool");
    }
    return piece == u"codemode" ? QStringLiteral("code") : piece;
}

QString label(const ChatActivityGroup& group)
{
    QStringList parts{stepPart(group)};
    QList<QPair<QString, qsizetype>> counts = group.toolCounts();
    if (const qsizetype notes = group.noteCount(); notes > 0) counts.append({QStringLiteral("note"), notes});
    sortCounts(counts);
    for (qsizetype i = 0; i < counts.size() && i < 3; ++i)
        parts << counts[i].first + QLatin1Char(' ') + QString::number(counts[i].second);
    if (const auto elapsed = group.elapsed(); elapsed && std::floor(*elapsed) >= 2) parts << duration(*elapsed);
    return parts.join(QStringLiteral(" · "));
}

QString workingLabel(const ChatActivityGroup& group)
{
    QString line = QStringLiteral("Working · ") + stepPart(group);
    const QString preview = group.latestPreview();
    if (!preview.isEmpty()) line += QStringLiteral(" · ") + GraphemeText::prefix(preview, 60);
    return line;
}

QString duration(double seconds)
{
    // Out-of-range values never reach the integer cast: clamped as the working
    // indicator clamps its elapsed time.
    qint64 s = 0;
    if (std::isfinite(seconds) && seconds > 0) s = seconds >= 9e15 ? qint64(9e15) : qint64(std::floor(seconds));
    if (s <= 59) return QString::number(s) + QLatin1Char('s');
    if (s < 3600) {
        QString out = QString::number(s / 60) + QLatin1Char('m');
        if (s % 60 != 0) out += QLatin1Char(' ') + QString::number(s % 60) + QLatin1Char('s');
        return out;
    }
    QString out = QString::number(s / 3600) + QLatin1Char('h');
    if (s % 3600 >= 60) out += QLatin1Char(' ') + QString::number((s % 3600) / 60) + QLatin1Char('m');
    return out;
}

} // namespace ChatActivityGroups

} // namespace tolvane
