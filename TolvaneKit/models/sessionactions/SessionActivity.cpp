/*
 * Reads a session's activity from JSON or from a chat reading, writes it back to JSON, and derives
 * the badge tint and rail label from it. One name table serves both directions of the state text,
 * and text it does not list becomes unknown. The helper count may arrive as a number or inside a
 * text such as "(3)"; helperCountFrom handles the second form for both fromChat and railLabel.
 * failedLabel shortens a failure phrase to one line using the two character tests above it.
 */
#include "TolvaneKit/models/sessionactions/SessionActivity.h"

#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/chat/GraphemeText.h"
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
    return json::readValueNode<SessionActivity>(value, json::Path(path));
}

template <class Node> SessionActivity SessionActivity::readNode(Node& node)
{
    using L = QLatin1StringView;
    SessionActivity a;
    bool hasState = false;
    // Keys other than these four match no branch and are ignored. The order of the keys does not
    // matter, since hasState is checked only after the walk.
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("state")) {
            // A handful of states recur across the rows of a list: a repeated text.
            json::requirePresent(v);
            a.state = stateFromString(v.repeatedText());
            hasState = true;
        }
        else if (key == L("phrase")) a.phrase = json::optionalText(v);
        else if (key == L("at")) a.at = json::optionalText(v);
        else if (key == L("helperCount")) a.helperCount = json::optional<qint64>(v);
    });
    // A missing state is put through the same presence check as a state that was found, instead of
    // silently leaving the default unknown.
    if (!hasState) node.absent(L("state"), [](Node& missing) { json::requirePresent(missing); });
    return a;
}

// The template body is visible only in this file, so both node types are instantiated here.
// Another node type used elsewhere would fail at link time without its own line.
template SessionActivity SessionActivity::readNode<json::ValueNode>(json::ValueNode&);
template SessionActivity SessionActivity::readNode<json::BytesNode>(json::BytesNode&);

QJsonObject SessionActivity::toJson() const
{
    // The keys must match those in readNode. A state text that was not recognised on reading is
    // written as "unknown", so the original text does not survive a round trip.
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
    // The last opening bracket wins: "Waiting (2) on helpers (3)" gives 3. The closing bracket is
    // searched from there on, so "(3) and (" gives 0.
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
    // An error in the chat reading does not become failed, and no chat state leads to locked or
    // failed.
    case C::unknown:
    case C::error: a.state = State::unknown; break;
    }
    a.phrase = chat.phrase;
    // The count is always set here, to 0 if neither source has one. A reported 0 is kept and the
    // label is then not read.
    a.helperCount = chat.helperCount ? *chat.helperCount : helperCountFrom(chat.label);
    return a;
}

SessionActivity::Tint SessionActivity::tint() const
{
    switch (state) {
    case State::working: return Tint::blue;
    case State::idle: return Tint::yellow;
    case State::waiting: return Tint::amber;
    case State::waiting_on_helpers: return Tint::blue;
    case State::locked: return Tint::yellow;
    case State::disconnected: return Tint::red;
    case State::failed: return Tint::red;
    case State::unknown: return Tint::green;
    }
    // Reached only by a value outside the enum. The switch has no default, which lets compilers
    // warn when a new state is not handled.
    return Tint::green;
}

QString SessionActivity::railLabel() const
{
    switch (state) {
    case State::working: return QStringLiteral("Working");
    case State::idle: return QStringLiteral("Idle");
    case State::waiting: return QStringLiteral("Needs you");
    case State::waiting_on_helpers:
        // A present count of 0 is shown as it is; the phrase is read only when there is no count
        // at all.
        return QStringLiteral("Waiting on helpers (%1)").arg(helperCount ? *helperCount : helperCountFrom(phrase));
    case State::locked: return QStringLiteral("Locked");
    case State::disconnected: return QStringLiteral("Exited");
    case State::failed: return failedLabel(phrase);
    case State::unknown: return QStringLiteral("Checking\u2026");
    }
    return QStringLiteral("Checking\u2026");
}

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: // line feed
    case 0x000B: // vertical tab
    case 0x000C: // form feed
    case 0x000D: // carriage return
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

/// Spaces, tabs and the other space separators; never line breaks (they are
/// split off before).
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString SessionActivity::failedLabel(const std::optional<QString>& phrase)
{
    const QString text = phrase.value_or(QString());
    // The first non-empty line.
    qsizetype start = 0;
    QStringView line;
    // Finds the first line with at least one character. Each break ends a line by itself, so a
    // carriage return and line feed pair just yields an empty line that is skipped.
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(text.at(end))) ++end;
        if (end > start) {
            line = QStringView(text).mid(start, end - start);
            break;
        }
        start = end + 1;
    }
    // Trimming comes after the line is chosen, so a first line made only of blanks ends up empty
    // and gives the bare "Failed".
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && isBlank(line.at(first))) ++first;
    while (last > first && isBlank(line.at(last - 1))) --last;
    line = line.mid(first, last - first);
    if (line.isEmpty()) return QStringLiteral("Failed");
    QString shown = line.toString();
    // Counts user-perceived characters, not UTF-16 units, so the cut does not split one. A line of
    // 28 stays whole; one of 30 becomes 27 and the ellipsis, again 28.
    if (GraphemeText::count(shown) > 28) shown = GraphemeText::prefix(shown, 27) + QStringLiteral("\u2026");
    return QStringLiteral("Failed \u00b7 ") + shown;
}

} // namespace tolvane
