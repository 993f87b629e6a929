#pragma once
// The vocabulary of a paid Google Cloud action that the fleet supervisor asks
// the owner to approve, and the split of its detail text into prose and the
// code written between backticks.

#include <QtCore/QList>
#include <QtCore/QString>

namespace tolvane::GoogleCloudApproval {

/// The tool name by which an approval request is recognised as a Google Cloud action.
inline const QString tool = QStringLiteral("google_cloud");
/// The title of such an action.
inline const QString label = QStringLiteral("Paid Google Cloud action");

struct Segment {
    QString text;
    bool isCode = false;
    bool operator==(const Segment&) const = default;
};

/// Splits `detail` at every backtick: pieces at odd positions are code (kept as
/// written), the others prose (trimmed of spaces, middle dots and line feeds);
/// pieces that are empty after trimming give no segment.
QList<Segment> segments(const QString& detail);

} // namespace tolvane::GoogleCloudApproval
