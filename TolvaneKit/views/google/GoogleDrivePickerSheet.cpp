/*
 * Runs the Drive picker from the connection check to the finished attach. The store holds the
 * state, and sync, called on its changed signal, picks one of three faces (checking, connect card,
 * browser) and refreshes texts and buttons. Input flows the other way: clicked and picked rows go
 * through activateFile, Return through handleReturn, and longer work is started as store tasks.
 * The first show starts the initial load, once. While an attach runs, Escape and closing the
 * window have no effect and the Cancel button reads Stop. The views read the store, so the
 * destructor deletes them first.
 */
#include "TolvaneKit/views/google/GoogleDrivePickerSheet.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/components/filterable/FilterableKeyboardNavigationModifier.h"
#include "TolvaneKit/components/filterable/FilterableListLogic.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/components/rail/RailCLIIconLoader.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/models/connections/GoogleCallbackResult.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"
#include "TolvaneKit/stores/connections/GoogleWebAuth.h"
#include "TolvaneKit/views/connections/GoogleSignIn.h"
#include "TolvaneKit/views/google/GoogleDriveConnectCard.h"
#include "TolvaneKit/views/google/GoogleDriveFileRow.h"
#include "TolvaneKit/views/google/GoogleDrivePickerParts.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

QLabel* drivePickerMessage(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setText(text);
    label->setFont(DesignFont::system(13));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(parent));
    label->setPalette(p);
    return label;
}

/// The process's sign-in window, found when a sign-in starts (so opening the
/// sheet loads no web views).
class DrivePickerSignInWindow final : public GoogleWebAuth {
public:
    QCoro::Task<GoogleCallbackResult> authenticate(QUrl authURL, QString callbackScheme) override
    {
        // Without a window the caller still gets a result, the unavailable one, so its await ends
        // like any other sign-in.
        GoogleWebAuth* window = GoogleSignIn::window();
        if (!window) co_return GoogleWebAuth::unavailable();
        co_return co_await window->authenticate(std::move(authURL), std::move(callbackScheme));
    }
};

GoogleDrivePickerStore::Services drivePickerStoreServices(GoogleDrivePickerStore::Services services, GoogleWebAuth* fallback)
{
    // Works on its own copy of the services and fills in the fallback only where the caller gave
    // no sign-in. The pointer is not owned, so the fallback must live as long as the store that
    // uses it.
    if (!services.webAuth) services.webAuth = fallback;
    return services;
}

} // namespace

