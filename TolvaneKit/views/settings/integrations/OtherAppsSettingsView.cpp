/*
 * Lists the apps connected to Tolvane and lets the user grant or withdraw their permissions,
 * reconnect or remove them, and copy the connection URL. The page frame is built once, while
 * rebuild() throws away the list and creates it again after each store change and each local step.
 * What must survive that, such as the open question, the open reconnect help and the copied mark,
 * is therefore kept in members and not in widgets. Click handlers hold ids and look the app up
 * again through find(), because the store's list may have changed since the row was drawn.
 */
#include "TolvaneKit/views/settings/integrations/OtherAppsSettingsView.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/models/homeinternet/IntegrationPaneDefaults.h"
#include "TolvaneKit/models/homeinternet/OtherAppsPaneText.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/stores/connectors/MCPAppConnectionsStore.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// App names and messages from the store pass through here, so plain text is forced and any tags in
// them appear literally. `selectable` lets the user mark and copy a line with the mouse, as for
// errors and the URL.
QLabel* otherAppsText(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent, bool selectable = false)
{
    auto* label = new DesignLabel(text, font, color, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (selectable) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Takes the font by value, so the shared design font the caller passes is not altered.
QFont otherAppsSemibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

// The store becomes a child of the view and is deleted with it. The clipboard is only stored, so
// its owner must keep it available; it may be null, which copyEndpoint() checks.
OtherAppsSettingsView::OtherAppsSettingsView(MCPAppConnectionsStore* store, Clipboard* clipboard, QWidget* parent)
    : QWidget(parent), m_store(store), m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("other-apps-settings"));
    m_store->setParent(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the page follow the width of the scroll area, so the wrapped lines break at the visible
    // edge and do not force sideways scrolling.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    scroll->setWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(otherAppsText(QStringLiteral("Apps like Claude, ChatGPT and Grok Bot can use Tolvane. Review their permissions here."),
                                    DesignFont::footnote(), SystemColors::secondary, page));
    m_refresh = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Refresh"), page);
    m_refresh->setObjectName(QStringLiteral("other-apps-refresh"));
    m_refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    column->addWidget(m_refresh, 0, Qt::AlignLeft);
    m_loading = otherAppsText(QStringLiteral("Loading apps…"), DesignFont::footnote(), SystemColors::secondary, page);
    m_error = otherAppsText(QString(), DesignFont::footnote(), SystemColors::red, page, true);
    m_error->setObjectName(QStringLiteral("other-apps-error"));
    m_notice = otherAppsText(QString(), DesignFont::footnote(), SystemColors::secondary, page, true);
    m_notice->setObjectName(QStringLiteral("other-apps-notice"));
    m_empty = otherAppsText(QStringLiteral("No app has connected yet. Add the connection URL in the app you want to connect."),
                            DesignFont::footnote(), SystemColors::secondary, page);
    // The four lines keep fixed places above the list; rebuild() only switches their text and
    // visibility.
    for (QLabel* line : {m_loading, m_error, m_notice, m_empty}) column->addWidget(line);
    m_list = new QWidget(page);
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(0);
    column->addWidget(m_list);
    column->addStretch(1);

    MCPAppConnectionsStore* s = m_store;
    connect(m_refresh, &QAbstractButton::clicked, this, [s] { s->load(); });
    connect(m_store, &MCPAppConnectionsStore::changed, this, &OtherAppsSettingsView::rebuild);
    // Comes last because rebuild() uses the labels, the refresh button and the list column created
    // above.
    rebuild();
}

// Loads on each show event, including those the window system sends when a minimised window is
// restored.
void OtherAppsSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_store->load();
}

// The pointer leads into the store's own list, so use it at once and do not keep it across a load
// or a save. It is null when the app has gone from the list since the row was drawn.
const MCPAppConnection* OtherAppsSettingsView::find(const QString& id) const
{
    for (const MCPAppConnection& app : m_store->connections())
        if (app.id == id) return &app;
    return nullptr;
}

// Both copy buttons, the one in the reconnect help and the one at the bottom, take their label
// from m_copied as they are created, so the rebuild is what turns them to "Copied".
void OtherAppsSettingsView::copyEndpoint()
{
    if (m_clipboard) m_clipboard->setText(m_store->endpoint());
    m_copied = true;
    rebuild();
}

// Granting and withdrawing differ on purpose in the flow: switching a permission on opens a
// question first, switching it off is saved at once. A click for an app that has gone, or one with
// a save under way, does nothing.
void OtherAppsSettingsView::toggleScope(const QString& id, const QString& scope)
{
    const MCPAppConnection* app = find(id);
    if (!app || m_store->isSaving(id)) return;
    if (!app->scopes.contains(scope)) {
        // Nothing is saved yet: the grant question opens under that permission.
        m_confirmingScope = std::pair{id, scope};
        // Besides showing the question, this replaces the clicked switch with one drawn from
        // app.scopes, so it still reads "Off" until the grant goes through. Since one pair is
        // stored, asking about another permission closes the earlier question.
        rebuild();
        return;
    }
    m_store->saveScopes(*app, OtherAppsPaneText::withdrawn(*app, scope));
}

