#pragma once
// Shared by the CLI management view tests: the screen against the demo's
// management routes, picking in a picker field the way the owner does
// (open it, type, Return), and the screens written for review.

#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/components/filterable/FilterablePickerSheet.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace tolvane::test {

/// Opens `picker`, types `text` into its filter and picks the first match.
inline bool pickIn(FilterablePickerRow<QString>* picker, const QString& text)
{
    QTest::mouseClick(picker, Qt::LeftButton);
    auto* sheet = dynamic_cast<FilterablePickerSheet<QString>*>(picker->presentedList());
    if (!sheet) return false;
    QTest::keyClicks(sheet->list()->searchBar()->field(), text);
    QTest::keyClick(sheet->list()->searchBar()->field(), Qt::Key_Return);
    QApplication::processEvents();
    return true;
}

/// Writes `widget` to the snapshots folder, and to TOLVANE_SCREENS_DIR when set.
inline void harnessScreen(QWidget* widget, const QString& name)
{
    QApplication::processEvents();
    const QPixmap picture = widget->grab();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(dir);
    picture.save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        picture.save(screens + QStringLiteral("/") + name + QStringLiteral(".png"));
    }
}

} // namespace tolvane::test
