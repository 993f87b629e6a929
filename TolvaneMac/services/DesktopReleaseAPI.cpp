/*
 * Fetches the desktop's release manifest and reports the stages of an update to the home server.
 * Both ways of reporting start from the same body: one posts it directly, the other hands its
 * fields to the error outbox.
 */
#include "TolvaneMac/services/DesktopReleaseAPI.h"

#include "TolvaneKit/platform/BundleInfo.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneMac/auth/FleetAPI.h"

namespace tolvane::FleetAPI {

QCoro::Task<DesktopRelease> desktopRelease()
{
    auto asking = request(QString::fromLatin1(desktopReleasePath), "GET", std::nullopt, 30);
    const QByteArray body = co_await std::move(asking);
    co_return DesktopRelease::fromBytes(body);
}

QJsonObject desktopUpdateAuditBody(const QString& stage, const QString& build)
{
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("desktop_update")},
                       {QStringLiteral("build"), build},
                       {QStringLiteral("detail"), QStringLiteral("event=desktop_update platform=mac stage=") + stage}};
}

QString desktopUpdateAuditBuild()
{
    const QVariant v = BundleInfo::main().value(QString::fromLatin1(BundleInfo::kBuildVersionKey));
    // Only a value stored as a string counts; a missing key, or one holding a number, gives
    // "unknown".
    return v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("unknown");
}

QCoro::Task<void> desktopUpdateAudit(QString stage)
{
    auto posting = request(QStringLiteral("/api/app-log"), "POST", desktopUpdateAuditBody(stage, desktopUpdateAuditBuild()), 30);
    co_await std::move(posting);
}

QCoro::Task<void> desktopUpdateAuditQueued(ErrorOutbox* outbox, QString stage)
{
    const QJsonObject body = desktopUpdateAuditBody(stage, desktopUpdateAuditBuild());
    // Reads the three fields back out of the shared body, so the queued line cannot drift from the
    // posted one. The outbox must not be null and must stay alive until the report finishes.
    auto reporting = outbox->report(body.value(QStringLiteral("kind")).toString(), body.value(QStringLiteral("build")).toString(),
                                    body.value(QStringLiteral("detail")).toString());
    co_await std::move(reporting);
}

} // namespace tolvane::FleetAPI