// Builds one row as a snapshot of `app`. The row has no parent yet; adding it to the list layout
// gives it one. Handlers must not capture `app` itself, because the reference may be gone by the
// time of the click, so they copy the id and scope.
QWidget* OtherAppsSettingsView::connectionRow(const MCPAppConnection& app)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("other-apps-app-") + app.id);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(otherAppsText(app.label, DesignFont::headline(), SystemColors::primary, row), 1);
    head->addWidget(otherAppsText(OtherAppsPaneText::statusWord(app), DesignFont::caption2(), SystemColors::secondary, row));
    column->addLayout(head);
    column->addWidget(otherAppsText(OtherAppsPaneText::originLine(app), DesignFont::caption2(), SystemColors::secondary, row, true));
    if (const std::optional<QString> check = OtherAppsPaneText::checkLine(app)) {
        // Reads lastCheck without testing it, so checkLine() must return no line for an app that
        // has no last check.
        const bool attention = app.lastCheck->state == QStringLiteral("needs_attention");
        column->addWidget(otherAppsText(*check, DesignFont::caption2(), attention ? SystemColors::red : SystemColors::secondary, row));
    }
    column->addWidget(otherAppsText(QStringLiteral("Permissions"), otherAppsSemibold(DesignFont::callout()), SystemColors::primary, row));
    const bool saving = m_store->isSaving(app.id);
    const QString id = app.id;
    // Walks the fixed list of options and not the app's own scopes, so permissions that are off
    // get a switch too. A scope the app holds that is not among the options has no line here.
    for (const IntegrationPaneDefaults::ScopeOption& option : IntegrationPaneDefaults::scopeOptions()) {
        auto* scopeBox = new QWidget(row);
        scopeBox->setObjectName(QStringLiteral("other-apps-scope-") + option.scope);
        // Disabling the box also disables the widgets inside it, so the switch, Allow and Cancel
        // are blocked together while this app is being saved.
        scopeBox->setEnabled(!saving);
        auto* scopeColumn = new QVBoxLayout(scopeBox);
        scopeColumn->setContentsMargins(0, 0, 0, 0);
        scopeColumn->setSpacing(6);
        const bool on = app.scopes.contains(option.scope);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* toggle = new AccentSwitch(QString(), scopeBox);
        toggle->setAccessibleName(option.title);
        toggle->setOn(on);
        const QString scope = option.scope;
        connect(toggle, &QAbstractButton::clicked, this, [this, id, scope] { toggleScope(id, scope); });
        line->addWidget(toggle);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(otherAppsText(option.title, DesignFont::callout(), SystemColors::primary, scopeBox));
        words->addWidget(otherAppsText(option.description, DesignFont::caption2(), SystemColors::secondary, scopeBox));
        line->addLayout(words, 1);
        line->addWidget(otherAppsText(on ? QStringLiteral("Allowed") : QStringLiteral("Off"), DesignFont::caption2(), SystemColors::secondary, scopeBox));
        scopeColumn->addLayout(line);
        // An empty optional equals no pair, so nothing opens by default. Both app id and scope
        // must match, which keeps the question out of other apps that offer the same permission.
        if (m_confirmingScope == std::pair{app.id, option.scope}) {
            auto* ask = new QHBoxLayout;
            ask->setSpacing(8);
            ask->addWidget(otherAppsText(OtherAppsPaneText::grantQuestion(app, option.title), DesignFont::footnote(), SystemColors::secondary, scopeBox), 1);
            auto* allow = new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Allow ") + option.title, scopeBox);
            allow->setObjectName(QStringLiteral("other-apps-allow"));
            auto* cancel = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Cancel"), scopeBox);
            cancel->setObjectName(QStringLiteral("other-apps-allow-cancel"));
            // The question is closed before saving, so a rebuild caused by the store during the
            // call no longer draws it. The final rebuild is still needed when find() returns null
            // and nothing is saved.
            connect(allow, &QAbstractButton::clicked, this, [this, id, scope] {
                m_confirmingScope.reset();
                if (const MCPAppConnection* target = find(id)) m_store->saveScopes(*target, OtherAppsPaneText::granted(*target, scope));
                rebuild();
            });
            connect(cancel, &QAbstractButton::clicked, this, [this] {
                m_confirmingScope.reset();
                rebuild();
            });
            ask->addWidget(allow);
            ask->addWidget(cancel);
            scopeColumn->addLayout(ask);
        }
        column->addWidget(scopeBox);
    }
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto* reconnect = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Reconnect"), row);
    reconnect->setObjectName(QStringLiteral("other-apps-reconnect"));
    auto* remove = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Remove"), row);
    remove->setObjectName(QStringLiteral("other-apps-remove"));
    // A second click closes the help, and a click on another app moves it there. With apps "a" and
    // "b", clicking a, b, b opens it under a, moves it to b and then closes it.
    connect(reconnect, &QAbstractButton::clicked, this, [this, id] {
        if (m_reconnectingID == id) m_reconnectingID.reset();
        else m_reconnectingID = id;
        rebuild();
    });
    // Only opens the question; the store is not called until "Confirm remove" is pressed. As one
    // id is held, pressing Remove on another app moves the question there.
    connect(remove, &QAbstractButton::clicked, this, [this, id] {
        m_confirmingRemoval = id;
        rebuild();
    });
    actions->addWidget(reconnect);
    actions->addWidget(remove);
    actions->addStretch(1);
    column->addLayout(actions);
    if (m_reconnectingID == app.id) {
        column->addWidget(otherAppsText(QStringLiteral("Open ") + app.label
                                            + QStringLiteral(", remove the Tolvane connector, and add it again with the connection URL below."),
                                        DesignFont::footnote(), SystemColors::secondary, row));
        auto* copy = new TNPillButton(TNPillButton::Kind::secondary,
                                      m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy connection URL"), row);
        copy->setObjectName(QStringLiteral("other-apps-copy"));
        connect(copy, &QAbstractButton::clicked, this, &OtherAppsSettingsView::copyEndpoint);
        column->addWidget(copy, 0, Qt::AlignLeft);
    }
    if (m_confirmingRemoval == app.id) {
        auto* ask = new QHBoxLayout;
        ask->setSpacing(8);
        ask->addWidget(otherAppsText(QStringLiteral("Remove this app’s access?"), DesignFont::footnote(), SystemColors::secondary, row), 1);
        auto* confirm = new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Confirm remove"), row);
        confirm->setObjectName(QStringLiteral("other-apps-confirm-remove"));
        auto* keep = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Keep"), row);
        keep->setObjectName(QStringLiteral("other-apps-keep"));
        // Follows the same order as Allow: close the question, look the app up again, act, then
        // redraw. If the app vanished while the question was open, the click just closes it.
        connect(confirm, &QAbstractButton::clicked, this, [this, id] {
            m_confirmingRemoval.reset();
            if (const MCPAppConnection* target = find(id)) m_store->remove(*target);
            rebuild();
        });
        connect(keep, &QAbstractButton::clicked, this, [this] {
            m_confirmingRemoval.reset();
            rebuild();
        });
        ask->addWidget(confirm);
        ask->addWidget(keep);
        column->addLayout(ask);
    }
    return row;
}

