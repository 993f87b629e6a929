#pragma once
// Writes a widget's picture to <test binary dir>/snapshots/<name>.png and,
// when TOLVANE_SCREENS_DIR is set (the screenshots run under Xvfb), also to
// that folder as action-flows-<name>.png.

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace tolvane::test {

inline void actionFlowsSnapshot(QWidget* widget, const QString& name)
{
    if (widget->layout() && widget->size().isEmpty()) widget->adjustSize();
    QApplication::processEvents();
    const QPixmap picture = widget->grab();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(dir);
    picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        picture.save(screens + QStringLiteral("/action-flows-") + name + QStringLiteral(".png"));
    }
}

} // namespace tolvane::test
