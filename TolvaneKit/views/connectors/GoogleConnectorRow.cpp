/*
 * Builds one Google row of the connectors list from a connector and a snapshot of the store's
 * state. The constructor reads the state with `stateOf`, lets `trailing` turn it into one case,
 * and builds the control for that case, so neither changes during the row's life: a new state
 * needs a new row, and `builtFor` tells which state this one shows. The exception is the Connect
 * pill, which `syncAction` keeps in step with the connections store's `changed` signal. Clicks on
 * the icon and text fall through to one button that emits `selected`; clicks on the pill go
 * straight to the store.
 */
#include "TolvaneKit/views/connectors/GoogleConnectorRow.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"
#include "TolvaneKit/stores/connectors/ConnectorsStore.h"
#include "TolvaneKit/views/connections/ConnectionsViewParts.h"
#include "TolvaneKit/views/connectors/ConnectorRowLook.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSizePolicy>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// The tile of one row, painted.
class GoogleRowTile final : public QWidget {
public:
    // Lets mouse events through, so a click on the icon lands on the button beneath it. It paints
    // from its own copy of the item.
    GoogleRowTile(ConnectorItem item, QWidget* parent)
        : QWidget(parent)
        , m_item(std::move(item))
    {
        setFixedSize(ConnectorRowLook::kTile, ConnectorRowLook::kTile);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        ConnectorRowLook::paintTile(painter, QRectF(rect()), m_item, 17, 8, this);
    }

private:
    ConnectorItem m_item;
};

/// A pill holding a short text ("3 tools", "Unavailable").
class GoogleRowPill final : public QWidget {
public:
    // The text's size is rounded to whole pixels and one is added each way, which `paintEvent`
    // leaves free at the right and bottom. A text measuring 41.4 × 17.6 gives a widget of 42 × 19
    // and a painted pill of 41 × 18. The size is fixed here, so the text must not change later.
    GoogleRowPill(QString text, QWidget* parent)
        : QWidget(parent)
        , m_text(std::move(text))
    {
        setFixedSize(ConnectorRowLook::pillSize(m_text).toSize() + QSize(1, 1));
        setAccessibleName(m_text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        ConnectorRowLook::paintPill(painter, QRectF(rect()).adjusted(0, 0, -1, -1), m_text, this);
    }

private:
    QString m_text;
};

/// The row's clickable area; its children take no clicks.
class GoogleRowOpenButton final : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // Paints nothing, as the tile and labels laid out inside the button are its whole look. The
    // override is still required: `QAbstractButton` leaves `paintEvent` pure virtual.
    void paintEvent(QPaintEvent*) override {}
};

// Makes one text line that lets clicks through to the button it lies on. The colour is resolved
// against the parent at this moment and written into the style as plain numbers.
QLabel* googleRowLine(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent)
{
    QLabel* label = ConnectionsViewParts::text(text, font, color, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The list's style sheet reaches the row's labels: their colour is set the same way.
    const QColor c = color.resolve(parent);
    label->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
    return label;
}

} // namespace

// The order of the tests is the rule. A connected row looks only at the catalogue, so a failed
// status load does not replace its tool count; an unconnected row looks only at the status and the
// client.
GoogleConnectorRow::Trailing GoogleConnectorRow::trailing(const ConnectorItem& item, const State& state)
{
    if (item.connected) {
        // Failure is tested before loaded: if a catalogue is there but its last load failed, the
        // row offers Retry and not a count.
        if (state.catalogFailed) return Trailing::catalogRetry;
        if (state.catalogLoaded) return Trailing::toolCount;
        // Neither failed nor loaded yet: no count is shown rather than a misleading one.
        return Trailing::none;
    }
    // Comes before Connect, so a service that could be connected still shows Retry while the
    // status is in error.
    if (state.statusFailed) return Trailing::statusRetry;
    // Both are needed. Without a configured client, a connectable service falls through to the
    // test of its status kind below, and shows no control if that is neither blocked nor
    // unavailable.
    if (item.canConnectDirectly && state.clientConfigured) return Trailing::connect;
    if (item.statusKind == ConnectorServiceStatus::State::blocked || item.statusKind == ConnectorServiceStatus::State::unavailable)
        return Trailing::unavailable;
    return Trailing::none;
}

// Condenses the store into the four flags `trailing` needs. Comparing a fresh result with
// `builtFor` shows whether a row is out of date.
GoogleConnectorRow::State GoogleConnectorRow::stateOf(const ConnectorsStore& store)
{
    const ConnectionsStore& connections = store.connectionsStore();
    State s;
    s.catalogFailed = store.googleToolsError().has_value();
    s.catalogLoaded = store.googleToolsLoaded();
    s.statusFailed = connections.statusLoadFailed() || connections.error().has_value();
    // Until `google()` holds a value the client counts as not configured, so Connect is not
    // offered on a guess.
    s.clientConfigured = connections.google() && connections.google()->clientConfigured;
    return s;
}

