/*
 * Turns a choice among three radio-style blocks into one change for the server, and keeps the
 * controls in step with what the server last answered. m_state holds the last loaded answer, while
 * m_mode, m_cli, m_model and m_connectID hold the user's edits. An edit method changes those
 * members and then calls rebuild(), which replaces the content under the blocks, or updateView(),
 * which adjusts labels and the Save button. change() derives the pending change from the members,
 * both to enable Save and to tell save() what to send. The load is started with the sheet as its
 * owner and the save with the application, so both check a QPointer after waiting before they
 * touch the sheet. The sheet closes nothing itself: it emits closeRequested() and leaves the rest
 * to its host.
 */
#include "TolvaneKit/views/rudez/SessionRudezSheet.h"

#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/ChoiceSurface.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RailSheetContainer.h"
#include "TolvaneKit/components/SheetHeader.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/organizer/OrganizedSession.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/networking/rudez/SessionRudezAPI.h"
#include "TolvaneKit/stores/rudez/SessionRudezCache.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// One connect choice as a list item (the list wants an `id` member).
struct RudezConnectItem {
    // Filled from choice.id(), so it can be compared directly with m_connectID.
    QString id;
    SessionRudezSessionChoice choice;
    bool operator==(const RudezConnectItem&) const = default;
};

/// A choice block: the radio row (a button) and its extra content, on a choice surface.
class RudezChoiceBlock final : public QWidget {
public:
    RudezChoiceBlock(const QString& title, const QString& detail, QWidget* parent) : QWidget(parent)
    {
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(10, 10, 10, 10);
        v->setSpacing(8);
        // The button class is defined further down. A constructor body may still use it, because
        // member function bodies are compiled as if they stood after the whole class.
        button = new RudezChoiceButton(title, detail, this);
        v->addWidget(button);
        // Stays empty until rebuild() adds the extra content of a selected mode. The outer layout
        // takes ownership of it.
        extraHost = new QVBoxLayout;
        extraHost->setContentsMargins(0, 0, 0, 0);
        v->addLayout(extraHost);
    }

    // Paints a radio row by hand, from its own `selected` flag instead of the checked state of
    // QAbstractButton. A click therefore changes nothing here: the dot moves when setMode() runs
    // rebuild(), which calls setSelected() on the block.
    class RudezChoiceButton final : public QAbstractButton {
    public:
        RudezChoiceButton(QString title, QString detail, QWidget* parent)
            : QAbstractButton(parent), m_title(std::move(title)), m_detail(std::move(detail))
        {
            setCursor(Qt::PointingHandCursor);
            // Reads the member, because the parameter was already moved from in the initialiser
            // list.
            setAccessibleName(m_title);
            // The fixed vertical policy keeps the row at the 36 pixels of sizeHint(), while the
            // width follows the sheet.
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        }
        bool selected = false;
        QSize sizeHint() const override { return {260, 36}; }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QColor ink = SystemColors::primary.resolve(this);
            // Centres an 18-pixel icon vertically: in a row 36 high it starts at y = 9. The text
            // starts at x = 28, which leaves a gap of 10 beside the icon.
            SymbolIcon::paint(p, QRectF(0, (height() - 18) / 2.0, 18, 18),
                              selected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                              selected ? ConsolePalette::accent.resolve(this) : ink);
            p.setPen(ink);
            p.setFont(DesignFont::system(13, QFont::DemiBold));
            const QRectF text(28, 0, width() - 28, height());
            // The title sits at the bottom of the upper half and the detail at the top of the
            // lower half, so the two lines meet around the middle. With a height of 36 the title
            // gets y 1 to 18 and the detail y 19 to 36.
            p.drawText(text.adjusted(0, 1, 0, -height() / 2.0), Qt::AlignLeft | Qt::AlignBottom, m_title);
            p.setPen(SystemColors::secondary.resolve(this));
            p.setFont(DesignFont::system(11));
            // The detail is cut with an ellipsis to the width left beside the icon, which is 232
            // pixels in a row 260 wide. The metrics come from the painter's font, so the font has
            // to be set first.
            p.drawText(text.adjusted(0, height() / 2.0 + 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                       QFontMetrics(p.font()).elidedText(m_detail, Qt::ElideRight, int(text.width())));
        }

