#include "TolvaneKit/models/machines/MachineRow.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/GraphemeText.h"

namespace tolvane {

namespace {

constexpr qsizetype kShortNameCharacters = 12;

/// A non-empty string member, else nothing.
std::optional<QString> nonEmptyText(const json::ObjectReader& r, QStringView key)
{
    const QJsonValue v = r.raw(key);
    if (!v.isString() || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

} // namespace

MachineRow::MachineRow(MachineID id_, std::optional<QString> name_, std::optional<QString> shortName_, MachineOS os_,
                       QString icon_, qint64 sortOrder_, bool builtin_, bool local_, std::optional<QString> state_,
                       std::optional<bool> online_, std::optional<qint64> latencyMs_,
                       std::optional<QString> healthError_, std::optional<QSet<QString>> capabilities_,
                       QStringList installedClis_, bool disconnected_, std::optional<QString> disconnectedAt_,
                       std::optional<QString> offlineReason_)
    : id(std::move(id_))
    , os(os_)
    , icon(std::move(icon_))
    , sortOrder(sortOrder_)
    , builtin(builtin_)
    , local(local_)
    , state(std::move(state_))
    , online(online_)
    , latencyMs(latencyMs_)
    , healthError(std::move(healthError_))
    , capabilities(std::move(capabilities_))
    , installedClis(std::move(installedClis_))
    , disconnected(disconnected_)
    , disconnectedAt(std::move(disconnectedAt_))
    , offlineReason(std::move(offlineReason_))
{
    name = name_ ? *name_ : id.rawValue;
    shortName = shortName_ ? *shortName_ : defaultShortName(name);
    if (id.isServer()) {
        disconnected = false;
        disconnectedAt.reset();
    }
}

MachineRow MachineRow::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MachineRow row;
    row.id = MachineID(r.required<QString>(u"id"));
    row.name = nonEmptyText(r, u"name").value_or(row.id.rawValue);
    const std::optional<QString> shortName = nonEmptyText(r, u"shortName");
    row.os = resolveMachineOS(r.tolerant<std::optional<QString>>(u"os", std::nullopt),
                                     r.tolerant<std::optional<QString>>(u"kind", std::nullopt));
    row.icon = r.tolerant<QString>(u"icon", QString());
    row.sortOrder = r.tolerant<qint64>(u"sortOrder", 0);
    row.builtin = r.tolerant<bool>(u"builtin", false);
    row.local = r.tolerant<bool>(u"local", false);
    row.state = r.tolerant<std::optional<QString>>(u"state", std::nullopt);
    row.online = r.tolerant<std::optional<bool>>(u"online", std::nullopt);
    row.latencyMs = r.tolerant<std::optional<qint64>>(u"latencyMs", std::nullopt);
    row.healthError = r.tolerant<std::optional<QString>>(u"healthError", std::nullopt);
    if (const auto list = r.tolerant<std::optional<QStringList>>(u"capabilities", std::nullopt))
        row.capabilities = QSet<QString>(list->begin(), list->end());
    row.installedClis = r.tolerant<QStringList>(u"installedClis", QStringList());
    row.disconnected = r.tolerant<bool>(u"disconnected", false);
    row.disconnectedAt = r.tolerant<std::optional<QString>>(u"disconnectedAt", std::nullopt);
    const QJsonValue reason = r.raw(u"offlineReason");
    if (reason.isObject()) {
        const QJsonValue text = reason.toObject().value(QLatin1String("reason"));
        if (text.isString()) row.offlineReason = text.toString();
    }
    row.shortName = shortName ? *shortName : defaultShortName(row.name);
    if (row.id.isServer()) {
        row.disconnected = false;
        row.disconnectedAt.reset();
    }
    return row;
}

bool MachineRow::has(const QString& capability) const
{
    if (capabilities) return capabilities->contains(capability);
    return capability == QLatin1String("sessions") || capability == QLatin1String("terminal");
}

bool MachineRow::isReady() const
{
    return !state || (*state != QLatin1String("pending") && *state != QLatin1String("removed"));
}

QString MachineRow::symbolName() const
{
    return symbolName(os, local);
}

QString MachineRow::defaultShortName(const QString& name)
{
    return GraphemeText::prefix(name, kShortNameCharacters);
}

QString MachineRow::symbolName(MachineOS os, bool local)
{
    switch (os) {
    case MachineOS::linux: return QStringLiteral("server.rack");
    case MachineOS::macos: return QStringLiteral("desktopcomputer");
    case MachineOS::windows: return QStringLiteral("laptopcomputer");
    case MachineOS::unknown: break;
    }
    return local ? QStringLiteral("server.rack") : QStringLiteral("desktopcomputer");
}

} // namespace tolvane
