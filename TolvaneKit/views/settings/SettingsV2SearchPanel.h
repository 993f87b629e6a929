#pragma once
// The search box at the head of the Settings window with the matches under
// it: "Search for a setting", "Clear search" while there is text, the hint
// "Ctrl+K  /"; while the query is not empty, "N settings match “q” in M
// sections" and the matches grouped by section (one list view over
// `SettingsV2SearchModel`), or "No settings found."; and, while the catalog
// store has a `sourceError`, "Live settings catalog is unavailable. Showing
// the built-in list. " with the error. Every list asks the store's search
// afresh. In the field: Down/Up move the selection (wrapping), Return
// chooses it, Escape clears the text (and is passed on when there is none).
// A click on a result chooses it. Main thread.

#include "TolvaneKit/models/settings/SettingsV2Catalog.h"

#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QToolButton;

namespace tolvane {

class SettingsV2CatalogStore;
class SettingsV2SearchModel;

class SettingsV2SearchPanel : public QWidget {
    Q_OBJECT
public:
    explicit SettingsV2SearchPanel(SettingsV2CatalogStore& store, QWidget* parent = nullptr);

    QString query() const;
    /// Sets the text (as the root does for a deep link); the selection goes back to 0.
    void setQuery(const QString& query);
    /// Puts the keyboard focus into the field.
    void focusSearch();

    int activeIndex() const { return m_active; }
    /// Moves the selection by `step` with wrap-around; false (ignored) when nothing matches.
    bool moveSelection(int step);
    /// Chooses the selected match; false when there is none.
    bool chooseActive();
    QList<SettingsV2SearchGroup> groups() const;
    /// "N settings match “q” in M sections", or "" for an empty query.
    QString summary() const;

    /// The results list is at most `height` pixels high, then scrolls.
    void setMaxResultsHeight(int height);

    QLineEdit* field() const { return m_field; }
    QListView* results() const { return m_list; }
    SettingsV2SearchModel* model() const { return m_model; }

    static QString noticePrefix();

Q_SIGNALS:
    void queryChanged(const QString& query);
    void chosen(const SettingsV2SearchResult& result);

public:
    /// The field's keys (Down, Up, Return, Escape); true when handled.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void chooseRow(const QModelIndex& index);

    SettingsV2CatalogStore& m_store;
    QLineEdit* m_field = nullptr;
    QToolButton* m_clear = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_notice = nullptr;
    QListView* m_list = nullptr;
    SettingsV2SearchModel* m_model = nullptr;
    QWidget* m_bar = nullptr;
    int m_active = 0;
    int m_maxResultsHeight = 480;
};

} // namespace tolvane
