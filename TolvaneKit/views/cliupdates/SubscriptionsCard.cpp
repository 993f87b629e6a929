/*
 * Draws the sign-in state of each machine from a model and turns button presses into tasks on that
 * model. There is no partial update: a `rowChanged` from the model, a show and the copy button's
 * flag all lead to `rebuild`, which throws the rows away and makes new ones from the model's
 * present state. Two kinds of task are used: the refresh belongs to the card and is cancelled on
 * hide, while button work is given to the application. Widgets made in one pass must therefore not
 * be kept or reached in a later one, and their click handlers hold copies of what they need.
 */
#include "TolvaneKit/views/cliupdates/SubscriptionsCard.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/views/clisignin/CLISignInText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

DynamicColor subscriptionsSecondary()
{
    return ConsolePalette::muted;
}

/// A small text in a capsule of its own colour at 15 %.
class SubscriptionsBadge final : public QLabel {
public:
    // The margins leave room for the capsule's round ends around the text. The text colour goes
    // into the palette, where `QLabel` reads it, while the fill is resolved at each paint.
    SubscriptionsBadge(const QString& text, DynamicColor color, QWidget* parent) : QLabel(text, parent), m_color(color)
    {
        setContentsMargins(8, 2, 8, 2);
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 0.8);
        f.setWeight(QFont::DemiBold);
        setFont(f);
        Appearance::follow(this, [this] {
            QPalette p = palette();
            p.setColor(QPalette::WindowText, m_color.resolve(this));
            setPalette(p);
        });
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_color.resolve(this);
        fill.setAlphaF(0.15);
        QPainterPath path;
        // A radius of half the height makes the ends full half circles: a badge 20 high gets a
        // radius of 10.
        path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(path, fill);
        // The painter must be closed before the label paints, because a widget can have one active
        // painter at a time. The fill comes first so that the text lies on top of it.
        p.end();
        QLabel::paintEvent(event);
    }

private:
    DynamicColor m_color;
};

/// The panel's box: the secondary colour at 10 %, rounded.
class SubscriptionsPanelBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = ConsolePalette::muted.resolve(this);
        fill.setAlphaF(0.10);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, fill);
    }
};

// The title is also the accessible name, and the id becomes the object name. Callers add the
// machine's raw value to the id, which keeps the buttons of different rows apart.
QPushButton* subscriptionsButton(const QString& title, const QString& id, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(id);
    button->setAccessibleName(title);
    QFont f = button->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    button->setFont(f);
    return button;
}

} // namespace

// The model is made from `m_services`, which is declared before `m_model` and so is already
// filled. The card is the model's parent, so the model goes with the card.
SubscriptionsCard::SubscriptionsCard(Services services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)),
      m_model(new SubscriptionsCardModel(m_services.service, m_services.pollIntervalMs, m_services.clock, this))
{
    setObjectName(QStringLiteral("subscriptions-card"));
    setAccessibleName(QStringLiteral("Subscriptions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(clisignin::textLine(QStringLiteral("Subscriptions"), QStringLiteral("subscriptions-title"), ConsolePalette::text, 1.0,
                                          QFont::DemiBold, this));
    m_rows = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(10);
    column->addWidget(m_rows);
    column->addWidget(clisignin::textLine(QStringLiteral("Sign the Tolvane CLI in to your ChatGPT subscription on each machine and pick its models "
                                                         "like any other model."),
                                          QStringLiteral("subscriptions-footer"), subscriptionsSecondary(), 0.8, QFont::Normal, this));
    column->addStretch(1);
    // A change of one row redraws them all. The call after it draws the first rows, before the
    // card has been shown or refreshed.
    connect(m_model, &SubscriptionsCardModel::rowChanged, this, &SubscriptionsCard::rebuild);
    rebuild();
}

SubscriptionsCard::~SubscriptionsCard()
{
    // The task is cancelled while the card and its model are still whole; the model is deleted
    // later, by the base class's destructor.
    if (m_appear) m_appear->cancel();
}

void SubscriptionsCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Draws what the model knows at once, with the machine list read afresh, and leaves the
    // refresh to change the rows as answers come in.
    rebuild();
    if (m_appear) m_appear->cancel();
    QPointer<SubscriptionsCardModel> model = m_model;
    // Copied so that the task does not have to read the card, which may have gone while it waited.
    const std::optional<MachineID> start = m_services.startOnAppear;
    m_appear = OwnedTask::start(this, QStringLiteral("subscriptions refresh"), [model, start](CancellationToken token) -> QCoro::Task<void> {
        if (!model) co_return;
        auto refreshing = model->refreshAll(token);
        co_await std::move(refreshing);
        // The card may have been hidden while the refresh ran. Without this check a sign-in could
        // still be started for a card nobody sees.
        token.throwIfCancelled();
        // The model is tested again, since it can be deleted during the wait. Without a machine to
        // start on, the refresh was all there was to do.
        if (!model || !start) co_return;
        auto starting = model->startLogin(*start, token);
        co_await std::move(starting);
    });
}

void SubscriptionsCard::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_appear) m_appear->cancel();
    m_appear.reset();
    // Cancelling ends the refresh task, but the model's polls for open sign-ins are stopped
    // separately, here.
    m_model->stop();
}

// Common path of the buttons. The application owns the task, so hiding the card, which cancels
// `m_appear`, does not cancel a sign-out or a cancel already on its way. `what` names the task and
// `work` picks the model's method.
void SubscriptionsCard::run(const QString& what, std::function<QCoro::Task<void>(SubscriptionsCardModel*, CancellationToken)> work)
{
    QPointer<SubscriptionsCardModel> model = m_model;
    OwnedTask::start(QCoreApplication::instance(), what, [model, work](CancellationToken token) -> QCoro::Task<void> {
        // If the model went before the task got to run, there is nothing left to act on.
        if (!model) co_return;
        auto running = work(model, token);
        co_await std::move(running);
    });
}

void SubscriptionsCard::copy(const QString& code)
{
    if (m_services.clipboard) {
        m_services.clipboard->setText(QString());
        m_services.clipboard->setText(code);
    }
    // One flag serves the whole card: while it is set, the copy button of any waiting panel reads
    // "Copied ✓". The flag is set even without a clipboard service.
    m_copied = true;
    rebuild();
    QPointer<SubscriptionsCard> self(this);
    // The clock that was handed in is preferred, so the 2 seconds follow the same clock as the
    // model; the system's clock is the fallback.
    Clock* clock = m_services.clock ? m_services.clock : Clock::system();
    OwnedTask::start(this, QStringLiteral("subscriptions copied"), [self, clock](CancellationToken token) -> QCoro::Task<void> {
        // A cancelled sleep falls through to the reset below instead of leaving the task, so the
        // button does not stay on "Copied ✓" if the card lives on.
        try {
            auto sleeping = clock->sleepFor(copiedMs, token);
            co_await std::move(sleeping);
        } catch (const CancelledError&) {
        }
        if (!self) co_return;
        self->m_copied = false;
        self->rebuild();
    });
}

void SubscriptionsCard::rebuild()
{
    // `takeAt(0)` moves the following items up, so the loop ends when the layout is empty.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once because `deleteLater` keeps the widget until control is back in the
            // event loop, and the old row would show among the new ones until then.
            w->hide();
            // Not deleted directly: `rebuild` can be reached from a click on a button inside this
            // very row, as in `copy`, and that button is still handling its signal.
            w->deleteLater();
        }
        // `takeAt` hands over the layout item, which is separate from the widget it holds and has
        // to be deleted on its own.
        delete item;
    }
    for (const MachineID& machine : SubscriptionsCardModel::machines()) m_rowsLayout->addWidget(machineRow(machine, m_rows));
}

