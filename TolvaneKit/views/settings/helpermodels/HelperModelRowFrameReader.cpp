/*
 * Collects the frames of a container's direct child widgets, whose geometry() is already in the
 * container's coordinates.
 */
#include "TolvaneKit/views/settings/helpermodels/HelperModelRowFrameReader.h"

#include <QtWidgets/QWidget>

namespace tolvane::HelperModelRowFrameReader {

QHash<QString, QRectF> read(const QWidget* container)
{
    QHash<QString, QRectF> frames;
    for (const QObject* child : container->children()) {
        if (!child->isWidgetType()) continue;
        const QVariant key = child->property("helperRowKey");
        if (!key.isValid()) continue;
        // The cast relies on the isWidgetType() check above; for a repeated key the later child's
        // frame wins.
        frames.insert(key.toString(), QRectF(static_cast<const QWidget*>(child)->geometry()));
    }
    return frames;
}

} // namespace tolvane::HelperModelRowFrameReader
