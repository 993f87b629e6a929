/*
 * Lets the user choose one model from a searchable list. A row button shows the current choice
 * and, on a click, opens a new sheet with the models and selection it holds at that moment. Typing
 * in the sheet runs refill(), which rebuilds the lines and hands them whole to the list model. A
 * click on a model line goes through pick(), whose signal makes the row update itself and then
 * announce the choice to its own listeners.
 */
#include "TolvaneKit/views/settings/checks/VerifyModelPickerRow.h"

#include "TolvaneKit/design/FilterableLook.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtCore/QAbstractListModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// One line of the picker: a heading or a model.
struct VerifyPickerLine {
    QString text;
    QString id; // empty for a heading
};

/// The shown lines of the picker, replaced whole on each keystroke. Every
/// line is one height, so the list never measures its rows again.
class VerifyPickerLinesModel final : public QAbstractListModel {
public:
    VerifyPickerLinesModel(QSize lineSize, QObject* parent)
        : QAbstractListModel(parent)
        , m_size(lineSize)
        , m_headingFont(FilterableLook::withWeight(FilterableLook::caption(), QFont::DemiBold))
    {
    }
    void setLines(QList<VerifyPickerLine> lines)
    {
        // The swap has to stay between the two reset calls: they make the view drop its old
        // indexes and read the row count afresh.
        beginResetModel();
        m_lines = std::move(lines);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_lines.size()) return {};
        const VerifyPickerLine& line = m_lines.at(index.row());
        switch (role) {
        case Qt::DisplayRole: return line.text;
        // Headings return no value here, which is how the sheet's click handler tells them from
        // models.
        case Qt::UserRole: return line.id.isEmpty() ? QVariant() : QVariant(line.id);
        case Qt::ToolTipRole: return line.id.isEmpty() ? QVariant() : QVariant(line.id);
        case Qt::FontRole: return line.id.isEmpty() ? QVariant(m_headingFont) : QVariant();
        case Qt::SizeHintRole: return m_size;
        default: return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Without flags a heading can be neither selected nor reached with the arrow keys.
        if (!index.isValid() || m_lines.at(index.row()).id.isEmpty()) return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

private:
    QSize m_size;
    QFont m_headingFont;
    QList<VerifyPickerLine> m_lines;
};

// A pinned current model named Alpha gets both marks: the tick in front and "Recommended" behind.
QString pickerModelText(const VerifyModel& model, bool current)
{
    QString text = model.name;
    if (model.isPinned) text += QStringLiteral("  \u00b7 Recommended");
    if (current) text = QStringLiteral("\u2713 ") + text;
    return text;
}

} // namespace

VerifyModelPickerSheet::VerifyModelPickerSheet(const QString& title, const QString& selection,
                                               const QList<VerifyModel>& models, QWidget* parent)
    : QDialog(parent)
    , m_selection(selection)
    , m_models(models)
    , m_search(new QLineEdit(this))
    , m_list(new QListView(this))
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
    // Done closes the sheet without a choice. Picking a model already closes it through accept(),
    // so there is nothing left to confirm here.
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(done, 0, Qt::AlignRight);
    connect(m_search, &QLineEdit::textChanged, this, &VerifyModelPickerSheet::refill);
    m_lines = new VerifyPickerLinesModel(QSize(0, m_list->fontMetrics().height() + 10), this);
    m_list->setModel(m_lines);
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        const QVariant id = index.data(Qt::UserRole);
        if (id.isValid()) pick(id.toString());
    });
    // Fills the list for the empty query. It needs m_lines, so it cannot run before the model is
    // created above.
    refill();
    m_search->setFocus();
}

QString VerifyModelPickerSheet::optionName(const QString& id)
{
    // Works on a copy because replace() changes the string in place. The id "acme/m-1" gives
    // "verify-model-option-acme-m-1"; ids that differ only in "/" against "-" share a name.
    return QStringLiteral("verify-model-option-") + QString(id).replace(QLatin1Char('/'), QLatin1Char('-'));
}

void VerifyModelPickerSheet::pick(const QString& id)
{
    // Emitted before closing, so the row already holds the new choice when the sheet goes away.
    Q_EMIT picked(id);
    accept();
}

// Example with models A, B and C and B selected: an empty query gives CURRENT CHOICE, B, MODELS,
// A, C. A query that only C matches gives MODELS, C. A heading is added only when a model follows
// it.
void VerifyModelPickerSheet::refill()
{
    const QString query = m_search->text().trimmed();
    const auto matches = [&](const VerifyModel& m) {
        return query.isEmpty() || m.name.contains(query, Qt::CaseInsensitive) || m.id.contains(query, Qt::CaseInsensitive);
    };
    QList<VerifyPickerLine> lines;
    // Points into m_models, which this function leaves unchanged, so it stays valid to the end. It
    // remains null if nothing is selected or the selection is not in the catalog.
    const VerifyModel* current = nullptr;
    for (const VerifyModel& m : std::as_const(m_models))
        if (m.id == m_selection) {
            current = &m;
            break;
        }
    int shown = 0;
    if (current && matches(*current)) {
        lines.append({QStringLiteral("CURRENT CHOICE"), QString()});
        lines.append({pickerModelText(*current, true), current->id});
        ++shown;
    }
    bool headed = false;
    for (const VerifyModel& m : std::as_const(m_models)) {
        // The selected model is skipped even when the query does not match it, so it never appears
        // under MODELS.
        if (m.id == m_selection || !matches(m)) continue;
        if (!headed) lines.append({QStringLiteral("MODELS"), QString()});
        headed = true;
        lines.append({pickerModelText(m, false), m.id});
        ++shown;
    }
    // The cast holds because the constructor stores a VerifyPickerLinesModel in m_lines.
    static_cast<VerifyPickerLinesModel*>(m_lines)->setLines(std::move(lines));
    // An empty catalog is told apart from a search without hits. The count covers models and not
    // headings.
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
            // The row updates itself first, so a listener that reads it during selectionPicked
            // sees the new choice.
            setSelection(id);
            Q_EMIT selectionPicked(id);
        });
        // open() returns at once and blocks only the parent window; the result arrives through the
        // picked signal.
        sheet->open();
    });
    refreshText();
}

// An id that is not among the models is returned as it is, so a saved choice stays readable while
// the catalog is empty or no longer lists it.
QString VerifyModelPickerRow::selectedName(const QString& id, const QList<VerifyModel>& models)
{
    if (id.isEmpty()) return QString();
    for (const VerifyModel& m : models)
        if (m.id == id) return m.name;
    return id;
}

// The name is looked up again because a new catalog can turn a bare id into a name, or the
// reverse.
void VerifyModelPickerRow::setModels(const QList<VerifyModel>& models)
{
    m_models = models;
    refreshText();
}

// Emits nothing, so code can set the selection without it looking like a user's pick.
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
    // Screen readers get the title and the name without the arrow, as the visible text does not
    // contain the title.
    setAccessibleName(m_title + QStringLiteral(", ") + name);
}

} // namespace tolvane
