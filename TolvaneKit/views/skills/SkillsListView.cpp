/*
 * Shows the skills as painted rows under a title, a count and a search field. The model holds the
 * skills, the query, the selected name and the busy flag, and the delegate reads what it needs
 * through the model's roles. Clicks travel the other way: the delegate emits the view's `selected`
 * or `toggled` signal and changes nothing itself, so the owner has to hand back a new name or new
 * skills. The count and the empty text do not listen to the model, so a change of skills or query
 * must be followed by sync().
 */
#include "TolvaneKit/views/skills/SkillsListView.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/views/skills/SkillControls.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

constexpr int kSkillRowHeight = 62;
constexpr int kSkillSwitchWidth = 34;
constexpr int kSkillSwitchHeight = 20;

// Painting, click handling and switchRect() share this geometry, so the switch reacts where it is
// drawn. For a row at 0,0 of 300 by 62, right() is 299 and the centre is at y 30, which puts the
// switch at x 255 and y 20.
QRect skillSwitchIn(const QRect& row)
{
    return {row.right() - 10 - kSkillSwitchWidth, row.center().y() - kSkillSwitchHeight / 2, kSkillSwitchWidth, kSkillSwitchHeight};
}

/// Paints a skill row and turns clicks into a pick or a switch change.
class SkillsListDelegate final : public QStyledItemDelegate {
public:
    SkillsListDelegate(SkillsListView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The height is fixed, whatever the texts need, and paint() fits the name and description
        // into it by eliding them.
        return {option.rect.width(), kSkillRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Skill skill = index.data(SkillsListModel::SkillRole).value<Skill>();
        const bool selected = index.data(SkillsListModel::SelectedRole).toBool();
        const bool busy = index.data(SkillsListModel::BusyRole).toBool();
        const QWidget* w = m_view;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setPen(QPen((selected ? ConsolePalette::accent : ConsolePalette::line).resolve(w), 1));
        painter->setBrush(selected ? ConsolePalette::accent.opacity(0.12).resolve(w) : ConsolePalette::panelRaised.resolve(w));
        painter->drawRoundedRect(frame, 11, 11);

        const QRect sw = skillSwitchIn(option.rect);
        const int textLeft = option.rect.left() + 10;
        const int textRight = sw.left() - 10;
        const QFont nameFont = DesignFont::system(13, QFont::DemiBold);
        const QFontMetrics nfm(nameFont);
        const int nameTop = option.rect.top() + 10;
        const int badgeWidth = SkillCapsule::sizeFor(skill.source.badge()).width();
        // The badge and its gap of 7 are taken off first, so a long name is shortened and the
        // badge stays clear of the switch. In a row 300 wide the text runs from 10 to 245; a badge
        // of 50 leaves 235 - 50 - 7 = 178 for the name. The lower bound of 0 covers a row too
        // narrow for both.
        const QString name = nfm.elidedText(skill.name, Qt::ElideRight, std::max(0, textRight - textLeft - badgeWidth - 7));
        painter->setFont(nameFont);
        painter->setPen(ConsolePalette::text.resolve(w));
        painter->drawText(QRect(textLeft, nameTop, textRight - textLeft, nfm.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        if (!skill.source.badge().isEmpty()) {
            const QSize bs = SkillCapsule::sizeFor(skill.source.badge());
            const QRect badge(textLeft + nfm.horizontalAdvance(name) + 7, nameTop + (nfm.height() - bs.height()) / 2, bs.width(), bs.height());
            const bool accent = SkillBadge::isAccent(skill.source);
            SkillCapsule::paint(*painter, badge, skill.source.badge(), (accent ? ConsolePalette::accent : ConsolePalette::muted).resolve(w),
                                ConsolePalette::panel.resolve(w),
                                accent ? ConsolePalette::accent.opacity(0.45).resolve(w) : ConsolePalette::line.resolve(w));
        }
        const QFont descFont = DesignFont::system(11);
        const QFontMetrics dfm(descFont);
        painter->setFont(descFont);
        painter->setPen(ConsolePalette::muted.resolve(w));
        const QString description = skill.description.isEmpty() ? QStringLiteral("No description.") : skill.description;
        // Room for two lines. The text is elided as if it were one line of twice the width, less
        // four average characters to allow for the gap that wrapping can leave at the end of the
        // first line. With 235 of width and characters of 6 that is 470 - 24 = 446.
        const QRect descRect(textLeft, nameTop + nfm.height() + 2, textRight - textLeft, dfm.height() * 2);
        painter->drawText(descRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          dfm.elidedText(description, Qt::ElideRight, (textRight - textLeft) * 2 - dfm.averageCharWidth() * 4));

        // Set after the frame and texts are drawn, so being busy fades the switch alone. The
        // restore() at the end also resets the opacity for the next row.
        painter->setOpacity(busy ? 0.5 : 1.0);
        painter->setPen(Qt::NoPen);
        painter->setBrush(skill.enabled ? ConsolePalette::accent.resolve(w) : ConsolePalette::line.resolve(w));
        painter->drawRoundedRect(sw, sw.height() / 2.0, sw.height() / 2.0);
        painter->setBrush(Qt::white);
        const int knob = sw.height() - 4;
        // The knob keeps a margin of 2 on either side. With the switch at x 255 it is 16 wide and
        // starts at 257 when off and at 288 - 1 - 16 = 271 when on; right() is the last pixel
        // inside the rect, hence 1 and not 2.
        painter->drawEllipse(QRect(skill.enabled ? sw.right() - 1 - knob : sw.left() + 2, sw.top() + 2, knob, knob));
        painter->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        // Acting on the release alone gives one signal per click. Returning false leaves presses,
        // moves and other buttons to the view's normal handling.
        if (event->type() != QEvent::MouseButtonRelease) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) return false;
        // A copy, so the signal's argument stays valid when a slot replaces the skills and resets
        // the model during the emit. Nothing after an emit may use `index`.
        const Skill skill = index.data(SkillsListModel::SkillRole).value<Skill>();
        // The clickable area is larger than the drawn switch, 42 by 32 instead of 34 by 20. A
        // click there while busy is swallowed and does not fall through to picking the row,
        // whereas the rest of the row can still be picked.
        if (skillSwitchIn(option.rect).adjusted(-4, -6, 4, 6).contains(mouse->position().toPoint())) {
            if (!index.data(SkillsListModel::BusyRole).toBool()) Q_EMIT m_view->toggled(skill, !skill.enabled);
            return true;
        }
        Q_EMIT m_view->selected(skill);
        return true;
    }

private:
    SkillsListView* m_view;
};

} // namespace

QList<Skill> SkillsListModel::filtered(const QList<Skill>& skills, const QString& query)
{
    QString q = query;
    qsizetype start = 0;
    qsizetype end = q.size();
    while (start < end && (q.at(start) == u' ' || q.at(start) == u'\t')) ++start;
    while (end > start && (q.at(end - 1) == u' ' || q.at(end - 1) == u'\t')) --end;
    // Only outer spaces and tabs go: "\t Git " has start 2 and end 5 and becomes "git". For a
    // blank query the two positions meet, the result is empty and the whole list is returned.
    q = q.mid(start, end - start).toLower();
    if (q.isEmpty()) return skills;
    QList<Skill> out;
    // Name and description are searched as one text joined by a space, so a match may span both:
    // "git helper" finds a skill named "Git" whose description starts with "Helper". The order of
    // the input is kept.
    for (const Skill& s : skills)
        if ((s.name + QLatin1Char(' ') + s.description).toLower().contains(q)) out.append(s);
    return out;
}

void SkillsListModel::setSkills(QList<Skill> skills)
{
    m_all = std::move(skills);
    refilter();
}

void SkillsListModel::setQuery(const QString& query)
{
    m_query = query;
    refilter();
}

void SkillsListModel::setSelectedName(std::optional<QString> name)
{
    // The selection is a name and not a row, so it outlasts a reset and a search that hides the
    // row. A name that matches no skill marks nothing.
    m_selected = std::move(name);
    // With no rows there is no valid index to report, hence the check.
    if (!m_shown.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_shown.size()) - 1));
}

