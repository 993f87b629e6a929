/*
 * Turns the state of a SkillsStatusStore into a card of widgets and keeps no copy of that state.
 * Six change signals of the store lead to rebuild(), which makes a fresh body with one
 * machineBlock() per machine and swaps it for the old one. A click starts a task that calls the
 * store's fix or load, and the outcome comes back through the same signals, so no button updates
 * itself. Showing and hiding the card is passed on to the store. The widgets in the body are
 * short-lived: look them up again with button() instead of holding on to them.
 */
#include "TolvaneKit/views/skills/SkillsStatusSection.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/skills/SkillsStatusStore.h"
#include "TolvaneKit/views/skills/SkillControls.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Shared by the stale and unknown states and by the line of an unreachable machine.
inline constexpr DynamicColor kSkillsStatusOrange = DynamicColor::fixed(ColorComponents::rgb8(255, 149, 0));

// Returns a reference, so each branch has to name a lasting object and not a temporary. States
// without a branch, such as "unsupported" and "not-installed", come out muted.
const DynamicColor& skillsStatusColor(const QString& state)
{
    if (state == QLatin1String("current")) return ConsolePalette::live;
    if (state == QLatin1String("stale") || state == QLatin1String("unknown")) return kSkillsStatusOrange;
    if (state == QLatin1String("missing")) return ConsolePalette::danger;
    return ConsolePalette::muted;
}

DesignLabel* skillsStatusText(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent)
{
    auto* label = new DesignLabel(text, font, color, parent);
    // Machine labels, errors and notes come from outside this class. Left to detect the format
    // itself, a label could read a "<" in them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

/// A dot in a CLI's colour.
class SkillsStatusDot final : public QWidget {
public:
    SkillsStatusDot(QColor color, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
        // A bare QWidget has no size hint of its own, so without a fixed size the row could
        // squeeze the dot to nothing.
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(rect());
    }

private:
    QColor m_color;
};

} // namespace

// The store is held by reference and has to outlive the card. The hidden CLIs and both callbacks
// are taken once here; there is no setter for them.
SkillsStatusSection::SkillsStatusSection(SkillsStatusStore& store, QSet<QString> hidden, MachineLabel machineLabel, BrandColor brand,
                                         QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_hidden(std::move(hidden))
    , m_machineLabel(std::move(machineLabel))
    , m_brand(std::move(brand))
{
    setObjectName(QStringLiteral("skills-status"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 12, 12, 12);
    // The braced list deduces a single pointer type, so a signal added here needs the same
    // signature as the others. Each signal rebuilds on its own: a store operation that emits three
    // of them rebuilds three times.
    for (auto signal : {&SkillsStatusStore::machinesChanged, &SkillsStatusStore::skillNamesChanged, &SkillsStatusStore::loadingChanged,
                        &SkillsStatusStore::errorChanged, &SkillsStatusStore::noticeChanged, &SkillsStatusStore::busyChanged})
        connect(&m_store, signal, this, &SkillsStatusSection::rebuild);
    // The first body is drawn by hand, since the store may have nothing new to signal.
    rebuild();
}

// With the names "a" and "b" the first sentence ends in "current skills (a, b)."; with an empty
// list the parentheses are left out.
QString SkillsStatusSection::explanation(const QStringList& skillNames)
{
    QString text = QStringLiteral("Whether each CLI has Tolvane's current skills");
    if (!skillNames.isEmpty()) text += QStringLiteral(" (") + skillNames.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text + QStringLiteral(". They sync on their own when the skills change, a CLI is installed, a machine connects, and every "
                                 "10 minutes; Fix does it now. Old files are backed up first.");
}

// Searches m_body and not the whole card, because a replaced body stays a child until its deferred
// deletion and still holds buttons of the same names. The title must be the one now shown: a busy
// "Fix" is found as "Fixing…". When several buttons in the scope share a title, one of them is
// returned, so pass the machine for a fix. Null if the machine has no block or the button is
// absent.
SkillActionButton* SkillsStatusSection::button(const QString& title, const QString& machine) const
{
    if (!m_body) return nullptr;
    const QWidget* scope = m_body;
    if (!machine.isEmpty()) scope = m_body->findChild<QWidget*>(QStringLiteral("skills-machine-") + machine);
    return scope ? scope->findChild<SkillActionButton*>(SkillActionButton::identifier(title)) : nullptr;
}

// Qt also sends show and hide events when the window system maps or unmaps the window, as on
// minimising. They are not filtered out, so the store hears of those too.
void SkillsStatusSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_store.setShown(true);
}

void SkillsStatusSection::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_store.setShown(false);
}

