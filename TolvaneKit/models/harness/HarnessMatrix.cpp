#include "TolvaneKit/models/harness/HarnessMatrix.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

HarnessMatrix::Auth HarnessMatrix::Auth::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<QString>(u"state"), r.optional<QString>(u"detail")};
}

HarnessMatrix::Cell HarnessMatrix::Cell::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    Cell cell;
    cell.machine = r.required<QString>(u"machine");
    cell.cli = r.required<QString>(u"cli");
    cell.installed = r.optional<bool>(u"installed");
    cell.version = r.optional<QString>(u"version");
    cell.canInstall = r.optional<bool>(u"canInstall");
    cell.reason = r.optional<QString>(u"reason");
    cell.auth = r.optional<Auth>(u"auth");
    cell.checking = r.optional<bool>(u"checking");
    return cell;
}

HarnessMatrix::Refresh HarnessMatrix::Refresh::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.optional<bool>(u"running")};
}

HarnessMatrix HarnessMatrix::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HarnessMatrix matrix;
    matrix.machines = r.required<QList<HarnessMachine>>(u"machines");
    matrix.harnesses = r.required<QList<HarnessProfile>>(u"harnesses");
    matrix.cells = r.required<QList<Cell>>(u"cells");
    matrix.refreshedAt = r.optional<QString>(u"refreshedAt");
    matrix.refresh = r.optional<Refresh>(u"refresh");
    return matrix;
}

HarnessMatrix HarnessMatrix::fromBytes(const QByteArray& bytes)
{
    return fromJson(json::parse(bytes));
}

bool HarnessMatrix::isRefreshing() const
{
    if (refresh && refresh->running.value_or(false)) return true;
    for (const Cell& cell : cells)
        if (cell.isChecking()) return true;
    return false;
}

QList<HarnessProfile> HarnessMatrix::installable(const QString& machine) const
{
    QList<HarnessProfile> out;
    for (const HarnessProfile& profile : harnesses) {
        for (const Cell& cell : cells) {
            if (cell.machine == machine && cell.cli == profile.id && cell.canInstall.value_or(false)) {
                out.append(profile);
                break;
            }
        }
    }
    return out;
}

bool HarnessMatrix::installsOnly(const HarnessProfile& profile, const QString& machine)
{
    return profile.source == QStringLiteral("custom") && machine != QStringLiteral("server");
}

const QString& HarnessMatrix::installsOnlyNote()
{
    static const QString note =
        QStringLiteral("Installs only — sign-in check, sessions and launch run on the server for now.");
    return note;
}

} // namespace tolvane
