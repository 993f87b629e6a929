/*
 * Builds the pane for checking agents' work and ties its controls to a settings store. A control
 * writes by copying the store's settings, changing one field and handing the whole copy back. The
 * store's `changed` signal then leads to `refresh`, which writes the state into the widgets. A
 * flag raised during that step keeps the widgets' own signals from being taken for edits. Showing
 * the pane loads the store, and its buttons call the store's load, refresh and save directly.
 */
#include "TolvaneKit/views/settings/checks/CheckAgentsWorkSettingsView.h"

#include "TolvaneKit/components/SettingsV2SettingHighlight.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/stores/settings/CheckAgentsWorkStore.h"
#include "TolvaneKit/views/settings/InlineSettingsError.h"
#include "TolvaneKit/views/settings/checks/FullSuiteReportSection.h"
#include "TolvaneKit/views/settings/checks/SpendMeterRow.h"
#include "TolvaneKit/views/settings/checks/VerifyModelPickerRow.h"

#include <QtCore/QLocale>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// A budget stepper: the value shown as dollars, changed only by stepping.
class BudgetStepper final : public QDoubleSpinBox {
public:
    BudgetStepper(double low, double high, double step, QWidget* parent)
        : QDoubleSpinBox(parent)
    {
        // The range also applies to values set from code: `setValue` moves anything outside it to
        // the nearest bound.
        setRange(low, high);
        setSingleStep(step);
        setDecimals(2);
        // Typing is off but the arrows still step. The class formats its text with a dollar sign
        // and defines no matching `valueFromText` to read such text back.
        lineEdit()->setReadOnly(true);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setMinimumWidth(140);
    }
    // Grouping, decimal mark and the place of the sign follow the user's locale. With US English,
    // 2.5 shows as "$2.50".
    QString textFromValue(double value) const override { return QLocale().toCurrencyString(value, QStringLiteral("$"), 2); }
};

// Makes the wrapping label used across the pane. The text is plain, so names and messages show
// exactly as given. The secondary colour is set on the label's own palette and leaves the parent's
// alone.
QLabel* paneLabel(const QString& text, const QFont& font, QWidget* parent, bool secondary)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    if (secondary) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, FilterableLook::secondary(parent));
        label->setPalette(p);
    }
    return label;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    return paneLabel(text, FilterableLook::withWeight(FilterableLook::body(), QFont::DemiBold), parent, false);
}

// Starts empty and hidden. `showCaption` fills and shows it once the store has something to
// report.
QLabel* redCaption(QWidget* parent)
{
    auto* label = paneLabel(QString(), FilterableLook::caption(), parent, false);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, FilterableLook::danger(parent));
    label->setPalette(p);
    label->hide();
    return label;
}

// Returns a wrapper around `content`. Callers put the wrapper into the layout, not the control
// itself, so that the highlight for `settingID` surrounds it.
QWidget* lit(const QString& settingID, QWidget* content)
{
    return new SettingsV2SettingHighlight(settingID, content, std::nullopt);
}

/// A choice among a few fixed values, as the shared picker field.
FilterablePickerRow<QString>* choicePicker(const QString& title, const QList<QPair<QString, QString>>& choices,
                                           std::function<QString()> get, std::function<void(const QString&)> set,
                                           QWidget* parent)
{
    // The picker gets no value of its own to hold here. It reads through `get` and writes through
    // `set`, so the store stays the one source, and after a change in the store the picker's
    // `refresh` is called.
    FilterablePickerRow<QString>::Options options;
    options.title = title;
    options.showsLabel = false;
    options.selection = {[get] { return std::optional<QString>(get()); },
                         [set](const std::optional<QString>& v) {
                             // An empty selection is dropped, so `set` receives actual values
                             // only.
                             if (v) set(*v);
                         }};
    for (const auto& [id, text] : choices) {
        FilterableOption<QString> option;
        option.id = id;
        option.title = text;
        options.options.append(option);
    }
    options.placeholder = QStringLiteral("Choose\u2026");
    options.prompt = QStringLiteral("Filter");
    options.emptyMessage = QStringLiteral("No matches");
    // Gives the stored value itself as the title, so a value outside the fixed choices still has a
    // readable text.
    options.fallbackTitle = [](const QString& value) { return value; };
    auto* picker = new FilterablePickerRow<QString>(options, parent);
    picker->setMinimumWidth(340);
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return picker;
}