    private:
        QString m_title;
        QString m_detail;
    };

    // The surface and the button each keep their own copy of the flag. Both must change together,
    // or the frame and the radio dot would show different states.
    void setSelected(bool on)
    {
        surface.selected = on;
        button->selected = on;
        button->update();
        update();
    }

    RudezChoiceButton* button = nullptr;
    QVBoxLayout* extraHost = nullptr;
    ChoiceSurface surface{false, 9};

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the edges on pixel centres, where a one-pixel line stays sharp
        // with antialiasing on.
        surface.paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Appearance::of(this));
    }
};

// Relies on the order of the enum: unlinked is 0, create 1 and connect 2. The result indexes
// m_blocks, m_extras and the detail texts in the constructor, so a new or moved mode needs all
// three adjusted.
int rudezModeIndex(SessionRudezSheet::Mode mode) { return int(mode); }

} // namespace

// Both functions hold their own copies of the API object and the identity, so a Service can be
// copied freely. refresh() and save() each take such a copy for their task.
SessionRudezSheet::Service SessionRudezSheet::Service::live(APIClient client, URLSession* session, SessionTagIdentity identity)
{
    const SessionRudezAPI api(std::move(client), session);
    Service service;
    // The captures live in the std::function and not in the coroutine frame. Whoever calls it must
    // keep the Service alive until the returned task has ended.
    service.load = [api, identity]() -> QCoro::Task<SessionRudezState> {
        QCoro::Task<SessionRudezState> read = api.state(identity);
        co_return co_await std::move(read);
    };
    // The change is taken by value, so it lives in the coroutine frame and does not depend on the
    // caller's object after the first suspension.
    service.apply = [api, identity](SessionRudezChange change) -> QCoro::Task<SessionRudezState> {
        QCoro::Task<SessionRudezState> write = api.apply(std::move(change), identity);
        co_return co_await std::move(write);
    };
    return service;
}

// Reads what it needs from `row` during the call and keeps no reference to it. No start mode is
// passed, so the first successful load picks one unless the user has clicked a mode by then.
SessionRudezSheet* SessionRudezSheet::forRow(const OrganizedSession& row, APIClient client, URLSession* session,
                                             SessionRudezCache* cache, QWidget* parent)
{
    SessionTagIdentity identity;
    identity.machine = row.session.machine.rawValue;
    identity.cli = row.session.cli.rawValue;
    identity.id = row.session.sessionID;
    return new SessionRudezSheet(row.session.displayTitle(), identity, Service::live(std::move(client), session, identity),
                                 cache, std::nullopt, parent);
}

QString SessionRudezSheet::modeTitle(Mode mode)
{
    // There is no default case, so a compiler that checks switches can point out a mode added to
    // the enum without a title. The empty return below is reached only by a value outside the
    // enum.
    switch (mode) {
    case Mode::unlinked: return QStringLiteral("None");
    case Mode::create: return QStringLiteral("New RUDEZ");
    case Mode::connect: return QStringLiteral("Connect an existing session");
    }
    return {};
}

// Built from the visible title, spaces included, for example "session-rudez-mode-New RUDEZ".
// Rewording a title therefore also renames the object that tests or hosts may look up.
QString SessionRudezSheet::modeIdentifier(Mode mode) { return QStringLiteral("session-rudez-mode-") + modeTitle(mode); }

// Joins the three parts with bars, so machine "a", cli "b" and id "c" give "a|b|c". save()
// compares this with the id() of a connect choice and refresh() stores it in m_connectID, so the
// format must stay equal to that id.
std::optional<QString> SessionRudezSheet::currentLink(const SessionRudezState& state)
{
    if (!state.rudez || !state.rudez->hasLink()) return std::nullopt;
    const SessionRudezSummary& r = *state.rudez;
    // A link with one part absent cannot be matched against a choice, so it counts as no link id.
    if (!r.machine || !r.cli || !r.id) return std::nullopt;
    return *r.machine + QLatin1Char('|') + *r.cli + QLatin1Char('|') + *r.id;
}

