/*
 * Keeps the route of the Settings window (section id, tab id, highlighted setting) and draws it.
 * Clicks, search results and links change those ids and then call `sync`, which looks them up in
 * the catalog, turns to the sections or the tab face and hands the tab to the content widget. A
 * changed catalog rebuilds the cards and syncs again, so the ids outlive the catalog they were
 * chosen from. Two waits run as tasks owned by the root: the catalog load and the timed end of a
 * highlight.
 */
#include "TolvaneMac/settings/SettingsV2MacRoot.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/telemetry/TelemetryTapTag.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/settings/SettingsV2DeepLink.h"
#include "TolvaneKit/views/settings/SettingsV2SearchPanel.h"
#include "TolvaneMac/settings/SettingsV2MacTabContent.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// Labels inside a button let the clicks through to it.
QLabel* settingsRootCardLabel(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent)
{
    auto* label = new DesignLabel(text, font, color, parent);
    // Plain text keeps a title that contains markup characters from being drawn as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Builds a card as a button with a layout of labels, since a button's own text could not hold the
// title, summary, tab line, badge and arrow. With no text of its own, the button needs the
// accessible name set here.
QPushButton* settingsRootSectionCard(const SettingsV2Section& section, const QString& badge, QWidget* parent)
{
    auto* card = new QPushButton(parent);
    card->setObjectName(QStringLiteral("settings-section-") + section.id);
    card->setAccessibleName(section.title);
    card->setCursor(Qt::PointingHandCursor);
    card->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border-radius: 12px; border: 1px solid rgba(128,128,128,0.3);"
                                       " background: palette(base); padding: 0px; }"
                                       "QPushButton:hover { border-color: palette(highlight); }"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    texts->addWidget(settingsRootCardLabel(section.title, DesignFont::headline(), SystemColors::primary, card));
    texts->addWidget(settingsRootCardLabel(section.summary, DesignFont::system(12), SystemColors::secondary, card));
    // The tab titles become one wrapping line: tabs "A", "B" and "C" read "A · B · C".
    QStringList tabs;
    for (const SettingsV2Tab& tab : section.tabs) tabs << tab.title;
    QLabel* tabLine = settingsRootCardLabel(tabs.join(QStringLiteral(" \u00B7 ")), DesignFont::system(11), SystemColors::secondary, card);
    tabLine->setWordWrap(true);
    texts->addWidget(tabLine);
    row->addLayout(texts, 1);
    if (!badge.isEmpty()) {
        QLabel* b = settingsRootCardLabel(badge, DesignFont::system(11), SystemColors::secondary, card);
        b->setObjectName(QStringLiteral("settings-section-badge"));
        row->addWidget(b);
    }
    row->addWidget(settingsRootCardLabel(QStringLiteral("\u203A"), DesignFont::system(18, QFont::DemiBold), SystemColors::blue, card));
    // A push button keeps its own small height; the card takes its layout's.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return card;
}

} // namespace