// Visibility follows whether there is a value, not whether it is empty: an optional holding ""
// still shows the label. Without a value the old text is cleared as well.
void showCaption(QLabel* label, const std::optional<QString>& text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

// One model role: the key used to ask the store for its models, the texts shown, and the id for
// the highlight. The pointers refer to string literals, so nothing has to be freed.
struct RoleRow {
    const char* role;
    const char* title;
    const char* help;
    const char* settingID;
};

// The order is a contract. The same index selects the row here, the picker in `m_pickers` and the
// field in `roleField`. Moving or adding a row means changing `roleField` and the loop bound in
// the constructor too.
const RoleRow kRoleRows[] = {
    {"judge", "Quick checker (cheap, scores every change)", "Scores every change at low cost.", ""},
    {"reviewer", "Expert reviewer (only for doubtful changes)",
     "Reviews changes the quick checker doubts or marks as risky.", "checks.model"},
    {"tuning", "Overnight improver", "Tests changes to Tolvane's agent instructions. Changes need your approval.", ""},
};

// Maps a row of `kRoleRows` to its field: 0 is the judge, 1 the reviewer, and anything else the
// tuning model. The reference points into `s`, so it must not outlive the settings passed in.
QString& roleField(VerifySettings& s, int index)
{
    return index == 0 ? s.judgeModel : index == 1 ? s.reviewerModel : s.tuningModel;
}

} // namespace

