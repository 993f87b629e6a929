#pragma once
// Which vault entry errors of one page viewer are reported: only the kinds
// "entry_ticket_failed", "entry_navigation_failed" and "entry_save_failed",
// each at most once per 60 s (uptime milliseconds handed in). Pure value.

#include <QtCore/QHash>
#include <QtCore/QString>

namespace tolvane {

struct PageVaultErrorThrottle {
    static constexpr qint64 periodMs = 60'000;
    QHash<QString, qint64> lastReportedMs;

    static bool isReportedKind(const QString& kind);
    /// Whether `kind` is reported now; records the time when it is.
    bool admit(const QString& kind, qint64 nowMs);
    /// {"kind": "pages_vault_entry_error", "detail": "Pages vault entry error: " + kind}.
    static QString reportKind() { return QStringLiteral("pages_vault_entry_error"); }
    static QString detail(const QString& kind) { return QStringLiteral("Pages vault entry error: ") + kind; }
};

} // namespace tolvane