// With a null store the row still shows its texts and can be opened, but gets no trailing control.
GoogleConnectorRow::GoogleConnectorRow(ConnectorItem connector, ConnectorsStore* store, QWidget* parent)
    : QWidget(parent)
    , m_connector(std::move(connector))
    , m_store(store)
{
    setObjectName(QStringLiteral("google-connector-") + m_connector.id);
    setMinimumHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 2, 16, 2);
    row->setSpacing(10);

    auto* open = new GoogleRowOpenButton(this);
    open->setObjectName(QStringLiteral("connector-row-") + m_connector.id);
    open->setAccessibleName(m_connector.title);
    open->setCursor(Qt::PointingHandCursor);
    m_open = open;
    // The layout inside the button gives it its size, as `QAbstractButton` has no size hint of its
    // own.
    auto* label = new QHBoxLayout(open);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(12);
    label->addWidget(new GoogleRowTile(m_connector, open), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = googleRowLine(m_connector.title, DesignFont::system(12, QFont::DemiBold), ConsolePalette::text, open);
    title->setWordWrap(false);
    title->setObjectName(QStringLiteral("connector-title"));
    // A long name is cut by the row rather than widening it.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    // Both are needed: a connected service without an account address shows its subtitle instead.
    if (m_connector.connected && m_connector.accountEmail) {
        QLabel* status = googleRowLine(QStringLiteral("Connected"), DesignFont::system(11), SystemColors::green, open);
        status->setWordWrap(false);
        texts->addWidget(status);
        QLabel* email = googleRowLine(QString(), DesignFont::caption2(), ConsolePalette::muted, open);
        email->setWordWrap(false);
        email->setObjectName(QStringLiteral("connector-account"));
        // The label is made empty and filled here because the cut is measured with its own font.
        // Cutting the middle at 260 pixels keeps the start of the address and the end of its
        // domain.
        email->setText(email->fontMetrics().elidedText(*m_connector.accountEmail, Qt::ElideMiddle, 260));
        email->setToolTip(*m_connector.accountEmail);
        texts->addWidget(email);
    } else {
        QLabel* subtitle = googleRowLine(m_connector.subtitle, DesignFont::system(11), ConsolePalette::muted, open);
        subtitle->setObjectName(QStringLiteral("connector-subtitle"));
        texts->addWidget(subtitle);
    }
    label->addLayout(texts, 1);
    label->addSpacing(4);
    row->addWidget(open, 1);
    connect(open, &QAbstractButton::clicked, this, &GoogleConnectorRow::selected);

    if (store) m_state = stateOf(*store);
    m_trailing = store ? trailing(m_connector, m_state) : Trailing::none;
    switch (m_trailing) {
    case Trailing::none:
        break;
    case Trailing::toolCount:
    case Trailing::unavailable: {
        m_pillText = m_trailing == Trailing::toolCount ? ConnectorRowLook::toolCountText(m_connector.toolCount)
                                                       : QStringLiteral("Unavailable");
        auto* pill = new GoogleRowPill(m_pillText, this);
        if (m_trailing == Trailing::unavailable) pill->setObjectName(QStringLiteral("connector-unavailable-") + m_connector.id);
        else pill->setObjectName(QStringLiteral("connector-tools-") + m_connector.id);
        row->addWidget(pill, 0, Qt::AlignVCenter);
        break;
    }
    case Trailing::catalogRetry:
    case Trailing::statusRetry: {
        // Copied into the click handler, which must know which of the two loads to repeat.
        const bool status = m_trailing == Trailing::statusRetry;
        m_action = ConnectionsViewParts::pill(TNPillButton::Kind::secondary, QStringLiteral("Retry"), QStringLiteral("arrow.clockwise"),
                                              (status ? QStringLiteral("connector-retry-") : QStringLiteral("connector-catalog-retry-"))
                                                  + m_connector.id,
                                              this);
        // The handler holds a guarded pointer, so a click after the store is gone does nothing.
        QPointer<ConnectorsStore> target = m_store;
        connect(m_action, &QAbstractButton::clicked, this, [target, status] {
            if (!target) return;
            if (status) target->refresh();
            else target->refreshGoogleToolsCatalog();
        });
        row->addWidget(m_action, 0, Qt::AlignVCenter);
        break;
    }
    case Trailing::connect: {
        m_action = ConnectionsViewParts::pill(TNPillButton::Kind::primary, QStringLiteral("Connect"), QString(),
                                              QStringLiteral("connector-connect-") + m_connector.id, this);
        m_action->setCompact(true);
        QPointer<ConnectorsStore> target = m_store;
        const std::optional<QString> key = m_connector.serviceKey;
        connect(m_action, &QAbstractButton::clicked, this, [target, key] {
            // Asked again at the click, since the pill's disabled look depends on a `changed`
            // signal having arrived.
            if (target && !target->connectionsStore().connecting()) target->connectGoogle(key);
        });
        if (m_store) connect(&m_store->connectionsStore(), &ConnectionsStore::changed, this, &GoogleConnectorRow::syncAction);
        // A connect may already be running when the row is built, and no signal would announce it.
        syncAction();
        row->addWidget(m_action, 0, Qt::AlignVCenter);
        break;
    }
    }
    // Added in each case, also without a trailing control, so the chevrons of all rows stand at
    // the same right margin.
    row->addWidget(new SymbolView(QStringLiteral("chevron.right"), ConnectorRowLook::kChevron, ConsolePalette::muted, this), 0,
                   Qt::AlignVCenter);
}

// Sets the pill's text and state from the store's one `connecting()` flag, not from this service:
// while Drive is connecting, an unconnected Gmail row with a Connect pill also reads "Connecting…"
// and is disabled.
void GoogleConnectorRow::syncAction()
{
    // `m_action` is also used for the Retry pills, which must not be renamed to "Connect".
    if (!m_action || m_trailing != Trailing::connect || !m_store) return;
    const bool busy = m_store->connectionsStore().connecting();
    m_action->setEnabled(!busy);
    m_action->setText(busy ? QStringLiteral("Connecting…") : QStringLiteral("Connect"));
}

} // namespace tolvane