// Builds the sections from top to bottom, then connects them and fills them once. `store` must not
// be null: it is used at once, while later code checks `m_store` before most uses.
CheckAgentsWorkSettingsView::CheckAgentsWorkSettingsView(CheckAgentsWorkStore* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("check-agents-work-pane"));
    // The pane becomes the store's parent, so the store is deleted along with the pane. The caller
    // must not delete it again or share it with something that lives longer.
    store->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->addStretch(1);
    m_reload = new QPushButton(QStringLiteral("Reload"), this);
    m_reload->setObjectName(QStringLiteral("checks-reload"));
    header->addWidget(m_reload);
    column->addLayout(header);
    column->addWidget(paneLabel(QStringLiteral("Choose how agent work is checked, which models run, and the spend limits."),
                                FilterableLook::subheadline(), this, true));
    m_error = new InlineSettingsError(this);
    m_error->setObjectName(QStringLiteral("checks-inline-error"));
    m_error->hide();
    column->addWidget(m_error);

    // Enforcement.
    auto* enforcement = new QWidget(this);
    auto* enforcementColumn = new QVBoxLayout(enforcement);
    enforcementColumn->setContentsMargins(0, 0, 0, 0);
    enforcementColumn->setSpacing(10);
    enforcementColumn->addWidget(heading(QStringLiteral("How checks are enforced"), enforcement));
    m_enabled = new QCheckBox(QStringLiteral("Check every agent's work before it is accepted"), enforcement);
    m_enabled->setObjectName(QStringLiteral("checks-enabled"));
    enforcementColumn->addWidget(lit(QStringLiteral("checks.enabled"), m_enabled));
    enforcementColumn->addWidget(paneLabel(
        QStringLiteral("Every agent's work runs through quick automatic checks and a scorer before it counts as done."),
        FilterableLook::caption(), enforcement, true));
    auto* enforcementRow = new QWidget(enforcement);
    auto* enforcementLine = new QHBoxLayout(enforcementRow);
    enforcementLine->setContentsMargins(0, 0, 0, 0);
    enforcementLine->addWidget(new QLabel(QStringLiteral("Enforcement"), enforcementRow));
    m_enforcement = choicePicker(
        QStringLiteral("Enforcement"),
        {{QStringLiteral("block"), QStringLiteral("Block: require checks to pass")},
         {QStringLiteral("warn"), QStringLiteral("Warn only: show problems")}},
        [this] { return m_store ? m_store->settings().enforcement : QString(); },
        [this](const QString& value) {
            if (!m_store) return;
            // The store takes the settings as a whole, so the current ones are copied first.
            // Building a fresh object instead would reset every other field.
            VerifySettings s = m_store->settings();
            s.enforcement = value;
            m_store->setSettings(s);
        },
        enforcementRow);
    m_enforcement->setObjectName(QStringLiteral("checks-enforcement"));
    enforcementLine->addWidget(m_enforcement);
    enforcementLine->addStretch(1);
    // Carries the same id as the checkbox above, so both rows answer to the one setting
    // "checks.enabled".
    enforcementColumn->addWidget(lit(QStringLiteral("checks.enabled"), enforcementRow));
    m_enforcementCaption = paneLabel(QString(), FilterableLook::caption(), enforcement, true);
    enforcementColumn->addWidget(m_enforcementCaption);
    column->addWidget(enforcement);

    // Models.
    auto* models = new QWidget(this);
    auto* modelsColumn = new QVBoxLayout(models);
    modelsColumn->setContentsMargins(0, 0, 0, 0);
    modelsColumn->setSpacing(12);
    auto* modelsHeader = new QHBoxLayout;
    modelsHeader->addWidget(heading(QStringLiteral("Models"), models));
    modelsHeader->addStretch(1);
    m_refreshModels = new QPushButton(QStringLiteral("Refresh Models"), models);
    m_refreshModels->setObjectName(QStringLiteral("checks-refresh-models"));
    modelsHeader->addWidget(m_refreshModels);
    modelsColumn->addLayout(modelsHeader);
    // The bound equals the number of rows in `kRoleRows`. Each pass makes one block with a title,
    // a picker and a help text.
    for (int i = 0; i < 3; ++i) {
        const RoleRow& row = kRoleRows[i];
        auto* block = new QWidget(models);
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(5);
        const QString title = QString::fromUtf8(row.title);
        blockColumn->addWidget(paneLabel(title, FilterableLook::withWeight(FilterableLook::subheadline(), QFont::Medium), block, false));
        auto* picker = new VerifyModelPickerRow(title, block);
        // Appended in row order, which `refresh` relies on when it uses the position to find the
        // role and the field.
        m_pickers.append(picker);
        blockColumn->addWidget(lit(QString::fromLatin1(row.settingID), picker));
        blockColumn->addWidget(paneLabel(QString::fromUtf8(row.help), FilterableLook::caption(), block, true));
        modelsColumn->addWidget(block);
        // `i` is captured by value, so each picker keeps its own role after the loop has moved on.
        // Picking in the second block, for example, has i = 1 and changes `reviewerModel` alone.
        connect(picker, &VerifyModelPickerRow::selectionPicked, this, [this, i](const QString& id) {
            VerifySettings s = m_store->settings();
            roleField(s, i) = id;
            m_store->setSettings(s);
        });
    }
    m_catalogStatus = redCaption(models);
    m_catalogStatus->setObjectName(QStringLiteral("checks-catalog-status"));
    modelsColumn->addWidget(m_catalogStatus);
    column->addWidget(models);

    // Spend.
    auto* spend = new QWidget(this);
    auto* spendColumn = new QVBoxLayout(spend);
    spendColumn->setContentsMargins(0, 0, 0, 0);
    spendColumn->setSpacing(12);
    spendColumn->addWidget(heading(QStringLiteral("Spend meter"), spend));
    m_judgeMeter = new SpendMeterRow(QStringLiteral("Month-to-Date Judge Spend"), spend);
    m_judgeMeter->setObjectName(QStringLiteral("checks-judge-meter"));
    m_tuningMeter = new SpendMeterRow(QStringLiteral("Tonight's Tuning Spend"), spend);
    m_tuningMeter->setObjectName(QStringLiteral("checks-tuning-meter"));
    spendColumn->addWidget(m_judgeMeter);
    spendColumn->addWidget(m_tuningMeter);
    // Kept below both meters. It is hidden until the store reports a spend error and does not
    // replace the amounts.
    m_spendError = redCaption(spend);
    m_spendError->setObjectName(QStringLiteral("checks-spend-error"));
    spendColumn->addWidget(m_spendError);
    column->addWidget(spend);

    // Budgets.
    auto* budgets = new QWidget(this);
    auto* budgetsColumn = new QVBoxLayout(budgets);
    budgetsColumn->setContentsMargins(0, 0, 0, 0);
    budgetsColumn->setSpacing(12);
    budgetsColumn->addWidget(heading(QStringLiteral("Budgets"), budgets));
    // Captures by reference, which works because it is called only inside this constructor while
    // the locals still exist. It must not be handed to a connection.
    const auto numberField = [&](const QString& title, QDoubleSpinBox* stepper, const QString& help, const QString& id) {
        auto* field = new QWidget(budgets);
        auto* fieldColumn = new QVBoxLayout(field);
        fieldColumn->setContentsMargins(0, 0, 0, 0);
        fieldColumn->setSpacing(5);
        fieldColumn->addWidget(paneLabel(title, FilterableLook::withWeight(FilterableLook::subheadline(), QFont::Medium), field, false));
        // The stepper was created under `budgets` and moves into its own block here, so it belongs
        // to the same widget as its title and help.
        stepper->setParent(field);
        fieldColumn->addWidget(lit(id, stepper), 0, Qt::AlignLeft);
        fieldColumn->addWidget(paneLabel(help, FilterableLook::caption(), field, true));
        budgetsColumn->addWidget(field);
    };
    // From $0.50 to $1,000 in steps of $0.50. A stored 0.2 would show as 0.50, but the store keeps
    // 0.2, because `refresh` ignores the signal this causes and gives the meter the stored number.
    m_nightly = new BudgetStepper(0.5, 1000, 0.5, budgets);
    m_nightly->setObjectName(QStringLiteral("checks-nightly-budget"));
    // From $1 to $10,000 in whole dollars, although two decimals are still shown.
    m_monthly = new BudgetStepper(1, 10000, 1, budgets);
    m_monthly->setObjectName(QStringLiteral("checks-monthly-budget"));
    numberField(QStringLiteral("Max per night ($)"), m_nightly, QStringLiteral("Spending limit for the overnight improver."),
                QStringLiteral("checks.nightly-budget"));
    numberField(QStringLiteral("Max per month ($)"), m_monthly, QStringLiteral("Spending limit for checking agents' work."),
                QStringLiteral("checks.monthly-budget"));
    column->addWidget(budgets);

    // Best of N.
    auto* best = new QWidget(this);
    auto* bestColumn = new QVBoxLayout(best);
    bestColumn->setContentsMargins(0, 0, 0, 0);
    bestColumn->setSpacing(12);
    bestColumn->addWidget(heading(QStringLiteral("Try 2\u20133 versions and keep the best"), best));
    auto* modeLine = new QHBoxLayout;
    modeLine->addWidget(new QLabel(QStringLiteral("When to try multiple versions"), best));
    // Works like the enforcement picker but writes the nested `bestOfN.mode`. The rest of
    // `bestOfN`, such as the number of versions, travels along unchanged in the copy.
    m_bestMode = choicePicker(
        QStringLiteral("When to try multiple versions"),
        {{QStringLiteral("ui-cross-platform"), QStringLiteral("UI & cross-platform only (recommended)")},
         {QStringLiteral("always"), QStringLiteral("Always")},
         {QStringLiteral("ask"), QStringLiteral("Only when I ask")}},
        [this] { return m_store ? m_store->settings().bestOfN.mode : QString(); },
        [this](const QString& value) {
            if (!m_store) return;
            VerifySettings s = m_store->settings();
            s.bestOfN.mode = value;
            m_store->setSettings(s);
        },
        best);
    m_bestMode->setObjectName(QStringLiteral("checks-best-mode"));
    modeLine->addStretch(1);
    bestColumn->addLayout(modeLine);
    // Under its label: the longest choice needs the row's width.
    bestColumn->addWidget(m_bestMode, 0, Qt::AlignLeft);
    bestColumn->addWidget(paneLabel(QStringLiteral("Choose when 2\u20133 agents should try the same task."),
                                    FilterableLook::caption(), best, true));
    m_versions = new QSpinBox(best);
    m_versions->setObjectName(QStringLiteral("checks-versions"));
    m_versions->setRange(2, 5);
    m_versions->setPrefix(QStringLiteral("How many versions: "));
    // `lineEdit()` is protected in the spin box, so from outside the class the field is found as a
    // child. With typing off, the value changes by stepping alone.
    if (auto* field = m_versions->findChild<QLineEdit*>()) field->setReadOnly(true);
    bestColumn->addWidget(m_versions, 0, Qt::AlignLeft);
    column->addWidget(best);

    m_report = new FullSuiteReportSection(this);
    m_report->setObjectName(QStringLiteral("checks-full-suite"));
    column->addWidget(m_report);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(12);
    footer->addStretch(1);
    m_save = new QPushButton(QStringLiteral("Save settings"), this);
    m_save->setObjectName(QStringLiteral("checks-save"));
    m_save->setDefault(true);
    footer->addWidget(m_save);
    m_status = paneLabel(QString(), FilterableLook::caption(), this, true);
    m_status->setObjectName(QStringLiteral("checks-status"));
    // `paneLabel` turns wrapping on. Here it is turned off again so the status stays on one line
    // beside the button.
    m_status->setWordWrap(false);
    footer->addWidget(m_status);
    footer->addStretch(1);
    column->addLayout(footer);

    // These three go straight to the store. The pane learns the outcome through `changed`, like
    // any other update.
    connect(m_reload, &QPushButton::clicked, m_store, &CheckAgentsWorkStore::load);
    connect(m_refreshModels, &QPushButton::clicked, m_store, &CheckAgentsWorkStore::refreshModels);
    connect(m_save, &QPushButton::clicked, m_store, &CheckAgentsWorkStore::save);
    // The common path for edits from the checkbox and the number fields. `change` receives a copy
    // of the settings and alters one field, and the copy then replaces the store's settings.
    const auto edit = [this](auto change) {
        // While `refresh` is filling the widgets, their signals end here. Without the check,
        // showing a stored value would count as an edit and be written back to the store.
        if (m_refreshing || !m_store) return;
        VerifySettings s = m_store->settings();
        change(s);
        m_store->setSettings(s);
    };
    // `edit` is copied into each handler because the local variable is gone once the constructor
    // returns. The copy holds just `this`.
    connect(m_enabled, &QCheckBox::toggled, this, [edit](bool on) { edit([on](VerifySettings& s) { s.enabled = on; }); });
    connect(m_nightly, &QDoubleSpinBox::valueChanged, this, [edit](double v) { edit([v](VerifySettings& s) { s.nightlyBudgetUsd = v; }); });
    connect(m_monthly, &QDoubleSpinBox::valueChanged, this,
            [edit](double v) { edit([v](VerifySettings& s) { s.monthlyJudgeBudgetUsd = v; }); });
    connect(m_versions, &QSpinBox::valueChanged, this, [edit](int v) { edit([v](VerifySettings& s) { s.bestOfN.n = v; }); });
    // Connected before the first `refresh` and after all widgets exist, since `refresh` uses every
    // one of them without a null check.
    connect(m_store, &CheckAgentsWorkStore::changed, this, &CheckAgentsWorkSettingsView::refresh);
    refresh();
}

