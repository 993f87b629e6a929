#pragma once
// The nine sheets of the Settings window, each shown over the window while
// its flag is set: machine icons and names, remote diagnostics, connection
// speed, pages, connected apps, add or manage CLIs, skills, errors, and the
// shared-settings sheet, shown while a `SharedSettingsDestination` is set.
//
// - Setting a flag builds the sheet's content afresh (a factory the main
//   window gives, or a one-line placeholder until that page exists) inside a
//   frame of the sheet's minimum size under a header with its title and
//   "Done" ("sheet-done"); remote diagnostics and connection speed are shown
//   bare. Done, Escape and any other dismissal clear only that sheet's flag
//   (or the destination). A second set of a shown flag changes nothing; a
//   new destination replaces the shown one.
// - `resetToRoot` closes every sheet but connection speed and pages.
// - `routeAddHarnessToConnections`: the add-CLI sheet closes, then, after
//   the event loop turned once, the "CLIs" sheet opens; meanwhile
//   `routingAddHarness` is true, so the window's key change does not reset it.
// Main thread.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/models/settings/SharedSettingsDestination.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>

#include <functional>
#include <optional>

class QWidget;

namespace tolvane {

enum class SettingsSheet { machineDisplays, remoteDiagnostics, connectionSpeed, pages, connectedApps, addHarness, skills, errors };

class SettingsWindowSheets : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*()>;
    using SharedFactory = std::function<QWidget*(const SharedSettingsDestination&)>;

    /// Every flag sheet, in the order they are attached to the window.
    static QList<SettingsSheet> allSheets();
    /// The header's title; empty for the bare sheets.
    static QString title(SettingsSheet sheet);
    /// The frame's minimum size; empty for the bare sheets (the view's own).
    static QSize minimumSize(SettingsSheet sheet);
    static QSize sharedMinimumSize() { return {760, 680}; }
    /// Whether a reset to the root leaves the sheet open.
    static bool keepsOnReset(SettingsSheet sheet);
    /// The sheet frame's object name, e.g. "add-harness-sheet" (the shared
    /// sheet is "settings-shared-sheet", or "cli-settings-sheet" for the CLIs).
    static QString objectName(SettingsSheet sheet);
    /// The line a sheet shows while its page has not landed.
    static QString placeholderText(const QString& name);

    explicit SettingsWindowSheets(QWidget* window);
    ~SettingsWindowSheets() override;

    /// What a flag sheet shows; without one it shows a placeholder line.
    void setContent(SettingsSheet sheet, Factory factory);
    /// What the shared sheet shows for "connections": the native CLIs page
    /// (never the web page).
    void setCLIsContent(Factory factory);
    /// What the shared sheet shows for the other destinations (the web
    /// pane); until one is set, a line naming the destination.
    void setWebContent(SharedFactory factory);

    bool isShown(SettingsSheet sheet) const;
    void setShown(SettingsSheet sheet, bool shown);
    const std::optional<SharedSettingsDestination>& sharedDestination() const { return m_destination; }
    void setSharedDestination(std::optional<SharedSettingsDestination> destination);

    /// The open sheet, if any.
    SheetWindow* sheet(SettingsSheet sheet) const;
    SheetWindow* sharedSheet() const { return m_sharedSheet; }

    void resetToRoot();
    void routeAddHarnessToConnections();
    bool routingAddHarness() const { return m_routingAddHarness; }
    /// Whether one of the sheets closed by itself (Done, Escape) since the
    /// window was last key, so that key status now comes back from it; clears it.
    bool takeReturnFromSheet();

Q_SIGNALS:
    /// A flag or the destination changed.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeSheet(SettingsSheet sheet, bool byItself);
    void closeShared(bool byItself);
    SheetWindow* present(QWidget* frame);
    QWidget* frameFor(SettingsSheet sheet);
    QWidget* sharedFrameFor(const SharedSettingsDestination& destination);

    QWidget* m_window;
    QHash<SettingsSheet, Factory> m_factories;
    Factory m_clis;
    SharedFactory m_web;
    QHash<SettingsSheet, QPointer<SheetWindow>> m_sheets;
    std::optional<SharedSettingsDestination> m_destination;
    QPointer<SheetWindow> m_sharedSheet;
    bool m_routingAddHarness = false;
    bool m_returnFromSheet = false;
};

} // namespace tolvane