// Builds both faces and all their widgets before the first `sync`, which uses the stack, the tab
// column and the content widget. No section is chosen yet, so that first `sync` shows the sections
// face.
SettingsV2MacRoot::SettingsV2MacRoot(const SettingsPaneRegistry& registry, SettingsWindow* window, Services services, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_window(window), m_services(std::move(services))
{
    setObjectName(QStringLiteral("settings-root"));
    setAccessibleName(QStringLiteral("Settings"));
    // Lets the root itself hold the keyboard focus, so that `keyPressEvent` gets "/" when no child
    // has it.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(480, 400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    layout->setSpacing(12);
    m_panel = new SettingsV2SearchPanel(m_catalog, this);
    m_panel->setMaxResultsHeight(360);
    layout->addWidget(m_panel);
    connect(m_panel, &SettingsV2SearchPanel::chosen, this, [this](const SettingsV2SearchResult& r) { select(r); });

    m_faces = new QStackedWidget(this);
    m_faces->setObjectName(QStringLiteral("settings-faces"));
    layout->addWidget(m_faces, 1);

    // Sections face.
    auto* scroll = new QScrollArea(m_faces);
    scroll->setObjectName(QStringLiteral("settings-sections"));
    scroll->setAccessibleName(QStringLiteral("Sections"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* sections = new QWidget(scroll);
    m_cards = new QVBoxLayout(sections);
    m_cards->setContentsMargins(0, 4, 0, 16);
    m_cards->setSpacing(10);
    scroll->setWidget(sections);
    scroll->viewport()->setAutoFillBackground(false);
    sections->setAutoFillBackground(false);
    m_sectionsFace = scroll;
    m_faces->addWidget(m_sectionsFace);

    // Tab face: the column beside the pane.
    m_tabFace = new QWidget(m_faces);
    m_tabFace->setObjectName(QStringLiteral("settings-tab-face"));
    auto* row = new QHBoxLayout(m_tabFace);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* column = new QWidget(m_tabFace);
    column->setObjectName(QStringLiteral("settings-tab-column"));
    column->setFixedWidth(kTabColumnWidth);
    m_tabColumn = new QVBoxLayout(column);
    m_tabColumn->setContentsMargins(8, 8, 8, 8);
    m_tabColumn->setSpacing(4);
    auto* backLink = new QPushButton(QStringLiteral("\u2039 Settings"), column);
    backLink->setObjectName(QStringLiteral("settings-back"));
    backLink->setAccessibleName(QStringLiteral("Back to Settings"));
    backLink->setFlat(true);
    backLink->setFont(DesignFont::system(11, QFont::DemiBold));
    backLink->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(backLink, &QPushButton::clicked, this, &SettingsV2MacRoot::back);
    m_tabColumn->addWidget(backLink);
    m_columnTitle = new DesignLabel(QString(), DesignFont::system(11, QFont::DemiBold), SystemColors::secondary, column);
    m_columnTitle->setObjectName(QStringLiteral("settings-tab-column-title"));
    m_columnTitle->setContentsMargins(8, 4, 8, 4);
    m_tabColumn->addWidget(m_columnTitle);
    m_tabRows = new QWidget(column);
    auto* rows = new QVBoxLayout(m_tabRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    m_tabColumn->addWidget(m_tabRows);
    m_tabColumn->addStretch(1);
    row->addWidget(column, 0, Qt::AlignTop);
    m_content = new SettingsV2MacTabContent(m_registry, m_window, m_tabFace);
    row->addWidget(m_content, 1);
    m_faces->addWidget(m_tabFace);

    auto* focus = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    focus->setObjectName(QStringLiteral("settings-focus-search"));
    // Window context makes the shortcut work while the focus is in another widget of the same
    // window, such as a pane's field.
    focus->setContext(Qt::WindowShortcut);
    connect(focus, &QShortcut::activated, this, &SettingsV2MacRoot::focusSearch);

    if (m_services.hub) {
        m_services.hub->observe(SettingsV2DeepLink::notificationName(), this, [this](const QVariant& object) {
            // The waiting link is dropped before the posted one is applied; otherwise a later
            // `applyPendingDeepLink` could lead away from the tab opened here.
            if (m_services.link) m_services.link->setPendingURL(std::nullopt);
            // A QString also converts to QUrl, so the exact type is compared too: a payload that
            // is a string is ignored.
            if (object.canConvert<QUrl>() && object.metaType() == QMetaType::fromType<QUrl>()) applyRoute(object.toUrl());
        });
    }
    connect(&m_catalog, &SettingsV2CatalogStore::catalogChanged, this, [this] {
        // Forgetting the section forces `sync` to rebuild the tab rows. Its id may be the same in
        // the new catalog while its tabs or titles differ.
        m_shownTabsOf.clear();
        rebuildSections();
        sync();
    });
    rebuildSections();
    sync();
}

// Empties the card column and fills it from the current catalog. It changes no selection; the
// catalog handler and the constructor call `sync` after it.
void SettingsV2MacRoot::rebuildSections()
{
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Deleted later, the old widget is still a child of the face while the new ones are
            // added. Its empty name makes the loop at the end pass over it, so it stays hidden.
            w->setObjectName(QString());
            w->deleteLater();
        }
        // `takeAt` hands over the layout item, and deleting the item does not delete its widget,
        // hence the two separate deletions.
        delete item;
    }
    // The cast holds because the constructor puts the scroll area into `m_sectionsFace`.
    QWidget* face = static_cast<QScrollArea*>(m_sectionsFace)->widget();
    auto* heading = new DesignLabel(QStringLiteral("SETTINGS"), DesignFont::system(11, QFont::DemiBold), SystemColors::secondary, face);
    QFont spaced = heading->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    heading->setFont(spaced);
    heading->setObjectName(QStringLiteral("settings-heading"));
    m_cards->addWidget(heading);
    auto* choose = new DesignLabel(QStringLiteral("Choose a section."), DesignFont::body(), SystemColors::secondary, face);
    choose->setObjectName(QStringLiteral("settings-choose"));
    m_cards->addWidget(choose);
    const SettingsV2Catalog& catalog = m_catalog.catalog();
    for (const SettingsV2Section& section : catalog.sections) {
        QPushButton* card = settingsRootSectionCard(section, catalog.badges.value(section.id), face);
        // The click handler takes a copy of the id, because `section` refers into a catalog that a
        // later load may replace.
        const QString id = section.id;
        connect(card, &QPushButton::clicked, this, [this, id] { selectSection(id); });
        m_cards->addWidget(card);
    }
    auto* bottom = new DesignLabel(m_services.bottomLine, DesignFont::footnote(), SystemColors::secondary, face);
    bottom->setObjectName(QStringLiteral("settings-bottom-line"));
    bottom->setContentsMargins(0, 5, 0, 0);
    m_cards->addWidget(bottom);
    m_cards->addStretch(1);
    // Shown now, not a turn later as the layout would: the face never lacks its cards.
    for (QWidget* w : face->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->objectName().isEmpty()) w->show();
}

// True when both ids are set and the catalog has that pair. Ids the catalog lacks are kept, so a
// tab that arrives with a later catalog is shown by the `sync` that follows the change.
bool SettingsV2MacRoot::showingTab() const
{
    return m_section && m_tab && m_catalog.catalog().tab(*m_section, *m_tab);
}

QString SettingsV2MacRoot::searchText() const { return m_panel->query(); }

// Makes the widgets match the three route fields and emits `routeChanged` on both ways out.
// Callers set all their fields first, so listeners see a finished route.
void SettingsV2MacRoot::sync()
{
    const SettingsV2Catalog& catalog = m_catalog.catalog();
    const SettingsV2Tab* tab = showingTab() ? catalog.tab(*m_section, *m_tab) : nullptr;
    if (!tab) {
        m_faces->setCurrentWidget(m_sectionsFace);
        Q_EMIT routeChanged();
        return;
    }
    // `showingTab` has already found this pair in the catalog, which is what allows the section to
    // be dereferenced.
    const SettingsV2Section& section = *catalog.section(*m_section);
    // The rows are rebuilt for another section or after a catalog change. Moving between tabs of
    // one section keeps the buttons and just updates their marks below.
    if (m_shownTabsOf != section.id) {
        m_shownTabsOf = section.id;
        m_columnTitle->setText(section.title.toUpper());
        auto* rows = static_cast<QVBoxLayout*>(m_tabRows->layout());
        while (QLayoutItem* item = rows->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide(); // gone from the column at once, deleted after this turn
                // Rows waiting for deletion are still found by the `findChildren` loop below;
                // without a name none of them can match the chosen tab.
                w->setObjectName(QString());
                w->deleteLater();
            }
            delete item;
        }
        for (const SettingsV2Tab& t : section.tabs) {
            // Qt reads a single "&" in button text as a shortcut mark. "A & B" is therefore set as
            // "A && B" and drawn as "A & B".
            auto* button = new QPushButton(QString(t.title).replace(QLatin1Char('&'), QStringLiteral("&&")), m_tabRows);
            button->setObjectName(QStringLiteral("settings-tab-") + t.id);
            TelemetryTapTag::set(button, QStringLiteral("settings-tab-") + t.id, QStringLiteral("tab"));
            button->setAccessibleName(t.title);
            button->setCheckable(true);
            button->setFlat(true);
            button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 7px 9px; border-radius: 8px; border: none; }"
                                                 "QPushButton:checked { background: rgba(10,132,255,0.14); }"));
            const QString id = t.id;
            // A click on the chosen row unchecks it, as it is checkable; the `sync` inside
            // `selectTab` checks it again.
            connect(button, &QPushButton::clicked, this, [this, id] { selectTab(id); });
            rows->addWidget(button);
            button->show();
        }
    }
    for (QPushButton* b : m_tabRows->findChildren<QPushButton*>()) {
        const bool selected = b->objectName() == QStringLiteral("settings-tab-") + tab->id;
        b->setChecked(selected);
        // The text is made anew from the accessible name, which holds the bare title. Adding to
        // the current text would pile up arrows: "Tab" becomes "Tab  ›" when chosen and "Tab"
        // again afterwards.
        b->setText(QString(b->accessibleName()).replace(QLatin1Char('&'), QStringLiteral("&&")) + (selected ? QStringLiteral("  \u203A") : QString()));
    }
    // The pane must exist before the highlight is applied, because `setHighlighted` looks for the
    // marked controls inside it. The face is turned last, when its content is ready.
    m_content->show(section, *tab);
    m_content->setHighlighted(m_highlighted);
    m_faces->setCurrentWidget(m_tabFace);
    Q_EMIT routeChanged();
}

