/*
 * Lists, creates, copies and revokes the share links of one session. Create and revoke run as
 * tasks owned by the sheet, share the m_busy flag so that one write runs at a time, and on success
 * read the list again through listNow() instead of editing m_links themselves. listNow() rebuilds
 * the cards from m_links, and updateView() then derives enabled and visible states from the
 * members. State changes therefore have to be followed by updateView(), and new cards need it too,
 * since their Revoke buttons start out enabled.
 */
#include "TolvaneKit/views/sharing/ShareLinkSheet.h"

#include "TolvaneKit/components/ChoiceSurface.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/RailSheetContainer.h"
#include "TolvaneKit/components/SheetHeader.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/organizer/OrganizedSession.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/networking/sharing/ShareLinkAPI.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/views/sharing/ElidedAddressLabel.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// One link: its address, then its state, Copy and Revoke, on an unselected choice surface.
class ShareLinkCard final : public QWidget {
public:
    explicit ShareLinkCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-unit inset leaves room for an outline centred on the edge: a 200 by 60 card
        // paints from (0.5, 0.5) over 199 by 59.
        ChoiceSurface{false, 9}.paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Appearance::of(this));
    }
};

QString shareLinkSheetError(const std::exception_ptr& failure)
{
    return ErrorUserText::of(failure);
}

} // namespace

ShareLinkSheet::Service ShareLinkSheet::Service::live(APIClient client, URLSession* session, SessionTagIdentity identity,
                                                       QString title)
{
    const ShareLinkAPI api(std::move(client), session);
    Service service;
    // This lambda and the two below are coroutines that read their captures through the lambda
    // object, so the std::function holding it has to stay alive until the returned task ends.
    // Callers keep a copy of the Service for that long.
    service.list = [api, identity]() -> QCoro::Task<QList<ShareLink>> {
        QCoro::Task<QList<ShareLink>> read = api.list(identity);
        co_return co_await std::move(read);
    };
    service.create = [api, identity, title](ShareLinkExpiry expiry) -> QCoro::Task<QString> {
        QCoro::Task<QString> write = api.create(identity, title, expiry);
        co_return co_await std::move(write);
    };
    service.revoke = [api](QString token) -> QCoro::Task<void> {
        QCoro::Task<void> write = api.revoke(std::move(token));
        co_await std::move(write);
    };
    return service;
}

ShareLinkSheet* ShareLinkSheet::forRow(const OrganizedSession& row, APIClient client, URLSession* session, QUrl webOrigin,
                                       Clipboard* clipboard, QWidget* parent)
{
    const FleetSearchSession& s = row.session;
    // One title serves twice: as the heading the sheet shows and as the title sent with each link
    // it creates.
    const QString title = s.displayTitle();
    const SessionTagIdentity identity = s.tagIdentity();
    return new ShareLinkSheet(title, Service::live(std::move(client), session, identity, title), std::move(webOrigin),
                              clipboard, parent);
}

ShareLinkSheet::ShareLinkSheet(QString title, Service service, QUrl webOrigin, Clipboard* clipboard, QWidget* parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_service(std::move(service))
    , m_webOrigin(std::move(webOrigin))
    , m_clipboard(clipboard)
{
    auto* header = new SheetHeader(QStringLiteral("Share link"), std::nullopt, std::nullopt, QStringLiteral("Close share link"),
                                   QStringLiteral("share-link-close"), [this] { Q_EMIT closeRequested(); });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* sessionTitle = new ElidedAddressLabel(m_title, Qt::ElideRight, DesignFont::callout(), SystemColors::secondary, content);
    sessionTitle->setObjectName(QStringLiteral("share-link-title"));
    column->addWidget(sessionTitle);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    FilterablePickerRow<ShareLinkExpiry>::Options options;
    options.title = QStringLiteral("Link expires");
    // The picker holds no expiry of its own here: it reads m_expiry through the first function and
    // writes through the second, so setExpiry() is the single path for a user's pick and a call
    // from code.
    options.selection = {[this]() -> std::optional<ShareLinkExpiry> { return m_expiry; },
                         [this](const std::optional<ShareLinkExpiry>& picked) {
                             // A cleared value is ignored: the picker offers no clearing.
                             if (picked) setExpiry(*picked);
                         }};
    for (const ShareLinkExpiry expiry : ShareLinkExpiries::allCases()) {
        FilterableOption<ShareLinkExpiry> option;
        option.id = expiry;
        option.title = ShareLinkExpiries::label(expiry);
        options.options.append(option);
    }
    options.placeholder = QStringLiteral("Choose…");
    options.prompt = QStringLiteral("Filter expiry options");
    options.emptyMessage = QStringLiteral("No matches");
    options.showsLabel = false;
    options.style = FilterablePickerRowStyle::bordered;
    options.presentation = FilterablePickerPresentation::automatic;
    options.autoFocusOnDesktop = true;
    options.allowsClearSelection = false;
    auto* picker = new FilterablePickerRow<ShareLinkExpiry>(std::move(options), content);
    picker->setObjectName(QStringLiteral("share-link-expiry"));
    // The visible label is switched off above, so the name is given to accessibility tools
    // explicitly.
    picker->setAccessibleName(QStringLiteral("Link expires"));
    picker->setMaximumWidth(200);
    // Stored as a plain QWidget pointer, which setExpiry() casts back statically. The type built
    // here and the type named in that cast have to change together.
    m_picker = picker;
    row->addWidget(picker);
    row->addStretch(1);
    m_create = new QPushButton(QStringLiteral("Create link"), content);
    m_create->setObjectName(QStringLiteral("share-link-create"));
    m_create->setAccessibleName(m_create->text());
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, [this] { create(); });
    row->addWidget(m_create);
    column->addLayout(row);

    m_statusLabel = new DesignLabel(QString(), DesignFont::callout(), SystemColors::secondary, content);
    m_statusLabel->setObjectName(QStringLiteral("share-link-status"));
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setWordWrap(true);
    column->addWidget(m_statusLabel);
    m_empty = new DesignLabel(QStringLiteral("No share links yet."), DesignFont::callout(), SystemColors::secondary, content);
    m_empty->setObjectName(QStringLiteral("share-link-empty"));
    column->addWidget(m_empty);
    m_cards = new QWidget(content);
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(12);
    column->addWidget(m_cards);
    column->addStretch(1);

    auto* footer = new QWidget;
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    auto* close = new QPushButton(QStringLiteral("Close"), footer);
    close->setObjectName(QStringLiteral("share-link-close-button"));
    close->setAccessibleName(close->text());
    close->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(close, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(); });
    footerRow->addWidget(close);

    auto* sheet = new RailSheetContainer(header, QStringLiteral("share-link-scroll"), QStringLiteral("share-link-sheet"), content,
                                         footer, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    setMinimumSize(420, 360);
    // Has to come last, because updateView() dereferences the button, labels and card container
    // created above.
    updateView();
}

void ShareLinkSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show loads the list; hiding the sheet and showing it again keeps the links
    // and status it already had.
    if (m_shownOnce) return;
    m_shownOnce = true;
    refresh();
}

void ShareLinkSheet::setExpiry(ShareLinkExpiry expiry)
{
    m_expiry = expiry;
    // m_picker is null until the constructor has stored it. The refresh makes the row show an
    // expiry that was set from code.
    if (auto* picker = static_cast<FilterablePickerRow<ShareLinkExpiry>*>(m_picker)) picker->refresh();
}

QCoro::Task<void> ShareLinkSheet::listNow(CancellationToken token)
{
    // Numbers the lists in starting order. If list 1 is still waiting when list 2 starts, the
    // counter is 2; should list 1 answer last, its 1 no longer matches and its older result is
    // dropped instead of replacing the newer one.
    const quint64 generation = ++m_listGeneration;
    // The copy sits in this coroutine's frame, so the function object and its captures survive the
    // await below.
    const Service service = m_service;
    std::optional<QList<ShareLink>> links;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<ShareLink>> read = service.list();
        links = co_await std::move(read);
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked before the outcome reaches any member, and outside the try block, so that a
    // cancellation is not caught and shown as a failed list.
    token.throwIfCancelled();
    // Until the first list has ended, this flag keeps updateView() from claiming that there are no
    // links.
    m_loaded = true;
    // Only the newest-started list writes its links (or its failure).
    if (generation == m_listGeneration) {
        // A failure leaves m_links alone, so the rebuild below shows the previous cards again. A
        // success leaves m_status alone, so a line such as "Link created." outlasts the list that
        // follows it.
        if (links) m_links = std::move(*links);
        else m_status = shareLinkSheetError(failure);
        rebuildCards();
    }
    updateView();
}

void ShareLinkSheet::refresh()
{
    // A refresh neither checks nor sets m_busy, so it may overlap a create or revoke; the
    // generation check in listNow() decides which list counts. List failures are caught there, so
    // finished() is emitted after them as well.
    OwnedTask::start(this, QStringLiteral("share links list"), [this](CancellationToken token) -> QCoro::Task<void> {
        auto listing = listNow(token);
        co_await std::move(listing);
        Q_EMIT finished();
    });
}

void ShareLinkSheet::create()
{
    // The flag is set before the task starts, so a second press arriving while the first is under
    // way is dropped here, as is a create during a revoke.
    if (m_busy) return;
    m_busy = true;
    m_status.clear();
    updateView();
    // Fixes the expiry at the moment of the press; the picker stays usable during the request, and
    // a later choice applies to the next link.
    const ShareLinkExpiry expiry = m_expiry;
    OwnedTask::start(this, QStringLiteral("share link create"), [this, expiry](CancellationToken token) -> QCoro::Task<void> {
        const Service service = m_service;
        std::exception_ptr failure;
        try {
            QCoro::Task<QString> write = service.create(expiry);
            // The returned string is not used. The new link reaches the sheet through the list
            // read below.
            co_await std::move(write);
        } catch (...) {
            failure = std::current_exception();
        }
        token.throwIfCancelled();
        if (failure) {
            m_status = shareLinkSheetError(failure);
        } else {
            // Written before the list is read, so the user sees the success at once and a failure
            // of that list can still replace the line. The sheet stays busy until the list has
            // ended.
            m_status = QStringLiteral("Link created.");
            updateView();
            auto listing = listNow(token);
            co_await std::move(listing);
        }
        m_busy = false;
        updateView();
        Q_EMIT finished();
    });
}