void SkillsStatusSection::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ConsolePalette::line.resolve(this), 1));
    // Both colours are resolved while painting, so a repaint after a change of appearance picks up
    // the new ones.
    p.setBrush(ConsolePalette::panel.resolve(this));
    // The 1-pixel pen is centred on the path. Moving the path in by half a pixel keeps the stroke
    // inside the widget: at a width of 100 it runs from 0.5 to 99.5 and covers the outermost
    // pixels exactly.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// Builds the block for one machine from the store's state at this moment. The id and the label
// have separate uses: the id names the widget, forms the busy keys and addresses the fix, while
// the label is for reading and is handed to the fix beside the id.
QWidget* SkillsStatusSection::machineBlock(const SkillsMachineStatus& machine, QWidget* parent)
{
    // Without a label callback the id itself is shown.
    const QString label = m_machineLabel ? m_machineLabel(machine.machine) : machine.machine;
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("skills-machine-") + machine.machine);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->addWidget(skillsStatusText(label, DesignFont::system(12, QFont::DemiBold), ConsolePalette::text, block));
    header->addStretch(1);
    // The task lambdas below capture this pointer and not the section, so the work itself touches
    // no widget.
    SkillsStatusStore* store = &m_store;
    if (machine.fixable()) {
        // "Fix all" looks for the bare machine id among the busy keys; a single "Fix" further down
        // looks for the key made of machine and CLI.
        const bool busy = m_store.busy().contains(machine.machine);
        auto* fixAll = new SkillActionButton(busy ? QStringLiteral("Fixing…") : QStringLiteral("Fix all"), SkillActionButton::Kind::plain, block);
        fixAll->setEnabled(!busy);
        // Copied for the click handler: `machine` refers into the list being drawn, which may be
        // gone by the time of a click.
        const QString id = machine.machine;
        connect(fixAll, &QAbstractButton::clicked, this, [this, store, id, label] {
            // nullopt in place of a CLI asks for the whole machine.
            OwnedTask::start(this, QStringLiteral("skills fix"), [store, id, label](CancellationToken) { return store->fix(id, label, std::nullopt); });
        });
        header->addWidget(fixAll);
    }
    column->addLayout(header);
    // There is no early return here, so cells that came along with a failed answer are still drawn
    // under this line.
    if (!machine.ok) {
        auto* unreachable = skillsStatusText(QStringLiteral("⚠ Unreachable: ") + machine.error.value_or(QStringLiteral("no answer")),
                                             DesignFont::system(11), kSkillsStatusOrange, block);
        unreachable->setObjectName(QStringLiteral("skills-unreachable"));
        column->addWidget(unreachable);
    }
    // A machine without a cell list is treated like one with an empty list. value_or returns a new
    // list, which the loop keeps alive until it ends.
    for (const SkillsCell& cell : machine.cells.value_or(QList<SkillsCell>{})) {
        if (m_hidden.contains(cell.cli)) continue;
        auto* cellBox = new QWidget(block);
        cellBox->setObjectName(QStringLiteral("skills-cell-") + cell.cli);
        auto* lines = new QVBoxLayout(cellBox);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(3);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // Without a brand callback each CLI gets the same mid grey, 0.42 of 255 or about 107 per
        // channel.
        row->addWidget(new SkillsStatusDot(m_brand ? m_brand(cell.cli) : QColor::fromRgbF(0.42f, 0.42f, 0.42f), cellBox), 0, Qt::AlignVCenter);
        row->addWidget(skillsStatusText(cell.label, DesignFont::system(12), ConsolePalette::text, cellBox));
        row->addStretch(1);
        auto* state = skillsStatusText(SkillsCell::stateLabel(cell.state), DesignFont::system(10, QFont::DemiBold),
                                       skillsStatusColor(cell.state), cellBox);
        state->setObjectName(QStringLiteral("skills-cell-state"));
        // Undoes the helper's word wrap, so that a narrow column breaks the CLI's label and not
        // its state.
        state->setWordWrap(false);
        row->addWidget(state);
        if (SkillsCell::fixableStates().contains(cell.state)) {
            const QString key = SkillsStatusStore::busyKey(machine.machine, cell.cli);
            const bool busy = m_store.busy().contains(key);
            auto* fix = new SkillActionButton(busy ? QStringLiteral("Fixing…") : QStringLiteral("Fix"), SkillActionButton::Kind::plain, cellBox);
            fix->setEnabled(!busy);
            const QString id = machine.machine;
            const QString cli = cell.cli;
            connect(fix, &QAbstractButton::clicked, this, [this, store, id, label, cli] {
                OwnedTask::start(this, QStringLiteral("skills fix"), [store, id, label, cli](CancellationToken) { return store->fix(id, label, cli); });
            });
            row->addWidget(fix);
        }
        lines->addLayout(row);
        // In these two states there are no skills to compare, so the one detail text takes the
        // place of the notes.
        if (cell.state == QLatin1String("unsupported") || cell.state == QLatin1String("not-installed")) {
            lines->addWidget(skillsStatusText(cell.detail.value_or(QString()), DesignFont::system(11), ConsolePalette::muted, cellBox));
        } else {
            for (const QString& note : cell.notes())
                lines->addWidget(skillsStatusText(note, DesignFont::system(11), ConsolePalette::muted, cellBox));
        }
        column->addWidget(cellBox);
    }
    return block;
}