QWidget* SubscriptionsCard::machineRow(const MachineID& machine, QWidget* parent)
{
    // A copy of the state, good for this one drawing. A later change arrives as a new row, not as
    // an edit of this one.
    const SubscriptionsCardModel::Row row = m_model->row(machine);
    const QString raw = machine.rawValue;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("subscriptions-row-") + raw);
    box->setAccessibleName(machine.shortName());
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    QLabel* name = clisignin::textLine(machine.shortName(), QStringLiteral("subscriptions-name-") + raw, ConsolePalette::text, 0.95, QFont::DemiBold, box);
    names->addWidget(name);
    names->addWidget(clisignin::textLine(QStringLiteral("ChatGPT (OpenAI)"), QStringLiteral("subscriptions-provider-") + raw, subscriptionsSecondary(),
                                         0.8, QFont::Normal, box));
    line->addLayout(names, 1);
    // `signedIn` has three states: empty means no answer yet and reads "Checking…", false reads
    // "Not signed in" and true "Signed in". The badge is green for true alone.
    const QString badgeText = !row.signedIn ? QStringLiteral("Checking\u2026") : (*row.signedIn ? QStringLiteral("Signed in") : QStringLiteral("Not signed in"));
    auto* badge = new SubscriptionsBadge(badgeText, row.signedIn.value_or(false) ? clisignin::kSignedInGreen : subscriptionsSecondary(), box);
    badge->setObjectName(QStringLiteral("subscriptions-status-") + raw);
    badge->setAccessibleName(badgeText);
    line->addWidget(badge, 0, Qt::AlignVCenter);
    const bool signedIn = row.signedIn.value_or(false);
    QPushButton* action = subscriptionsButton(signedIn ? QStringLiteral("Sign out") : QStringLiteral("Sign in"), QStringLiteral("subscriptions-action-") + raw, box);
    // Off while the state is unknown or the row is busy, and also while a panel is open for a
    // machine that is not signed in. After an expired code, for example, "Sign in" stays off and
    // the panel's own "Try again" is the way on. With `signedIn` true an open panel does not block
    // "Sign out".
    action->setEnabled(row.signedIn.has_value() && !row.busy && !(row.panel && !signedIn));
    // Label and action both come from the same `signedIn`, captured by value, so a press does what
    // the button says even if the model has moved on since.
    connect(action, &QPushButton::clicked, this, [this, machine, signedIn] {
        if (signedIn) run(QStringLiteral("subscription sign-out"), [machine](SubscriptionsCardModel* m, CancellationToken t) { return m->logout(machine, t); });
        else run(QStringLiteral("subscription sign-in"), [machine](SubscriptionsCardModel* m, CancellationToken t) { return m->startLogin(machine, t); });
    });
    line->addWidget(action, 0, Qt::AlignVCenter);
    column->addLayout(line);
    // The row's error does not depend on the panel: both can show, the error above.
    if (row.error) {
        QLabel* error = clisignin::textLine(*row.error, QStringLiteral("subscriptions-error-") + raw, ConsolePalette::danger, 0.8, QFont::Normal, box);
        column->addWidget(error);
    }
    if (row.panel) column->addWidget(panelView(machine, *row.panel, box));
    return box;
}

