#pragma once
// Renders a widget in one scheme to a PNG under <test binary dir>/snapshots for
// review, and returns the image.

#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

namespace tolvane::test {

inline QString snapshotDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(dir);
    return dir;
}

/// Renders `widget` (at `size`, or its size hint when empty) in `scheme` to
/// snapshots/<name>-<light|dark>.png. The widget is left in that scheme.
inline QImage snapshot(QWidget* widget, const QString& name, ColorScheme scheme, QSize size = {})
{
    Appearance::setSchemeOverride(widget, scheme);
    widget->ensurePolished();
    if (widget->layout()) widget->layout()->activate();
    if (size.isEmpty()) {
        size = widget->sizeHint();
        if (widget->hasHeightForWidth()) size.setHeight(widget->heightForWidth(size.width()));
    }
    widget->resize(size);
    if (widget->layout()) widget->layout()->activate();
    QImage image = widget->grab().toImage();
    const QString file = snapshotDir() + QStringLiteral("/") + name
        + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
    image.save(file);
    return image;
}

} // namespace tolvane::test
