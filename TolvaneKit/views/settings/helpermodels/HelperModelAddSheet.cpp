/*
 * Runs the add form around two values, `m_cli` and `m_picked`, with the pickers as views of them.
 * The filter narrows `m_choices` to `m_filtered`, the selection is brought into line with what is
 * left, and the refill methods then push entries and selection into the pickers; a user's pick
 * travels the other way through the index signals. `m_filling` keeps those two directions apart.
 * `submit()` hands the result to the store and `m_adding` marks the wait until `addFinished`
 * closes the sheet or shows the failure. `refresh()` derives visibility and the Add button's state
 * from all this, so it must follow each change.
 */
#include "TolvaneKit/views/settings/helpermodels/HelperModelAddSheet.h"

#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/models/helpermodels/HelperModelRules.h"
#include "TolvaneKit/stores/settings/HelperModelsStore.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Makes a wrapped label in the danger colour that starts hidden; callers show it when there is
// something to say. Plain text keeps a failure message from being read as markup.
QLabel* addSheetRedLabel(QWidget* parent, const QFont& font)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, FilterableLook::danger(parent));
    label->setPalette(p);
    label->hide();
    return label;
}

} // namespace

/// The entries of one picker: a first entry, group headings (not selectable)
/// and the offered models, with the id as Qt::UserRole. Replaced as a whole,
/// and only when an entry differs, so a keystroke that leaves a picker as it
/// was costs one comparison and no rebuilt items.
class HelperAddPickerModel final : public QAbstractListModel {
public:
    // A heading carries an empty id and `heading` set. The comparison covers all three fields, so
    // a changed label alone also counts as a difference.
    struct Entry {
        QString text;
        QString id;
        bool heading = false;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit HelperAddPickerModel(QObject* parent)
        : QAbstractListModel(parent)
    {
    }

    /// False when `entries` are the ones shown already.
    bool setEntries(QList<Entry> entries)
    {
        if (entries == m_entries) return false;
        // A reset can make the attached combo box change its current index and emit
        // `currentIndexChanged`. Callers therefore set `m_filling` around this call.
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
        return true;
    }
    // Gives the row of an id, or -1 when it is not offered. Headings are skipped, otherwise their
    // empty id could be matched.
    int indexOfID(const QString& id) const
    {
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            if (!m_entries.at(i).heading && m_entries.at(i).id == id) return int(i);
        return -1;
    }
    // The list is flat: a valid parent is an entry, and entries have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_entries.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_entries.size()) return {};
        const Entry& e = m_entries.at(index.row());
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return e.text;
        // A heading has no id to give, so it yields an invalid value instead of an empty string.
        if (role == Qt::UserRole) return e.heading ? QVariant() : QVariant(e.id);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid() || index.row() >= m_entries.size()) return Qt::NoItemFlags;
        // Without flags a heading can be neither chosen in the popup nor reached with the arrow
        // keys.
        return m_entries.at(index.row()).heading ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

private:
    QList<Entry> m_entries;
};

// Static because it runs as an argument to the `SheetWindow` constructor, before the members of
// this class exist.
QWidget* HelperModelAddSheet::makeFrame()
{
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("helper-model-add-sheet"));
    frame->setMinimumSize(420, 360);
    return frame;
}