void SkillsListModel::setBusy(bool busy)
{
    // An unchanged flag returns early and spares the repaint of every row.
    if (busy == m_busy) return;
    m_busy = busy;
    if (!m_shown.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_shown.size()) - 1));
}

// Looks through the shown rows only, so a skill hidden by the search gives -1. With equal names
// the first one wins.
int SkillsListModel::rowOf(const QString& name) const
{
    for (qsizetype i = 0; i < m_shown.size(); ++i)
        if (m_shown.at(i).name == name) return int(i);
    return -1;
}

void SkillsListModel::refilter()
{
    // m_shown may change only between these two calls. The reset makes the view drop what it knew
    // of the old rows, so indexes obtained earlier must not be used afterwards.
    beginResetModel();
    m_shown = filtered(m_all, m_query);
    endResetModel();
}

int SkillsListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: rows exist under the invalid root index, and a row has no children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant SkillsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size()) return {};
    const Skill& s = m_shown.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return s.name;
    // Describes what the switch would do next, since a painted switch has no widget of its own to
    // carry an accessible text.
    case Qt::AccessibleDescriptionRole: return (s.enabled ? QStringLiteral("Turn off ") : QStringLiteral("Turn on ")) + s.name;
    case SkillRole: return QVariant::fromValue(s);
    case IdentifierRole: return QStringLiteral("skill-row-") + s.name;
    case SelectedRole: return m_selected == s.name;
    case BusyRole: return m_busy;
    default: return {};
    }
}

