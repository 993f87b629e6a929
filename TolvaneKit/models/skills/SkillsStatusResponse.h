#pragma once
// The fleet skills sync status, the answer of "/api/home/skills/status": the
// reference set of skills and, per machine, each CLI's skills state and the
// skills files the sync keeps in step. Decoding is strict: a required key
// missing or any value of the wrong type fails the whole answer; an optional
// key missing or null is absent; unknown keys are ignored.
//
// States are plain strings; the known ones are "current", "stale",
// "missing", "unsupported" and "not-installed".

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct SkillsCell {
    struct Skill {
        QString name;
        QString state;
        std::optional<QString> detail;

        static Skill fromJson(const QJsonValue& value, const QString& path = {});
        friend bool operator==(const Skill&, const Skill&) = default;
    };

    /// The CLI kind key.
    QString cli;
    QString label;
    QString state;
    std::optional<QString> detail;
    std::optional<QString> invoke;
    QList<Skill> skills;

    const QString& id() const { return cli; }

    /// "✓ Current", "Out of date", "Missing", "Not supported", "Not
    /// installed", else "Unknown" (exact comparison).
    static QString stateLabel(const QString& state);
    /// "stale" and "missing": what a fix repairs.
    static const QSet<QString>& fixableStates();
    bool fixable() const { return fixableStates().contains(state); }
    /// "<name>: <label>" of every skill that is not exactly "current", in order.
    QStringList notes() const;

    static SkillsCell fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const SkillsCell&, const SkillsCell&) = default;
};

struct SkillsMachineStatus {
    struct Target {
        QString path;
        QString state;

        static Target fromJson(const QJsonValue& value, const QString& path = {});
        friend bool operator==(const Target&, const Target&) = default;
    };

    QString machine;
    bool ok = false;
    std::optional<QString> error;
    std::optional<QList<SkillsCell>> cells;
    std::optional<QList<Target>> targets;

    const QString& id() const { return machine; }
    /// Some target is in a fixable state (the cells are not consulted).
    bool fixable() const;

    static SkillsMachineStatus fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const SkillsMachineStatus&, const SkillsMachineStatus&) = default;
};

struct SkillsStatusResponse {
    struct Master {
        std::optional<QString> revision;
        std::optional<QStringList> skills;

        static Master fromJson(const QJsonValue& value, const QString& path = {});
        friend bool operator==(const Master&, const Master&) = default;
    };

    std::optional<Master> master;
    QList<SkillsMachineStatus> machines;

    /// The reference skill names; empty when the master or its list is absent.
    QStringList skillNames() const { return master && master->skills ? *master->skills : QStringList(); }

    static SkillsStatusResponse fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const SkillsStatusResponse&, const SkillsStatusResponse&) = default;
};

} // namespace tolvane