// Builds the box for one stage of a sign-in. The two helpers come first because several stages
// share their buttons; the switch then adds what belongs to the stage.
QWidget* SubscriptionsCard::panelView(const MachineID& machine, const SubscriptionsCardModel::Panel& panel, QWidget* parent)
{
    const QString raw = machine.rawValue;
    auto* box = new SubscriptionsPanelBox(parent);
    box->setObjectName(QStringLiteral("subscriptions-panel-") + raw);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    // Takes the layout as a parameter because "Cancel" stands beside "Try again" in the failed and
    // expired stages, but on its own line while waiting.
    const auto addCancel = [this, machine, raw](QBoxLayout* into, QWidget* owner) {
        QPushButton* cancel = subscriptionsButton(QStringLiteral("Cancel"), QStringLiteral("subscriptions-cancel-") + raw, owner);
        connect(cancel, &QPushButton::clicked, this, [this, machine] {
            run(QStringLiteral("subscription sign-in cancel"), [machine](SubscriptionsCardModel* m, CancellationToken t) { return m->cancelLogin(machine, t); });
        });
        into->addWidget(cancel, 0, Qt::AlignLeft);
    };
    // Holds `addCancel` by reference, which is sound because this helper is called only before
    // `panelView` returns. The click handlers outlive the call and so capture `this` and the
    // machine by value.
    const auto addRetryRow = [this, machine, raw, box, column, &addCancel](const QString& message) {
        column->addWidget(clisignin::textLine(message, QStringLiteral("subscriptions-panel-message-") + raw, ConsolePalette::danger, 0.85, QFont::Normal, box));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        QPushButton* again = subscriptionsButton(QStringLiteral("Try again"), QStringLiteral("subscriptions-try-again-") + raw, box);
        connect(again, &QPushButton::clicked, this, [this, machine] {
            run(QStringLiteral("subscription sign-in"), [machine](SubscriptionsCardModel* m, CancellationToken t) { return m->startLogin(machine, t); });
        });
        buttons->addWidget(again);
        addCancel(buttons, box);
        buttons->addStretch(1);
        column->addLayout(buttons);
    };
    using Kind = SubscriptionsCardModel::Panel::Kind;
    // There is no default branch: a kind added to the model without a case here would show as an
    // empty box.
    switch (panel.kind) {
    // No code exists yet, and this stage offers no "Cancel".
    case Kind::starting: {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new ActivitySpinner(box, 12));
        line->addWidget(clisignin::textLine(QStringLiteral("Getting a code\u2026"), QStringLiteral("subscriptions-getting-code-") + raw, subscriptionsSecondary(),
                                            0.85, QFont::Normal, box), 1);
        column->addLayout(line);
        break;
    }
    case Kind::waiting: {
        auto* code = new QLabel(panel.code, box);
        code->setObjectName(QStringLiteral("subscriptions-code-") + raw);
        code->setAccessibleName(QStringLiteral("Verification code"));
        code->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(30);
        mono.setBold(true);
        code->setFont(mono);
        column->addWidget(code);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        QPushButton* copyButton = subscriptionsButton(m_copied ? QStringLiteral("Copied \u2713") : QStringLiteral("Copy code"),
                                                      QStringLiteral("subscriptions-copy-") + raw, box);
        // A copy, since `panel` refers to the row made for this one drawing and is gone by the
        // time of a click.
        const QString text = panel.code;
        connect(copyButton, &QPushButton::clicked, this, [this, text] { copy(text); });
        buttons->addWidget(copyButton);
        // The button appears only once there is an address. The code can be copied either way.
        if (panel.url) {
            QPushButton* open = subscriptionsButton(QStringLiteral("Open sign-in page"), QStringLiteral("subscriptions-open-") + raw, box);
            const QUrl url = *panel.url;
            URLOpener* opener = m_services.opener;
            connect(open, &QPushButton::clicked, this, [opener, url] {
                // Only https addresses are opened. `QUrl` keeps the scheme in lower case, so
                // "HTTPS" in the address passes too. Any other scheme, or no opener, makes the
                // press do nothing.
                if (opener && url.scheme() == QLatin1String("https")) opener->open(url);
            });
            buttons->addWidget(open);
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
        auto* waiting = new QHBoxLayout;
        waiting->setSpacing(8);
        waiting->addWidget(new ActivitySpinner(box, 10));
        waiting->addWidget(clisignin::textLine(QStringLiteral("Waiting for you to approve..."), QStringLiteral("subscriptions-waiting-") + raw,
                                               subscriptionsSecondary(), 0.8, QFont::Normal, box), 1);
        column->addLayout(waiting);
        addCancel(column, box);
        break;
    }
    // A failure brings its own message from the model, while an expired code has a fixed text; the
    // buttons are the same.
    case Kind::failed: addRetryRow(panel.message); break;
    case Kind::expired: addRetryRow(QStringLiteral("The code expired. Try again.")); break;
    // Nothing to press here: the row's own button above already offers "Sign out" once the model
    // says the machine is signed in.
    case Kind::signedIn:
        column->addWidget(clisignin::textLine(QStringLiteral("\u2714 Signed in"), QStringLiteral("subscriptions-signed-in-") + raw, clisignin::kSignedInGreen,
                                              0.85, QFont::DemiBold, box));
        break;
    }
    return box;
}

} // namespace tolvane