// Changes the light without a full `sync`, since neither the face nor the tab moves.
void SettingsV2MacRoot::setHighlighted(std::optional<QString> id)
{
    m_highlighted = std::move(id);
    m_content->setHighlighted(m_highlighted);
    Q_EMIT routeChanged();
}

// Waits `kHighlightMs` on the injected clock and then clears the highlight. With
// `onlyIfUnchanged`, a wait begun for setting A that ends while B is lit leaves B alone; without
// it, whatever is lit goes out. With no clock the highlight stays until something else changes it.
void SettingsV2MacRoot::clearHighlightLater(const QString& id, bool onlyIfUnchanged)
{
    Clock* clock = m_services.clock;
    if (!clock) return;
    QPointer<SettingsV2MacRoot> self(this);
    OwnedTask::start(this, QStringLiteral("settings highlight"), [self, clock, id, onlyIfUnchanged](CancellationToken token) -> QCoro::Task<void> {
        auto waiting = clock->sleepFor(kHighlightMs, token);
        co_await std::move(waiting);
        token.throwIfCancelled();
        // The root may be gone after the wait, so the guarded pointer is tested before any member
        // is touched.
        if (!self) co_return;
        if (onlyIfUnchanged && self->m_highlighted != id) co_return;
        self->setHighlighted(std::nullopt);
    });
}

