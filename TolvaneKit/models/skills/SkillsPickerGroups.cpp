/*
 * Builds the grouped and sorted list of the skills picker from a flat list of commands. `groups`
 * filters by the query, files each command under the text `source` gives it, then sorts the
 * commands in each group and the groups themselves with `compare`. The functions keep no state, so
 * the result depends on the arguments alone.
 */
#include "TolvaneKit/models/skills/SkillsPickerGroups.h"

#include <algorithm>

namespace tolvane {

namespace {

// Unlike `QString::trimmed`, this stops at line feeds and carriage returns, so text made only of
// them is not empty for `source`.
QString pickerTrimmedSpaces(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r'; };
    while (start < end && blank(text.at(start))) ++start;
    while (end > start && blank(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

} // namespace

QString SkillsPickerGroups::displayName(const CLICommand& command)
{
    return command.name.startsWith(u'/') ? command.name.mid(1) : command.name;
}

QString SkillsPickerGroups::source(const CLICommand& command)
{
    const QString name = displayName(command);
    const qsizetype colon = name.indexOf(u':');
    // "/git:commit" gives "git". With nothing but blanks before the colon, as in "/:commit", the
    // command's own source is tried next.
    if (colon >= 0) {
        const QString before = pickerTrimmedSpaces(name.left(colon));
        if (!before.isEmpty()) return before;
    }
    const QString from = pickerTrimmedSpaces(command.source.value_or(QString()));
    if (!from.isEmpty()) return from;
    return QStringLiteral("Skills");
}

int SkillsPickerGroups::compare(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // Digit runs are compared whole, as text, so their length cannot overflow a number type.
        // For "v10" and "v9" the runs have 2 and 1 digits, so "v9" comes first.
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a.at(ei).isDigit()) ++ei;
            while (ej < b.size() && b.at(ej).isDigit()) ++ej;
            // Compare by value: strip leading zeros, then length, then digits.
            QStringView da = QStringView(a).mid(i, ei - i);
            // Stripping leaves at least one digit, so "000" equals "0" and "a007" equals "a7";
            // such ties fall to the stable sort.
            QStringView db = QStringView(b).mid(j, ej - j);
            while (da.size() > 1 && da.front() == u'0') da = da.mid(1);
            while (db.size() > 1 && db.front() == u'0') db = db.mid(1);
            if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
            if (const int c = da.compare(db); c != 0) return c < 0 ? -1 : 1;
            // The runs may differ in length through leading zeros, so each index moves to its own
            // run's end.
            i = ei;
            j = ej;
            continue;
        }
        const int c = QStringView(a).mid(i, 1).compare(QStringView(b).mid(j, 1), Qt::CaseInsensitive);
        if (c != 0) return c < 0 ? -1 : 1;
        ++i;
        ++j;
    }
    // All shared parts were equal, so the text with something left over sorts later: "skill"
    // before "skill 2".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

QList<SkillsPickerGroups::Group> SkillsPickerGroups::groups(const QList<CLICommand>& commands, const QString& query)
{
    const QString q = query.trimmed();
    QList<Group> out;
    for (const CLICommand& c : commands) {
        if (!q.isEmpty() && !displayName(c).contains(q, Qt::CaseInsensitive) && !c.name.contains(q, Qt::CaseInsensitive)
            && !c.description.value_or(QString()).contains(q, Qt::CaseInsensitive))
            continue;
        const QString group = source(c);
        // The match is exact, so names differing only in case form separate groups. New groups are
        // appended, which gives the stable sort below its order of first appearance.
        auto it = std::find_if(out.begin(), out.end(), [&](const Group& g) { return g.source == group; });
        if (it == out.end()) out.append(Group{group, {c}});
        else it->skills.append(c);
    }
    for (Group& g : out)
        std::stable_sort(g.skills.begin(), g.skills.end(),
                         [](const CLICommand& x, const CLICommand& y) { return compare(displayName(x), displayName(y)) < 0; });
    std::stable_sort(out.begin(), out.end(), [](const Group& x, const Group& y) { return compare(x.source, y.source) < 0; });
    return out;
}

QString SkillsPickerGroups::identifier(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Each unit is replaced singly and runs are not merged: "Git: Log" becomes "git--log".
    // Different texts can therefore share one identifier.
    for (const QChar c : text) out.append(c.isLetterOrNumber() ? c : QChar(u'-'));
    return out.toLower();
}

} // namespace tolvane