SkillsListView::SkillsListView(QWidget* parent)
    : QWidget(parent)
    , m_model(new SkillsListModel(this))
{
    setObjectName(QStringLiteral("skills-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(new DesignLabel(QStringLiteral("Skills"), DesignFont::system(13, QFont::Bold), ConsolePalette::text, this));
    m_count = new DesignLabel(countText(0), DesignFont::system(11), ConsolePalette::muted, this);
    m_count->setObjectName(QStringLiteral("skills-count"));
    title->addWidget(m_count);
    title->addStretch(1);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("skills-search"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setAccessibleName(QStringLiteral("Search skills"));
    m_search->setFont(DesignFont::system(12));
    m_search->setMaximumWidth(150);
    m_search->setClearButtonEnabled(true);
    title->addWidget(m_search);
    column->addLayout(title);
    m_empty = new DesignLabel(QString(), DesignFont::system(12), ConsolePalette::muted, this);
    m_empty->setObjectName(QStringLiteral("skills-empty"));
    column->addWidget(m_empty);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("skills-list-rows"));
    m_list->setModel(m_model);
    // The item view does not take ownership of a delegate, so its parent, this widget, frees it.
    // It needs this widget anyway, to emit the signals and resolve colours.
    m_list->setItemDelegate(new SkillsListDelegate(this));
    m_list->setSpacing(3);
    m_list->setFrameShape(QFrame::NoFrame);
    // The highlight is painted from SelectedRole. Leaving Qt's own selection on would add a second
    // state that setSelectedName() does not control.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->setMinimumHeight(kSkillRowHeight * 3);
    column->addWidget(m_list, 1);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& q) {
        // The model filters first, because sync() reads the filtered rows to decide between the
        // list and the empty text.
        m_model->setQuery(q);
        sync();
    });
    // Comes last because sync() uses the count, the empty label and the list. It puts "No skills
    // yet." on screen until skills are set.
    sync();
}

QString SkillsListView::countText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" skill") : QStringLiteral(" skills"));
}

void SkillsListView::setSkills(const QList<Skill>& skills)
{
    m_model->setSkills(skills);
    sync();
}

void SkillsListView::setSelectedName(std::optional<QString> name)
{
    m_model->setSelectedName(std::move(name));
}

void SkillsListView::setBusy(bool busy)
{
    m_model->setBusy(busy);
}

QRect SkillsListView::rowRect(const QString& name) const
{
    const int row = m_model->rowOf(name);
    // The rect is in the coordinates of the list's viewport, not of this widget. A skill that is
    // not shown gives a null rect.
    return row < 0 ? QRect() : m_list->visualRect(m_model->index(row));
}

QRect SkillsListView::switchRect(const QString& name) const
{
    const QRect row = rowRect(name);
    // This is the switch as drawn, without the wider margin that clicks accept.
    return row.isEmpty() ? QRect() : skillSwitchIn(row);
}

void SkillsListView::sync()
{
    // The count covers all skills while visibility follows the filtered rows. With 12 skills and a
    // search that matches none, it still reads "12 skills", the no-match text appears and the list
    // is hidden.
    m_count->setText(countText(m_model->all().size()));
    const bool none = m_model->shown().isEmpty();
    m_empty->setText(m_model->all().isEmpty() ? QStringLiteral("No skills yet.") : QStringLiteral("No skill matches that search."));
    m_empty->setVisible(none);
    m_list->setVisible(!none);
}

} // namespace tolvane