// Members are built in the order the header declares them, not the order written here. m_store is
// given m_signIn's pointer, so m_signIn has to be declared before it.
GoogleDrivePickerSheet::GoogleDrivePickerSheet(SessionConversationTarget target, APIClient client, Services services,
                                               GoogleDrivePickerStore::AttachedHandler onAttached, QWidget* parent)
    : QWidget(parent)
    , m_target(std::move(target))
    , m_onAttached(std::move(onAttached))
    , m_services(services)
    , m_signIn(std::make_unique<DrivePickerSignInWindow>())
    , m_store(std::make_unique<GoogleDrivePickerStore>(client, drivePickerStoreServices(services.store, m_signIn.get())))
    , m_thumbnailSession(std::make_unique<URLSession>())
{
    setObjectName(QStringLiteral("google-drive-picker"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // Made before buildBrowser runs, because the row delegate created there takes this pointer.
    m_thumbnails = new RailCLIIconLoader(m_thumbnailSession.get(), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The toolbar: the title and the cancellation slot.
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(16, 12, 16, 8);
    auto* title = new QLabel(QStringLiteral("Google Drive"), this);
    title->setFont(DesignFont::system(17, QFont::DemiBold));
    toolbar->addWidget(title);
    toolbar->addStretch(1);
    m_cancel = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("google-drive-cancel-button"));
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        // The store decides what the press means: the sheet closes on true and stays open on
        // false.
        if (m_store->handleCancelOrStop()) dismiss();
    });
    toolbar->addWidget(m_cancel);
    column->addLayout(toolbar);

    // The order in which pages are added fixes the numbers sync uses: 0 for the checking message,
    // 1 for the card holder, 2 for the browser. The holder starts empty, and sync puts a card in
    // it when needed.
    m_faces = new QStackedWidget(this);
    auto* checking = new QWidget(m_faces);
    auto* checkingColumn = new QVBoxLayout(checking);
    checkingColumn->addStretch(1);
    checkingColumn->addWidget(drivePickerMessage(QStringLiteral("Checking Google Drive\u2026"), checking));
    checkingColumn->addStretch(1);
    m_faces->addWidget(checking);
    m_cardHolder = new QWidget(m_faces);
    auto* holder = new QVBoxLayout(m_cardHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    m_faces->addWidget(m_cardHolder);
    m_faces->addWidget(buildBrowser());
    column->addWidget(m_faces, 1);

    if (m_services.notifications) {
        QPointer<GoogleDrivePickerSheet> self(this);
        m_services.notifications->observe(QLatin1String(callbackNotification), this, [self](const QVariant& object) {
            // canConvert alone would also let a string through, so the type id check insists on an
            // actual QUrl.
            if (!self || !object.canConvert<QUrl>() || object.typeId() != QMetaType::QUrl) return;
            const std::optional<GoogleCallbackResult> result = GoogleCallbackResult::parse(object.toUrl());
            if (!result) return;
            self->m_store->start(QStringLiteral("drive sign-in return"),
                                 [result = *result](GoogleDrivePickerStore* s, CancellationToken t) -> QCoro::Task<void> {
                                     ConnectionsStore* connections = s->connectionsStore();
                                     // The store may be destroyed while the callback result is
                                     // being applied, so it is checked again before use. A failed
                                     // sign-in is applied too, but starts no load.
                                     QPointer<GoogleDrivePickerStore> alive(s);
                                     co_await connections->applyCallbackResult(result);
                                     if (alive && result.ok) co_await alive->loadInitial(t);
                                 });
        });
    }
    // These connections come after buildBrowser, which creates m_model and the widgets sync
    // touches. The direct call then sets the first face without waiting for a signal.
    connect(m_store.get(), &GoogleDrivePickerStore::changed, this, &GoogleDrivePickerSheet::sync);
    connect(m_thumbnails, &RailCLIIconLoader::finished, m_model, &GoogleDriveFileModel::thumbnailArrived);
    sync();
}

GoogleDrivePickerSheet::~GoogleDrivePickerSheet()
{
    // The views read the store: they go first.
    delete m_faces;
    // sync and face both test this pointer, so a late store signal finds nothing to update instead
    // of a deleted widget.
    m_faces = nullptr;
}

QWidget* GoogleDrivePickerSheet::buildBrowser()
{
    auto* browser = new QWidget(m_faces);
    auto* column = new QVBoxLayout(browser);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);

    FilterableSearchBar::Options search;
    search.prompt = QStringLiteral("Search Google Drive");
    search.style = FilterableSearchBarStyle::drive;
    search.searchAccessibilityIdentifier = QStringLiteral("google-drive-search-field");
    m_search = new FilterableSearchBar(search, browser);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    connect(m_search, &FilterableSearchBar::queryChanged, this, [this](const QString& text) {
        // As in every filterable list: a new query starts the arrowed row
        // over, and a use of the filter is recorded with the rows it shows.
        resetKeyboardRow();
        if (!text.trimmed().isEmpty()) FilterableListLogic::recordFilterUsed(m_model->rowCount(), FilterableRecorder::shared());
        m_store->setSearchQuery(text);
    });
    connect(m_search, &FilterableSearchBar::submitted, this, [this] { handleReturn(m_searchFocused); });
    connect(m_search, &FilterableSearchBar::cleared, this, [this] {
        resetKeyboardRow();
        m_store->submitSearch();
    });
    connect(m_search, &FilterableSearchBar::focusChanged, this, [this](bool focused) { m_searchFocused = focused; });

    column->addWidget(new GoogleDriveHeader(m_store.get(), browser));

    m_listFaces = new QStackedWidget(browser);
    m_list = new QListView(m_listFaces);
    m_list->setObjectName(QStringLiteral("google-drive-file-list"));
    m_list->setFrameShape(QFrame::NoFrame);
    // The view measures one row and uses that size for the rest, which works because the
    // delegate's sizeHint ignores the index.
    m_list->setUniformItemSizes(true);
    // The view keeps no selection of its own; the marks are drawn from the store through
    // selectedRole.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // Model and delegate are children of the list, so they go with it when the destructor deletes
    // the faces, while the store still exists.
    m_model = new GoogleDriveFileModel(m_store.get(), m_list);
    m_row = new GoogleDriveFileRow(m_model, m_thumbnails, m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_row);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < m_model->rowCount()) activateFile(m_model->file(index.row()));
    });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < m_model->rowCount()) activateFile(m_model->file(index.row()));
    });
    m_listMessage = drivePickerMessage(QString(), m_listFaces);
    m_listFaces->addWidget(m_list);
    m_listFaces->addWidget(m_listMessage);
    column->addWidget(m_listFaces, 1);

    m_loadMore = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Load more files"), browser);
    m_loadMore->setObjectName(QStringLiteral("google-drive-load-more"));
    connect(m_loadMore, &QAbstractButton::clicked, this, [this] {
        m_store->start(QStringLiteral("drive more"), [](GoogleDrivePickerStore* s, CancellationToken t) { return s->loadFiles(false, t); });
    });
    auto* moreRow = new QHBoxLayout;
    moreRow->setContentsMargins(16, 4, 16, 8);
    moreRow->addStretch(1);
    moreRow->addWidget(m_loadMore);
    moreRow->addStretch(1);
    column->addLayout(moreRow);

    m_bar = new GoogleDriveSelectionBar(m_store.get(), [this] { attach(); }, browser);
    column->addWidget(m_bar);

    // Up and Down move a row the owner can pick with Return; the keys the
    // search field and the list leave unhandled travel up to the browser.
    m_keys = new FilterableKeyboardNavigationModifier(
        {[this] { return m_store->searchQuery(); }, [this](const QString& q) { m_store->setSearchQuery(q); }},
        {[this] { return m_activeIndex; }, [this](const qsizetype& i) { m_activeIndex = i; }},
        {[this] { return m_highlightActive; }, [this](const bool& on) { m_highlightActive = on; }},
        [this] {
            // The flags are worked out from the store on each request, so arrow keys see the rows
            // as they are now. An empty list never counts as focused.
            const qsizetype count = m_model->rowCount();
            QList<bool> flags;
            flags.reserve(count);
            for (qsizetype i = 0; i < count; ++i) flags.append(rowEnabled(i));
            const bool rowFocused = m_list->hasFocus() && count > 0;
            return FilterableKeyboardNavigationModifier::Inputs{
                count, flags, FilterableListLogic::shouldHandleListKey(m_searchFocused, rowFocused), false};
        },
        [this] {
            // The key handler writes a query straight to the store, so the field is brought level
            // with it before the search is submitted.
            if (m_search->query() != m_store->searchQuery()) m_search->setQuery(m_store->searchQuery());
            m_store->submitSearch();
        },
        [this](qsizetype) {
            const bool rowFocused = m_list->hasFocus() && m_model->rowCount() > 0;
            return !handleReturn(FilterableListLogic::shouldHandleListKey(m_searchFocused, rowFocused)).isIgnore();
        },
        browser);
    // A new listing (a folder, a tab, a search) starts the arrowed row over.
    connect(m_store.get(), &GoogleDrivePickerStore::filesReset, this, &GoogleDrivePickerSheet::resetKeyboardRow);
    m_keys->attach(browser);
    return browser;
}

