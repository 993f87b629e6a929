/*
 * Converts the skills list and the fleet status to the bytes of the cache file and back. fileBytes
 * builds the status from nested helpers, one per level: cell, machine, whole status. read loads
 * the file and fromFileBytes decodes it through json::ObjectReader. The status is written by hand
 * here but decoded by SkillsStatusResponse, so the key names in the helpers must stay in step with
 * that type.
 */
#include "TolvaneKit/stores/settings/SettingsSkillsCopy.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <exception>

namespace tolvane {

namespace {

// A missing value leaves its key out instead of writing null or an empty text, so absent and empty
// stay distinct in the file.
void skillsCopyPut(QJsonObject& out, const char* key, const std::optional<QString>& value)
{
    if (value) out.insert(QLatin1String(key), *value);
}

QJsonObject skillsCopyCell(const SkillsCell& cell)
{
    QJsonObject out{{QStringLiteral("cli"), cell.cli}, {QStringLiteral("label"), cell.label}, {QStringLiteral("state"), cell.state}};
    skillsCopyPut(out, "detail", cell.detail);
    skillsCopyPut(out, "invoke", cell.invoke);
    QJsonArray skills;
    for (const SkillsCell::Skill& skill : cell.skills) {
        QJsonObject s{{QStringLiteral("name"), skill.name}, {QStringLiteral("state"), skill.state}};
        skillsCopyPut(s, "detail", skill.detail);
        skills.append(s);
    }
    // Written even when the cell has no skills, unlike the optional detail and invoke above.
    out.insert(QStringLiteral("skills"), skills);
    return out;
}

QJsonObject skillsCopyMachine(const SkillsMachineStatus& machine)
{
    QJsonObject out{{QStringLiteral("machine"), machine.machine}, {QStringLiteral("ok"), machine.ok}};
    skillsCopyPut(out, "error", machine.error);
    // No list and an empty list differ: without cells there is no key, while an empty list writes
    // "cells":[]. The targets below follow the same rule.
    if (machine.cells) {
        QJsonArray cells;
        for (const SkillsCell& cell : *machine.cells) cells.append(skillsCopyCell(cell));
        out.insert(QStringLiteral("cells"), cells);
    }
    if (machine.targets) {
        QJsonArray targets;
        for (const SkillsMachineStatus::Target& t : *machine.targets)
            targets.append(QJsonObject{{QStringLiteral("path"), t.path}, {QStringLiteral("state"), t.state}});
        out.insert(QStringLiteral("targets"), targets);
    }
    return out;
}

QJsonObject skillsCopyStatus(const SkillsStatusResponse& status)
{
    QJsonObject out;
    // A master with neither revision nor skills is still written, as an empty object, which keeps
    // it apart from a status that has no master.
    if (status.master) {
        QJsonObject master;
        skillsCopyPut(master, "revision", status.master->revision);
        if (status.master->skills) master.insert(QStringLiteral("skills"), QJsonArray::fromStringList(*status.master->skills));
        out.insert(QStringLiteral("master"), master);
    }
    QJsonArray machines;
    for (const SkillsMachineStatus& machine : status.machines) machines.append(skillsCopyMachine(machine));
    out.insert(QStringLiteral("machines"), machines);
    return out;
}

} // namespace

QString SettingsSkillsCopy::fileName()
{
    return QStringLiteral("settings-skills.json");
}

QByteArray SettingsSkillsCopy::fileBytes() const
{
    QJsonArray list;
    for (const Skill& skill : skills) list.append(skill.toJson());
    QJsonObject out{{QStringLiteral("version"), 1}, {QStringLiteral("skills"), list}};
    if (status) out.insert(QStringLiteral("status"), skillsCopyStatus(*status));
    if (account) out.insert(QStringLiteral("account"), *account);
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

std::optional<SettingsSkillsCopy> SettingsSkillsCopy::fromFileBytes(const QByteArray& bytes, QString* problem)
{
    const auto refuse = [problem](const QString& why) -> std::optional<SettingsSkillsCopy> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) return refuse(QStringLiteral("not JSON: ") + error.errorString());
    if (!doc.isObject()) return refuse(QStringLiteral("not a JSON object"));
    try {
        // The reader reports a missing or wrongly typed field by throwing, and the catch below
        // turns that into a refusal. The copy is local to the try block, so a failure at account
        // also discards the skills already decoded and no half-filled copy gets out.
        const json::ObjectReader r(doc.object(), QString());
        (void)r.required<qint64>(u"version");
        SettingsSkillsCopy copy;
        copy.skills = r.required<QList<Skill>>(u"skills");
        copy.status = r.optional<SkillsStatusResponse>(u"status");
        copy.account = r.optional<QString>(u"account");
        return copy;
    } catch (const std::exception& e) {
        return refuse(QString::fromUtf8(e.what()));
    }
}

std::optional<SettingsSkillsCopy> SettingsSkillsCopy::read(const QString& path, QString* problem)
{
    QFile file(path);
    // Checked before open so that a missing file leaves problem untouched, while a file that
    // exists but cannot be opened sets it.
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem) *problem = file.errorString();
        return std::nullopt;
    }
    return fromFileBytes(file.readAll(), problem);
}

} // namespace tolvane
