#pragma once
// The Pages tab: "<n> waiting on you" when pages wait, "No pages for this
// session yet." only when the store may show empty texts, and one row per
// page, newest first (undated last, in server order). A click asks for the
// page's address resolved against the server base (`linkRequested`); the
// container opens it through the link router. Coming on screen with pages
// calls the warm-up hook given at construction (nothing while empty).

#include "TolvaneKit/views/sidepanel/RailRowModel.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace tolvane {

class RailCaption;
class RailEmpty;
class RailRowList;
class RailStore;
struct RailPage;

class RailPagesView : public QWidget {
    Q_OBJECT
public:
    RailPagesView(RailStore* store, std::optional<QUrl> base, std::function<void()> warmup = {}, QWidget* parent = nullptr);

    /// The store's pages, newest first.
    static QList<RailPage> sorted(const QList<RailPage>& pages);
    static QList<RailRow> rows(const QList<RailPage>& pages, const QDateTime& now);

    RailRowList* list() const { return m_list; }
    RailCaption* caption() const { return m_caption; }
    RailEmpty* empty() const { return m_empty; }

Q_SIGNALS:
    void linkRequested(const QUrl& url);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    RailStore* m_store;
    std::optional<QUrl> m_base;
    std::function<void()> m_warmup;
    RailRowModel* m_model;
    RailCaption* m_caption;
    RailEmpty* m_empty;
    RailRowList* m_list;
};

} // namespace tolvane
