/*
 * Fills a column with a title, a note, a list and two buttons from the skills handed to the
 * constructor. Nothing here refills the list later, so a sheet built while loading keeps its note,
 * and a loaded catalog needs a new sheet. List rows follow the order of the kept copy of the
 * skills, which lets a choice be resolved by row number. The sheet reports through signals and
 * does not hide or delete itself.
 */
#include "TolvaneMac/composer/SkillsPickerSheet.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SkillsPickerSheet::SkillsPickerSheet(const QList<CLICommand>& skills, bool isLoading, QWidget* parent)
    : QWidget(parent)
    , m_skills(skills)
{
    setObjectName(QStringLiteral("skills-picker"));
    setMinimumSize(420, 320);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Skills"), this);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    layout->addWidget(title);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("skills-picker-note"));
    m_note->setText(isLoading ? QStringLiteral("Reading skills…") : QStringLiteral("This CLI has no skills yet."));
    // The note and the list have opposite conditions, so one of them shows at a time: two skills
    // with loading false hide the note, two skills with loading true hide the list.
    m_note->setVisible(isLoading || skills.isEmpty());
    layout->addWidget(m_note);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("skills-picker-list"));
    for (const CLICommand& skill : skills) {
        auto* item = new QListWidgetItem(skill.description && !skill.description->isEmpty()
                                             ? skill.name + QStringLiteral("\n") + *skill.description
                                             : skill.name,
                                         m_list);
        // Assistive tools get the name alone, without the description that the row text adds on a
        // second line.
        item->setData(Qt::AccessibleTextRole, skill.name);
    }
    m_list->setVisible(!isLoading && !skills.isEmpty());
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    connect(m_list, &QListWidget::itemActivated, this, [this] { insertCurrent(); });
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("skills-picker-cancel"));
    connect(cancel, &QPushButton::clicked, this, &SkillsPickerSheet::closed);
    buttons->addWidget(cancel);
    m_insert = new QPushButton(QStringLiteral("Insert"), this);
    m_insert->setObjectName(QStringLiteral("skills-picker-insert"));
    m_insert->setDefault(true);
    m_insert->setEnabled(m_list->count() > 0 && !isLoading);
    connect(m_insert, &QPushButton::clicked, this, &SkillsPickerSheet::insertCurrent);
    buttons->addWidget(m_insert);
    layout->addLayout(buttons);
}

void SkillsPickerSheet::insertCurrent()
{
    const int row = m_list->currentRow();
    // The current row is -1 when nothing is selected, as in an empty list, and then nothing is
    // emitted.
    if (row < 0 || row >= m_skills.size()) return;
    // The choice goes out before the close, so a receiver that drops the sheet on closing already
    // has the command.
    Q_EMIT inserted(m_skills.at(row));
    Q_EMIT closed();
}

} // namespace tolvane
