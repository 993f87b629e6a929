#include "TolvaneKit/views/settings/helpermodels/HelperModelAddSheet.h"

#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/models/helpermodels/HelperModelRules.h"
#include "TolvaneKit/stores/settings/HelperModelsStore.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtGui/QStandardItemModel>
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

QWidget* HelperModelAddSheet::makeFrame()
{
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("helper-model-add-sheet"));
    frame->setMinimumSize(420, 360);
    return frame;
}

HelperModelAddSheet::HelperModelAddSheet(QList<HelperAddChoice> choices, HelperModelsStore* store,
                                         InteractionRecorder* recorder, QWidget* parent)
    : SheetWindow(makeFrame(), parent)
    , m_choices(std::move(choices))
    , m_filtered(m_choices)
    , m_store(store)
    , m_recorder(recorder)
{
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
    form->addRow(QStringLiteral("CLI"), m_cliBox);
    m_modelBox = new QComboBox(m_form);
    m_modelBox->setObjectName(QStringLiteral("helper-model-add-model"));
    m_modelBox->setAccessibleName(QStringLiteral("Model"));
    form->addRow(QStringLiteral("Model"), m_modelBox);
    m_id = new QLineEdit(m_form);
    m_id->setObjectName(QStringLiteral("helper-model-add-id"));
    m_id->setPlaceholderText(QStringLiteral("Type a model id"));
    m_id->setAccessibleName(QStringLiteral("Model id"));
    form->addRow(m_id);
    m_hint = addSheetRedLabel(m_form, FilterableLook::caption());
    m_hint->setObjectName(QStringLiteral("helper-model-add-id-hint"));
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
    m_confirm->setDefault(true);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    m_cli = m_choices.isEmpty() ? QString() : m_choices.first().cli;
    refillCLIs();
    refillModels();

    connect(m_filter, &QLineEdit::textChanged, this, &HelperModelAddSheet::filterChanged);
    connect(m_clear, &QToolButton::clicked, m_filter, &QLineEdit::clear);
    connect(m_cliBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0) return;
        setCLI(m_cliBox->itemData(index).toString(), true);
    });
    connect(m_modelBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0) return;
        m_picked = m_modelBox->itemData(index).toString();
        refresh();
    });
    connect(m_id, &QLineEdit::textChanged, this, &HelperModelAddSheet::refresh);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &HelperModelAddSheet::submit);
    if (store) {
        connect(store, &HelperModelsStore::addFinished, this, [this](const std::optional<QString>& failure) {
            if (!m_adding) return;
            m_adding = false;
            if (!failure) {
                accept();
                return;
            }
            m_error->setText(*failure);
            m_error->show();
            refresh();
        });
    }
    refresh();
    m_filter->setFocus();
}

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

bool HelperModelAddSheet::canAdd() const
{
    return !m_adding && !m_cli.isEmpty() && HelperModelRules::isValidModelID(chosenID());
}

void HelperModelAddSheet::filterChanged()
{
    m_filtered = HelperModelRules::filterAddChoices(m_choices, m_filter->text());
    syncSelectionAfterFilter();
    refillCLIs();
    refillModels();
    refresh();
    if (!m_recorder) return;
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
        m_cli.clear();
        m_picked.clear();
        return;
    }
    const bool cliKept = std::any_of(m_filtered.begin(), m_filtered.end(), [&](const HelperAddChoice& c) { return c.cli == m_cli; });
    if (!cliKept) {
        setCLI(m_filtered.first().cli, true);
        return;
    }
    if (m_picked.isEmpty()) return;
    const QList<HelperAddChoice::Model> models = currentModels();
    if (std::none_of(models.begin(), models.end(), [&](const HelperAddChoice::Model& m) { return m.id == m_picked; }))
        m_picked.clear();
}

void HelperModelAddSheet::setCLI(const QString& cli, bool clearsPicked)
{
    if (cli == m_cli) return;
    m_cli = cli;
    if (clearsPicked) m_picked.clear();
    m_error->clear();
    m_error->hide();
    refillModels();
    refresh();
}

void HelperModelAddSheet::refillCLIs()
{
    m_filling = true;
    m_cliBox->clear();
    for (const HelperAddChoice& choice : std::as_const(m_filtered)) m_cliBox->addItem(choice.cliLabel, choice.cli);
    m_cliBox->setCurrentIndex(m_cliBox->findData(m_cli));
    m_filling = false;
}

void HelperModelAddSheet::refillModels()
{
    m_filling = true;
    m_modelBox->clear();
    // One insertion for the whole list: a keystroke can offer hundreds of models.
    QList<QStandardItem*> items;
    const auto entry = [&items](const QString& text, const QVariant& id) {
        auto* item = new QStandardItem(text);
        item->setData(id, Qt::UserRole);
        items.append(item);
        return item;
    };
    entry(QStringLiteral("Choose a model"), QString());
    for (const HelperModelRules::ModelGroup& group : HelperModelRules::groupedModels(currentModels())) {
        if (group.group) entry(*group.group, QVariant())->setEnabled(false);
        for (const HelperAddChoice::Model& m : group.models) entry(m.label, m.id);
    }
    if (auto* model = qobject_cast<QStandardItemModel*>(m_modelBox->model())) model->invisibleRootItem()->appendRows(items);
    else qDeleteAll(items);
    const int at = m_picked.isEmpty() ? 0 : m_modelBox->findData(m_picked);
    m_modelBox->setCurrentIndex(at < 0 ? 0 : at);
    m_filling = false;
}

void HelperModelAddSheet::refresh()
{
    m_clear->setVisible(!m_filter->text().isEmpty());
    const bool any = !m_filtered.isEmpty();
    m_form->setVisible(any);
    m_noMatches->setVisible(!any);
    const QString typed = m_id->text().trimmed();
    m_hint->setVisible(!typed.isEmpty() && !HelperModelRules::isValidModelID(typed));
    m_confirm->setEnabled(canAdd());
}

void HelperModelAddSheet::submit()
{
    if (!m_store || !canAdd()) return;
    m_adding = true;
    m_error->clear();
    m_error->hide();
    refresh();
    m_store->add(m_cli, chosenID(), HelperModelRules::label(m_name->text()));
}

} // namespace tolvane