// Redraws from the store and the members alone, so handlers change a member and then call this
// without touching widgets.
void OtherAppsSettingsView::rebuild()
{
    m_refresh->setEnabled(!m_store->loading());
    m_loading->setVisible(m_store->loading());
    m_error->setText(m_store->error().value_or(QString()));
    m_error->setVisible(m_store->error().has_value());
    m_notice->setText(m_store->notice().value_or(QString()));
    m_notice->setVisible(m_store->notice().has_value());
    // The hint waits until nothing is loading and there is no error, so an empty list caused by a
    // failed or unfinished load is not presented as "no app has connected".
    m_empty->setVisible(m_store->connections().isEmpty() && !m_store->loading() && !m_store->error());
    while (QLayoutItem* item = m_listColumn->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() leaves the old row inside m_list until control returns to the event
            // loop, so it is hidden at once to keep it from showing among the new ones. Deleting
            // it directly would destroy the button whose click handler may be running this code.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<MCPAppConnection>& apps = m_store->connections();
    for (qsizetype i = 0; i < apps.size(); ++i) {
        m_listColumn->addWidget(connectionRow(apps[i]));
        // Puts a divider after each row except the last, so three apps with different ids get two
        // dividers. The test compares ids, not positions.
        if (apps[i].id != apps.last().id) {
            auto* divider = new QFrame(m_list);
            divider->setFrameShape(QFrame::HLine);
            divider->setObjectName(QStringLiteral("other-apps-divider"));
            m_listColumn->addWidget(divider);
        }
    }
    // This section is part of the rebuilt column so that its button can change to "Copied". It
    // appears below the rows even when no app is connected, and is left out while the store has no
    // endpoint.
    if (!m_store->endpoint().isEmpty()) {
        auto* section = new QWidget(m_list);
        section->setObjectName(QStringLiteral("other-apps-connect"));
        auto* column = new QVBoxLayout(section);
        column->setContentsMargins(0, 10, 0, 0);
        column->setSpacing(8);
        column->addWidget(otherAppsText(QStringLiteral("Connect an app"), DesignFont::headline(), SystemColors::primary, section));
        column->addWidget(otherAppsText(QStringLiteral("Use this URL as a custom connector. Leave Client ID and Secret blank, then approve "
                                                       "the connection in the app."),
                                        DesignFont::footnote(), SystemColors::secondary, section));
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(otherAppsText(m_store->endpoint(), DesignFont::monospaced(10), SystemColors::primary, section, true), 1);
        auto* copy = new TNPillButton(TNPillButton::Kind::primary,
                                      m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy connection URL"), section);
        copy->setObjectName(QStringLiteral("other-apps-copy"));
        connect(copy, &QAbstractButton::clicked, this, &OtherAppsSettingsView::copyEndpoint);
        line->addWidget(copy);
        column->addLayout(line);
        m_listColumn->addWidget(section);
    }
}

} // namespace tolvane
