#pragma once
// The five flags through which any part of the app asks the main window to
// open one of its fleet sheets. Menus, the tray menu, the sidebar and the
// settings window set a flag to true; only the sheet's own closing sets it
// back to false. Writing the value a flag already has changes nothing and
// signals nothing. One instance lives as long as the application object.
// Main thread only.

#include <QtCore/QObject>

#include <array>

namespace tolvane {

class FleetOps : public QObject {
    Q_OBJECT
public:
    enum class Flag { machineDisplay, update, assign, supervisor, newSession };
    Q_ENUM(Flag)
    static constexpr int flagCount = 5;

    explicit FleetOps(QObject* parent = nullptr) : QObject(parent) {}

    bool flag(Flag which) const { return m_flags[index(which)]; }
    /// Stores `value` and emits `changed` only when it differs.
    void set(Flag which, bool value);

    bool showMachineDisplay() const { return flag(Flag::machineDisplay); }
    bool showUpdate() const { return flag(Flag::update); }
    bool showAssign() const { return flag(Flag::assign); }
    bool showSupervisor() const { return flag(Flag::supervisor); }
    bool showNewSession() const { return flag(Flag::newSession); }
    void setShowMachineDisplay(bool value) { set(Flag::machineDisplay, value); }
    void setShowUpdate(bool value) { set(Flag::update, value); }
    void setShowAssign(bool value) { set(Flag::assign, value); }
    void setShowSupervisor(bool value) { set(Flag::supervisor, value); }
    void setShowNewSession(bool value) { set(Flag::newSession, value); }

Q_SIGNALS:
    /// One flag changed; readers of other flags need not look.
    void changed(tolvane::FleetOps::Flag which, bool value);

private:
    static int index(Flag which) { return static_cast<int>(which); }
    std::array<bool, flagCount> m_flags{};
};

} // namespace tolvane