std::optional<QString> SessionRudezSheet::currentLinkText(const SessionRudezState& state)
{
    if (!state.rudez || !state.rudez->hasLink()) return std::nullopt;
    const SessionRudezSummary& r = *state.rudez;
    // Falls back to the id when the title is absent or empty. Without a title or caption, the id
    // "s1" gives "Now: s1. Linking another one never stops this one."
    const QString name = r.title && !r.title->isEmpty() ? *r.title : r.id.value_or(QString());
    QString text = QStringLiteral("Now: ") + name;
    if (const std::optional<QString> caption = r.caption()) text += QStringLiteral(" (") + *caption + QLatin1Char(')');
    return text + QStringLiteral(". Linking another one never stops this one.");
}

// Builds the permanent widgets and starts no request; the first showEvent() does that. A given
// startMode survives the load, while none lets the load decide.
SessionRudezSheet::SessionRudezSheet(QString title, SessionTagIdentity identity, Service service, SessionRudezCache* cache,
                                     std::optional<Mode> startMode, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_identity(std::move(identity)), m_service(std::move(service)),
      m_cache(cache), m_mode(startMode)
{
    m_state.ok = true;
    auto* header = new SheetHeader(QStringLiteral("RUDEZ for ") + m_title, std::nullopt, std::nullopt,
                                   QStringLiteral("Close RUDEZ"), QStringLiteral("session-rudez-close"),
                                   [this] { Q_EMIT closeRequested(); });
    m_content = new QWidget;
    auto* v = new QVBoxLayout(m_content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    QLabel* intro = wrappedLabel(QStringLiteral("A RUDEZ is a session that fixes the errors this app reports. Helpers never get one."),
                               DesignFont::callout(), &SystemColors::secondary, m_content);
    intro->setObjectName(QStringLiteral("session-rudez-intro"));
    v->addWidget(intro);
    // Ordered by the numeric value of Mode, because the loop below reads it through
    // rudezModeIndex().
    const QString details[3] = {QStringLiteral("No RUDEZ is attached to this session."),
                                QStringLiteral("Start a new session that fixes errors for this one."),
                                QStringLiteral("Use a Main session that is already open.")};
    for (Mode mode : {Mode::unlinked, Mode::create, Mode::connect}) {
        auto* block = new RudezChoiceBlock(modeTitle(mode), details[rudezModeIndex(mode)], m_content);
        block->button->setObjectName(modeIdentifier(mode));
        // Called directly, unlike the picker callbacks in rebuild(). The blocks and their buttons
        // live as long as the content, and a rebuild replaces only what hangs below them.
        connect(block->button, &QAbstractButton::clicked, this, [this, mode] { setMode(mode); });
        // rebuild() casts these pointers back with static_cast, so nothing but a RudezChoiceBlock
        // may be stored here.
        m_blocks[rudezModeIndex(mode)] = block;
        v->addWidget(block);
    }
    m_current = wrappedLabel(QString(), DesignFont::callout(), &SystemColors::secondary, m_content);
    m_current->setObjectName(QStringLiteral("session-rudez-current"));
    v->addWidget(m_current);
    m_statusLabel = wrappedLabel(QString(), DesignFont::callout(), &ConsolePalette::danger, m_content);
    m_statusLabel->setObjectName(QStringLiteral("session-rudez-status"));
    v->addWidget(m_statusLabel);
    v->addStretch(1);

    auto* footer = new QWidget;
    auto* h = new QHBoxLayout(footer);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    // This stretch and the one after Save keep the two buttons centred in the footer.
    h->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), footer);
    m_cancel->setObjectName(QStringLiteral("session-rudez-cancel"));
    h->addWidget(m_cancel);
    m_save = new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Save"), footer);
    m_save->setObjectName(QStringLiteral("session-rudez-save"));
    h->addWidget(m_save);
    h->addStretch(1);
    // Cancel only asks the host to close. It does not stop a save that is already running.
    connect(m_cancel, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });

    auto* sheet = new RailSheetContainer(header, QStringLiteral("session-rudez-scroll"), QStringLiteral("session-rudez-sheet"),
                                         m_content, footer, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    setMinimumSize(420, 420);
    // Has to come last: rebuild() and updateView() use the blocks, both labels and the Save button
    // without null checks.
    rebuild();
}

