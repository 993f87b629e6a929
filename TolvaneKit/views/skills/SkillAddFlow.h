#pragma once
// "Add a skill": the owner pastes a public GitHub link, "Check files" asks
// the server to check it (the link trimmed of spaces and tabs; a blank link
// does nothing) and shows what would be installed (name, size, the first 40
// files, the warnings) before "Install" is possible. The card keeps the
// typed link, the last preview and whether a check runs; a failed check
// clears the preview and leaves the link as typed. The store's last error
// shows under the preview ("skill-add-error"). File names and warnings come
// from the server and are shown as plain text. Main thread.

#include "TolvaneKit/models/skills/Skill.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace tolvane {

class SkillActionButton;

class SkillAddFlow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxFilesShown = 40;

    struct Actions {
        /// Checks the link; none when the check failed.
        std::function<QCoro::Task<std::optional<SkillPreview>>(QString)> check;
        std::function<void(SkillPreview)> install;
        std::function<void()> close;
    };

    explicit SkillAddFlow(Actions actions, QWidget* parent = nullptr);

    void setBusy(bool busy);
    void setErrorText(std::optional<QString> text);

    QLineEdit* urlField() const { return m_url; }
    SkillActionButton* checkButton() const { return m_check; }
    SkillActionButton* cancelButton() const { return m_cancel; }
    SkillActionButton* installButton() const { return m_install; }
    QToolButton* closeButton() const { return m_close; }
    QLabel* errorLabel() const { return m_error; }
    const std::optional<SkillPreview>& preview() const { return m_preview; }
    bool checking() const { return m_checking; }
    /// The file rows shown (their paths).
    QStringList shownFiles() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void runCheck();
    void closeCard();
    void sync();
    void rebuildPreview();
    void growSheet();

    Actions m_actions;
    bool m_busy = false;
    bool m_checking = false;
    std::optional<SkillPreview> m_preview;
    QLineEdit* m_url;
    SkillActionButton* m_check;
    SkillActionButton* m_cancel;
    SkillActionButton* m_install;
    QToolButton* m_close;
    QLabel* m_error;
    QWidget* m_previewBlock = nullptr;
    QVBoxLayout* m_previewSlot;
};

} // namespace tolvane
