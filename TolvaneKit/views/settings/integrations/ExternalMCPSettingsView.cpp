/*
 * Shows one form for adding or editing an MCP server above a list of the configured ones. The
 * form's state lives here: m_editingID tells an edit from an addition, m_saving blocks a second
 * save, and refreshEditor() derives captions, visibility and the save button from them. save()
 * hands the form to the store, whose saveFinished signal ends the saving state. The list follows
 * the store instead: each change runs refresh(), which rebuilds the rows without touching the
 * form, so typed text survives. Removal is confirmed inside the row named by m_confirmingRemoval.
 */
#include "TolvaneKit/views/settings/integrations/ExternalMCPSettingsView.h"

#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/stores/settings/ExternalMCPStore.h"

#include <QtCore/QUrl>
#include <QtGui/QShowEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

struct MCPAuthKind {
    const char* id;
    const char* title;
};
// The id is stored as the combo box item's data and sent on saving, while the title is only
// displayed. "none" has to stay first, because resetForm() selects index 0.
const MCPAuthKind mcpAuthKinds[] = {{"none", "No authentication"}, {"bearer", "Bearer token"}, {"api-key", "API key header"}};

// An invalid colour, the default, leaves the label's inherited text colour alone. Plain text
// format matters here because names, URLs and tool names are shown as received, not read as
// markup.
QLabel* mcpLabel(const QString& text, const QFont& font, QWidget* parent, const QColor& colour = QColor())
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

QLineEdit* mcpField(const QString& name, const QString& placeholder, const QString& accessible, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(accessible);
    return field;
}

// The visible text doubles as the accessible name; the object name is separate, so buttons with
// equal text in different rows can be told apart.
TNPillButton* mcpButton(TNPillButton::Kind kind, const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new TNPillButton(kind, text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    return button;
}

} // namespace