void ShareLinkSheet::revoke(const QString& shareToken)
{
    if (m_busy) return;
    m_busy = true;
    updateView();
    // The token is captured by value because the reference comes from the pressed button's
    // handler, and reading the list again replaces that button while this task is still running. A
    // failed revoke skips the list, so the cards stay as they were.
    OwnedTask::start(this, QStringLiteral("share link revoke"), [this, shareToken](CancellationToken token) -> QCoro::Task<void> {
        const Service service = m_service;
        std::exception_ptr failure;
        try {
            QCoro::Task<void> write = service.revoke(shareToken);
            co_await std::move(write);
        } catch (...) {
            failure = std::current_exception();
        }
        token.throwIfCancelled();
        if (failure) {
            m_status = shareLinkSheetError(failure);
        } else {
            auto listing = listNow(token);
            co_await std::move(listing);
            m_status = QStringLiteral("Link revoked.");
        }
        m_busy = false;
        updateView();
        Q_EMIT finished();
    });
}

void ShareLinkSheet::copy(const ShareLink& link)
{
    // Uses the same origin as the card, so the copied address is the one shown there. Copying
    // makes no server call and is therefore allowed while the sheet is busy.
    if (m_clipboard) m_clipboard->setText(link.url(m_webOrigin));
    m_status = QStringLiteral("Link copied.");
    updateView();
}

void ShareLinkSheet::rebuildCards()
{
    // takeAt() hands over the layout item, and deleting that item does not delete its widget, so
    // the two are released separately. The loop ends when takeAt(0) returns null.
    while (QLayoutItem* item = m_cardsLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Gone from view now, deleted when the event loop gets to it.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const ShareLink& link : m_links) {
        auto* card = new ShareLinkCard(m_cards);
        card->setObjectName(QStringLiteral("share-link-card"));
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(10, 10, 10, 10);
        v->setSpacing(6);
        // Cutting in the middle keeps both the start and the end of the address readable.
        auto* url = new ElidedAddressLabel(link.url(m_webOrigin), Qt::ElideMiddle, DesignFont::monospaced(10),
                                           SystemColors::primary, card);
        url->setObjectName(QStringLiteral("share-link-url"));
        v->addWidget(url);
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        auto* state = new DesignLabel(link.statusLabel(), DesignFont::system(10), SystemColors::secondary, card);
        state->setObjectName(QStringLiteral("share-link-state"));
        state->setTextFormat(Qt::PlainText);
        line->addWidget(state);
        line->addStretch(1);
        auto* copyButton = new QPushButton(QStringLiteral("Copy"), card);
        copyButton->setObjectName(QStringLiteral("share-link-copy"));
        copyButton->setAccessibleName(copyButton->text());
        // The link is captured by value, since the next list replaces m_links and would leave a
        // reference to the old element dangling.
        connect(copyButton, &QPushButton::clicked, this, [this, link] { copy(link); });
        line->addWidget(copyButton);
        auto* revokeButton = new QPushButton(QStringLiteral("Revoke"), card);
        revokeButton->setObjectName(QStringLiteral("share-link-revoke"));
        revokeButton->setAccessibleName(revokeButton->text());
        // Remembers on the button whether its link was active, so updateView() can restore the
        // right state after a busy spell without looking the link up.
        revokeButton->setProperty("shareLinkActive", link.isActive());
        const QString token = link.token;
        connect(revokeButton, &QPushButton::clicked, this, [this, token] { revoke(token); });
        line->addWidget(revokeButton);
        v->addLayout(line);
        m_cardsLayout->addWidget(card);
        // Shown now, not at the event loop's next turn, so the new cards and the old ones never both lack.
        card->show();
    }
}

void ShareLinkSheet::updateView()
{
    m_create->setEnabled(!m_busy);
    m_statusLabel->setText(m_status);
    m_statusLabel->setVisible(!m_status.isEmpty());
    m_empty->setVisible(m_loaded && m_links.isEmpty());
    // Finds the buttons by the object name given in rebuildCards(); the two strings have to match.
    // An inactive link's button stays disabled even when the sheet is idle.
    for (QPushButton* button : m_cards->findChildren<QPushButton*>(QStringLiteral("share-link-revoke")))
        button->setEnabled(button->property("shareLinkActive").toBool() && !m_busy);
}

} // namespace tolvane
