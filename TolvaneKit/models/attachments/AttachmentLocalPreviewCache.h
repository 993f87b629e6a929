#pragma once
// Image bytes of uploads kept under a local preview id (the upload id) so a
// sent image shows at once. Holds the 8 newest; storing a ninth drops the
// oldest. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

namespace tolvane::AttachmentLocalPreviewCache {

inline constexpr int kCapacity = 8;

void store(const QByteArray& image, const QString& localPreviewID);
/// Drops the preview stored under the id (nothing when none).
void remove(const QString& localPreviewID);
bool contains(const QString& localPreviewID);
QHash<QString, QByteArray> images();
/// Empties the cache (tests).
void reset();

} // namespace tolvane::AttachmentLocalPreviewCache