// Strips spaces and tabs from both ends and leaves other characters, line breaks included. For a
// tab, a space, "Team notes" and a space (13 characters), start stops at 2 and end at 12, giving
// the 10 characters between. In an all-blank text start reaches end, the second loop does not run,
// and the result is empty.
QString ExternalMCPSettingsView::trimmedField(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start))) ++start;
    while (end > start && blank(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

// Joins the kind of authentication and the credential state, for example "API key · X-Api-Key ·
// credential saved". A server that does not say whether a credential is set is shown as having
// none.
QString ExternalMCPSettingsView::authSummary(const ExternalMCPServer& server)
{
    const QString kind = server.authTypeOrNone();
    QString summary = QStringLiteral("No authentication");
    if (kind == QLatin1String("bearer")) summary = QStringLiteral("Bearer token");
    else if (kind == QLatin1String("api-key")) summary = QStringLiteral("API key \u00b7 ") + server.headerOrDefault();
    return summary + QStringLiteral(" \u00b7 ") +
           (server.credentialConfigured.value_or(false) ? QStringLiteral("credential saved") : QStringLiteral("no credential"));
}

ExternalMCPSettingsView::ExternalMCPSettingsView(ExternalMCPStore* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("external-mcps-pane"));
    // The view becomes the store's parent and deletes it along with itself.
    store->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(mcpLabel(QStringLiteral("Add an MCP server once. Tolvane connects it to every CLI on every machine automatically."),
                               FilterableLook::caption(), this, FilterableLook::secondary(this)));

    auto* editor = new QVBoxLayout;
    editor->setSpacing(10);
    m_heading = mcpLabel(QString(), FilterableLook::withWeight(FilterableLook::body(), QFont::DemiBold), this);
    editor->addWidget(m_heading);
    m_label = mcpField(QStringLiteral("mcp-name"), QStringLiteral("e.g. Team notes"), QStringLiteral("Name"), this);
    editor->addWidget(m_label);
    m_url = mcpField(QStringLiteral("mcp-url"), QStringLiteral("https://docs.example.com/mcp"), QStringLiteral("Server URL"), this);
    editor->addWidget(m_url);
    m_auth = new QComboBox(this);
    m_auth->setObjectName(QStringLiteral("mcp-auth"));
    m_auth->setAccessibleName(QStringLiteral("Authentication"));
    for (const MCPAuthKind& kind : mcpAuthKinds) m_auth->addItem(QString::fromLatin1(kind.title), QString::fromLatin1(kind.id));
    editor->addWidget(m_auth);
    m_header = mcpField(QStringLiteral("mcp-header"), QStringLiteral("Header name"), QStringLiteral("Header name"), this);
    editor->addWidget(m_header);
    m_secretBox = new QWidget(this);
    auto* secretColumn = new QVBoxLayout(m_secretBox);
    secretColumn->setContentsMargins(0, 0, 0, 0);
    m_secret = mcpField(QStringLiteral("mcp-secret"), QStringLiteral("Credential (stored encrypted; never shown again)"),
                        QStringLiteral("Credential"), m_secretBox);
    // Hides the credential while it is typed.
    m_secret->setEchoMode(QLineEdit::Password);
    secretColumn->addWidget(m_secret);
    m_secretCaption = mcpLabel(QString(), FilterableLook::caption(), m_secretBox, FilterableLook::secondary(this));
    secretColumn->addWidget(m_secretCaption);
    editor->addWidget(m_secretBox);
    m_enabled = new QCheckBox(QStringLiteral("Enabled"), this);
    m_enabled->setObjectName(QStringLiteral("mcp-enabled"));
    editor->addWidget(m_enabled);
    auto* editorButtons = new QHBoxLayout;
    editorButtons->setSpacing(10);
    m_save = mcpButton(TNPillButton::Kind::primary, QStringLiteral("Add MCP server"), QStringLiteral("mcp-save"), this);
    m_cancelEdit = mcpButton(TNPillButton::Kind::secondary, QStringLiteral("Cancel edit"), QStringLiteral("mcp-cancel-edit"), this);
    editorButtons->addWidget(m_save);
    editorButtons->addWidget(m_cancelEdit);
    editorButtons->addStretch(1);
    editor->addLayout(editorButtons);
    column->addLayout(editor);

    auto* refreshRow = new QHBoxLayout;
    refreshRow->setSpacing(10);
    m_refresh = mcpButton(TNPillButton::Kind::secondary, QStringLiteral("Refresh"), QStringLiteral("mcp-refresh"), this);
    m_refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    refreshRow->addWidget(m_refresh);
    m_spinner = mcpLabel(QStringLiteral("Loading\u2026"), FilterableLook::caption(), this, FilterableLook::secondary(this));
    refreshRow->addWidget(m_spinner);
    refreshRow->addStretch(1);
    column->addLayout(refreshRow);
    m_error = mcpLabel(QString(), FilterableLook::caption(), this, FilterableLook::danger(this));
    m_error->setObjectName(QStringLiteral("mcp-error"));
    column->addWidget(m_error);
    m_notice = mcpLabel(QString(), FilterableLook::caption(), this, FilterableLook::secondary(this));
    m_notice->setObjectName(QStringLiteral("mcp-notice"));
    column->addWidget(m_notice);
    m_empty = mcpLabel(QStringLiteral("No external MCP servers configured yet."), FilterableLook::caption(), this,
                       FilterableLook::secondary(this));
    m_empty->setObjectName(QStringLiteral("mcp-empty"));
    column->addWidget(m_empty);
    m_list = new QWidget(this);
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(0);
    column->addWidget(m_list);
    column->addStretch(1);

    // Connected only after all widgets exist: adding the first combo box item already changes its
    // current index, and refreshEditor() would then reach fields not yet created. The credential
    // field is left out because its text does not affect whether saving is allowed.
    for (QLineEdit* field : {m_label, m_url, m_header}) connect(field, &QLineEdit::textChanged, this, &ExternalMCPSettingsView::refreshEditor);
    connect(m_auth, &QComboBox::currentIndexChanged, this, &ExternalMCPSettingsView::refreshEditor);
    connect(m_save, &QAbstractButton::clicked, this, &ExternalMCPSettingsView::save);
    connect(m_cancelEdit, &QAbstractButton::clicked, this, &ExternalMCPSettingsView::resetForm);
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_store->load(); });
    connect(store, &ExternalMCPStore::changed, this, &ExternalMCPSettingsView::refresh);
    // After a success the form goes back to adding a server. After a failure the fields and
    // m_editingID stay, so another try goes to the same server, but the credential has to be typed
    // again. Clearing it here also drops anything typed while the save was running.
    connect(store, &ExternalMCPStore::saveFinished, this, [this](bool saved) {
        m_saving = false;
        if (saved) resetForm();
        m_secret->clear();
        refreshEditor();
    });
    // Fills the form defaults before the pane is first shown; refresh() then does the same for the
    // part that follows the store.
    resetForm();
    refresh();
}

void ExternalMCPSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loads when the application shows the pane, not when the window system does, such as on
    // restoring a minimised window.
    if (!event->spontaneous()) m_store->load();
}

// Needs a name that is not blank and a strictly valid URL. The URL is checked as typed, not
// trimmed, so a leading space fails the "https:" test, as does "HTTPS:".
bool ExternalMCPSettingsView::canSave() const
{
    if (m_saving || trimmedField(m_label->text()).isEmpty()) return false;
    const QString typed = m_url->text();
    const QUrl url(typed, QUrl::StrictMode);
    // QUrl lower-cases the scheme, so the exact spelling is read from the text itself.
    return url.isValid() && !url.scheme().isEmpty() && typed.startsWith(QLatin1String("https:"));
}

// Recomputes everything in the form that depends on the authentication kind, the edit state or the
// saving state. Code that changes m_editingID or m_saving has to call it, since neither change
// emits a signal.
void ExternalMCPSettingsView::refreshEditor()
{
    const QString kind = m_auth->currentData().toString();
    m_heading->setText(m_editingID ? QStringLiteral("Edit MCP server") : QStringLiteral("Add MCP server"));
    m_header->setVisible(kind == QLatin1String("api-key"));
    // Tests for "none" rather than for the known kinds, so a kind added by edit() also gets the
    // credential field.
    m_secretBox->setVisible(kind != QLatin1String("none"));
    m_secretCaption->setText(m_editingID ? QStringLiteral("Leave the credential blank to keep the saved credential.")
                                         : QStringLiteral("The credential is encrypted on the Tolvane server and is never returned to a CLI."));
    // Saving takes precedence over editing, so both an addition and an edit show the same text
    // while they run.
    m_save->setText(m_saving ? QStringLiteral("Saving\u2026") : m_editingID ? QStringLiteral("Save MCP changes") : QStringLiteral("Add MCP server"));
    m_cancelEdit->setVisible(m_editingID.has_value());
    m_save->setEnabled(canSave());
}

// Leaves edit mode as well as emptying the fields; Cancel edit and a successful save both end
// here.
void ExternalMCPSettingsView::resetForm()
{
    m_editingID.reset();
    m_label->clear();
    m_url->clear();
    m_auth->setCurrentIndex(0);
    m_header->setText(QStringLiteral("X-Api-Key"));
    m_secret->clear();
    m_enabled->setChecked(true);
    // Needed even though the setters above can trigger it: fields that already hold these values
    // emit no change, and the end of edit mode would then not show.
    refreshEditor();
}

// Loads a server into the form and makes the next save apply to its id. The credential field
// starts blank, which the caption explains as keeping the saved one. A server without a URL leaves
// that field empty, so saving stays disabled until one is entered.
void ExternalMCPSettingsView::edit(const ExternalMCPServer& server)
{
    m_editingID = server.id;
    m_label->setText(server.label);
    m_url->setText(server.url.value_or(QString()));
    const QString kind = server.authTypeOrNone();
    // findData() gives -1 for a kind not in the box. The item added then remains, so a later edit
    // with the same kind finds it and adds no second one.
    int at = m_auth->findData(kind);
    if (at < 0) {
        // A kind this app does not know goes back unchanged.
        m_auth->addItem(kind, kind);
        at = m_auth->count() - 1;
    }
    m_auth->setCurrentIndex(at);
    m_header->setText(server.headerOrDefault());
    m_secret->clear();
    m_enabled->setChecked(server.enabled);
    refreshEditor();
}

