#pragma once
// The compact update control of one CLI on one machine: "Update available
// v…" (a prominent sign-in pill), "Up to date · v…" (a muted note), the
// "Updating…" capsule, the green "Updated v…" badge, "Retry update v…" with
// the failure message under it, or "Up to date" with a check mark; nothing
// when no version says anything. It keeps no state and calls nothing: a
// press emits `updateRequested`, and the embedding view passes each new
// state. Main thread.

#include "TolvaneKit/models/cli/CLISignInTarget.h"
#include "TolvaneKit/stores/cliupdates/CLIUpdatePillFace.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class CLIUpdatePillButton : public QWidget {
    Q_OBJECT
public:
    CLIUpdatePillButton(CLISignInTarget target, std::optional<QString> installedVersion, std::optional<QString> latestVersion,
                        CellUpdateState state, bool fullWidth, QWidget* parent = nullptr);

    const CLISignInTarget& target() const { return m_target; }
    const CLIUpdatePillFace& face() const { return m_face; }
    /// Redraws for new inputs.
    void setInputs(std::optional<QString> installedVersion, std::optional<QString> latestVersion, CellUpdateState state);

Q_SIGNALS:
    void updateRequested();

private:
    void rebuild();

    CLISignInTarget m_target;
    std::optional<QString> m_installed;
    std::optional<QString> m_latest;
    CellUpdateState m_state;
    bool m_fullWidth;
    CLIUpdatePillFace m_face;
    QWidget* m_body = nullptr;
};

} // namespace tolvane
