#pragma once
// The searchable list of the fleet's skills on the Skills page: "Skills",
// the count of every skill and a search field, then one row per skill (name,
// source badge, description or "No description.", and a switch) in a
// `QListView` over a `SkillsListModel`, painted by its delegate. The search
// keeps, in the caller's order, the skills whose name + " " + description
// contains the trimmed query (case ignored). The list changes nothing by
// itself: a click on a row reports `selected`, a click on the switch
// `toggled` with the new value; every switch is disabled while an operation
// runs on any skill. Main thread.

#include "TolvaneKit/models/skills/Skill.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;

namespace tolvane {

class SkillsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SkillRole = Qt::UserRole + 1, IdentifierRole, SelectedRole, BusyRole };

    using QAbstractListModel::QAbstractListModel;

    /// The skills after the search (kept in order).
    static QList<Skill> filtered(const QList<Skill>& skills, const QString& query);

    void setSkills(QList<Skill> skills);
    void setQuery(const QString& query);
    void setSelectedName(std::optional<QString> name);
    void setBusy(bool busy);

    const QList<Skill>& all() const { return m_all; }
    const QList<Skill>& shown() const { return m_shown; }
    bool busy() const { return m_busy; }
    int rowOf(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void refilter();

    QList<Skill> m_all;
    QList<Skill> m_shown;
    QString m_query;
    std::optional<QString> m_selected;
    bool m_busy = false;
};

class SkillsListView : public QWidget {
    Q_OBJECT
public:
    explicit SkillsListView(QWidget* parent = nullptr);

    void setSkills(const QList<Skill>& skills);
    void setSelectedName(std::optional<QString> name);
    void setBusy(bool busy);

    SkillsListModel* model() const { return m_model; }
    QListView* listView() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* countLabel() const { return m_count; }
    QLabel* emptyLabel() const { return m_empty; }
    /// Where the row and its switch of `name` are drawn, in the list's viewport (empty when not shown).
    QRect rowRect(const QString& name) const;
    QRect switchRect(const QString& name) const;

    /// "N skill" / "N skills".
    static QString countText(qsizetype count);

Q_SIGNALS:
    void selected(const tolvane::Skill& skill);
    void toggled(const tolvane::Skill& skill, bool enabled);

private:
    void sync();

    SkillsListModel* m_model;
    QListView* m_list;
    QLineEdit* m_search;
    QLabel* m_count;
    QLabel* m_empty;
};

} // namespace tolvane
