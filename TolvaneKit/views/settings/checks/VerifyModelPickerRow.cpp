#include "TolvaneKit/views/settings/checks/VerifyModelPickerRow.h"

#include "TolvaneKit/design/FilterableLook.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

QListWidgetItem* addHeader(QListWidget* list, const QString& text)
{
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(Qt::NoItemFlags);
    item->setFont(FilterableLook::withWeight(FilterableLook::caption(), QFont::DemiBold));
    return item;
}

QListWidgetItem* addModel(QListWidget* list, const VerifyModel& model, bool current)
{
    QString text = model.name;
    if (model.isPinned) text += QStringLiteral("  \u00b7 Recommended");
    if (current) text = QStringLiteral("\u2713 ") + text;
    auto* item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, model.id);
    item->setToolTip(model.id);
    return item;
}

void showItem(QListWidgetItem* item, bool shown)
{
    if (item && item->isHidden() == shown) item->setHidden(!shown);
}

} // namespace

VerifyModelPickerSheet::VerifyModelPickerSheet(const QString& title, const QString& selection,
                                               const QList<VerifyModel>& models, QWidget* parent)
    : QDialog(parent)
    , m_selection(selection)
    , m_models(models)
    , m_search(new QLineEdit(this))
    , m_list(new QListWidget(this))
    , m_empty(new QLabel(this))
{
    setObjectName(QStringLiteral("verify-model-picker-sheet"));
    setWindowTitle(title);
    setMinimumSize(420, 520);
    auto* column = new QVBoxLayout(this);
    m_search->setPlaceholderText(QStringLiteral("Search models"));
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);
    column->addWidget(m_list, 1);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("verify-model-picker-done"));
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(done, 0, Qt::AlignRight);
    connect(m_search, &QLineEdit::textChanged, this, &VerifyModelPickerSheet::refill);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QVariant id = item->data(Qt::UserRole);
        if (id.isValid()) pick(id.toString());
    });
    build();
    refill();
    m_search->setFocus();
}

QString VerifyModelPickerSheet::optionName(const QString& id)
{
    return QStringLiteral("verify-model-option-") + QString(id).replace(QLatin1Char('/'), QLatin1Char('-'));
}

void VerifyModelPickerSheet::pick(const QString& id)
{
    Q_EMIT picked(id);
    accept();
}

void VerifyModelPickerSheet::build()
{
    // Every row is made once; a keystroke only shows and hides rows.
    const VerifyModel* current = nullptr;
    for (const VerifyModel& m : m_models)
        if (m.id == m_selection) {
            current = &m;
            break;
        }
    if (current) {
        m_currentHeader = addHeader(m_list, QStringLiteral("CURRENT CHOICE"));
        m_rows.append({addModel(m_list, *current, true), current, true});
    }
    for (const VerifyModel& m : m_models) {
        if (&m == current || m.id == m_selection) continue;
        if (!m_modelsHeader) m_modelsHeader = addHeader(m_list, QStringLiteral("MODELS"));
        m_rows.append({addModel(m_list, m, false), &m, false});
    }
}

void VerifyModelPickerSheet::refill()
{
    const QString query = m_search->text().trimmed();
    const auto matches = [&](const VerifyModel& m) {
        return query.isEmpty() || m.name.contains(query, Qt::CaseInsensitive) || m.id.contains(query, Qt::CaseInsensitive);
    };
    bool currentShown = false;
    int shown = 0;
    for (const Row& row : std::as_const(m_rows)) {
        const bool match = matches(*row.model);
        showItem(row.item, match);
        if (!match) continue;
        ++shown;
        if (row.current) currentShown = true;
    }
    showItem(m_currentHeader, currentShown);
    showItem(m_modelsHeader, shown > (currentShown ? 1 : 0));
    if (m_models.isEmpty()) m_empty->setText(QStringLiteral("Model catalog unavailable. Refresh models on the settings page."));
    else m_empty->setText(shown == 0 ? QStringLiteral("No matches") : QString());
    m_empty->setVisible(!m_empty->text().isEmpty());
}

VerifyModelPickerRow::VerifyModelPickerRow(const QString& title, QWidget* parent)
    : QPushButton(parent)
    , m_title(title)
{
    setObjectName(QStringLiteral("verify-model-picker-") + title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
    connect(this, &QPushButton::clicked, this, [this] {
        auto* sheet = new VerifyModelPickerSheet(m_title, m_selection, m_models, window());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        m_sheet = sheet;
        connect(sheet, &VerifyModelPickerSheet::picked, this, [this](const QString& id) {
            setSelection(id);
            Q_EMIT selectionPicked(id);
        });
        sheet->open();
    });
    refreshText();
}

QString VerifyModelPickerRow::selectedName(const QString& id, const QList<VerifyModel>& models)
{
    if (id.isEmpty()) return QString();
    for (const VerifyModel& m : models)
        if (m.id == id) return m.name;
    return id;
}

void VerifyModelPickerRow::setModels(const QList<VerifyModel>& models)
{
    m_models = models;
    refreshText();
}

void VerifyModelPickerRow::setSelection(const QString& id)
{
    m_selection = id;
    refreshText();
}

void VerifyModelPickerRow::refreshText()
{
    QString name = selectedName(m_selection, m_models);
    if (name.isEmpty()) name = QStringLiteral("Not set");
    setText(name + QStringLiteral("   \u2195"));
    setAccessibleName(m_title + QStringLiteral(", ") + name);
}

} // namespace tolvane
