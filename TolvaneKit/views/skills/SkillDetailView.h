#pragma once
// The detail of the chosen skill: its name, badge and description, the
// actions ("Check for update", "Update" while one is known, "Turn off" /
// "Turn on", "Remove"; a skill that was not added from GitHub has the toggle
// alone), its origin and size, where it is installed machine by machine (the
// row's detail as its hover help), the remove confirmation ("Remove
// everywhere" / "Keep skill") and the store's last error and notice. It holds
// only whether the confirmation is open, which closes when another skill is
// shown; every action is reported through a signal. Server texts are shown as
// plain text. Main thread.

#include "TolvaneKit/models/skills/SkillWhere.h"
#include "TolvaneKit/models/skills/Skill.h"

#include <QtWidgets/QScrollArea>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class SkillActionButton;

class SkillDetailView : public QScrollArea {
    Q_OBJECT
public:
    struct Inputs {
        Skill skill;
        QList<SkillWhereRow> whereRows;
        bool busy = false;
        bool updateAvailable = false;
        std::optional<QString> errorText;
        std::optional<QString> noticeText;
        std::optional<QString> statusError;
    };

    explicit SkillDetailView(QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }
    bool confirmingRemove() const { return m_confirming; }
    /// A button by its title (none when not shown).
    SkillActionButton* action(const QString& title) const;

    /// "github:<repo>[ · pinned commit <7>]" or "Built into Tolvane.".
    static QString originLine(const Skill& skill);
    /// "<n> files · <size>[ · turned off]".
    static QString sizeLine(const Skill& skill);
    static QString confirmText(const QString& name);

Q_SIGNALS:
    void checkUpdateRequested(const tolvane::Skill& skill);
    void updateRequested(const tolvane::Skill& skill);
    void toggleRequested(const tolvane::Skill& skill, bool enabled);
    void removeRequested(const tolvane::Skill& skill);

private:
    void rebuild();
    SkillActionButton* addAction(QLayout* row, const QString& title, int kind);

    Inputs m_inputs;
    bool m_confirming = false;
    bool m_hasSkill = false;
    QWidget* m_content = nullptr;
};

} // namespace tolvane