bool GoogleDrivePickerSheet::rowEnabled(qsizetype row) const
{
    // The same condition as the model's enabled flag, but read from the store at the moment of the
    // call. The range test also covers an arrowed row left past the end by a shorter listing.
    return row >= 0 && row < m_model->rowCount() && !m_store->loading() && !m_store->attaching();
}

void GoogleDrivePickerSheet::resetKeyboardRow()
{
    // The next arrowing starts from the first row, which is not highlighted yet.
    m_activeIndex = 0;
    m_highlightActive = false;
}

// Collects the state Return depends on and lets m_returns choose between submitting the query and
// picking the arrowed row. The search field and the key handler both end up here; they differ in
// how they work out `focused`.
FilterableReturnAction GoogleDrivePickerSheet::handleReturn(bool focused)
{
    const QString query = m_store->searchQuery().trimmed();
    const qsizetype count = m_model->rowCount();
    FilterableReturnInputs in;
    in.hasSubmitQuery = true;
    in.isSearchPending = m_store->isSearchPending() || m_store->loading();
    // Both sides are trimmed, so after submitting "plan" an added space does not count as a new
    // query.
    in.queryChangedSinceLastSubmit = query != m_lastSubmitted;
    in.highlightActive = m_highlightActive;
    in.isListOrFilterFocused = focused;
    in.activeIndex = m_activeIndex;
    in.itemCount = count;
    // The filter logic alone does not know whether the row still exists or the store is busy, so
    // rowEnabled must agree as well.
    in.allowPick = FilterableListLogic::shouldAllowReturnPick(m_highlightActive, m_store->searchQuery()) && rowEnabled(m_activeIndex);
    // The store's clock counts milliseconds and trigger is given seconds: 1500 becomes 1.5.
    const double now = double(m_store->clock()->uptimeMs()) / 1000.0;
    // The callbacks check the sheet, and the pick checks the row again, so they also hold if
    // trigger runs them after this call has returned.
    QPointer<GoogleDrivePickerSheet> self(this);
    return m_returns.trigger(
        in, now,
        [self, query] {
            if (!self) return;
            self->m_lastSubmitted = query;
            self->m_store->submitSearch();
        },
        [self](qsizetype row) {
            if (!self || !self->rowEnabled(row)) return false;
            self->activateFile(self->m_model->file(int(row)));
            return true;
        });
}

