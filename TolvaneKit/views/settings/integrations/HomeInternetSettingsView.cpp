/*
 * Shows the state a HomeInternetStore holds and passes the user's clicks back to it. The
 * constructor builds the widgets once; after that refresh() copies store state into them, on the
 * store's changed signal, on a picker change and after local steps such as choosing an item. An
 * import runs in order: a search fills the result buttons, select() keeps a copy of the chosen
 * item and fills the two field pickers, and Import holds m_importing true until importFinished
 * arrives. Key text being typed lives only in its field, and refresh() leaves it there.
 */
#include "TolvaneKit/views/settings/integrations/HomeInternetSettingsView.h"

#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/stores/settings/HomeInternetStore.h"

#include <QtGui/QShowEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Text is forced to plain, so an error message or vault item name that contains tags appears
// literally and is not rendered as HTML. An invalid colour, the default, leaves the palette alone
// and the label keeps the colour it inherits.
QLabel* homeLabel(const QString& text, const QFont& font, QWidget* parent, const QColor& colour = QColor())
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    if (colour.isValid()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    }
    return label;
}

// The accessible name is taken from the first text. A later setText(), such as "Importing…" in
// refresh(), does not come through here.
TNPillButton* homeButton(TNPillButton::Kind kind, const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new TNPillButton(kind, text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    return button;
}

// Recolours a label that already exists, for the API line whose colour follows the token's status.
// It edits a copy of the current palette, so the other colour roles stay as they were.
void homeColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

// A status that has not been loaded and a key that is not saved read the same. A saved key without
// known last characters shows four bullets in their place, so endsWith4 "1234" gives "Saved · ends
// in 1234" and an absent one gives "Saved · ends in ••••".
QString HomeInternetSettingsView::keyCaption(const std::optional<HomeInternetKeyStatus>& status)
{
    if (!status || !status->saved) return QStringLiteral("Not saved");
    return QStringLiteral("Saved \u00b7 ends in ") + status->endsWith4.value_or(QStringLiteral("\u2022\u2022\u2022\u2022"));
}

// `valid` has three states: absent means there is no check result, so no line is shown; true gives
// the device count; false asks for a new token. An absent count reads as 0, and a count of 3 gives
// "API access: OK · 3 devices".
std::optional<QString> HomeInternetSettingsView::apiAccessLine(const std::optional<HomeInternetKeyStatus>& token)
{
    if (!token || !token->valid) return std::nullopt;
    if (*token->valid)
        return QStringLiteral("API access: OK \u00b7 ") + QString::number(token->deviceCount.value_or(0)) + QStringLiteral(" devices");
    return QStringLiteral("API access: Tailscale rejected this token. Save a new one.");
}

// Matches without regard to case but returns the field in its own spelling, because fillPickers()
// looks the result up with findData(). An empty result means no field matched and the picker stays
// on its skip entry.
QString HomeInternetSettingsView::defaultAuthField(const QStringList& fields)
{
    const QLocale locale;
    for (const QString& field : fields)
        if (locale.toLower(field).contains(QLatin1String("auth"))) return field;
    return {};
}

// The order of the fields decides, not the order of the words: the outer loop takes one field at a
// time and tries the three words on it. For "Access token" followed by "API key" the result is
// "Access token", although "api" is tried first.
QString HomeInternetSettingsView::defaultTokenField(const QStringList& fields)
{
    const QLocale locale;
    for (const QString& field : fields) {
        const QString lower = locale.toLower(field);
        for (const char* word : {"api", "token", "access"})
            if (lower.contains(QLatin1String(word))) return field;
    }
    return {};
}

// The widget pointers have no initialisers in the class, so refresh() may run only once they have
// been created here. That is why the signals that lead to it are connected after the layout is
// built and the first call comes last.
HomeInternetSettingsView::HomeInternetSettingsView(HomeInternetStore* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("home-internet-pane"));
    // Makes the view the store's owner in Qt's object tree, so the store is deleted together with
    // the view.
    store->setParent(this);
    const QColor secondary = FilterableLook::secondary(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(homeLabel(QStringLiteral("Tolvane uses these keys to connect its cloud computers to your home internet and manage "
                                               "Tailscale devices. Saved keys are never shown again."),
                                FilterableLook::caption(), this, secondary));
    column->addWidget(homeLabel(QStringLiteral("Tailscale"), FilterableLook::withWeight(FilterableLook::body(), QFont::DemiBold), this));
    // The name does two jobs: saveKey() compares it to choose which argument carries the value,
    // and the Remove button passes it to the store. Changing it means changing both uses.
    m_authRow.name = QStringLiteral("authKey");
    m_authRow.unsavedPlaceholder = QStringLiteral("Paste an auth key");
    column->addWidget(makeKeyRow(m_authRow, QStringLiteral("Auth key"), QStringLiteral("home-internet-auth")));
    m_tokenRow.name = QStringLiteral("apiToken");
    m_tokenRow.unsavedPlaceholder = QStringLiteral("Paste an API access token");
    column->addWidget(makeKeyRow(m_tokenRow, QStringLiteral("API access token"), QStringLiteral("home-internet-token")));
    m_apiLine = homeLabel(QString(), FilterableLook::caption(), this);
    m_apiLine->setObjectName(QStringLiteral("home-internet-api-line"));
    column->addWidget(m_apiLine);

    m_importToggle = homeButton(TNPillButton::Kind::secondary, QStringLiteral("Import from my password manager"),
                                QStringLiteral("home-internet-import-toggle"), this);
    column->addWidget(m_importToggle, 0, Qt::AlignLeft);
    m_importPanel = new QWidget(this);
    auto* panel = new QVBoxLayout(m_importPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(10);
    panel->addWidget(homeLabel(QStringLiteral("Find the secure note that holds your keys. Tolvane copies them without showing them."),
                               FilterableLook::caption(), m_importPanel, secondary));
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_query = new QLineEdit(m_importPanel);
    m_query->setObjectName(QStringLiteral("home-internet-query"));
    m_query->setPlaceholderText(QStringLiteral("Part of the item name"));
    m_query->setAccessibleName(QStringLiteral("Part of the item name"));
    searchRow->addWidget(m_query, 1);
    TNPillButton* search = homeButton(TNPillButton::Kind::secondary, QStringLiteral("Search"), QStringLiteral("home-internet-search"), m_importPanel);
    searchRow->addWidget(search);
    panel->addLayout(searchRow);
    m_results = new QWidget(m_importPanel);
    m_resultsColumn = new QVBoxLayout(m_results);
    m_resultsColumn->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(m_results);
    m_selectedBox = new QWidget(m_importPanel);
    auto* selected = new QVBoxLayout(m_selectedBox);
    selected->setContentsMargins(0, 0, 0, 0);
    m_selectedName = homeLabel(QString(), FilterableLook::withWeight(FilterableLook::subheadline(), QFont::DemiBold), m_selectedBox);
    selected->addWidget(m_selectedName);
    selected->addWidget(homeLabel(QStringLiteral("Field with the auth key"), FilterableLook::caption(), m_selectedBox));
    m_authField = new QComboBox(m_selectedBox);
    m_authField->setObjectName(QStringLiteral("home-internet-auth-pick"));
    m_authField->setAccessibleName(QStringLiteral("Field with the auth key"));
    selected->addWidget(m_authField);
    selected->addWidget(homeLabel(QStringLiteral("Field with the API access token"), FilterableLook::caption(), m_selectedBox));
    m_tokenField = new QComboBox(m_selectedBox);
    m_tokenField->setObjectName(QStringLiteral("home-internet-token-pick"));
    m_tokenField->setAccessibleName(QStringLiteral("Field with the API access token"));
    selected->addWidget(m_tokenField);
    m_import = homeButton(TNPillButton::Kind::primary, QStringLiteral("Import"), QStringLiteral("home-internet-import"), m_selectedBox);
    selected->addWidget(m_import, 0, Qt::AlignLeft);
    panel->addWidget(m_selectedBox);
    // Both boxes are hidden explicitly, since child widgets otherwise appear along with their
    // parent. The toggle opens the panel, and select() opens the inner box once there is an item
    // to show.
    m_importPanel->hide();
    m_selectedBox->hide();
    column->addWidget(m_importPanel);

    auto* refreshRow = new QHBoxLayout;
    refreshRow->setSpacing(10);
    m_refresh = homeButton(TNPillButton::Kind::secondary, QStringLiteral("Refresh"), QStringLiteral("home-internet-refresh"), this);
    m_refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    refreshRow->addWidget(m_refresh);
    m_spinner = homeLabel(QStringLiteral("Loading\u2026"), FilterableLook::caption(), this, secondary);
    refreshRow->addWidget(m_spinner);
    refreshRow->addStretch(1);
    column->addLayout(refreshRow);
    m_error = homeLabel(QString(), FilterableLook::caption(), this, FilterableLook::danger(this));
    m_error->setObjectName(QStringLiteral("home-internet-error"));
    column->addWidget(m_error);
    m_notice = homeLabel(QString(), FilterableLook::caption(), this, secondary);
    m_notice->setObjectName(QStringLiteral("home-internet-notice"));
    column->addWidget(m_notice);
    column->addStretch(1);

    connect(m_importToggle, &QAbstractButton::clicked, this, [this] { m_importPanel->setVisible(!m_importPanel->isVisible()); });
    connect(search, &QAbstractButton::clicked, this, [this] { m_store->searchVault(m_query->text()); });
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_store->load(); });
    // Choosing another field can turn Import on or off, so each picker change runs refresh(),
    // which ignores the index the signal carries.
    for (QComboBox* box : {m_authField, m_tokenField}) connect(box, &QComboBox::currentIndexChanged, this, &HomeInternetSettingsView::refresh);
    // An empty data value marks the skip entry and is sent as nullopt, so a skipped key is told
    // apart from a field name. m_importing is set and shown before the store is called, which
    // disables the button while the import runs.
    connect(m_import, &QAbstractButton::clicked, this, [this] {
        if (!m_selected) return;
        const QString auth = m_authField->currentData().toString();
        const QString token = m_tokenField->currentData().toString();
        m_importing = true;
        refresh();
        m_store->importVaultItem(m_selected->name, auth.isEmpty() ? std::nullopt : std::optional<QString>(auth),
                                 token.isEmpty() ? std::nullopt : std::optional<QString>(token));
    });
    // Drops the choice and closes the panel before refresh(), so the button goes back to "Import"
    // out of sight. The search text and the result buttons are kept for the next time the panel is
    // opened.
    connect(store, &HomeInternetStore::importFinished, this, [this] {
        m_importing = false;
        m_selected.reset();
        m_selectedBox->hide();
        m_importPanel->hide();
        refresh();
    });
    connect(store, &HomeInternetStore::changed, this, &HomeInternetSettingsView::refresh);
    refresh();
}

