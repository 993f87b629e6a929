#pragma once
// The Skills page of the settings: "Skills" with "Add a skill", the loading,
// error ("skills-error") and notice lines, the searchable skills list and
// the fleet skills status in a 340-point column, and the chosen skill's
// detail beside it ("Choose a skill to see its details." while none is
// chosen). Narrower than `wideMinimum` the detail is pushed over the list,
// with a way back. The selection is held by name and looked up again in the
// store on every change, so a skill that is gone shows nothing. It owns both
// skills stores; every action runs as its own task; "Add a skill" presents
// the add flow in a sheet of at least 420 x 320, which a successful install
// closes, selecting the new skill. Main thread.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/views/skills/SkillAddFlow.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;

namespace tolvane {

class Clock;
class ErrorOutbox;
class SettingsStatusPrefetch;
class SkillActionButton;
class SkillDetailView;
class SkillsListView;
class SkillsStatusSection;
class SkillsStatusStore;
class SkillsStore;
struct Skill;
struct SkillPreview;

class SkillsSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideMinimum = 620;
    static constexpr int columnWidth = 340;

    struct Services {
        APIClient client;
        SettingsStatusPrefetch* prefetch = nullptr;
        ErrorOutbox* errors = nullptr;
        Clock* clock = nullptr;
        /// The colour of a CLI kind key (default: a grey).
        std::function<QColor(const QString&)> brand;
        /// Machine id -> short name (default: the machine registry's).
        std::function<QHash<QString, QString>()> shortNames;
    };

    explicit SkillsSettingsView(Services services, std::optional<QString> selected = std::nullopt, QWidget* parent = nullptr);

    SkillsStore& store() const { return *m_store; }
    SkillsStatusStore& statusStore() const { return *m_statusStore; }
    SkillsListView* list() const { return m_list; }
    SkillDetailView* detail() const { return m_detail; }
    SkillsStatusSection* statusSection() const { return m_section; }
    SkillActionButton* addButton() const { return m_add; }
    QLabel* placeholder() const { return m_placeholder; }
    const std::optional<QString>& selectedName() const { return m_selectedName; }
    bool isWide() const { return m_wide; }
    /// The add flow while its sheet is shown.
    SkillAddFlow* addFlow() const { return m_addFlow; }

    void select(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncInline();
    void syncList();
    void syncDetail();
    void applyLayout();
    void openAddFlow();
    void runInstall(const SkillPreview& preview);
    void runRemove(const Skill& skill);

    Services m_services;
    SkillsStore* m_store;
    SkillsStatusStore* m_statusStore;
    std::optional<QString> m_selectedName;
    std::optional<QString> m_preselect;
    bool m_wide = true;
    QWidget* m_column = nullptr;
    QScrollArea* m_columnScroll = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_detailSide = nullptr;
    QToolButton* m_back = nullptr;
    SkillActionButton* m_add = nullptr;
    QWidget* m_loadingLine = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_notice = nullptr;
    SkillsListView* m_list = nullptr;
    SkillsStatusSection* m_section = nullptr;
    SkillDetailView* m_detail = nullptr;
    QLabel* m_placeholder = nullptr;
    QPointer<SheetWindow> m_addSheet;
    QPointer<SkillAddFlow> m_addFlow;
};

} // namespace tolvane
