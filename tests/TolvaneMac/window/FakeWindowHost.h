#pragma once
// A window for one feature controller at a time: its own tab state, a shown
// widget for alerts and sheets, the overlays and slots the controller
// registered, and every tab and surface it asked for.

#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/window/WindowHost.h"

#include <QtWidgets/QWidget>

#include <memory>

namespace tolvane::test {

class FakeWindowHost final : public WindowHost {
public:
    FakeWindowHost()
    {
        window->setObjectName(QStringLiteral("fake-window"));
        window->resize(900, 600);
        window->show();
    }

    MainWindowTabState& tabs() const override { return *state; }
    void openTab(const SelectedTerminal& tab) override
    {
        opened.append(tab);
        state->setSelected(tab);
    }
    void selectSurface(SessionWorkspaceSurface surface, const SessionAccessTarget& target) override
    {
        surfaces.append({surface, target});
    }
    void openTerminal(const SessionAccessTarget& target, std::optional<QString> input) override
    {
        terminals.append({target, input});
    }
    QWidget* alertParent() const override { return window.get(); }
    QWidget* sheetParent() const override { return window.get(); }
    void addOverlay(QWidget* overlay, WindowOverlayPlace) override
    {
        overlay->setParent(window.get());
        overlays.append(overlay);
    }
    void overlaysChanged() override { ++overlayChanges; }
    void addHeaderItem(SessionHeaderItem item) override { windowSlots.headerItems.append(std::move(item)); }
    void addSideArea(SessionSideArea area) override { windowSlots.sideAreas.append(std::move(area)); }

    std::unique_ptr<MainWindowTabState> state = std::make_unique<MainWindowTabState>();
    /// Goes before the state: its alerts and sheets may still read it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QList<SelectedTerminal> opened;
    QList<std::pair<SessionWorkspaceSurface, SessionAccessTarget>> surfaces;
    QList<std::pair<SessionAccessTarget, std::optional<QString>>> terminals;
    QList<QWidget*> overlays;
    int overlayChanges = 0;
    WindowSlots windowSlots;
};

} // namespace tolvane::test