// The click handlers keep a pointer to `row`, so it must live as long as the widgets and must not
// move. Both callers pass a member of the view, which meets this; a local KeyRow would leave the
// pointer dangling.
QWidget* HomeInternetSettingsView::makeKeyRow(KeyRow& row, const QString& title, const QString& objectPrefix)
{
    auto* box = new QWidget(this);
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 6, 0, 6);
    lines->setSpacing(7);
    lines->addWidget(homeLabel(title, FilterableLook::withWeight(FilterableLook::subheadline(), QFont::DemiBold), box));
    row.field = new QLineEdit(box);
    row.field->setObjectName(objectPrefix + QStringLiteral("-field"));
    row.field->setEchoMode(QLineEdit::Password);
    row.field->setAccessibleName(title);
    lines->addWidget(row.field);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    row.save = homeButton(TNPillButton::Kind::primary, QStringLiteral("Save"), objectPrefix + QStringLiteral("-save"), box);
    actions->addWidget(row.save);
    row.caption = homeLabel(QString(), FilterableLook::caption(), box, FilterableLook::secondary(this));
    row.caption->setObjectName(objectPrefix + QStringLiteral("-status"));
    // homeLabel() turns wrapping on; it is turned off here so the status stays on one line between
    // the two buttons.
    row.caption->setWordWrap(false);
    actions->addWidget(row.caption);
    row.remove = homeButton(TNPillButton::Kind::secondary, QStringLiteral("Remove"), objectPrefix + QStringLiteral("-remove"), box);
    actions->addWidget(row.remove);
    actions->addStretch(1);
    lines->addLayout(actions);
    KeyRow* r = &row;
    // This also covers the clearing in saveKey(): emptying the field emits textChanged and
    // disables Save again.
    connect(row.field, &QLineEdit::textChanged, this, [r](const QString& text) { r->save->setEnabled(!text.isEmpty()); });
    connect(row.save, &QAbstractButton::clicked, this, [this, r] { saveKey(*r); });
    connect(row.remove, &QAbstractButton::clicked, this, [this, r] { m_store->remove(r->name); });
    return box;
}