// Gives an empty list both for a CLI without models and for an id that is not in m_state.clis.
// change() and rebuild() read an empty list as a CLI that needs no model choice.
QList<SessionRudezModel> SessionRudezSheet::models() const
{
    for (const SessionRudezCLI& c : m_state.clis)
        if (c.id == m_cli) return c.models;
    return {};
}

// Checks the edits against the loaded state each time instead of storing a result. updateView()
// enables Save from it, so returning none for an incomplete choice is what keeps the button
// disabled.
std::optional<SessionRudezChange> SessionRudezSheet::change() const
{
    if (!m_mode) return std::nullopt;
    switch (*m_mode) {
    case Mode::unlinked: return SessionRudezChange::none();
    case Mode::create: {
        const bool noModels = models().isEmpty();
        // A model is required only when the CLI offers some. A CLI without models gives
        // create(cli, ""), while one with models and an empty m_model gives none.
        if (m_cli.isEmpty() || (!noModels && m_model.isEmpty())) return std::nullopt;
        return SessionRudezChange::create(m_cli, noModels ? QString() : m_model);
    }
    case Mode::connect:
        if (!m_connectID) return std::nullopt;
        // The id is looked up in the current choices, since the change needs the whole choice. An
        // id that is no longer offered, for example after a reload, gives none.
        for (const SessionRudezSessionChoice& c : SessionRudezDefaults::connectChoices(m_state))
            if (c.id() == *m_connectID) return SessionRudezChange::connect(c);
        return std::nullopt;
    }
    return std::nullopt;
}

// Leaves the CLI, model and connect id alone, so going to another mode and back shows the earlier
// picks again.
void SessionRudezSheet::setMode(Mode mode)
{
    m_mode = mode;
    rebuild();
}

// Needs a full rebuild, because the model picker or its note depends on the CLI. An id that is not
// in the list, such as the empty string of a cleared picker, leaves the model empty.
void SessionRudezSheet::chooseCLI(const QString& cli)
{
    m_cli = cli;
    std::optional<SessionRudezCLI> entry;
    for (const SessionRudezCLI& c : m_state.clis)
        if (c.id == cli) {
            entry = c;
            break;
        }
    m_model = entry ? SessionRudezDefaults::model(entry) : QString();
    rebuild();
}

// The model picker reads m_model through its getter and no other widget depends on it, so
// refreshing the labels and Save is enough.
void SessionRudezSheet::chooseModel(const QString& model)
{
    m_model = model;
    updateView();
}

// Updates the existing list in place; a rebuild would replace it, along with any text typed in its
// filter. When no list is shown the cast gives null and only the id is stored.
void SessionRudezSheet::pickConnect(const QString& linkID)
{
    // Set before the rows are refreshed, because the row callback reads this member to place the
    // checkmark.
    m_connectID = linkID;
    if (auto* list = dynamic_cast<FilterableListContainer<RudezConnectItem>*>(m_connectList)) {
        list->setSelectedID(linkID);
        list->refreshRows();
    }
    updateView();
}

// An answer without a link is stored as none, which replaces an older link in the cache. The cache
// is held by a QPointer, so one that was destroyed in the meantime is skipped.
void SessionRudezSheet::record(const SessionRudezState& answer)
{
    if (!m_cache) return;
    if (answer.rudez && answer.rudez->hasLink())
        m_cache->set(answer.rudez, m_identity);
    else
        m_cache->set(std::nullopt, m_identity);
}

void SessionRudezSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hiding and showing the sheet again must not load again, because a load resets the CLI and
    // model the user has picked.
    if (m_shownOnce) return;
    m_shownOnce = true;
    refresh();
}

