/*
 * Shows one skill by building a whole new panel on each change instead of updating widgets in
 * place. setInputs() stores the state and calls rebuild(), which reads m_inputs and m_confirming,
 * wires the buttons and swaps the panel into the scroll area. Opening or closing the remove
 * confirmation goes through the same rebuild, while the other actions just emit a signal and leave
 * the display as it is until new inputs arrive. A pointer to a button or label inside the panel is
 * therefore good only until the next rebuild.
 */
#include "TolvaneKit/views/skills/SkillDetailView.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/views/skills/SkillControls.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// A panel with a rounded fill and a hairline border.
class SkillDetailPanel final : public QWidget {
public:
    // Both colours are held by value, so a caller may pass a temporary here, unlike with
    // SkillCapsule, which keeps pointers.
    SkillDetailPanel(const DynamicColor& fill, const DynamicColor& border, int radius, QWidget* parent)
        : QWidget(parent)
        , m_fill(fill)
        , m_border(border)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_border.resolve(this), 1));
        p.setBrush(m_fill.resolve(this));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    DynamicColor m_fill;
    DynamicColor m_border;
    int m_radius;
};

// The explicit plain format stops the label from guessing rich text, so a description containing
// `<b>` shows those characters. Wrapping is on by default, and the callers that put labels side by
// side turn it off again.
DesignLabel* skillDetailText(const QString& text, double points, const DynamicColor& color, QWidget* parent,
                             QFont::Weight weight = QFont::Normal)
{
    auto* label = new DesignLabel(text, DesignFont::system(points, weight), color, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

inline constexpr DynamicColor kSkillDangerFill = ConsolePalette::danger.opacity(0.10);
inline constexpr DynamicColor kSkillDangerBorder = ConsolePalette::danger.opacity(0.40);

} // namespace

SkillDetailView::SkillDetailView(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("skill-detail"));
    // The panel follows the viewport's width, which the wrapping labels rely on because there is
    // no horizontal scroll bar to reach text beyond the edge.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
}

// An added skill without a repo gives just "github:", and a missing or empty commit drops the
// pinned part. A commit "0123456789" is shown as "0123456"; a shorter one is shown whole.
QString SkillDetailView::originLine(const Skill& skill)
{
    if (!skill.isAdded()) return QStringLiteral("Built into Tolvane.");
    QString line = QStringLiteral("github:") + skill.repo.value_or(QString());
    if (skill.commit && !skill.commit->isEmpty()) line += QStringLiteral(" · pinned commit ") + skill.commit->left(7);
    return line;
}

QString SkillDetailView::sizeLine(const Skill& skill)
{
    return QString::number(skill.fileCount) + QStringLiteral(" files · ") + SkillBytes::text(skill.sizeBytes)
           + (skill.enabled ? QString() : QStringLiteral(" · turned off"));
}

QString SkillDetailView::confirmText(const QString& name)
{
    return QStringLiteral("Remove ") + name + QStringLiteral("? A backup is kept. It will leave every CLI on Server, Mac, and Windows.");
}

void SkillDetailView::setInputs(Inputs inputs)
{
    // The name is what identifies a skill here. Fresh inputs for the same name, such as a changed
    // busy flag, leave an open confirmation open, while another name closes it. The comparison has
    // to come before the move, which overwrites the old name.
    if (!m_hasSkill || inputs.skill.name != m_inputs.skill.name) m_confirming = false;
    m_hasSkill = true;
    m_inputs = std::move(inputs);
    rebuild();
}

SkillActionButton* SkillDetailView::action(const QString& title) const
{
    // Searches the current panel and everything nested in it, so the confirmation buttons are
    // found too. Before the first rebuild there is no panel and the result is null.
    return m_content ? m_content->findChild<SkillActionButton*>(SkillActionButton::identifier(title)) : nullptr;
}

SkillActionButton* SkillDetailView::addAction(QLayout* row, const QString& title, int kind)
{
    // The button's parent is m_content, so rebuild() must point that at the new panel before it
    // adds the first action. The kind travels as an int, which lets the header do with a forward
    // declaration of the button class.
    auto* button = new SkillActionButton(title, SkillActionButton::Kind(kind), m_content);
    button->setEnabled(!m_inputs.busy);
    row->addWidget(button);
    return button;
}