// `m_filtered` is copied from the member, as the parameter has been moved from by then. This needs
// `m_choices` to stay declared before `m_filtered`.
HelperModelAddSheet::HelperModelAddSheet(QList<HelperAddChoice> choices, HelperModelsStore* store,
                                         InteractionRecorder* recorder, QWidget* parent)
    : SheetWindow(makeFrame(), parent)
    , m_choices(std::move(choices))
    , m_filtered(m_choices)
    , m_store(store)
    , m_recorder(recorder)
{
    // The sheet destroys itself once closed, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Add a helper model"));
    QWidget* f = frame();
    auto* column = new QVBoxLayout(f);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Add a helper model"), f);
    title->setFont(FilterableLook::withWeight(FilterableLook::body(), QFont::DemiBold));
    column->addWidget(title);

    auto* filterRow = new QHBoxLayout;
    filterRow->setSpacing(8);
    m_filter = new QLineEdit(f);
    m_filter->setObjectName(QStringLiteral("helper-model-add-filter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter CLIs and models"));
    m_filter->setAccessibleName(QStringLiteral("Filter CLIs and models"));
    filterRow->addWidget(m_filter, 1);
    m_clear = new QToolButton(f);
    m_clear->setObjectName(QStringLiteral("helper-model-add-filter-clear"));
    m_clear->setText(QStringLiteral("\u2715"));
    m_clear->setAccessibleName(QStringLiteral("Clear filter"));
    m_clear->setAutoRaise(true);
    filterRow->addWidget(m_clear);
    column->addLayout(filterRow);

    m_form = new QWidget(f);
    auto* form = new QFormLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    m_cliBox = new QComboBox(m_form);
    m_cliBox->setObjectName(QStringLiteral("helper-model-add-cli"));
    m_cliBox->setAccessibleName(QStringLiteral("CLI"));
    m_cliItems = new HelperAddPickerModel(m_cliBox);
    m_cliBox->setModel(m_cliItems);
    form->addRow(QStringLiteral("CLI"), m_cliBox);
    m_modelBox = new QComboBox(m_form);
    m_modelBox->setObjectName(QStringLiteral("helper-model-add-model"));
    m_modelBox->setAccessibleName(QStringLiteral("Model"));
    m_modelItems = new HelperAddPickerModel(m_modelBox);
    m_modelBox->setModel(m_modelItems);
    form->addRow(QStringLiteral("Model"), m_modelBox);
    m_id = new QLineEdit(m_form);
    m_id->setObjectName(QStringLiteral("helper-model-add-id"));
    m_id->setPlaceholderText(QStringLiteral("Type a model id"));
    m_id->setAccessibleName(QStringLiteral("Model id"));
    form->addRow(m_id);
    m_hint = addSheetRedLabel(m_form, FilterableLook::caption());
    m_hint->setObjectName(QStringLiteral("helper-model-add-id-hint"));
    // The hint text never changes; `refresh()` only shows or hides it.
    m_hint->setText(HelperModelRules::invalidIDHint);
    form->addRow(m_hint);
    m_name = new QLineEdit(m_form);
    m_name->setObjectName(QStringLiteral("helper-model-add-name"));
    m_name->setPlaceholderText(QStringLiteral("Name (optional)"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    form->addRow(m_name);
    column->addWidget(m_form);

    m_noMatches = new QLabel(QStringLiteral("No matches"), f);
    m_noMatches->setObjectName(QStringLiteral("helper-model-add-no-matches"));
    QPalette p = m_noMatches->palette();
    p.setColor(QPalette::WindowText, FilterableLook::secondary(f));
    m_noMatches->setPalette(p);
    column->addWidget(m_noMatches);
    m_error = addSheetRedLabel(f, FilterableLook::body());
    m_error->setObjectName(QStringLiteral("helper-model-add-error"));
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_error);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), f);
    cancel->setObjectName(QStringLiteral("helper-model-add-cancel"));
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    m_confirm = new QPushButton(QStringLiteral("Add"), f);
    m_confirm->setObjectName(QStringLiteral("helper-model-add-confirm"));
    // Enter in one of the fields presses Add, provided it is enabled.
    m_confirm->setDefault(true);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    // The sheet starts on the first CLI with no model picked. This is set before the refills,
    // which read it, and the signals are connected after them, so the first fill runs no handler.
    m_cli = m_choices.isEmpty() ? QString() : m_choices.first().cli;
    refillCLIs();
    refillModels();

    connect(m_filter, &QLineEdit::textChanged, this, &HelperModelAddSheet::filterChanged);
    connect(m_clear, &QToolButton::clicked, m_filter, &QLineEdit::clear);
    // Only a user's pick should get through. Index changes made by a refill are ignored, as is -1,
    // which means no entry is current.
    connect(m_cliBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0) return;
        setCLI(m_cliBox->itemData(index).toString(), true);
    });
    connect(m_modelBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0) return;
        // "Choose a model" has an empty id, so going back to it clears the picked model.
        m_picked = m_modelBox->itemData(index).toString();
        refresh();
    });
    connect(m_id, &QLineEdit::textChanged, this, &HelperModelAddSheet::refresh);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &HelperModelAddSheet::submit);
    if (store) {
        connect(store, &HelperModelsStore::addFinished, this, [this](const std::optional<QString>& failure) {
            // The signal belongs to the store, not to this sheet; a result that comes while no add
            // is pending here is ignored.
            if (!m_adding) return;
            m_adding = false;
            if (!failure) {
                accept();
                return;
            }
            m_error->setText(*failure);
            m_error->show();
            // With `m_adding` off again, this enables Add for another try with the fields as they
            // were.
            refresh();
        });
    }
    refresh();
    m_filter->setFocus();
}

// Looks in the filtered choices, so the model picker offers only what the filter left. Empty when
// no CLI is selected.
QList<HelperAddChoice::Model> HelperModelAddSheet::currentModels() const
{
    for (const HelperAddChoice& choice : m_filtered)
        if (choice.cli == m_cli) return choice.models;
    return {};
}

QString HelperModelAddSheet::chosenID() const
{
    return HelperModelRules::chosenID(m_id->text(), m_picked);
}

// The one condition for both the button and `submit()`: no add under way, a CLI selected and a
// valid id.
bool HelperModelAddSheet::canAdd() const
{
    return !m_adding && !m_cli.isEmpty() && HelperModelRules::isValidModelID(chosenID());
}