// Takes all three ids from the result and syncs once, so the tab opens with its setting already
// lit.
void SettingsV2MacRoot::select(const SettingsV2SearchResult& result)
{
    m_section = result.section.id;
    m_tab = result.tab.id;
    m_highlighted = result.setting.id;
    sync();
    clearHighlightLater(result.setting.id, true);
}

// Opens the section at its first tab. If the section has no tabs or is not in the catalog, `m_tab`
// is empty and `sync` stays on the sections face.
void SettingsV2MacRoot::selectSection(const QString& sectionID)
{
    const SettingsV2Section* section = m_catalog.catalog().section(sectionID);
    m_section = sectionID;
    m_tab = section && !section->tabs.isEmpty() ? std::optional<QString>(section->tabs.first().id) : std::nullopt;
    sync();
}

// Changes the tab within the current section. The highlight belonged to the tab being left, so it
// is dropped before the sync.
void SettingsV2MacRoot::selectTab(const QString& tabID)
{
    m_tab = tabID;
    m_highlighted.reset();
    sync();
}

// Clearing both ids is enough to bring back the sections face. The tab rows and the pane stay
// built, so opening the same tab again reuses them while the catalog is unchanged.
void SettingsV2MacRoot::back()
{
    m_section.reset();
    m_tab.reset();
    sync();
}

