#pragma once
// The desktop self-update's two calls: the release manifest
// ("/api/home/desktop-release?platform=mac") and the audit line of one
// update stage to "/api/app-log".

#include "TolvaneKit/models/update/DesktopRelease.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace tolvane {

class ErrorOutbox;

namespace FleetAPI {

inline constexpr const char* desktopReleasePath = "/api/home/desktop-release?platform=mac";

/// Fetches and decodes the manifest (request errors and JsonError thrown);
/// neither "ok" nor the shape is judged here.
QCoro::Task<DesktopRelease> desktopRelease();
/// {"kind":"desktop_update","build":<build>,"detail":"event=desktop_update platform=mac stage=<stage>"}.
QJsonObject desktopUpdateAuditBody(const QString& stage, const QString& build);
/// The bare bundle version ("CFBundleVersion"), "unknown" without one.
QString desktopUpdateAuditBuild();
/// Posts one audit line directly (request errors thrown).
QCoro::Task<void> desktopUpdateAudit(QString stage);
/// The same line through the error outbox: throttled with every other
/// report, and kept on disk for the next start when it cannot go now.
QCoro::Task<void> desktopUpdateAuditQueued(ErrorOutbox* outbox, QString stage);

} // namespace FleetAPI
} // namespace tolvane