// Filters from the full list each time, so deleting characters brings choices back. The selection
// is corrected before the refills because they look up `m_cli` and `m_picked` in the new entries.
void HelperModelAddSheet::filterChanged()
{
    m_filtered = HelperModelRules::filterAddChoices(m_choices, m_filter->text());
    syncSelectionAfterFilter();
    refillCLIs();
    refillModels();
    refresh();
    if (!m_recorder) return;
    // Counts models per CLI: two CLIs left with 3 and 2 models give 5, even if both offer the same
    // model.
    qint64 count = 0;
    for (const HelperAddChoice& choice : std::as_const(m_filtered)) count += choice.models.size();
    InteractionEvent::Target target;
    target.action = QStringLiteral("helper-model-filter");
    target.label = QStringLiteral("helper-model-filter");
    target.role = QStringLiteral("search");
    m_recorder->record(InteractionKind::tap, target, std::nullopt, InteractionOutcome::responded, std::nullopt,
                       InteractionDetail{{QStringLiteral("count"), InteractionDetailValue::integer(count)}});
}

void HelperModelAddSheet::syncSelectionAfterFilter()
{
    if (m_filtered.isEmpty()) {
        // The old selection is not remembered. With the second CLI selected, a filter that matches
        // nothing empties `m_cli`; clearing the filter then finds no match for it and selects the
        // first CLI.
        m_cli.clear();
        m_picked.clear();
        return;
    }
    const bool cliKept = std::any_of(m_filtered.begin(), m_filtered.end(), [&](const HelperAddChoice& c) { return c.cli == m_cli; });
    if (!cliKept) {
        // A model picked under the lost CLI goes with it. This also refills the models, but the
        // CLI picker is left to the caller.
        setCLI(m_filtered.first().cli, true);
        return;
    }
    if (m_picked.isEmpty()) return;
    // The CLI stayed, but its models may have been thinned out; a picked model that is no longer
    // listed must not be sent.
    const QList<HelperAddChoice::Model> models = currentModels();
    if (std::none_of(models.begin(), models.end(), [&](const HelperAddChoice::Model& m) { return m.id == m_picked; }))
        m_picked.clear();
}

void HelperModelAddSheet::setCLI(const QString& cli, bool clearsPicked)
{
    // Choosing the same CLI again changes nothing: the picked model and a shown failure both stay.
    if (cli == m_cli) return;
    m_cli = cli;
    if (clearsPicked) m_picked.clear();
    // A failure shown so far was about the previous CLI.
    m_error->clear();
    m_error->hide();
    refillModels();
    refresh();
}

void HelperModelAddSheet::refillCLIs()
{
    QList<HelperAddPickerModel::Entry> entries;
    entries.reserve(m_filtered.size());
    for (const HelperAddChoice& choice : std::as_const(m_filtered)) entries.append({choice.cliLabel, choice.cli});
    m_filling = true;
    m_cliItems->setEntries(std::move(entries));
    // Without a selected CLI this is -1, which leaves the picker with no current entry.
    const int at = m_cliItems->indexOfID(m_cli);
    if (m_cliBox->currentIndex() != at) m_cliBox->setCurrentIndex(at);
    m_filling = false;
}

// Builds the model picker from the selected CLI. For an ungrouped model m1 and a group G holding
// m2, returned in that order, the entries are 0 "Choose a model", 1 m1, 2 heading G, 3 m2; a
// picked m2 selects index 3.
void HelperModelAddSheet::refillModels()
{
    QList<HelperAddPickerModel::Entry> entries;
    const QList<HelperAddChoice::Model> models = currentModels();
    entries.reserve(models.size() + 1);
    entries.append({QStringLiteral("Choose a model"), QString()});
    for (const HelperModelRules::ModelGroup& group : HelperModelRules::groupedModels(models)) {
        if (group.group) entries.append({*group.group, QString(), true});
        for (const HelperAddChoice::Model& m : group.models) entries.append({m.label, m.id});
    }
    m_filling = true;
    m_modelItems->setEntries(std::move(entries));
    // An unlisted id gives -1, which becomes 0, so the picker falls back to "Choose a model".
    // `m_picked` itself is not touched, which is why it has to be corrected beforehand.
    const int at = m_picked.isEmpty() ? 0 : m_modelItems->indexOfID(m_picked);
    if (m_modelBox->currentIndex() != std::max(at, 0)) m_modelBox->setCurrentIndex(std::max(at, 0));
    m_filling = false;
}

void HelperModelAddSheet::refresh()
{
    m_clear->setVisible(!m_filter->text().isEmpty());
    const bool any = !m_filtered.isEmpty();
    m_form->setVisible(any);
    m_noMatches->setVisible(!any);
    // Spaces alone count as nothing typed and bring up no hint.
    const QString typed = m_id->text().trimmed();
    m_hint->setVisible(!typed.isEmpty() && !HelperModelRules::isValidModelID(typed));
    m_confirm->setEnabled(canAdd());
}

void HelperModelAddSheet::submit()
{
    if (!m_store || !canAdd()) return;
    // Set before the store is called: `addFinished` may come during the call, and its handler
    // ignores results while this is false. The `refresh()` below then disables Add, and a second
    // press is stopped by `canAdd()`.
    m_adding = true;
    m_error->clear();
    m_error->hide();
    refresh();
    // Last on purpose: if the result comes at once, the sheet may already be closing when this
    // returns.
    m_store->add(m_cli, chosenID(), HelperModelRules::label(m_name->text()));
}

} // namespace tolvane
