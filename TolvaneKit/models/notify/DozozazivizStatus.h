#pragma once
// The fleet assistant's status report ("/api/home/dozozaziviz-status"): the
// sessions per state, the sessions that need the owner, the machines, and
// the short texts a status view shows for it. Every key may be missing; a
// key of the wrong type, in any element too, fails the whole report.

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct DozozazivizStatus {
    struct Counts {
        std::optional<qint64> working, waiting, idle, stuck, unknown, total;
        bool operator==(const Counts&) const = default;
    };
    struct Item {
        std::optional<QString> machine, session, cli, state, sinceET, elapsed, note;
        /// machine + "|" + session, "?" for a missing one.
        QString id() const;
        bool operator==(const Item&) const = default;
    };
    struct Machine {
        std::optional<QString> name;
        std::optional<bool> online;
        std::optional<qint64> ms;
        /// The name; a new UUID on every read when there is none.
        QString id() const;
        bool operator==(const Machine&) const = default;
    };
    /// The headline's colour, resolved by the view.
    enum class Tint { muted, green, danger, accent };

    std::optional<QString> generatedAt;
    std::optional<QString> generatedAtET;
    std::optional<Counts> counts;
    std::optional<QList<Item>> attention;
    std::optional<QList<Machine>> machines;
    std::optional<bool> pending;

    qint64 working() const;
    qint64 waiting() const;
    qint64 idle() const;
    qint64 stuck() const;
    bool isPending() const { return pending.value_or(false); }
    std::optional<Item> top() const;
    bool needsAttention() const { return attention && !attention->isEmpty(); }

    /// "Waking up", "All clear", "N stuck", "N waiting" or "Needs you".
    QString headline() const;
    QString headlineSymbol() const;
    Tint tint() const;
    /// "N working · N idle", "N sessions", "waiting for the first sweep" or empty.
    QString supporting() const;
    /// "as of " + the Eastern time text, or "as of —".
    QString stamp() const;

    static DozozazivizStatus fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const DozozazivizStatus&) const = default;
};

} // namespace tolvane