// Runs the load as a task started with the sheet as its owner. A failure leaves m_state and the
// edits as they were and only sets the status text.
void SessionRudezSheet::refresh()
{
    QPointer<SessionRudezSheet> self(this);
    const Service service = m_service;
    OwnedTask::start(this, QStringLiteral("RUDEZ load"), [self, service](CancellationToken token) -> QCoro::Task<void> {
        std::optional<SessionRudezState> answer;
        QString failure;
        try {
            QCoro::Task<SessionRudezState> load = service.load();
            answer = co_await std::move(load);
        } catch (...) {
            // The error is turned into text here and shown only after the cancellation check
            // below.
            failure = ErrorUserText::of(std::current_exception());
        }
        // Stands outside the try block, so a cancellation ends the task instead of becoming an
        // error message. It also discards a failure that the cancellation itself caused.
        token.throwIfCancelled();
        if (!self) co_return;
        if (answer) {
            self->m_state = *answer;
            self->record(*answer);
            // The defaults are picked again from the new answer, since the CLIs and models on
            // offer may have changed.
            const auto [cli, model] = SessionRudezDefaults::pick(*answer);
            self->m_cli = cli;
            self->m_model = model;
            const std::optional<QString> link = currentLink(*answer);
            // Decides the mode only when there is none yet, so a start mode or a click made during
            // the load wins. With the link "a|b|c" the sheet opens on Connect with that session
            // picked, and without a link on None.
            if (!self->m_mode) {
                self->m_mode = link ? Mode::connect : Mode::unlinked;
                if (link) self->m_connectID = link;
            }
            // Covers a Connect mode that was set before the load ended: the current link is
            // picked, unless the user has already picked a session.
            if (self->m_mode == Mode::connect && !self->m_connectID) self->m_connectID = link;
        } else {
            self->m_status = failure;
        }
        // The controls are rebuilt before the signal, so its receivers already see the new state.
        self->rebuild();
        Q_EMIT self->refreshed();
    });
}

// Sends the pending change once. Two unchanged cases ask to close without a request: connecting
// the session that is already linked, and None when there is no link. A new RUDEZ is sent even
// when a link exists.
void SessionRudezSheet::save()
{
    const std::optional<SessionRudezChange> pending = change();
    // Save is also disabled in these cases, but the method is public and can be called without the
    // button.
    if (!pending || m_busy) return;
    const std::optional<QString> link = currentLink(m_state);
    // get_if points into `pending`, so the pointer is valid only while that local lives.
    if (const auto* connectTo = std::get_if<SessionRudezChange::Connect>(&pending->value);
        connectTo && link && connectTo->choice.id() == *link) {
        Q_EMIT closeRequested();
        return;
    }
    if (std::holds_alternative<SessionRudezChange::None>(pending->value) && !link) {
        Q_EMIT closeRequested();
        return;
    }
    // Busy is set and the old error cleared before the rebuild, which then disables Save and hides
    // the error while the request runs.
    m_busy = true;
    m_status.clear();
    rebuild();
    QPointer<SessionRudezSheet> self(this);
    QPointer<SessionRudezCache> cache = m_cache;
    const Service service = m_service;
    // Copied along with the service, cache and change, because the task may outlive the sheet and
    // so must not read its members.
    const SessionTagIdentity identity = m_identity;
    const SessionRudezChange sent = *pending;
    // The save runs to its end even when the sheet closes meanwhile.
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("RUDEZ save"),
                     [self, cache, service, identity, sent](CancellationToken) -> QCoro::Task<void> {
                         std::optional<SessionRudezState> answer;
                         QString failure;
                         try {
                             QCoro::Task<SessionRudezState> apply = service.apply(sent);
                             answer = co_await std::move(apply);
                         } catch (...) {
                             failure = ErrorUserText::of(std::current_exception());
                         }
                         // Comes before the check of `self`, so the answer reaches the cache even
                         // when the sheet is gone. The rule is that of record(), written out here
                         // because record() needs a living sheet.
                         if (answer && cache) {
                             if (answer->rudez && answer->rudez->hasLink())
                                 cache->set(answer->rudez, identity);
                             else
                                 cache->set(std::nullopt, identity);
                         }
                         if (!self) co_return;
                         if (answer) {
                             Q_EMIT self->closeRequested();
                             self->m_busy = false;
                         } else {
                             // A failed save keeps the sheet open with the error text and the same
                             // picks, and the rebuild below enables Save for another try.
                             self->m_status = failure;
                             self->m_busy = false;
                         }
                         self->rebuild();
                         Q_EMIT self->saved();
                     });
}

