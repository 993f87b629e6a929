/*
 * Lays out a title and a Done button over a shared filterable list, and turns the list's pick
 * callback into the sheet's two signals. The constructor gathers all list settings in one options
 * object and moves it into the list at the end. Typed text reaches the sections builder, which
 * filters its own copy of the commands and then groups what is left by source. The commands and
 * the loading state are taken once, at construction; nothing here refreshes them.
 */
#include "TolvaneKit/views/skills/SkillsPickerSheet.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/models/skills/SkillsPickerGroups.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// Filters first and groups second, so a source with no matching skill gets no section and no stray
// heading. A missing description is searched as empty text.
QList<FilterableSection<SkillsPickerItem>> SkillsPickerSheet::sections(const QList<CLICommand>& skills, const QString& query)
{
    const QList<CLICommand> kept = FilterableSearch::filter(skills, query, [](const CLICommand& c) {
        return QStringList{SkillsPickerGroups::displayName(c), c.name, c.description.value_or(QString())};
    });
    QList<FilterableSection<SkillsPickerItem>> out;
    // The query has been applied above, so the grouping only receives the reduced list.
    for (const SkillsPickerGroups::Group& g : SkillsPickerGroups::groups(kept, QString())) {
        FilterableSection<SkillsPickerItem> section;
        section.id = g.source;
        section.title = g.source;
        for (const CLICommand& c : g.skills) section.items.append({c.name, c});
        out.append(section);
    }
    return out;
}

SkillsPickerSheet::SkillsPickerSheet(const QList<CLICommand>& skills, bool isLoading, QWidget* parent, Clock* clock)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("skills-picker"));
    setAccessibleName(QStringLiteral("Skills"));
    setMinimumSize(420, 460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    auto* title = new QLabel(QStringLiteral("Skills"), this);
    title->setObjectName(QStringLiteral("skills-picker-title"));
    title->setFont(DesignFont::headline());
    header->addWidget(title);
    header->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setObjectName(QStringLiteral("skills-picker-done"));
    // Inside a QDialog an auto-default button could take Return, which is meant to pick the
    // highlighted row.
    m_done->setAutoDefault(false);
    header->addWidget(m_done);
    column->addLayout(header);

    List::Options o;
    QList<SkillsPickerItem> items;
    for (const CLICommand& c : skills) items.append({c.name, c});
    o.items = items;
    // These are the same three fields that sections() searches; change both together, or flat and
    // grouped matching drift apart.
    o.fields = [](const SkillsPickerItem& i) {
        return QStringList{SkillsPickerGroups::displayName(i.command), i.command.name, i.command.description.value_or(QString())};
    };
    // The builder runs on later searches, when the constructor's reference may have ended, so it
    // captures a copy.
    const QList<CLICommand> all = skills;
    o.sectionsBuilder = [all](const QString& query) { return sections(all, query); };
    o.prompt = QStringLiteral("Search skills");
    o.autoFocusOnDesktop = true;
    o.emptyMessage = QStringLiteral("No matches");
    o.emptyCollectionMessage = QStringLiteral("No skills for this CLI");
    // Loading counts only while nothing has arrived: with 3 skills and isLoading true this is
    // false, and the rows show.
    o.isLoading = isLoading && skills.isEmpty();
    o.loadingMessage = QStringLiteral("Loading skills…");
    o.filterLocally = true;
    o.wrapRowInButton = true;
    o.usePlainRowButtonStyle = true;
    o.showsHoverHighlight = false;
    o.usesScrollView = true;
    o.rowSpacing = 0;
    o.contentHorizontalPadding = 0;
    o.showsDivider = true;
    o.showsSectionDividers = false;
    o.sectionHeaderFont = DesignFont::system(12, QFont::DemiBold);
    o.sectionHeaderColor = RedesignPalette::muted.resolve(this);
    o.sectionHeaderTopPadding = 14;
    o.searchAccessibilityIdentifier = QStringLiteral("skills-picker-search");
    o.rowAccessibilityIdentifier = [](const SkillsPickerItem& i) {
        return QStringLiteral("skills-row-") + SkillsPickerGroups::identifier(SkillsPickerGroups::displayName(i.command));
    };
    o.sectionHeaderAccessibilityIdentifier = [](const QString& source) {
        return QStringLiteral("skills-source-") + SkillsPickerGroups::identifier(source);
    };
    o.row = [](const SkillsPickerItem& i, bool) {
        FilterableRowContent row;
        row.title = SkillsPickerGroups::displayName(i.command);
        row.subtitle = i.command.description.value_or(QString());
        row.subtitleMaxLines = 2;
        row.horizontalPadding = 16;
        row.verticalPadding = 8;
        return row;
    };
    // The command is copied before the first signal, so receivers do not depend on the list's own
    // item. The pick is reported before the request to close.
    o.onPick = [this](const SkillsPickerItem& i) {
        const CLICommand command = i.command;
        Q_EMIT inserted(command);
        Q_EMIT closed();
    };
    o.clock = clock;
    m_list = new List(std::move(o), this);
    column->addWidget(m_list, 1);
    connect(m_done, &QPushButton::clicked, this, &SkillsPickerSheet::closed);
}

void SkillsPickerSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), RedesignPalette::sheet.resolve(this));
}

void SkillsPickerSheet::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Drops the search text on hiding, so the next showing starts from the full list.
    m_list->setQuery(QString());
}

} // namespace tolvane
