/*
 * Holds the table of machine icons and derives the set of accepted ids from it, so an entry added
 * to the table is accepted without a second edit.
 */
#include "TolvaneKit/models/machines/MachineIconCatalog.h"

namespace tolvane {

const QList<MachineIconChoice>& MachineIconCatalog::choices()
{
    // Saved machine displays contain these ids, so renaming or removing one leaves stored values
    // without an entry. Symbols are not unique: "mac", "imac" and "computer" all use
    // "desktopcomputer", so an id cannot be worked out from its symbol.
    static const QList<MachineIconChoice> list{
        {QStringLiteral("server"), QStringLiteral("Server rack"), QStringLiteral("server.rack")},
        {QStringLiteral("mac"), QStringLiteral("Mac"), QStringLiteral("desktopcomputer")},
        {QStringLiteral("windows"), QStringLiteral("Windows logo"), QStringLiteral("square.grid.2x2.fill")},
        {QStringLiteral("mac-mini"), QStringLiteral("Mac mini"), QStringLiteral("macmini")},
        {QStringLiteral("imac"), QStringLiteral("iMac"), QStringLiteral("desktopcomputer")},
        {QStringLiteral("macbook"), QStringLiteral("MacBook"), QStringLiteral("laptopcomputer")},
        {QStringLiteral("windows-laptop"), QStringLiteral("Windows laptop"), QStringLiteral("laptopcomputer")},
        {QStringLiteral("desktop"), QStringLiteral("Desktop PC"), QStringLiteral("pc")},
        {QStringLiteral("laptop"), QStringLiteral("Laptop"), QStringLiteral("laptopcomputer")},
        {QStringLiteral("linux"), QStringLiteral("Linux"), QStringLiteral("terminal")},
        {QStringLiteral("cloud"), QStringLiteral("Cloud"), QStringLiteral("cloud")},
        {QStringLiteral("raspberry-pi"), QStringLiteral("Raspberry Pi"), QStringLiteral("cpu")},
        {QStringLiteral("terminal"), QStringLiteral("Terminal"), QStringLiteral("terminal")},
        {QStringLiteral("computer"), QStringLiteral("Computer"), QStringLiteral("desktopcomputer")},
        {QStringLiteral("database"), QStringLiteral("Database"), QStringLiteral("externaldrive")},
    };
    return list;
}

const QSet<QString>& MachineIconCatalog::identifiers()
{
    // The lambda runs once, on the first call, and gets the list through choices(), so the list is
    // built in time whichever function is called first. A set drops a repeated id silently, so ids
    // must be kept unique in the table.
    static const QSet<QString> ids = [] {
        QSet<QString> out;
        for (const MachineIconChoice& c : choices()) out.insert(c.id);
        return out;
    }();
    return ids;
}

} // namespace tolvane
