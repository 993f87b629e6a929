/*
 * Builds the repair request's address, sends it through the API client and turns the decoded
 * answer into a plain return or a ComputerError. The two answer types take their fields as
 * optionals, and their decoder hooks stand between the two namespace blocks, outside tolvane.
 */
#include "TolvaneKit/networking/computer/ComputerHelperRepairService.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonDecoderHook.h"
#include "TolvaneKit/networking/computer/ComputerError.h"

#include <QtCore/QUrl>

namespace tolvane {

namespace {

struct ComputerHelperRepairHealth {
    std::optional<bool> ok;
    static ComputerHelperRepairHealth fromJson(const QJsonValue& value, const QString& path)
    {
        const json::ObjectReader r(value, path);
        return {r.optional<bool>(u"ok")};
    }
};

struct ComputerHelperRepairAnswer {
    std::optional<bool> ok;
    std::optional<ComputerHelperRepairHealth> health;
    static ComputerHelperRepairAnswer fromJson(const QJsonValue& value, const QString& path)
    {
        const json::ObjectReader r(value, path);
        return {r.optional<bool>(u"ok"), r.optional<ComputerHelperRepairHealth>(u"health")};
    }
};

} // namespace
} // namespace tolvane

TOLVANE_JSON_DECODER_HOOK(tolvane::ComputerHelperRepairHealth, computerHelperRepairHealth)
TOLVANE_JSON_DECODER_HOOK(tolvane::ComputerHelperRepairAnswer, computerHelperRepairAnswer)

namespace tolvane {

QString ComputerHelperRepairService::repairPath(const QString& machine)
{
    // The slash is left out of the encoding for the path but not for the machine, so an id such as
    // "a/b&c" becomes "a%2Fb%26c" and stays one query value.
    return QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("/api/home/machines/repair-helper"), "/")) +
           QStringLiteral("?machine=") + QString::fromLatin1(QUrl::toPercentEncoding(machine));
}

QString ComputerHelperRepairService::failedMessage()
{
    return QStringLiteral("The computer did not report a healthy connection after the fix.");
}

QCoro::Task<void> ComputerHelperRepairService::fixConnection(QString machine, APIClient client)
{
    QCoro::Task<ComputerHelperRepairAnswer> sent =
        client.request<ComputerHelperRepairAnswer>(repairPath(machine), QStringLiteral("POST"));
    const ComputerHelperRepairAnswer answer = co_await std::move(sent);
    // An empty optional never equals true, so an absent "ok" counts as a failed repair just like
    // false. The presence of health is tested before it is dereferenced.
    if (answer.ok == true && answer.health && answer.health->ok == true) co_return;
    throw ComputerError(QStringLiteral("helper_repair_failed"), failedMessage());
}

} // namespace tolvane