// Checks canSave() again so the rule holds however the slot is reached.
void ExternalMCPSettingsView::save()
{
    if (!canSave()) return;
    // Set before the store is called, so that saveFinished can clear it even if it is emitted
    // during that call.
    m_saving = true;
    // The body has to be built before the credential field is cleared below. The credential is
    // passed exactly as typed, since blanks may belong to it, while name, URL and header are
    // trimmed.
    const ExternalMCPBody body{trimmedField(m_label->text()), trimmedField(m_url->text()), m_auth->currentData().toString(),
                               trimmedField(m_header->text()), m_secret->text(), m_enabled->isChecked()};
    m_secret->clear();
    refreshEditor();
    m_store->save(m_editingID, body);
}

// Mirrors the store's state in the lower half of the pane and rebuilds the rows.
void ExternalMCPSettingsView::refresh()
{
    const ExternalMCPStore& s = *m_store;
    m_refresh->setEnabled(!s.loading());
    m_spinner->setVisible(s.loading());
    m_error->setText(s.error().value_or(QString()));
    m_error->setVisible(s.error().has_value());
    m_notice->setText(s.notice().value_or(QString()));
    m_notice->setVisible(s.notice().has_value());
    // While a load runs or after an error an empty list proves nothing, so the text waits for a
    // state with neither.
    m_empty->setVisible(s.servers().isEmpty() && !s.loading() && !s.error());
    // Forgets the open question when its server has left the list; otherwise a server returning
    // with the same id would appear with the question already open.
    if (m_confirmingRemoval &&
        std::none_of(s.servers().begin(), s.servers().end(), [&](const ExternalMCPServer& x) { return x.id == *m_confirmingRemoval; }))
        m_confirmingRemoval.reset();
    rebuildRows();
}