bool SettingsV2MacRoot::applyRoute(const QUrl& url)
{
    const std::optional<SettingsV2DeepLink::Route> route = SettingsV2DeepLink::route(url);
    if (!route) return false;
    const SettingsV2Catalog& catalog = m_catalog.catalog();
    // The link is checked against the catalog before a field is written, so one that names an
    // unknown tab leaves the present route as it is.
    if (!catalog.tab(route->section, route->tab)) return false;
    m_section = route->section;
    m_tab = route->tab;
    m_highlighted = route->setting;
    if (route->setting) {
        const SettingsV2Setting* setting = catalog.setting(*route->setting);
        // Puts the setting's label into the search field. A setting id the catalog lacks empties
        // the field, while a link without a setting leaves its text alone.
        m_panel->setQuery(setting ? setting->label : QString());
    }
    sync();
    // The id is not compared when the last argument is false, so an empty one will do.
    clearHighlightLater(QString(), false);
    return true;
}

void SettingsV2MacRoot::applyPendingDeepLink()
{
    if (!m_services.link) return;
    const std::optional<QUrl> url = m_services.link->take();
    if (url) applyRoute(*url);
}

// `SettingsWindow` calls this at the end of its `showEvent`, so the load and the initial tab come
// round again with later shows. Without `fetchCatalog` it ends after the waiting link, and the
// initial tab is not opened.
void SettingsV2MacRoot::start()
{
    applyPendingDeepLink();
    if (!m_services.fetchCatalog) return;
    QPointer<SettingsV2MacRoot> self(this);
    SettingsV2CatalogStore::Fetch fetch = m_services.fetchCatalog;
    OwnedTask::start(this, QStringLiteral("settings catalog load"), [self, fetch](CancellationToken token) -> QCoro::Task<void> {
        auto loading = self->m_catalog.load(fetch, token);
        co_await std::move(loading);
        token.throwIfCancelled();
        if (!self) co_return;
        if (const std::optional<QString> initial = self->m_services.initialTab) {
            // Split at the first slash: "connections/google" gives section "connections" and tab
            // "google". A text without a slash, or with nothing on one side of it, is ignored, as
            // is a pair the loaded catalog lacks.
            const qsizetype slash = initial->indexOf(QLatin1Char('/'));
            const QString section = slash < 0 ? QString() : initial->left(slash);
            const QString tab = slash < 0 ? QString() : initial->mid(slash + 1);
            if (!section.isEmpty() && !tab.isEmpty() && self->m_catalog.catalog().tab(section, tab)) {
                self->m_section = section;
                self->m_tab = tab;
                self->sync();
            }
        }
        // Comes after the initial tab so that a link that arrived during the load has the last
        // word.
        self->applyPendingDeepLink();
    });
}

void SettingsV2MacRoot::focusSearch() { m_panel->focusSearch(); }

// A focused text field takes "/" as typing, so it arrives here when the focused child has left the
// key unhandled. Testing the text instead of the key code also covers keyboard layouts where "/"
// needs Shift.
void SettingsV2MacRoot::keyPressEvent(QKeyEvent* event)
{
    if (event->text() == QLatin1String("/")) {
        focusSearch();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tolvane