int GoogleDrivePickerSheet::face() const
{
    return m_faces ? m_faces->currentIndex() : -1;
}

void GoogleDrivePickerSheet::sync()
{
    if (!m_faces) return;
    const GoogleDrivePickerStore& s = *m_store;
    // A running check wins over a missing connection, so the connect card does not appear before
    // the answer is known.
    const int face = s.checkingConnection() ? 0 : (!s.isConnected() ? 1 : 2);
    if (face == 1 && !m_card) {
        // A new card each time it shows: empty fields and "Copy".
        m_card = new GoogleDriveConnectCard(m_store.get(), m_services.clipboard, m_cardHolder);
        m_cardHolder->layout()->addWidget(m_card);
    } else if (face != 1 && m_card) {
        // Deletion waits for the event loop, because sync can run while one of the card's own
        // handlers is still on the stack. Clearing the pointer at once lets the next switch to
        // this face build a new card.
        m_card->deleteLater();
        m_card = nullptr;
    }
    m_faces->setCurrentIndex(face);

    // A search that has answered counts as submitted: Return then picks.
    if (m_searchWasPending && !s.isSearchPending() && !s.loading()) m_lastSubmitted = s.searchQuery().trimmed();
    // Written after the test above, which needs the previous call's value to notice the step from
    // pending to answered.
    m_searchWasPending = s.isSearchPending() || s.loading();

    m_cancel->setText(s.attaching() ? QStringLiteral("Stop") : QStringLiteral("Cancel"));
    m_search->setDisabled(s.attaching());
    // Setting only a differing text ends the round from field to store and back, and leaves the
    // field alone while the user types.
    if (m_search->query() != s.searchQuery()) m_search->setQuery(s.searchQuery());

    const bool empty = s.files().isEmpty();
    // Loading is tested first, so a search still on its way does not read as having no matches.
    if (s.loading() && empty) m_listMessage->setText(QStringLiteral("Loading Google Drive\u2026"));
    else if (s.trimmedSearchQuery()) m_listMessage->setText(QStringLiteral("No matches"));
    else m_listMessage->setText(QStringLiteral("This folder is empty."));
    m_listFaces->setCurrentIndex(empty ? 1 : 0);

    // The button needs both a further page and a list to extend; an empty first page shows the
    // message alone.
    m_loadMore->setVisible(s.nextPageToken().has_value() && !empty);
    m_loadMore->setText(s.loadingMore() ? QStringLiteral("Loading more\u2026") : QStringLiteral("Load more files"));
    m_loadMore->setSymbol(s.loadingMore() ? QString() : QStringLiteral("arrow.down.circle"));
    m_loadMore->setEnabled(!s.loadingMore() && !s.attaching());
}