// Replaces all rows, so a widget pointer into a row must not be kept across a store change.
void ExternalMCPSettingsView::rebuildRows()
{
    while (QLayoutItem* item = m_listColumn->takeAt(0)) {
        // Must be deferred: the Remove and Keep buttons call refresh() from their own click
        // handlers, and deleting the row at once would destroy the button that is still emitting.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const QList<ExternalMCPServer>& servers = m_store->servers();
    // The last row gets no divider: with three servers, rows 0 and 1 have one and row 2 does not.
    for (qsizetype i = 0; i < servers.size(); ++i) m_listColumn->addWidget(serverRow(servers.at(i), i + 1 == servers.size()));
}

// Builds one server's row from the current store state; it is never updated in place, so a change
// in busy state, tools or confirmation shows up through the next rebuild.
QWidget* ExternalMCPSettingsView::serverRow(const ExternalMCPServer& server, bool last)
{
    auto* row = new QWidget(m_list);
    row->setObjectName(QStringLiteral("mcp-server-") + server.id);
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 12, 0, 12);
    lines->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addWidget(mcpLabel(server.label, FilterableLook::withWeight(FilterableLook::body(), QFont::DemiBold), row), 1);
    top->addWidget(server.enabled ? mcpLabel(QStringLiteral("Enabled"), FilterableLook::caption(), row, FilterableLook::secondary(this))
                                  : mcpLabel(QStringLiteral("Disabled"), FilterableLook::caption(), row, FilterableLook::danger(this)));
    lines->addLayout(top);
    if (server.url) {
        QLabel* url = mcpLabel(*server.url, QFont(QStringLiteral("monospace"), FilterableLook::caption().pointSize()), row);
        url->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(url);
    }
    QLabel* summary = mcpLabel(authSummary(server), FilterableLook::caption(), row, FilterableLook::secondary(this));
    summary->setObjectName(QStringLiteral("mcp-summary-") + server.id);
    lines->addWidget(summary);

    const bool busy = m_store->isBusy(server.id);
    // The click handlers outlive this call, and the store's list may have changed by then, so they
    // capture a copy instead of the reference.
    const ExternalMCPServer copy = server;
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    TNPillButton* test = mcpButton(TNPillButton::Kind::primary, QStringLiteral("Test connection"), QStringLiteral("mcp-test-") + server.id, row);
    TNPillButton* tools = mcpButton(TNPillButton::Kind::secondary, QStringLiteral("List tools"), QStringLiteral("mcp-tools-") + server.id, row);
    TNPillButton* editButton = mcpButton(TNPillButton::Kind::secondary, QStringLiteral("Edit"), QStringLiteral("mcp-edit-") + server.id, row);
    TNPillButton* toggle = mcpButton(TNPillButton::Kind::secondary, server.enabled ? QStringLiteral("Disable") : QStringLiteral("Enable"),
                                     QStringLiteral("mcp-toggle-") + server.id, row);
    TNPillButton* remove = mcpButton(TNPillButton::Kind::secondary, QStringLiteral("Remove"), QStringLiteral("mcp-remove-") + server.id, row);
    for (TNPillButton* b : {test, tools, editButton}) {
        b->setEnabled(!busy);
        actions->addWidget(b);
    }
    actions->addStretch(1);
    lines->addLayout(actions);
    auto* changes = new QHBoxLayout;
    changes->setSpacing(8);
    for (TNPillButton* b : {toggle, remove}) {
        b->setEnabled(!busy);
        changes->addWidget(b);
    }
    changes->addStretch(1);
    lines->addLayout(changes);
    connect(test, &QAbstractButton::clicked, this, [this, copy] { m_store->test(copy); });
    connect(tools, &QAbstractButton::clicked, this, [this, copy] { m_store->listTools(copy); });
    connect(editButton, &QAbstractButton::clicked, this, [this, copy] { edit(copy); });
    // Inverts the state the row was drawn with, so the request matches the button's text: a row
    // showing "Disable" asks for false.
    connect(toggle, &QAbstractButton::clicked, this, [this, copy] { m_store->setEnabled(copy, !copy.enabled); });
    // Only marks the row and redraws; the store is not asked to remove anything until the question
    // is confirmed. As one id is held, pressing Remove on another row moves the question there.
    connect(remove, &QAbstractButton::clicked, this, [this, copy] {
        m_confirmingRemoval = copy.id;
        refresh();
    });

    // An empty optional equals no id, so without a pending question no row enters this branch.
    if (m_confirmingRemoval == server.id) {
        auto* confirm = new QHBoxLayout;
        confirm->setSpacing(8);
        confirm->addWidget(mcpLabel(QStringLiteral("Remove this server?"), FilterableLook::caption(), row, FilterableLook::secondary(this)));
        TNPillButton* yes = mcpButton(TNPillButton::Kind::primary, QStringLiteral("Confirm remove"), QStringLiteral("mcp-confirm-remove-") + server.id, row);
        TNPillButton* keep = mcpButton(TNPillButton::Kind::secondary, QStringLiteral("Keep"), QStringLiteral("mcp-keep-") + server.id, row);
        confirm->addWidget(yes);
        confirm->addWidget(keep);
        confirm->addStretch(1);
        lines->addLayout(confirm);
        // The mark is cleared first, so a rebuild set off by remove() draws the row without the
        // question.
        connect(yes, &QAbstractButton::clicked, this, [this, copy] {
            m_confirmingRemoval.reset();
            m_store->remove(copy);
        });
        connect(keep, &QAbstractButton::clicked, this, [this] {
            m_confirmingRemoval.reset();
            refresh();
        });
    }
    // No entry means the tools have not been listed and adds no line; an entry with an empty list
    // is a result and reads "No tools reported."
    const auto listed = m_store->toolsByID().constFind(server.id);
    if (listed != m_store->toolsByID().constEnd()) {
        QLabel* names = mcpLabel(listed->isEmpty() ? QStringLiteral("No tools reported.") : listed->join(QStringLiteral(" \u00b7 ")),
                                 FilterableLook::caption(), row);
        names->setObjectName(QStringLiteral("mcp-tool-list-") + server.id);
        names->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(names);
    }
    if (!last) {
        auto* divider = new QWidget(row);
        divider->setFixedHeight(1);
        // Without this a plain child widget does not paint its palette's Window colour, and the
        // line would be invisible.
        divider->setAutoFillBackground(true);
        QPalette line = divider->palette();
        line.setColor(QPalette::Window, FilterableLook::withAlpha(FilterableLook::secondary(this), 0.25));
        divider->setPalette(line);
        lines->addWidget(divider);
    }
    return row;
}

} // namespace tolvane
