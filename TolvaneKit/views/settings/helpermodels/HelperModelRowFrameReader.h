#pragma once
// The resting frames of the helper rows, read from widget geometry in the
// list container's own coordinates and keyed by row key. The drag state takes
// them only while no drag runs, so a drag compares against frozen frames.

#include <QtCore/QHash>
#include <QtCore/QRectF>
#include <QtCore/QString>

class QWidget;

namespace tolvane::HelperModelRowFrameReader {

/// The frame of every child of `container` that carries a "helperRowKey" property.
QHash<QString, QRectF> read(const QWidget* container);

} // namespace tolvane::HelperModelRowFrameReader