// The value is copied out before the field is cleared, and the field is cleared before the store
// is called, so the key does not stay on screen while the request runs. The argument for the other
// key is left empty, so one click submits one key.
void HomeInternetSettingsView::saveKey(const KeyRow& row)
{
    const QString value = row.field->text();
    if (value.isEmpty()) return;
    row.field->clear();
    if (row.name == QLatin1String("authKey")) m_store->save(value, QString());
    else m_store->save(QString(), value);
}

// Can be run at any time after construction, since it derives the widgets' state from the store
// and m_importing and does not add to earlier results. Before the first state arrives both rows
// read "Not saved" and hide Remove.
void HomeInternetSettingsView::refresh()
{
    const HomeInternetStore& s = *m_store;
    const std::optional<HomeInternetState>& state = s.state();
    for (KeyRow* row : {&m_authRow, &m_tokenRow}) {
        std::optional<HomeInternetKeyStatus> status;
        if (state) status = row == &m_authRow ? state->authKey : state->apiToken;
        const bool saved = status && status->saved;
        row->field->setPlaceholderText(saved ? QStringLiteral("Paste a new key to replace") : row->unsavedPlaceholder);
        row->caption->setText(keyCaption(status));
        row->remove->setVisible(saved);
        // Follows the field and not the store, so a store change while the user is typing neither
        // loses the text nor disables Save.
        row->save->setEnabled(!row->field->text().isEmpty());
    }
    const std::optional<QString> line = apiAccessLine(state ? std::optional<HomeInternetKeyStatus>(state->apiToken) : std::nullopt);
    m_apiLine->setText(line.value_or(QString()));
    m_apiLine->setVisible(line.has_value());
    // The colour is chosen only when there is a check result; without one the line was hidden just
    // above and its colour does not matter.
    if (state && state->apiToken.valid)
        homeColour(m_apiLine, *state->apiToken.valid ? FilterableLook::secondary(this) : FilterableLook::danger(this));
    m_refresh->setEnabled(!s.loading());
    m_spinner->setVisible(s.loading());
    m_error->setText(s.error().value_or(QString()));
    m_error->setVisible(s.error().has_value());
    m_notice->setText(s.notice().value_or(QString()));
    m_notice->setVisible(s.notice().has_value());
    // The store's changed signal also fires for other reasons than a search, so the buttons are
    // rebuilt only when the items differ from those shown. This keeps keyboard focus on a result
    // while, for example, loading starts or ends.
    if (m_shownItems != s.searchItems()) rebuildResults();
    m_import->setText(m_importing ? QStringLiteral("Importing\u2026") : QStringLiteral("Import"));
    // Needs at least one picker on a real field. Before an item is chosen both pickers are empty,
    // their data converts to an empty string, and the button stays disabled.
    m_import->setEnabled(!m_importing &&
                         !(m_authField->currentData().toString().isEmpty() && m_tokenField->currentData().toString().isEmpty()));
}

