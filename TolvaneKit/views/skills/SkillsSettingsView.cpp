/*
 * Shows the skills store as a list column beside a detail side, and starts the store's operations
 * from clicks in either. State flows one way: the store signals a change, and syncInline, syncList
 * and syncDetail read the current values back and push them into the widgets. The selection is
 * kept here as a name, not as a record, so each sync looks the skill up afresh. A change of
 * selection must be followed by syncList, syncDetail and applyLayout, because in a narrow pane it
 * also decides which side is visible. Work that outlasts a click runs as an owned task.
 */
#include "TolvaneKit/views/skills/SkillsSettingsView.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/skills/SkillsStatusStore.h"
#include "TolvaneKit/stores/skills/SkillsStore.h"
#include "TolvaneKit/views/skills/SkillAddFlow.h"
#include "TolvaneKit/views/skills/SkillControls.h"
#include "TolvaneKit/views/skills/SkillDetailView.h"
#include "TolvaneKit/views/skills/SkillsListView.h"
#include "TolvaneKit/views/skills/SkillsStatusSection.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Plain text keeps markup characters in store errors and notices literal, where a label could
// otherwise take them for rich text.
DesignLabel* skillsPaneText(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent)
{
    auto* label = new DesignLabel(text, font, color, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Builds the stores first, then the widgets that read them, then the connections, and ends with
// one manual round of syncs. The opening name is stored twice: m_selectedName follows the user,
// while m_preselect keeps the original for the check after the first load.
SkillsSettingsView::SkillsSettingsView(Services services, std::optional<QString> selected, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_selectedName(selected)
    , m_preselect(selected)
{
    setObjectName(QStringLiteral("skills-pane"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ConsolePalette::background.resolve(this));
    setPalette(pal);
    // The fallback has to be in place before the store and the status section's label function
    // take shortNames below.
    if (!m_services.shortNames) m_services.shortNames = [] { return MachineRegistrySnapshot::shortNames(); };
    m_store = new SkillsStore(m_services.client,
                              SkillsStore::Services{m_services.prefetch, m_services.errors, m_services.clock, m_services.shortNames}, this);
    // The status reads go on the shared session, which outlives the skills store's own.
    m_statusStore = new SkillsStatusStore(HarnessManageAPI(m_services.client),
                                          SkillsStatusStore::Services{m_services.prefetch, m_services.errors, m_services.clock}, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);

    // The column: header, inline lines, list, status.
    m_column = new QWidget;
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(skillsPaneText(QStringLiteral("Skills"), DesignFont::system(18, QFont::Bold), ConsolePalette::text, m_column));
    titles->addWidget(skillsPaneText(QStringLiteral("Skills Tolvane uses on every CLI, on every machine."), DesignFont::system(11),
                                     ConsolePalette::muted, m_column));
    header->addLayout(titles, 1);
    m_add = new SkillActionButton(QStringLiteral("Add a skill"), SkillActionButton::Kind::primary, m_column);
    header->addWidget(m_add, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_loadingLine = new QWidget(m_column);
    auto* loading = new QHBoxLayout(m_loadingLine);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(8);
    auto* spinner = new QProgressBar(m_loadingLine);
    // A range of 0 to 0 puts the bar in its busy state, with no percentage to report.
    spinner->setRange(0, 0);
    spinner->setFixedSize(40, 6);
    spinner->setTextVisible(false);
    loading->addWidget(spinner);
    loading->addWidget(skillsPaneText(QStringLiteral("Loading skills…"), DesignFont::system(12), ConsolePalette::muted, m_loadingLine), 1);
    column->addWidget(m_loadingLine);
    m_error = skillsPaneText(QString(), DesignFont::system(12), ConsolePalette::danger, m_column);
    m_error->setObjectName(QStringLiteral("skills-error"));
    column->addWidget(m_error);
    m_notice = skillsPaneText(QString(), DesignFont::system(12), ConsolePalette::live, m_column);
    m_notice->setObjectName(QStringLiteral("skills-notice"));
    column->addWidget(m_notice);

    m_list = new SkillsListView(m_column);
    column->addWidget(m_list);
    // The names are fetched anew on each call, so a later rename is picked up. A machine without a
    // short name is shown under the key it was asked for.
    const auto label = [shortNames = m_services.shortNames](const QString& machine) { return shortNames().value(machine, machine); };
    m_section = new SkillsStatusSection(*m_statusStore, {}, label, m_services.brand, m_column);
    column->addWidget(m_section);
    column->addStretch(1);

    m_columnScroll = new QScrollArea(this);
    m_columnScroll->setObjectName(QStringLiteral("skills-column"));
    // The column takes the width of the viewport, so its texts wrap; together with the disabled
    // horizontal bar it only scrolls vertically.
    m_columnScroll->setWidgetResizable(true);
    m_columnScroll->setFrameShape(QFrame::NoFrame);
    m_columnScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column was created without a parent; the scroll area takes ownership of it here.
    m_columnScroll->setWidget(m_column);
    m_columnScroll->viewport()->setAutoFillBackground(false);
    // setWidget turns this property on, so switching it off must come after that call. With
    // viewport and column both unfilled, the pane's own background shows through.
    m_column->setAutoFillBackground(false);
    row->addWidget(m_columnScroll);

    m_divider = new QWidget(this);
    m_divider->setObjectName(QStringLiteral("skills-divider"));
    m_divider->setFixedWidth(1);
    m_divider->setAutoFillBackground(true);
    QPalette line = m_divider->palette();
    line.setColor(QPalette::Window, ConsolePalette::line.resolve(this));
    m_divider->setPalette(line);
    row->addWidget(m_divider);

    // The detail side: a way back (narrow only), the detail or the placeholder.
    m_detailSide = new QWidget(this);
    auto* side = new QVBoxLayout(m_detailSide);
    side->setContentsMargins(0, 14, 14, 14);
    side->setSpacing(8);
    m_back = new QToolButton(m_detailSide);
    m_back->setObjectName(QStringLiteral("skills-back"));
    m_back->setText(QStringLiteral("‹ Skills"));
    m_back->setAutoRaise(true);
    side->addWidget(m_back, 0, Qt::AlignLeft);
    m_detail = new SkillDetailView(m_detailSide);
    side->addWidget(m_detail, 1);
    m_placeholder = skillsPaneText(QStringLiteral("Choose a skill to see its details."), DesignFont::system(13), ConsolePalette::muted, m_detailSide);
    m_placeholder->setObjectName(QStringLiteral("skills-placeholder"));
    m_placeholder->setContentsMargins(20, 20, 20, 20);
    m_placeholder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    side->addWidget(m_placeholder, 1);
    row->addWidget(m_detailSide, 1);

    connect(m_add, &QAbstractButton::clicked, this, &SkillsSettingsView::openAddFlow);
    // Clearing the selection is what brings the list back in a narrow pane: applyLayout shows the
    // column only while no name is chosen.
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        m_selectedName.reset();
        syncList();
        syncDetail();
        applyLayout();
    });
    connect(m_list, &SkillsListView::selected, this, [this](const Skill& skill) { select(skill.name); });
    SkillsStore* store = m_store;
    // The skill is copied into the task, since the signal's reference need not outlive this slot.
    // Nothing is changed in the list here; the new state comes back through the store's signals.
    connect(m_list, &SkillsListView::toggled, this, [this, store](const Skill& skill, bool enabled) {
        OwnedTask::start(this, QStringLiteral("skill switch"), [store, skill, enabled](CancellationToken) { return store->setEnabled(skill, enabled); });
    });
    connect(m_detail, &SkillDetailView::checkUpdateRequested, this, [this, store](const Skill& skill) {
        OwnedTask::start(this, QStringLiteral("skill update check"), [store, skill](CancellationToken) { return store->checkForUpdate(skill); });
    });
    connect(m_detail, &SkillDetailView::updateRequested, this, [this, store](const Skill& skill) {
        OwnedTask::start(this, QStringLiteral("skill update"), [store, skill](CancellationToken) { return store->update(skill); });
    });
    connect(m_detail, &SkillDetailView::toggleRequested, this, [this, store](const Skill& skill, bool enabled) {
        OwnedTask::start(this, QStringLiteral("skill switch"), [store, skill, enabled](CancellationToken) { return store->setEnabled(skill, enabled); });
    });
    connect(m_detail, &SkillDetailView::removeRequested, this, &SkillsSettingsView::runRemove);

    // Each of these loops needs signals with identical parameters, because the braced list has a
    // single element type. A signal with another signature must be connected on its own.
    for (auto signal : {&SkillsStore::loadingChanged, &SkillsStore::errorChanged, &SkillsStore::noticeChanged, &SkillsStore::skillsChanged})
        connect(m_store, signal, this, &SkillsSettingsView::syncInline);
    for (auto signal : {&SkillsStore::skillsChanged, &SkillsStore::busyNameChanged})
        connect(m_store, signal, this, &SkillsSettingsView::syncList);
    // The detail shows status, error, notice and update state as well as the skill, hence the
    // longer set of signals than for the list.
    for (auto signal : {&SkillsStore::skillsChanged, &SkillsStore::statusChanged, &SkillsStore::busyNameChanged, &SkillsStore::errorChanged,
                        &SkillsStore::noticeChanged, &SkillsStore::statusErrorChanged, &SkillsStore::updateAvailableChanged})
        connect(m_store, signal, this, &SkillsSettingsView::syncDetail);
    // After the first load, the name the pane was opened with fills an empty selection.
    connect(m_store, &SkillsStore::loadingChanged, this, [this] {
        // Acts only when exactly one load is done and the pane was opened with a name. As that
        // name is also the initial selection, this matters when the selection was cleared during
        // the load, for example with the back button. A different skill picked meanwhile stays
        // selected.
        if (m_store->loading() || m_store->loadsDone() != 1 || !m_preselect) return;
        if (!m_selectedName && m_store->skill(*m_preselect)) select(*m_preselect);
    });
    // The signals report changes only, so the first state has to be pulled by hand.
    syncInline();
    syncList();
    syncDetail();
    applyLayout();
}

// Accepts a name the store does not know yet: the name is kept, and syncDetail shows the
// placeholder until a later skillsChanged brings the skill.
void SkillsSettingsView::select(const QString& name)
{
    m_selectedName = name;
    syncList();
    syncDetail();
    applyLayout();
}

void SkillsSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // This flag is how the store learns whether the pane is visible; the class makes no load call
    // of its own.
    m_store->setShown(true);
}

void SkillsSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_store->setShown(false);
}

void SkillsSettingsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// Wide panes show both sides with a divider; narrow ones show exactly one, the detail if a name is
// chosen and the column otherwise. It depends on the width and the selection, so it runs after a
// change to either.
void SkillsSettingsView::applyLayout()
{
    m_wide = width() >= wideMinimum;
    const bool chosen = m_selectedName.has_value();
    if (m_wide) {
        m_columnScroll->setFixedWidth(columnWidth);
        m_columnScroll->setMaximumWidth(columnWidth);
        m_columnScroll->show();
        m_divider->show();
        m_detailSide->show();
        m_back->hide();
    } else {
        // Both limits must be released, because setFixedWidth in the wide branch set the minimum
        // as well as the maximum.
        m_columnScroll->setMinimumWidth(0);
        m_columnScroll->setMaximumWidth(QWIDGETSIZE_MAX);
        m_columnScroll->setVisible(!chosen);
        m_divider->hide();
        m_detailSide->setVisible(chosen);
        // The button sits inside the detail side, so it stays unseen while that side is hidden.
        m_back->show();
    }
}

void SkillsSettingsView::syncInline()
{
    // A reload with skills already listed leaves the line hidden, so the rows are not pushed down.
    m_loadingLine->setVisible(m_store->loading() && m_store->skills().isEmpty());
    m_error->setText(m_store->error() ? m_store->error()->message() : QString());
    m_error->setVisible(m_store->error().has_value());
    m_notice->setText(m_store->notice().value_or(QString()));
    m_notice->setVisible(m_store->notice().has_value());
}

void SkillsSettingsView::syncList()
{
    m_list->setSkills(m_store->skills());
    m_list->setSelectedName(m_selectedName);
    // Any running operation counts, whichever skill it is for, and it locks the add button too.
    m_list->setBusy(m_store->busyName().has_value());
    m_add->setEnabled(!m_store->busyName().has_value());
    // The list grows with its rows; the column scrolls as a whole.
    const int rows = int(m_list->model()->shown().size());
    // At least one row's height is kept for an empty list: 0 or 1 shown rows give 74, 5 rows give
    // 346.
    m_list->listView()->setFixedHeight(std::max(1, rows) * 68 + 6);
    if (m_addFlow) {
        m_addFlow->setBusy(m_store->busyName().has_value());
        m_addFlow->setErrorText(m_store->error() ? std::optional<QString>(m_store->error()->message()) : std::nullopt);
    }
}

void SkillsSettingsView::syncDetail()
{
    // Looked up by name on each call, so the detail gets the store's current record, and a skill
    // that has gone falls back to the placeholder.
    const std::optional<Skill> skill = m_selectedName ? m_store->skill(*m_selectedName) : std::nullopt;
    // Repeated from syncList, which does not listen to errorChanged; without it an error raised
    // while the add sheet is open would not reach the flow by itself.
    if (m_addFlow) m_addFlow->setErrorText(m_store->error() ? std::optional<QString>(m_store->error()->message()) : std::nullopt);
    m_placeholder->setVisible(!skill);
    m_detail->setVisible(skill.has_value());
    // In a narrow pane the list is hidden while a name is chosen, so an invitation to choose would
    // mislead; a name not found yet reads as loading.
    if (!m_wide && m_selectedName && !skill) m_placeholder->setText(QStringLiteral("Loading…"));
    else m_placeholder->setText(QStringLiteral("Choose a skill to see its details."));
    // The hidden detail keeps its previous inputs until a skill is found again.
    if (!skill) return;
    SkillDetailView::Inputs in;
    in.skill = *skill;
    in.whereRows = m_store->whereRows(skill->name);
    in.busy = m_store->busyName().has_value();
    in.updateAvailable = m_store->updateAvailable().contains(skill->name);
    if (m_store->error()) in.errorText = m_store->error()->message();
    in.noticeText = m_store->notice();
    in.statusError = m_store->statusError();
    m_detail->setInputs(std::move(in));
}

void SkillsSettingsView::openAddFlow()
{
    // Allows one sheet at a time. Nothing here resets m_addSheet, so the guard relies on it
    // turning null once the closed sheet has been deleted.
    if (m_addSheet) return;
    SkillsStore* store = m_store;
    SkillAddFlow::Actions actions;
    actions.check = [store](QString url) { return store->preview(std::move(url)); };
    // The install and close actions hold a guarded pointer, so they do nothing once the pane is
    // gone.
    QPointer<SkillsSettingsView> self(this);
    actions.install = [self](SkillPreview preview) {
        if (self) self->runInstall(preview);
    };
    actions.close = [self] {
        if (self && self->m_addSheet) self->m_addSheet->close();
    };
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("skill-add-sheet"));
    frame->setMinimumSize(420, 320);
    auto* pad = new QVBoxLayout(frame);
    pad->setContentsMargins(20, 20, 20, 20);
    auto* flow = new SkillAddFlow(std::move(actions), frame);
    pad->addWidget(flow);
    // From here on syncList and syncDetail forward busy and error state to the open flow.
    m_addFlow = flow;
    // An operation may already be running, and no signal would announce it again to the new flow.
    flow->setBusy(m_store->busyName().has_value());
    auto* sheet = new SheetWindow(frame, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_addSheet = sheet;
    sheet->present();
}

// Installs in a task, then closes the sheet and selects the new skill under the name the store
// returned. Without a returned skill the sheet stays open, so the user can read the error there
// and try again.
void SkillsSettingsView::runInstall(const SkillPreview& preview)
{
    SkillsStore* store = m_store;
    QPointer<SkillsSettingsView> self(this);
    OwnedTask::start(this, QStringLiteral("skill install"), [self, store, preview](CancellationToken token) -> QCoro::Task<void> {
        auto installing = store->install(preview);
        const std::optional<Skill> skill = co_await std::move(installing);
        // Cancellation and the guarded pointer are checked after the wait and before any member is
        // touched, as the pane may have gone meanwhile.
        token.throwIfCancelled();
        if (!skill || !self) co_return;
        if (self->m_addSheet) self->m_addSheet->close();
        self->select(skill->name);
    });
}

// Removes in a task and clears the selection only if the skill has really gone from the store.
void SkillsSettingsView::runRemove(const Skill& skill)
{
    SkillsStore* store = m_store;
    QPointer<SkillsSettingsView> self(this);
    OwnedTask::start(this, QStringLiteral("skill removal"), [self, store, skill](CancellationToken token) -> QCoro::Task<void> {
        auto removing = store->remove(skill);
        co_await std::move(removing);
        token.throwIfCancelled();
        // The order matters: the store is a child of the pane, so it may be asked only after self
        // has proved alive. A skill still present means the removal did not take effect, and the
        // selection stays.
        if (!self || store->skill(skill.name)) co_return;
        // The user may have chosen another skill during the wait; that choice is left alone.
        if (self->m_selectedName == skill.name) {
            self->m_selectedName.reset();
            self->syncList();
            self->syncDetail();
            self->applyLayout();
        }
    });
}

} // namespace tolvane
