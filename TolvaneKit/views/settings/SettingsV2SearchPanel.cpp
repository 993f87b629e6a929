/*
 * Builds the search box with its results list and keeps both in step with the typed text, the
 * catalog and the store's error. Typing resets the selection and runs `refresh`, which searches
 * the store, fills the model and decides which parts are visible. The selection is a position in
 * the flat result list, kept here and copied to the model. Keys reach it through an event filter
 * on the field, and both Return and a click end in the `chosen` signal. The store is held by
 * reference and must outlive the panel.
 */
#include "TolvaneKit/views/settings/SettingsV2SearchPanel.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/models/settings/SettingsV2Search.h"
#include "TolvaneKit/stores/settings/SettingsV2CatalogStore.h"
#include "TolvaneKit/views/settings/SettingsV2SearchDelegate.h"
#include "TolvaneKit/views/settings/SettingsV2SearchModel.h"

#include <QtGui/QKeyEvent>

#include <algorithm>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

QString SettingsV2SearchPanel::noticePrefix()
{
    // Ends in a space because the store's error text is appended directly.
    return QStringLiteral("Live settings catalog is unavailable. Showing the built-in list. ");
}

SettingsV2SearchPanel::SettingsV2SearchPanel(SettingsV2CatalogStore& store, QWidget* parent)
    : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("settings-search-panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("settings-search-bar"));
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(12, 8, 12, 8);
    bar->setSpacing(10);
    auto* glass = new DesignLabel(QStringLiteral("\u2315"), DesignFont::system(14), SystemColors::secondary, m_bar);
    glass->setAccessibleName(QStringLiteral("Search"));
    bar->addWidget(glass);
    m_field = new QLineEdit(m_bar);
    m_field->setObjectName(QStringLiteral("settings-search-field"));
    m_field->setAccessibleName(QStringLiteral("Search for a setting"));
    m_field->setPlaceholderText(QStringLiteral("Search for a setting"));
    m_field->setFrame(false);
    // The filter sees the keys before the line edit does, so Down, Up, Return and Escape can steer
    // the list while the focus stays in the field.
    m_field->installEventFilter(this);
    bar->addWidget(m_field, 1);
    m_clear = new QToolButton(m_bar);
    m_clear->setObjectName(QStringLiteral("settings-search-clear"));
    m_clear->setAccessibleName(QStringLiteral("Clear search"));
    m_clear->setToolTip(QStringLiteral("Clear search"));
    m_clear->setText(QStringLiteral("\u2715"));
    m_clear->setAutoRaise(true);
    m_clear->setVisible(false);
    bar->addWidget(m_clear);
    auto* hint = new DesignLabel(QStringLiteral("Ctrl+K  /"), DesignFont::system(11), SystemColors::secondary, m_bar);
    hint->setObjectName(QStringLiteral("settings-search-hint"));
    bar->addWidget(hint);
    // Has the style sheet's box drawn for this plain QWidget. The id selector below keeps the
    // border off the child widgets.
    m_bar->setAttribute(Qt::WA_StyledBackground);
    m_bar->setStyleSheet(QStringLiteral("#settings-search-bar { border-radius: 12px; border: 1px solid rgba(128,128,128,0.35); }"));
    column->addWidget(m_bar);

    m_summary = new DesignLabel(QString(), DesignFont::system(11), SystemColors::secondary, this);
    m_summary->setObjectName(QStringLiteral("settings-search-summary"));
    // The summary repeats the query, so anything in it that looks like markup must appear as
    // typed.
    m_summary->setTextFormat(Qt::PlainText);
    column->addWidget(m_summary);
    m_empty = new DesignLabel(QStringLiteral("No settings found."), DesignFont::callout(), SystemColors::secondary, this);
    m_empty->setObjectName(QStringLiteral("settings-search-empty"));
    m_empty->setContentsMargins(12, 12, 12, 12);
    column->addWidget(m_empty);

    m_model = new SettingsV2SearchModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("settings-search-results"));
    m_list->setAccessibleName(QStringLiteral("Matching settings"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SettingsV2SearchDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setResizeMode(QListView::Adjust);
    // Headings and results differ in height, and so do results with and without a value, so the
    // view must ask for the size of every row.
    m_list->setUniformItemSizes(false);
    // A click in the list must not take the focus from the field, or the arrow keys would stop
    // working.
    m_list->setFocusPolicy(Qt::NoFocus);
    // The highlight comes from the model's `SelectedRole`, so the view's own selection is switched
    // off.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    column->addWidget(m_list, 1);

    m_notice = new DesignLabel(QString(), DesignFont::caption2(), SystemColors::secondary, this);
    m_notice->setObjectName(QStringLiteral("settings-search-notice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    column->addWidget(m_notice);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The position goes back to 0 before `refresh`, which hands it to the model. The signal
        // comes last, so listeners find the panel already showing the new matches.
        m_active = 0;
        refresh();
        Q_EMIT queryChanged(text);
    });
    connect(m_clear, &QToolButton::clicked, this, [this] { m_field->clear(); });
    connect(m_list, &QListView::clicked, this, &SettingsV2SearchPanel::chooseRow);
    // A change in the store rebuilds the list but keeps the selected position, unlike a change of
    // the text.
    connect(&m_store, &SettingsV2CatalogStore::catalogChanged, this, &SettingsV2SearchPanel::refresh);
    connect(&m_store, &SettingsV2CatalogStore::sourceErrorChanged, this, &SettingsV2SearchPanel::refresh);
    refresh();
}

QString SettingsV2SearchPanel::query() const { return m_field->text(); }

void SettingsV2SearchPanel::setQuery(const QString& query)
{
    // Setting the same text emits no `textChanged`, so the selection is reset by hand here. With a
    // different text the handler connected in the constructor does it.
    if (query == m_field->text()) {
        m_active = 0;
        m_model->setActiveIndex(0);
        return;
    }
    m_field->setText(query);
}

void SettingsV2SearchPanel::setMaxResultsHeight(int height)
{
    m_maxResultsHeight = height;
    refresh();
}

void SettingsV2SearchPanel::focusSearch()
{
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

QList<SettingsV2SearchGroup> SettingsV2SearchPanel::groups() const
{
    return SettingsV2Search::group(m_store.catalog(), m_store.search(query()));
}

QString SettingsV2SearchPanel::summary() const
{
    const QString q = query();
    if (q.isEmpty()) return QString();
    const QList<SettingsV2SearchResult> flat = m_store.search(q);
    const qsizetype sections = SettingsV2Search::group(m_store.catalog(), flat).size();
    return QString::number(flat.size()) + QStringLiteral(" settings match \u201C") + q + QStringLiteral("\u201D in ") +
           QString::number(sections) + QStringLiteral(" sections");
}

bool SettingsV2SearchPanel::moveSelection(int step)
{
    const int n = int(m_store.search(query()).size());
    if (n == 0) return false;
    // The remainder keeps the sign in C++, so `n` is added before the second one. With 5 matches,
    // stepping -1 from 0 gives -1, then 4; stepping +1 from 4 gives 0.
    m_active = ((m_active + step) % n + n) % n;
    m_model->setActiveIndex(m_active);
    const int row = m_model->rowOfFlatIndex(m_active);
    // The model answers -1 when no row carries this position, and then the list stays where it is.
    if (row >= 0) m_list->scrollTo(m_model->index(row));
    return true;
}

bool SettingsV2SearchPanel::chooseActive()
{
    const QList<SettingsV2SearchResult> flat = m_store.search(query());
    // The position can lie past the end when a catalog change has left fewer matches, so it is
    // checked against a fresh search.
    if (m_active < 0 || m_active >= flat.size()) return false;
    Q_EMIT chosen(flat[m_active]);
    return true;
}

void SettingsV2SearchPanel::chooseRow(const QModelIndex& index)
{
    if (!index.isValid() || index.data(SettingsV2SearchModel::HeadingRole).toBool()) return;
    // The row's own result: the flat list at its position may be an earlier copy of the same id.
    const QList<SettingsV2SearchGroup> all = groups();
    // Counts rows the way the model's `setResults` lays them out: one heading, then the group's
    // results. With groups of 2 and 1 results, rows 0 and 3 are headings and row 4 is the second
    // group's result. The two orders must stay the same.
    int row = 0;
    for (const SettingsV2SearchGroup& group : all) {
        ++row; // the heading
        for (const SettingsV2SearchResult& result : group.results) {
            if (row == index.row()) {
                Q_EMIT chosen(result);
                return;
            }
            ++row;
        }
    }
}

void SettingsV2SearchPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Row heights depend on the width because the help text wraps, and resetting the model makes
    // the view measure again. A change of height alone needs no new search.
    if (event->oldSize().width() != width()) refresh();
}

bool SettingsV2SearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        // A false result, when nothing matches, lets the key go on to the field.
        case Qt::Key_Down: return moveSelection(+1);
        case Qt::Key_Up: return moveSelection(-1);
        case Qt::Key_Return:
        case Qt::Key_Enter: return chooseActive();
        case Qt::Key_Escape:
            if (m_field->text().isEmpty()) return false;
            m_field->clear();
            return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsV2SearchPanel::refresh()
{
    const QString q = query();
    const bool searching = !q.isEmpty();
    const QList<SettingsV2SearchResult> flat = searching ? m_store.search(q) : QList<SettingsV2SearchResult>();
    m_model->setResults(SettingsV2Search::group(m_store.catalog(), flat), flat, q);
    // Has to follow `setResults`, which replaces the rows without touching the active position.
    m_model->setActiveIndex(m_active);
    m_clear->setVisible(searching);
    m_summary->setText(summary());
    m_summary->setVisible(searching);
    // With a query, either this label or the list is shown. Without one, both are hidden.
    m_empty->setVisible(searching && flat.isEmpty());
    m_list->setVisible(searching && !flat.isEmpty());
    m_list->setMaximumHeight(m_maxResultsHeight); // then it scrolls
    const std::optional<QString>& error = m_store.sourceError();
    m_notice->setText(error ? noticePrefix() + *error : QString());
    m_notice->setVisible(error.has_value());
}

} // namespace tolvane