CheckAgentsWorkStore* CheckAgentsWorkSettingsView::store() const
{
    return m_store;
}

void CheckAgentsWorkSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs at each show event, not just the first, so returning to the pane fetches the state
    // again.
    if (m_store) m_store->load();
}

void CheckAgentsWorkSettingsView::refresh()
{
    if (!m_store) return;
    const CheckAgentsWorkStore& store = *m_store;
    const VerifySettings& s = store.settings();
    // Setting a checkbox or number field to a different value emits the same signal as a user's
    // change. The flag must be up before the first setter below.
    m_refreshing = true;
    m_enabled->setChecked(s.enabled);
    // Takes no value, because the picker fetches it through the getter given to `choicePicker`.
    m_enforcement->refresh();
    // Only "warn" gets the lenient text. Anything else, including an empty or unknown value, is
    // described as blocking.
    m_enforcementCaption->setText(s.enforcement == QLatin1String("warn")
                                      ? QStringLiteral("Problems appear on the helper card. The helper can still finish.")
                                      : QStringLiteral("The helper cannot finish until checks pass and the scorer accepts the work."));
    for (int i = 0; i < m_pickers.size(); ++i) {
        // `roleField` needs settings it may change, while `s` is const, so it is given a copy.
        // Nothing is written through it here.
        VerifySettings copy = s;
        m_pickers[i]->setModels(store.catalog(QString::fromLatin1(kRoleRows[i].role)));
        m_pickers[i]->setSelection(roleField(copy, i));
    }
    m_nightly->setValue(s.nightlyBudgetUsd);
    m_monthly->setValue(s.monthlyJudgeBudgetUsd);
    m_bestMode->refresh();
    m_versions->setValue(int(s.bestOfN.n));
    // Cleared by hand, so a return added between the two assignments would leave the flag up, and
    // later edits of the checkbox and number fields would be ignored.
    m_refreshing = false;

    if (store.loadError()) {
        // The retry action can be called long after this method has returned, so it holds a
        // guarded pointer and does nothing once the store is gone.
        QPointer<CheckAgentsWorkStore> target = m_store;
        m_error->setError(*store.loadError(), [target] {
            if (target) target->load();
        });
        m_error->show();
    } else {
        m_error->hide();
    }
    showCaption(m_catalogStatus, store.catalogStatus());
    // Both meters measure against the budget in the store rather than the number in the field. The
    // judge is set against the monthly limit, the tuning against the nightly one.
    m_judgeMeter->setAmounts(store.spend().monthToDateJudgeUsd, s.monthlyJudgeBudgetUsd);
    m_tuningMeter->setAmounts(store.spend().tonightTuningUsd, s.nightlyBudgetUsd);
    showCaption(m_spendError, store.spendError());
    m_report->setReport(store.fullSuite(), store.fullSuiteClasses(), store.fullSuiteBacklog(), store.fullSuiteError());
    // The label is emptied rather than hidden when there is no status, so it stays part of the
    // footer.
    m_status->setText(store.status().value_or(QString()));
    QPalette p = m_status->palette();
    // The colour depends on the load error and not on the status text, so any status shown while
    // that error stands is red. It is set on every refresh, so it turns back once the error
    // clears.
    p.setColor(QPalette::WindowText, store.loadError() ? FilterableLook::danger(this) : FilterableLook::secondary(this));
    m_status->setPalette(p);

    // While the store is busy all controls are locked, Reload and Save included. They open again
    // at the next `changed` that finds the store idle, so the store has to emit it after its work
    // ends.
    const bool enabled = !store.busy();
    for (QWidget* control : std::initializer_list<QWidget*>{m_enabled, m_enforcement, m_refreshModels, m_nightly, m_monthly,
                                                             m_bestMode, m_versions, m_reload, m_save})
        control->setEnabled(enabled);
    // The role pickers are handled apart from the list above because they sit in their own
    // container.
    for (VerifyModelPickerRow* picker : m_pickers) picker->setEnabled(enabled);
}

} // namespace tolvane