// Records the new items first, so the comparison in refresh() finds them equal next time. The
// chosen item is not touched: m_selected is a copy and survives a new search.
void HomeInternetSettingsView::rebuildResults()
{
    m_shownItems = m_store->searchItems();
    while (QLayoutItem* item = m_resultsColumn->takeAt(0)) {
        // The layout item does not own its widget, so the two are freed separately. The button is
        // deleted later because its click reaches refresh() through select(), and this loop could
        // then run inside the button's own signal.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (const VaultKeyItem& item : std::as_const(m_shownItems)) {
        auto* button = new QPushButton(item.name, m_results);
        button->setObjectName(QStringLiteral("home-internet-item-") + item.name);
        button->setFlat(true);
        button->setMinimumHeight(44);
        button->setStyleSheet(QStringLiteral("text-align: left; color: %1;").arg(FilterableLook::accent(this).name()));
        m_resultsColumn->addWidget(button);
        // The item is captured by value, so the handler does not depend on m_shownItems, which the
        // next search replaces.
        connect(button, &QPushButton::clicked, this, [this, item] { select(item); });
    }
}

// m_selected must be set before fillPickers(), which reads it. The explicit refresh() is needed
// because fillPickers() silences the pickers' signals, so Import would otherwise keep its old
// state.
void HomeInternetSettingsView::select(const VaultKeyItem& item)
{
    m_selected = item;
    m_selectedName->setText(QStringLiteral("Item: ") + item.name);
    fillPickers();
    m_selectedBox->show();
    refresh();
}

// Requires m_selected to hold an item. With the fields "Name", "Auth key" and "API token", both
// pickers get the skip entry at 0 and the fields at 1 to 3; the auth picker then starts at 2 and
// the token picker at 3.
void HomeInternetSettingsView::fillPickers()
{
    const VaultKeyItem& item = *m_selected;
    const auto fill = [&item](QComboBox* box, const QString& skip, const QString& chosen) {
        // Clearing and filling would emit index changes and run refresh() on a half-filled picker;
        // the blocker lasts until this call of the lambda returns.
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItem(skip, QString());
        for (const QString& field : item.fields) box->addItem(field, field);
        if (item.hasNotes) box->addItem(QStringLiteral("notes (the note text)"), QStringLiteral("notes"));
        // No default, or a default that is not found (findData() gives -1), falls back to entry 0,
        // so that key is skipped unless the user picks a field.
        const int at = chosen.isEmpty() ? 0 : box->findData(chosen);
        box->setCurrentIndex(at < 0 ? 0 : at);
    };
    fill(m_authField, QStringLiteral("Skip the auth key"), defaultAuthField(item.fields));
    fill(m_tokenField, QStringLiteral("Skip the API access token"), defaultTokenField(item.fields));
}

void HomeInternetSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. Those do not reload; only a show from within the application does.
    if (!event->spontaneous()) m_store->load();
}

} // namespace tolvane
