#pragma once
// Every fixed text and formatting rule the error inbox shows.

#include "TolvaneKit/models/errorinbox/ErrorInboxRecords.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace tolvane::ErrorInboxWords {

QString help();
QString noApps();
/// "‹ All apps".
QString back();

/// "No errors for <app>.".
QString noGroups(const QString& app);
/// "<app> — <new> new, <open> open".
QString header(const QString& app, const ErrorInboxCounts& counts);
/// "key ×n" pairs in ascending key order, joined by ", ".
QString pairs(const QMap<QString, qint64>& tallies);
/// "just now", "<m> min ago", "<h> h ago", "<d> d ago"; empty for no time,
/// an unreadable one or one in the future.
QString ago(const std::optional<QString>& time, const QDateTime& now);
/// kind · ×count · last <ago> · platforms · versions.
QString meta(const ErrorInboxGroup& group, const QDateTime& now);

} // namespace tolvane::ErrorInboxWords
