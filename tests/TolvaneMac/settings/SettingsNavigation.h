#pragma once
// Reaching a tab of the Settings window the way the owner does: the
// section's card on the sections face, then the tab's row in the column.

#include "TolvaneMac/settings/SettingsV2MacRoot.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/support/RunTask.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

namespace tolvane::test {

/// Clicks the visible button `name` under `root`; false when there is none.
inline bool clickShownSettingsButton(QWidget* root, const QString& name)
{
    QPushButton* button = nullptr;
    const bool found = waitUntil([&] {
        for (QPushButton* b : root->findChildren<QPushButton*>(name))
            if (b->isVisible()) {
                button = b;
                return true;
            }
        return false;
    });
    if (!found) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    return true;
}

/// From any face: back to the sections, the section's card, then the tab's row.
inline bool openSettingsTab(SettingsWindow* window, const QString& section, const QString& tab)
{
    if (!window) return false;
    if (window->root()->showingTab() && !clickShownSettingsButton(window, QStringLiteral("settings-back"))) return false;
    if (!clickShownSettingsButton(window, QStringLiteral("settings-section-") + section)) return false;
    if (!clickShownSettingsButton(window, QStringLiteral("settings-tab-") + tab)) return false;
    return window->root()->selectedSectionID() == section && window->root()->selectedTabID() == tab;
}

} // namespace tolvane::test
