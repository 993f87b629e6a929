#pragma once
// Bodies and answers of the resume-on-restart routes:
//   GET  "/api/home/sessions/resume-on-restart"             -> ResumeOnRestartListResponse
//   POST "/api/home/sessions/resume-on-restart"             SetResumeOnRestartRequest -> ResumeOnRestartResponse
//   POST "/api/home/sessions/resume-on-restart/resume-now"  ResumeNowRequest -> ResumeOnRestartResponse

#include "TolvaneKit/models/sessionactions/SessionResumeOnRestart.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct ResumeOnRestartListResponse {
    bool ok = false;
    std::optional<QList<SessionResumeOnRestart>> sessions;
    std::optional<QString> error;

    /// "ok" required; "sessions" decoded strictly: one record that fails
    /// fails the whole answer.
    static ResumeOnRestartListResponse fromJson(const QJsonValue& value, const QString& path);

    /// `error`, else "Resume on restart could not be loaded.", when `ok` is
    /// false; none otherwise.
    std::optional<QString> failure() const;
    /// `sessions`, or an empty list when absent.
    QList<SessionResumeOnRestart> sessionsOrEmpty() const { return sessions.value_or(QList<SessionResumeOnRestart>{}); }

    bool operator==(const ResumeOnRestartListResponse&) const = default;
};

struct SetResumeOnRestartRequest {
    QString machine;
    QString cli;
    QString id;
    bool enabled = false;

    /// Every key always written, in field order.
    QByteArray toJsonBytes() const;
    bool operator==(const SetResumeOnRestartRequest&) const = default;
};

struct ResumeNowRequest {
    QString machine;
    QString cli;
    QString id;

    QByteArray toJsonBytes() const;
    bool operator==(const ResumeNowRequest&) const = default;
};

struct ResumeOnRestartResponse {
    bool ok = false;
    std::optional<QString> code;
    std::optional<QString> error;
    std::optional<SessionResumeOnRestart> resumeOnRestart;

    /// "ok" required; the rest may be missing or null.
    static ResumeOnRestartResponse fromJson(const QJsonValue& value, const QString& path);

    /// `error`, else `fallback`, when `ok` is false; none otherwise.
    std::optional<QString> failure(const QString& fallback) const;
    static QString saveFailureText() { return QStringLiteral("Resume on restart could not be saved."); }
    static QString resumeFailureText() { return QStringLiteral("The session could not be resumed."); }

    bool operator==(const ResumeOnRestartResponse&) const = default;
};

} // namespace tolvane