void GoogleDrivePickerSheet::activateFile(const GoogleDriveFile& file)
{
    // Clicks, activation and Return all arrive here, so this one test keeps the listing and the
    // selection still during a load or an attach.
    if (m_store->loading() || m_store->attaching()) return;
    if (file.isFolder) {
        // The file is captured by value because the parameter refers into the store's list, which
        // opening a folder can replace while the task runs.
        m_store->start(QStringLiteral("drive folder"), [file](GoogleDrivePickerStore* s, CancellationToken t) { return s->openFolder(file, t); });
        return;
    }
    m_store->toggleSelect(file);
}

void GoogleDrivePickerSheet::attach()
{
    QPointer<GoogleDrivePickerSheet> self(this);
    // Copied out of the sheet, so the task reads no member of it and still works if the sheet is
    // destroyed first. After the await the task reads its captures again, so the callable given to
    // start must live as long as the task.
    const SessionConversationTarget target = m_target;
    const GoogleDrivePickerStore::AttachedHandler handler = m_onAttached;
    m_store->start(QStringLiteral("drive attach"), [self, target, handler](GoogleDrivePickerStore* s, CancellationToken t) -> QCoro::Task<void> {
        const bool done = co_await s->performAttach(target, handler, t);
        if (done && self) self->dismiss();
    });
}

void GoogleDrivePickerSheet::dismiss()
{
    // Inside a SheetWindow the surrounding window is closed; a sheet shown on its own is its own
    // window and closes itself.
    if (QWidget* w = window(); w && w != this) w->close();
    else close();
}

void GoogleDrivePickerSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The sheet is created before it has a window, so the close filter can only be placed on show.
    // Installing it again on a later show does not make it run twice.
    if (QWidget* w = window(); w != this) w->installEventFilter(this);
    if (m_started) return;
    m_started = true;
    m_store->start(QStringLiteral("drive start"), [](GoogleDrivePickerStore* s, CancellationToken t) { return s->loadInitial(t); });
}

void GoogleDrivePickerSheet::hideEvent(QHideEvent* event)
{
    // An attach still running when the sheet goes is stopped.
    if (m_store->attaching()) m_store->cancelAttach();
    QWidget::hideEvent(event);
}

void GoogleDrivePickerSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is accepted even when nothing follows, so during an attach it does not travel on
        // to a parent that might close.
        event->accept();
        if (!m_store->attaching()) dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool GoogleDrivePickerSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The window's close button is refused while an attach runs.
    if (watched == window() && event->type() == QEvent::Close && m_store->attaching()) {
        // Ignoring the event tells Qt the window stays open, and returning true keeps the window
        // from handling it and accepting it after all. dismiss closes through the same event, so
        // attaching() has to be false again by the time a finished attach calls it.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GoogleDrivePickerSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), RedesignPalette::sheet.resolve(this));
}

SheetWindow* GoogleDrivePickerSheet::present(SessionConversationTarget target, APIClient client, Services services,
                                             GoogleDrivePickerStore::AttachedHandler onAttached, QWidget* window)
{
    auto* sheet = new GoogleDrivePickerSheet(std::move(target), std::move(client), services, std::move(onAttached));
    auto* dialog = new SheetWindow(sheet, window);
    dialog->setObjectName(QStringLiteral("google-drive-sheet"));
    // The dialog deletes itself once closed, so a caller must not use the returned pointer after
    // that without guarding it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumSize(kMinimumWidth, kMinimumHeight);
    dialog->resize(kIdealWidth, kIdealHeight);
    dialog->present();
    // Repeated so that the ideal size holds whatever present does to the geometry.
    dialog->resize(kIdealWidth, kIdealHeight);
    return dialog;
}

} // namespace tolvane