// Drops the extra content under the blocks and builds it anew for the selected mode. At most one
// block has any, because None needs none and one mode is selected at a time.
void SessionRudezSheet::rebuild()
{
    for (Mode mode : {Mode::unlinked, Mode::create, Mode::connect}) {
        auto* block = static_cast<RudezChoiceBlock*>(m_blocks[rudezModeIndex(mode)]);
        const bool selected = m_mode && *m_mode == mode;
        block->setSelected(selected);
        // A reference to the array slot, so the assignments below update m_extras itself.
        QWidget*& extra = m_extras[rudezModeIndex(mode)];
        if (extra) {
            // deleteLater() keeps the old widgets alive until control returns to the event loop.
            // They are hidden at once so that they do not show beside their replacement in the
            // meantime.
            extra->hide();
            extra->deleteLater();
            extra = nullptr;
            // The list is a child of the content being dropped, so the pointer would dangle after
            // the deletion.
            if (mode == Mode::connect) m_connectList = nullptr;
        }
        if (!selected || mode == Mode::unlinked) continue;
        extra = new QWidget(block);
        auto* v = new QVBoxLayout(extra);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(4);
        if (mode == Mode::create) {
            QLabel* cliLabel = wrappedLabel(QStringLiteral("CLI"), DesignFont::system(11), &SystemColors::secondary, extra);
            cliLabel->setObjectName(QStringLiteral("session-rudez-cli-label"));
            v->addWidget(cliLabel);
            FilterablePickerRow<QString>::Options cliOptions;
            cliOptions.title = QStringLiteral("CLI");
            // The picker speaks of an absent value where m_cli holds an empty string. This getter
            // and the setter below translate between the two.
            cliOptions.selection = {[this]() -> std::optional<QString> {
                                        if (m_cli.isEmpty()) return std::nullopt;
                                        return m_cli;
                                    },
                                    [this](const std::optional<QString>& v) {
                                        const QString picked = v.value_or(QString());
                                        // Queued because chooseCLI() rebuilds and so discards the
                                        // very picker whose callback is running. With the sheet as
                                        // context object, the call is dropped if the sheet is
                                        // destroyed first.
                                        QMetaObject::invokeMethod(this, [this, picked] { chooseCLI(picked); }, Qt::QueuedConnection);
                                    }};
            for (const SessionRudezCLI& c : m_state.clis) {
                FilterableOption<QString> o;
                o.id = c.id;
                o.searchID = c.id;
                o.title = c.label;
                cliOptions.options.append(o);
            }
            cliOptions.placeholder = QStringLiteral("Choose\u2026");
            cliOptions.prompt = QStringLiteral("Filter CLIs");
            cliOptions.emptyMessage = QStringLiteral("No matches");
            // The separate label above already shows the word, so the picker leaves out its own.
            cliOptions.showsLabel = false;
            auto* cliPicker = new FilterablePickerRow<QString>(std::move(cliOptions), extra);
            cliPicker->setObjectName(QStringLiteral("session-rudez-cli"));
            v->addWidget(cliPicker);
            QLabel* modelLabel = wrappedLabel(QStringLiteral("Model"), DesignFont::system(11), &SystemColors::secondary, extra);
            modelLabel->setObjectName(QStringLiteral("session-rudez-model-label"));
            v->addWidget(modelLabel);
            const QList<SessionRudezModel> list = models();
            // Matches the rule in change(): with an empty list there is nothing to pick and the
            // model is sent as an empty string.
            if (list.isEmpty()) {
                QLabel* note = wrappedLabel(QStringLiteral("This CLI chooses its own model."), DesignFont::callout(),
                                          &SystemColors::secondary, extra);
                note->setObjectName(QStringLiteral("session-rudez-model-note"));
                v->addWidget(note);
            } else {
                FilterablePickerRow<QString>::Options modelOptions;
                modelOptions.title = QStringLiteral("Model");
                modelOptions.selection = {[this]() -> std::optional<QString> {
                                              if (m_model.isEmpty()) return std::nullopt;
                                              return m_model;
                                          },
                                          [this](const std::optional<QString>& v) {
                                              const QString picked = v.value_or(QString());
                                              // Queued like the CLI pick, so m_model changes only
                                              // after the picker's callback has returned.
                                              QMetaObject::invokeMethod(this, [this, picked] { chooseModel(picked); },
                                                                        Qt::QueuedConnection);
                                          }};
                for (const SessionRudezModel& m : list) {
                    FilterableOption<QString> o;
                    o.id = m.id;
                    o.searchID = m.id;
                    o.title = m.label;
                    modelOptions.options.append(o);
                }
                modelOptions.placeholder = QStringLiteral("Choose\u2026");
                modelOptions.prompt = QStringLiteral("Filter models");
                modelOptions.emptyMessage = QStringLiteral("No matches");
                modelOptions.showsLabel = false;
                auto* modelPicker = new FilterablePickerRow<QString>(std::move(modelOptions), extra);
                modelPicker->setObjectName(QStringLiteral("session-rudez-model"));
                v->addWidget(modelPicker);
            }
        } else {
            // The same source that change() searches, so each row offered here can be resolved
            // when Save is pressed.
            const QList<SessionRudezSessionChoice> choices = SessionRudezDefaults::connectChoices(m_state);
            if (choices.isEmpty()) {
                QLabel* none = wrappedLabel(QStringLiteral("No other Main sessions are open. Choose New RUDEZ instead."),
                                          DesignFont::callout(), &SystemColors::secondary, extra);
                none->setObjectName(QStringLiteral("session-rudez-no-sessions"));
                v->addWidget(none);
            } else {
                using List = FilterableListContainer<RudezConnectItem>;
                List::Options o;
                for (const SessionRudezSessionChoice& c : choices) o.items.append(RudezConnectItem{c.id(), c});
                // The filter also matches the machine and the session id, although a row shows
                // just the title and the CLI name.
                o.fields = [](const RudezConnectItem& item) {
                    return QStringList{item.choice.displayTitle(), CLIKind(item.choice.cli).displayName(),
                                       item.choice.machine, item.choice.sessionID};
                };
                o.prompt = QStringLiteral("Filter sessions");
                o.emptyMessage = QStringLiteral("No matches");
                o.compactSearch = true;
                // A long list scrolls in a frame of its own: the sheet then
                // lays out only the visible rows on each keystroke.
                o.usesScrollView = true;
                o.rowSpacing = 8;
                o.showsDivider = true;
                o.selectedID = m_connectID;
                o.searchAccessibilityIdentifier = QStringLiteral("session-rudez-session-search");
                o.rowAccessibilityIdentifier = [](const RudezConnectItem& item) {
                    return QStringLiteral("session-rudez-session-") + item.choice.sessionID;
                };
                // Reads m_connectID when the row is built and not when the list is, so
                // pickConnect() can move the checkmark by refreshing the rows.
                o.row = [this](const RudezConnectItem& item, bool) {
                    const std::optional<QString>& picked = m_connectID;
                    FilterableRowContent row;
                    row.title = item.choice.displayTitle();
                    row.titleWraps = false;
                    row.subtitle = CLIKind(item.choice.cli).displayName();
                    row.showsCheckmark = picked && *picked == item.id;
                    row.minHeight = 36;
                    return row;
                };
                o.onPick = [this](const RudezConnectItem& item) {
                    // Copied, because the item is a reference and the queued call runs after this
                    // callback has returned.
                    const QString id = item.id;
                    QMetaObject::invokeMethod(this, [this, id] { pickConnect(id); }, Qt::QueuedConnection);
                };
                auto* list = new List(std::move(o), extra);
                // Grows by 44 for each choice, equal to the 36 minimum row height plus the spacing
                // of 8, up to a limit of 300. One choice gives 108, five give 284, and six would
                // give 328 and are cut to 300, where the list scrolls.
                list->setFixedHeight(std::min<int>(300, 64 + int(choices.size()) * 44));
                m_connectList = list;
                v->addWidget(list);
            }
        }
        block->extraHost->addWidget(extra);
    }
    updateView();
}

// Refreshes what depends on the state without replacing widgets. It has to run after a change to
// m_state, m_status, m_busy or a member that change() reads, or the labels and Save go stale.
void SessionRudezSheet::updateView()
{
    const std::optional<QString> current = currentLinkText(m_state);
    // Hidden when empty, because a box layout gives hidden widgets neither room nor spacing.
    m_current->setVisible(current.has_value());
    m_current->setText(current.value_or(QString()));
    m_statusLabel->setVisible(!m_status.isEmpty());
    m_statusLabel->setText(m_status);
    m_save->setEnabled(!m_busy && change().has_value());
}

} // namespace tolvane
