// The decoders and rules of the fleet skills status and fix answers.
#include "TolvaneKit/models/skills/SkillsFixResult.h"
#include "TolvaneKit/models/skills/SkillsStatusResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

// Name and state must be present; a missing or null detail is simply absent.
SkillsCell::Skill SkillsCell::Skill::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"name"), r.required<QString>(u"state"), r.optional<QString>(u"detail")};
}

// Any state outside the five listed, including an empty one, reads "Unknown".
QString SkillsCell::stateLabel(const QString& state)
{
    if (state == QLatin1String("current")) return QStringLiteral("✓ Current");
    if (state == QLatin1String("stale")) return QStringLiteral("Out of date");
    if (state == QLatin1String("missing")) return QStringLiteral("Missing");
    if (state == QLatin1String("unsupported")) return QStringLiteral("Not supported");
    if (state == QLatin1String("not-installed")) return QStringLiteral("Not installed");
    return QStringLiteral("Unknown");
}

const QSet<QString>& SkillsCell::fixableStates()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The cell and machine `fixable` checks both use this set, so a state added here
    // changes both.
    static const QSet<QString> states{QStringLiteral("stale"), QStringLiteral("missing")};
    return states;
}

QStringList SkillsCell::notes() const
{
    QStringList out;
    // Skills "a" current and "b" stale give the single note "b: Out of date". An unrecognised
    // state is noted too, as "Unknown".
    for (const Skill& s : skills)
        if (s.state != QLatin1String("current")) out.append(s.name + QStringLiteral(": ") + stateLabel(s.state));
    return out;
}

SkillsCell SkillsCell::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SkillsCell c;
    c.cli = r.required<QString>(u"cli");
    c.label = r.required<QString>(u"label");
    c.state = r.required<QString>(u"state");
    c.detail = r.optional<QString>(u"detail");
    c.invoke = r.optional<QString>(u"invoke");
    // The list must be sent even when the CLI has no skills; an empty array is accepted, a missing
    // key is not.
    c.skills = r.required<QList<Skill>>(u"skills");
    return c;
}

SkillsMachineStatus::Target SkillsMachineStatus::Target::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"path"), r.required<QString>(u"state")};
}

// Absent and empty targets both give false. One stale or missing target is enough, whatever the
// others say.
bool SkillsMachineStatus::fixable() const
{
    if (!targets) return false;
    for (const Target& t : *targets)
        if (SkillsCell::fixableStates().contains(t.state)) return true;
    return false;
}

SkillsMachineStatus SkillsMachineStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SkillsMachineStatus m;
    m.machine = r.required<QString>(u"machine");
    m.ok = r.required<bool>(u"ok");
    // Only `machine` and `ok` are required, so a machine that did not answer can be decoded
    // without cells or targets. Code that reads those must check for their presence first.
    m.error = r.optional<QString>(u"error");
    m.cells = r.optional<QList<SkillsCell>>(u"cells");
    m.targets = r.optional<QList<Target>>(u"targets");
    return m;
}

// Both keys are optional, so an empty object still gives a master that is present but has no
// revision and no skill list.
SkillsStatusResponse::Master SkillsStatusResponse::Master::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<QString>(u"revision"), r.optional<QStringList>(u"skills")};
}

SkillsStatusResponse SkillsStatusResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // An empty `machines` array is a valid answer. A single machine that does not decode fails the
    // whole response, not just its own entry.
    return {r.optional<Master>(u"master"), r.required<QList<SkillsMachineStatus>>(u"machines")};
}

// Only the path is required; `changed` keeps three cases apart: true, false and not reported.
SkillsFixResult::Item SkillsFixResult::Item::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"path"), r.optional<bool>(u"changed"), r.optional<QString>(u"backup")};
}

int SkillsFixResult::written() const
{
    int n = 0;
    if (results)
        for (const Item& i : *results)
            if (i.changed == true) ++n;
    return n;
}

int SkillsFixResult::backedUp() const
{
    int n = 0;
    if (results)
        for (const Item& i : *results)
            if (i.changed == true && i.backup) ++n;
    return n;
}

QString SkillsFixResult::outcome(const QString& label, int written, int backedUp)
{
    // With nothing written, `backedUp` is ignored.
    if (written == 0) return QStringLiteral("Skills on ") + label + QStringLiteral(": nothing needed changing.");
    // With label "X", 1 written and 0 backed up this reads "Synced on X: 1 file written."; with 2
    // and 1 it says "2 files written" and ends with the backup sentence, which does not give the
    // number of copies.
    return QStringLiteral("Synced on ") + label + QStringLiteral(": ") + QString::number(written)
           + (written == 1 ? QStringLiteral(" file") : QStringLiteral(" files")) + QStringLiteral(" written")
           + (backedUp > 0 ? QStringLiteral(", old copies backed up next to each file (.pre-sync.<time>).") : QStringLiteral("."));
}

SkillsFixResult SkillsFixResult::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // `after` goes through the same strict decoder as a machine in the status answer, so if it is
    // present but malformed the whole fix result fails, its `results` included.
    return {r.optional<QList<Item>>(u"results"), r.optional<SkillsMachineStatus>(u"after")};
}

} // namespace tolvane
