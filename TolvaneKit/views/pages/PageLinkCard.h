#pragma once
// One page link as a card: the page's title (from its record, else the
// link's text, else "Tolvane page") over "Tolvane page", and "Open", which
// opens the page in the window's page viewer. Showing it warms a page web
// view; the title loads through the record cache and is dropped when the
// signed-in identity changed meanwhile (the card then shows the link text
// until the new identity's title comes).

#include "TolvaneKit/models/pages/TolvanePage.h"

#include <QtCore/QPointer>

#include "TolvaneKit/components/pages/PagesCardBackground.h"

class QLabel;
class QPushButton;

namespace tolvane {

class TolvaneLinkRouter;

class PageLinkCard : public PagesCardBackground {
    Q_OBJECT
public:
    PageLinkCard(TolvanePageLink link, TolvaneLinkRouter* router, QWidget* parent = nullptr);

    const TolvanePageLink& link() const { return m_link; }
    QString title() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadTitle();
    void refresh();

    TolvanePageLink m_link;
    QPointer<TolvaneLinkRouter> m_router;
    std::optional<QString> m_serverTitle;
    quint64 m_loadedFor = ~quint64(0);
    QLabel* m_title = nullptr;
    QPushButton* m_open = nullptr;
};

/// The cards of one message: its page links, less those standing alone in a
/// paragraph (the message draws those itself).
namespace PageLinkCards {

QList<TolvanePageLink> links(const QString& content);
/// A column of cards, or null when the message has none.
QWidget* make(const QString& content, TolvaneLinkRouter* router, QWidget* parent);

} // namespace PageLinkCards
} // namespace tolvane