// Builds the complete new body from the store before touching the old one, so no half-filled card
// is on screen. Nothing is carried over from the old widgets: whatever has to survive a rebuild
// must live in the store.
void SkillsStatusSection::rebuild()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(skillsStatusText(QStringLiteral("Skills on every machine"), DesignFont::system(13, QFont::Bold), ConsolePalette::text, body));
    // Error and notice are tested separately, so both lines can stand at once, the error first.
    if (const auto& error = m_store.error()) {
        auto* line = skillsStatusText(QStringLiteral("⚠ ") + error->message(), DesignFont::system(12), ConsolePalette::danger, body);
        line->setObjectName(QStringLiteral("skills-status-error"));
        column->addWidget(line);
    }
    if (const auto& notice = m_store.notice()) {
        auto* line = skillsStatusText(QStringLiteral("✓ ") + *notice, DesignFont::system(12), ConsolePalette::live, body);
        line->setObjectName(QStringLiteral("skills-status-notice"));
        column->addWidget(line);
    }
    // The line appears only before the first results. During a later check the known machines stay
    // in place and just the button below changes to "Checking…".
    if (m_store.loading() && m_store.machines().isEmpty())
        column->addWidget(skillsStatusText(QStringLiteral("Checking skills on every machine…"), DesignFont::system(12), ConsolePalette::muted, body));
    for (const SkillsMachineStatus& machine : m_store.machines()) column->addWidget(machineBlock(machine, body));
    auto* row = new QHBoxLayout;
    auto* check = new SkillActionButton(m_store.loading() ? QStringLiteral("Checking…") : QStringLiteral("Check skills"),
                                        SkillActionButton::Kind::plain, body);
    check->setEnabled(!m_store.loading());
    SkillsStatusStore* store = &m_store;
    connect(check, &QAbstractButton::clicked, this, [this, store] {
        OwnedTask::start(this, QStringLiteral("skills status check"), [store](CancellationToken) { return store->load(); });
    });
    row->addWidget(check);
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(skillsStatusText(explanation(m_store.skillNames()), DesignFont::system(11), ConsolePalette::muted, body));

    // m_body is switched first, so button() already searches the new widgets from here on.
    QWidget* old = m_body;
    m_body = body;
    m_layout->addWidget(body);
    if (old) {
        // Hiding takes the old body out of the layout's reckoning at once. Its deletion is
        // deferred because a click on one of its buttons can lead, through the task and a store
        // signal, back into this method while that button is still emitting; deleting it here
        // would destroy the sender under its own signal.
        old->hide();
        old->deleteLater();
    }
}

} // namespace tolvane