void SkillDetailView::rebuild()
{
    // A copy, which the click handlers capture by value. Each signal then carries the skill its
    // button was built for, even if a slot calls setInputs() and replaces m_inputs while the
    // signal is still being delivered.
    const Skill skill = m_inputs.skill;
    const int scroll = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    auto* panel = new SkillDetailPanel(ConsolePalette::panel, ConsolePalette::line, 12, this);
    m_content = panel;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(7);
    nameRow->addWidget(skillDetailText(skill.name, 16, ConsolePalette::text, panel, QFont::Bold));
    if (!skill.source.badge().isEmpty()) nameRow->addWidget(SkillBadge::make(skill.source, panel), 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    column->addLayout(nameRow);
    column->addWidget(skillDetailText(skill.description.isEmpty() ? QStringLiteral("No description.") : skill.description, 12,
                                      ConsolePalette::muted, panel));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    if (skill.isAdded()) {
        connect(addAction(actions, QStringLiteral("Check for update"), int(SkillActionButton::Kind::plain)), &QAbstractButton::clicked,
                this, [this, skill] { Q_EMIT checkUpdateRequested(skill); });
        if (m_inputs.updateAvailable)
            connect(addAction(actions, QStringLiteral("Update"), int(SkillActionButton::Kind::primary)), &QAbstractButton::clicked, this,
                    [this, skill] { Q_EMIT updateRequested(skill); });
    }
    // The signal carries the wanted state, not the present one: an enabled skill sends false. The
    // title changes only when new inputs bring the changed flag.
    connect(addAction(actions, skill.enabled ? QStringLiteral("Turn off") : QStringLiteral("Turn on"), int(SkillActionButton::Kind::plain)),
            &QAbstractButton::clicked, this, [this, skill] { Q_EMIT toggleRequested(skill, !skill.enabled); });
    if (skill.isAdded())
        connect(addAction(actions, QStringLiteral("Remove"), int(SkillActionButton::Kind::danger)), &QAbstractButton::clicked, this, [this] {
            // The button stays visible while the confirmation is open, so a repeated click would
            // otherwise rebuild the same panel again.
            if (m_confirming) return;
            m_confirming = true;
            rebuild();
        });
    actions->addStretch(1);
    column->addLayout(actions);

    auto* meta = new QVBoxLayout;
    meta->setSpacing(3);
    auto* origin = skillDetailText(originLine(skill), 11, ConsolePalette::muted, panel);
    origin->setObjectName(QStringLiteral("skill-origin"));
    meta->addWidget(origin);
    auto* size = skillDetailText(sizeLine(skill), 11, ConsolePalette::muted, panel);
    size->setObjectName(QStringLiteral("skill-size"));
    meta->addWidget(size);
    column->addLayout(meta);

    auto* where = new QVBoxLayout;
    where->setSpacing(7);
    where->addWidget(skillDetailText(QStringLiteral("Where it is installed"), 11, ConsolePalette::muted, panel, QFont::Bold));
    // The order decides what is shown: an error hides any rows, and an empty list without an error
    // counts as still being checked.
    if (m_inputs.statusError) {
        auto* error = skillDetailText(*m_inputs.statusError, 12, ConsolePalette::danger, panel);
        error->setObjectName(QStringLiteral("skill-where-error"));
        where->addWidget(error);
    } else if (!m_inputs.whereRows.isEmpty()) {
        for (const SkillWhereRow& row : m_inputs.whereRows) {
            auto* line = new QWidget(panel);
            line->setObjectName(QStringLiteral("skill-where-") + row.machine);
            line->setToolTip(row.detail.value_or(QString()));
            auto* h = new QHBoxLayout(line);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(8);
            auto* label = skillDetailText(row.label, 12, ConsolePalette::text, line, QFont::DemiBold);
            // Without wrapping the label asks for its full single-line width, so it is not broken
            // over several lines beside the pill.
            label->setWordWrap(false);
            h->addWidget(label);
            h->addWidget(SkillStatePill::make(row.state, line), 0, Qt::AlignVCenter);
            if (!row.clis.isEmpty()) {
                auto* clis = skillDetailText(row.clis.join(QStringLiteral(" · ")), 11, ConsolePalette::muted, line);
                clis->setWordWrap(false);
                h->addWidget(clis);
            }
            h->addStretch(1);
            where->addWidget(line);
        }
    } else {
        where->addWidget(skillDetailText(QStringLiteral("Checking where it is installed…"), 12, ConsolePalette::muted, panel));
    }
    column->addLayout(where);

    if (m_confirming) {
        auto* confirm = new SkillDetailPanel(kSkillDangerFill, kSkillDangerBorder, 10, panel);
        confirm->setObjectName(QStringLiteral("skill-remove-confirm"));
        auto* box = new QVBoxLayout(confirm);
        box->setContentsMargins(10, 10, 10, 10);
        box->setSpacing(8);
        box->addWidget(skillDetailText(confirmText(skill.name), 12, ConsolePalette::text, confirm));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto* removeAll = new SkillActionButton(QStringLiteral("Remove everywhere"), SkillActionButton::Kind::danger, confirm);
        removeAll->setEnabled(!m_inputs.busy);
        connect(removeAll, &QAbstractButton::clicked, this, [this, skill] {
            // Cleared before the signal, so that a slot which answers at once with setInputs()
            // already rebuilds without the confirmation. The rebuild after the signal closes it
            // when no slot does that.
            m_confirming = false;
            Q_EMIT removeRequested(skill);
            rebuild();
        });
        auto* keep = new SkillActionButton(QStringLiteral("Keep skill"), SkillActionButton::Kind::plain, confirm);
        keep->setEnabled(!m_inputs.busy);
        connect(keep, &QAbstractButton::clicked, this, [this] {
            m_confirming = false;
            rebuild();
        });
        buttons->addWidget(removeAll);
        buttons->addWidget(keep);
        buttons->addStretch(1);
        box->addLayout(buttons);
        column->addWidget(confirm);
    }

    if (m_inputs.errorText) {
        auto* error = skillDetailText(*m_inputs.errorText, 12, ConsolePalette::danger, panel);
        error->setObjectName(QStringLiteral("skill-detail-error"));
        column->addWidget(error);
    }
    if (m_inputs.noticeText) {
        auto* notice = skillDetailText(*m_inputs.noticeText, 12, ConsolePalette::live, panel);
        notice->setObjectName(QStringLiteral("skill-detail-notice"));
        column->addWidget(notice);
    }
    // Takes up the spare height when the viewport is taller than the content, keeping the sections
    // together at the top.
    column->addStretch(1);

    // Replace the shown content only now: a button that asked for this
    // rebuild is deleted later, after its click handler returned.
    QWidget* old = takeWidget();
    setWidget(panel);
    // takeWidget() hands ownership back, so the old panel has to be freed here; on the first
    // rebuild there is none. Calling setWidget() without taking it out first would delete it at
    // once, together with the button whose click is still running.
    if (old) old->deleteLater();
    // A newly set widget starts at the top, so the position read at the beginning is put back
    // last. setValue() clamps it to the range, which covers a panel that became shorter.
    if (verticalScrollBar()) verticalScrollBar()->setValue(scroll);
}

} // namespace tolvane
