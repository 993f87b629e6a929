/*
 * Builds the live widgets for a single to-do and a single test, and sends test answers to the
 * store. Each row creates its widgets once in the constructor; `setTodo` or `setTest` then stores
 * a copy of the item and refreshes texts, colours and visibility, so a row can be refilled. The
 * test row keeps its open note, the typed text and the answers being changed in a shared
 * `RailTestNoteState`, edits that state on clicks and emits a signal, but does not redraw itself.
 * `RailTodoAnswers::send` works on the same state and puts a note back if the store did not take
 * the answer.
 */
#include "TolvaneKit/views/sidepanel/RailTodoRowViews.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/sidepanel/RailTodoListBuilder.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/sidepanel/RailFlowLayout.h"
#include "TolvaneKit/views/sidepanel/RailStatePill.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Plain text format makes markup in a to-do or test show literally. The colour is resolved once
// into a style sheet string, so the label keeps it until `railRecolor` writes a new one.
QLabel* railText(const QFont& font, const DynamicColor& color, QWidget* parent, const QString& objectName = {})
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.resolve(parent).name(QColor::HexArgb)));
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    return label;
}

void railRecolor(QLabel* label, const DynamicColor& color)
{
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.resolve(label).name(QColor::HexArgb)));
}

/// An outlined pill button: 13.5 pt medium in the tint, 14 pt sides, 44 pt tall.
QPushButton* railPillButton(const QString& title, const DynamicColor& tint, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    button->setFont(DesignFont::system(13.5, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    const QColor c = tint.resolve(parent);
    QColor border = c;
    // This replaces the tint's own alpha instead of multiplying it, so the border is at 70 percent
    // whatever the tint's opacity.
    border.setAlphaF(0.7f);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; border-radius: 10px; padding: 0 14px;"
                                         " background: transparent; }")
                              .arg(c.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    return button;
}

// Gives an empty string without a helper and "Helper" for one that has no title. Bold marks are
// cut from a copy, so "**Fix** login" reads "Fix login" and the session's own title stays as it
// was.
QString railHelperTitle(const std::optional<RailSessionRef>& helper)
{
    if (!helper) return {};
    return helper->title ? QString(*helper->title).remove(QStringLiteral("**")) : QStringLiteral("Helper");
}

} // namespace

// ---- RailTodoEntryRow ------------------------------------------------------------------

RailTodoEntryRow::RailTodoEntryRow(RailStore* store, QWidget* parent)
    : RailCard(nullptr, parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("rail-todo-row"));
    auto* main = new QWidget(this);
    auto* mainLayout = new QHBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(10);
    m_check = new QPushButton(main);
    m_check->setObjectName(QStringLiteral("rail-todo-check"));
    m_check->setFixedSize(30, 30);
    m_check->setFlat(true);
    m_check->setCursor(Qt::PointingHandCursor);
    m_check->setIconSize(QSize(22, 22));
    mainLayout->addWidget(m_check, 0, Qt::AlignTop);
    m_textColumn = new QWidget(main);
    m_textColumn->setCursor(Qt::PointingHandCursor);
    // The whole text column is one click target. Its labels and date line let mouse events
    // through, so the release arrives at the column, where `eventFilter` turns it into an expand
    // request. A new child that takes mouse events itself would leave a dead spot.
    m_textColumn->installEventFilter(this);
    auto* column = new QVBoxLayout(m_textColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_text = railText(DesignFont::system(15), RedesignPalette::text, m_textColumn, QStringLiteral("rail-todo-text"));
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_text);
    m_dateLine = new QWidget(m_textColumn);
    m_dateLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* dateLayout = new QHBoxLayout(m_dateLine);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->setSpacing(6);
    m_subtitle = railText(DesignFont::system(12), RedesignPalette::muted, m_dateLine);
    // The date stays on one line beside the pill; the stretch after it pushes the pill to the
    // right edge.
    m_subtitle->setWordWrap(false);
    dateLayout->addWidget(m_subtitle);
    dateLayout->addStretch(1);
    m_pill = new RailStatePill(QString(), RedesignPalette::statusNeedsYou, m_dateLine);
    dateLayout->addWidget(m_pill);
    column->addWidget(m_dateLine);
    m_hints = railText(DesignFont::system(12), RedesignPalette::statusNeedsYou, m_textColumn);
    m_hints->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_hints);
    mainLayout->addWidget(m_textColumn, 1);
    contentLayout()->addWidget(main);
    // The detail text belongs to the card and not to the text column, so clicks on it do not
    // toggle the row.
    m_detail = railText(DesignFont::system(13), RedesignPalette::muted, this, QStringLiteral("rail-todo-detail"));
    m_detail->setContentsMargins(36, 0, 0, 0);
    contentLayout()->addWidget(m_detail);
    connect(m_check, &QPushButton::clicked, this, [this] {
        // The target state comes from `m_todo` at the moment of the click. A done to-do goes back
        // to `needsYou`, whatever state it had before it was ticked; one in another state becomes
        // done. The row's own look changes at the next `setTodo`.
        m_store->startSetState(m_todo, m_todo.state == RailTodoState::done ? RailTodoState::needsYou : RailTodoState::done);
    });
}

void RailTodoEntryRow::setTodo(const RailTodo& todo, bool expanded)
{
    // The copy is kept because the check box handler, `eventFilter` and `paintEvent` read it
    // later, after the caller's reference may be gone.
    m_todo = todo;
    const QDateTime now = m_store->clock().now();
    const bool done = todo.state == RailTodoState::done;
    const std::optional<qint64> waiting = RailTodoListBuilder::waitingDays(todo, now);
    // Kept as a member because `paintEvent` uses it for the outline; a done to-do does not count
    // as waiting even if `waitingDays` returns a value.
    m_waiting = !done && waiting.has_value();
    m_check->setIcon(QIcon(QPixmap::fromImage(SymbolIcon::symbolImage(
        done ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), 44,
        (done ? RedesignPalette::statusLive : RedesignPalette::muted).resolve(this)))));
    m_check->setAccessibleName(done ? QStringLiteral("Reopen") : QStringLiteral("Mark done"));
    m_check->setToolTip(m_check->accessibleName());
    m_text->setText(todo.text);
    QFont font = m_text->font();
    // Set in both directions, so that a reopened to-do loses its line when the same row is filled
    // again.
    font.setStrikeOut(done);
    m_text->setFont(font);
    railRecolor(m_text, done ? RedesignPalette::muted : RedesignPalette::text);
    const QString subtitle = RailTodoListBuilder::todoSubtitle(todo, now);
    m_subtitle->setText(subtitle);
    m_subtitle->setObjectName(QStringLiteral("rail-todo-time-") + todo.id);
    m_subtitle->setVisible(!subtitle.isEmpty());
    railRecolor(m_subtitle, m_waiting ? RedesignPalette::statusNeedsYou : RedesignPalette::muted);
    m_pill->setState(RailTodoStates::label(todo.state), RedesignPalette::statusNeedsYou);
    m_pill->setVisible(!done);
    // The pill shares this line, so an open to-do keeps it even with an empty subtitle. Only a
    // done to-do without a subtitle hides the line and frees its height.
    m_dateLine->setVisible(!subtitle.isEmpty() || !done);
    QStringList hints;
    for (const RailVeskToTest& t : todo.veskToTest)
        hints.append(QStringLiteral("Try: ") + t.what + (t.where ? QStringLiteral(" - ") + *t.where : QString()));
    m_hints->setText(hints.join(QLatin1Char('\n')));
    m_hints->setVisible(!hints.isEmpty());
    // The detail is the quoted source text if there is one, otherwise a sentence saying who added
    // the to-do. The text is set even while collapsed; `expanded` only decides whether it shows.
    if (!todo.quote.isEmpty()) m_detail->setText(QStringLiteral("\u201C") + todo.quote + QStringLiteral("\u201D"));
    else
        m_detail->setText(QStringLiteral("Added by ")
                          + (todo.source == QLatin1String(kRailOwnerMarker) ? QStringLiteral("you") : QStringLiteral("the session"))
                          + QLatin1Char('.'));
    m_detail->setVisible(expanded);
    setWindowOpacity(done ? 0.72 : 1.0);
    update();
}

bool RailTodoEntryRow::eventFilter(QObject* watched, QEvent* event)
{
    // The release is consumed here, so it does not travel on to the card. Other events and other
    // watched objects go to the base class.
    if (watched == m_textColumn && event->type() == QEvent::MouseButtonRelease) {
        Q_EMIT toggleExpandRequested(m_todo.id);
        return true;
    }
    return RailCard::eventFilter(watched, event);
}

void RailTodoEntryRow::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        // The opacity applies to what this painter draws, meaning the card itself; the child
        // labels are painted separately by Qt.
        if (m_todo.state == RailTodoState::done) painter.setOpacity(0.72);
        RailCard::paint(painter, QRectF(rect()), this);
        if (m_waiting) {
            painter.setRenderHint(QPainter::Antialiasing);
            QColor border = RedesignPalette::statusNeedsYou.resolve(this);
            border.setAlphaF(0.65f);
            painter.setPen(QPen(border, 1));
            // The half-pixel inset centres the 1-pixel pen inside the edge pixels, which keeps the
            // outline sharp and stops the widget's bounds from clipping half of it.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        }
    }
    Q_UNUSED(event);
}

// ---- RailTodoTestRow -------------------------------------------------------------------

RailTodoTestRow::RailTodoTestRow(RailStore* store, RailTestNoteState* state, QWidget* parent)
    : RailCard(nullptr, parent)
    , m_store(store)
    , m_state(state)
{
    setObjectName(QStringLiteral("rail-test-row"));
    // The open card and the answered card are both built up front as siblings, and `rebuild` shows
    // one of them. The buttons therefore exist, and `button` finds them, even while their card is
    // hidden.
    m_open = new QWidget(this);
    auto* open = new QVBoxLayout(m_open);
    open->setContentsMargins(0, 0, 0, 0);
    open->setSpacing(8);
    m_what = railText(DesignFont::system(15, QFont::Medium), RedesignPalette::text, m_open);
    m_whereExpect = railText(DesignFont::system(12.5), RedesignPalette::muted, m_open);
    m_helper = railText(DesignFont::system(11.5), RedesignPalette::muted, m_open);
    open->addWidget(m_what);
    open->addWidget(m_whereExpect);
    open->addWidget(m_helper);
    m_buttons = new QWidget(m_open);
    auto* flow = new RailFlowLayout(8, m_buttons);
    QPushButton* ok = railPillButton(QStringLiteral("Working"), RedesignPalette::statusLive, QStringLiteral("rail-test-ok"), m_buttons);
    QPushButton* problem =
        railPillButton(QStringLiteral("Not working"), RedesignPalette::danger, QStringLiteral("rail-test-problem"), m_buttons);
    QPushButton* cantTest =
        railPillButton(QStringLiteral("Can't test"), RedesignPalette::muted, QStringLiteral("rail-test-cant-test"), m_buttons);
    flow->addWidget(ok);
    flow->addWidget(problem);
    flow->addWidget(cantTest);
    open->addWidget(m_buttons);
    m_noteBox = new QWidget(m_open);
    auto* note = new QVBoxLayout(m_noteBox);
    note->setContentsMargins(0, 0, 0, 0);
    note->setSpacing(8);
    m_note = new QPlainTextEdit(m_noteBox);
    m_note->setObjectName(QStringLiteral("rail-test-note"));
    m_note->setAccessibleName(QStringLiteral("Note"));
    m_note->setFont(DesignFont::system(14));
    m_note->setFixedHeight(64);
    note->addWidget(m_note);
    auto* noteButtons = new QWidget(m_noteBox);
    auto* noteRow = new QHBoxLayout(noteButtons);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(8);
    m_send = railPillButton(QStringLiteral("Send"), RedesignPalette::danger, QStringLiteral("rail-test-send"), noteButtons);
    QPushButton* cancel = railPillButton(QStringLiteral("Cancel"), RedesignPalette::muted, QStringLiteral("rail-test-cancel"), noteButtons);
    noteRow->addWidget(m_send);
    noteRow->addWidget(cancel);
    noteRow->addStretch(1);
    note->addWidget(noteButtons);
    open->addWidget(m_noteBox);
    contentLayout()->addWidget(m_open);

    m_answered = new QWidget(this);
    auto* answered = new QHBoxLayout(m_answered);
    answered->setContentsMargins(0, 0, 0, 0);
    answered->setSpacing(8);
    auto* answeredColumn = new QVBoxLayout();
    answeredColumn->setSpacing(3);
    m_answeredWhat = railText(DesignFont::system(15, QFont::Medium), RedesignPalette::muted, m_answered);
    QFont struck = m_answeredWhat->font();
    struck.setStrikeOut(true);
    m_answeredWhat->setFont(struck);
    m_answeredSubtitle = railText(DesignFont::system(12), RedesignPalette::muted, m_answered);
    answeredColumn->addWidget(m_answeredWhat);
    answeredColumn->addWidget(m_answeredSubtitle);
    answered->addLayout(answeredColumn, 1);
    auto* change = new QPushButton(QStringLiteral("Change"), m_answered);
    change->setObjectName(QStringLiteral("rail-test-change"));
    change->setAccessibleName(QStringLiteral("Change"));
    change->setFlat(true);
    change->setMinimumHeight(44);
    change->setFont(DesignFont::system(12.5, QFont::Medium));
    change->setStyleSheet(QStringLiteral("color: %1;").arg(RedesignPalette::accent.resolve(this).name()));
    answered->addWidget(change, 0, Qt::AlignTop);
    contentLayout()->addWidget(m_answered);

    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        // `noteText` is shared between tests, so a row writes to it only while its own note is the
        // active one. Without this check, a text change in another row's box would overwrite the
        // note being typed.
        if (m_state->activeNoteTestId == m_test.id) m_state->noteText = m_note->toPlainText();
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        // The mark has to go before the answer is sent: while the id is in the set,
        // `showsAnsweredCard` keeps returning false and the test would still look open after its
        // answer arrived.
        m_state->changingAnswerTestIds.remove(m_test.id);
        answer(QStringLiteral("ok"), std::nullopt);
    });
    // There is a single active note for all tests, so opening one here closes another test's note
    // and drops its text. The text is cleared before the signal, so a `rebuild` that follows
    // empties a box still holding an earlier draft.
    const auto openNote = [this](RailTestResult mode) {
        m_state->activeNoteMode = mode;
        m_state->noteText.clear();
        m_state->activeNoteTestId = m_test.id;
        Q_EMIT noteStateChanged();
        m_note->setFocus();
    };
    connect(problem, &QPushButton::clicked, this, [openNote] { openNote(RailTestResult::problem); });
    connect(cantTest, &QPushButton::clicked, this, [openNote] { openNote(RailTestResult::cantTest); });
    // Mode and text are copied out before the state is reset and the signal goes out. An empty
    // note is passed as no note: in can't-test mode with nothing typed, the call is
    // `answer("cant_test", std::nullopt)`. A note of spaces counts as text and is sent unchanged.
    connect(m_send, &QPushButton::clicked, this, [this] {
        const QString result = m_state->activeNoteMode == RailTestResult::problem ? QStringLiteral("problem") : QStringLiteral("cant_test");
        const QString note = m_state->noteText;
        m_state->activeNoteTestId.reset();
        m_state->changingAnswerTestIds.remove(m_test.id);
        answer(result, note.isEmpty() ? std::nullopt : std::optional<QString>(note));
    });
    // Cancelling also ends a change in progress, so a test that already had an answer returns to
    // its answered card. The typed text may stay in the state, because `openNote` clears it before
    // the next use.
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_state->activeNoteTestId.reset();
        m_state->changingAnswerTestIds.remove(m_test.id);
        Q_EMIT noteStateChanged();
    });
    connect(change, &QPushButton::clicked, this, [this] {
        // The stored answer is untouched; the id in this set is what makes an answered test show
        // its open card again, until it is answered anew or the note is cancelled.
        m_state->changingAnswerTestIds.insert(m_test.id);
        Q_EMIT noteStateChanged();
    });
}

// Hands over the test as last given to `setTest`. The row does not call the store for answers;
// whoever listens to the signal has to, for instance through `RailTodoAnswers::send`.
void RailTodoTestRow::answer(const QString& result, const std::optional<QString>& note)
{
    Q_EMIT answerRequested(m_test, result, note);
}

namespace RailTodoAnswers {

// Marks the test in the store and, if the answer did not stick, reopens the note with the user's
// text so nothing has to be typed again. `changed` runs once at the start and again if a note is
// restored, so it must be callable repeatedly and after a delay.
void send(RailStore* store, RailTestNoteState* state, const RailTest& test, const QString& result,
          const std::optional<QString>& note, QObject* context, std::function<void()> changed)
{
    // Runs before the store has replied, so the view can already show the closed note.
    changed();
    QPointer<RailStore> guardedStore(store);
    QPointer<QObject> guardedContext(context);
    // Read now and carried along, because the user may open a note in the other mode while the
    // answer is under way.
    const RailTestResult mode = state->activeNoteMode;
    OwnedTask::start(store, QStringLiteral("rail test answer"),
                     [guardedStore, guardedContext, state, test, result, note, mode, changed](CancellationToken) -> QCoro::Task<void> {
                         if (!guardedStore) co_return;
                         QCoro::Task<void> sent = guardedStore->mark(test, result, note);
                         co_await std::move(sent);
                         // Both objects may have been destroyed during the wait, so they are
                         // checked again. The context matters only from here on: losing it does
                         // not stop the answer from being sent, just the reopening. Without a
                         // note, as after "Working", there is no text to restore.
                         if (!guardedStore || !guardedContext || !note) co_return;
                         for (const RailTest& now : guardedStore->snapshot().tests)
                             if (now.id == test.id && now.result != result) {
                                 state->activeNoteTestId = test.id;
                                 state->activeNoteMode = mode;
                                 state->noteText = *note;
                                 // A changed answer that was refused stays open for another try.
                                 if (now.isAnswered()) state->changingAnswerTestIds.insert(test.id);
                                 changed();
                             }
                     });
}

} // namespace RailTodoAnswers

// Searches all descendants by object name and gives null when none matches, so the names set in
// the constructor must stay in step with the callers.
QPushButton* RailTodoTestRow::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

// The same condition as in `RailTodoRows::value`. The two must agree, or a test would change
// between its open and answered look when its row widget replaces the painted row.
bool RailTodoTestRow::showsAnsweredCard() const
{
    return m_test.isAnswered() && !m_state->changingAnswerTestIds.contains(m_test.id);
}

void RailTodoTestRow::setTest(const RailTest& test)
{
    m_test = test;
    rebuild();
}

// Works from `m_test` and the shared note state, so it has to run again after either changes. It
// does not write to the state itself, apart from the `textChanged` handler storing the text it has
// just put in the box.
void RailTodoTestRow::rebuild()
{
    const bool answeredCard = showsAnsweredCard();
    // The object name follows the visible card, so a lookup by name must expect it to change when
    // the test is answered or reopened.
    setObjectName(answeredCard ? QStringLiteral("rail-test-answered-row") : QStringLiteral("rail-test-row"));
    m_answered->setVisible(answeredCard);
    m_open->setVisible(!answeredCard);
    if (answeredCard) {
        m_answeredWhat->setText(m_test.what);
        m_answeredSubtitle->setText(RailTodoListBuilder::answeredTestSubtitle(m_test, m_store->clock().now()));
        railRecolor(m_answeredSubtitle,
                    m_test.testResult() == RailTestResult::problem ? RedesignPalette::danger : RedesignPalette::muted);
        // The open card's widgets keep their old texts while hidden; they are filled again on the
        // next pass that shows them.
        return;
    }
    m_what->setText(m_test.what);
    m_whereExpect->setText(QStringLiteral("Where: ") + m_test.where.value_or(QStringLiteral("-")) + QStringLiteral(" \u00B7 Expect: ")
                           + m_test.expect.value_or(QStringLiteral("-")));
    m_helper->setText(railHelperTitle(m_test.helper));
    m_helper->setVisible(m_test.helper.has_value());
    // With no active note the optional is empty and equals no id, so the answer buttons show.
    // While this test's note is open they are hidden, leaving Send and Cancel as the ways on.
    const bool noteOpen = m_state->activeNoteTestId == m_test.id;
    m_buttons->setVisible(!noteOpen);
    m_noteBox->setVisible(noteOpen);
    if (noteOpen) {
        const bool problem = m_state->activeNoteMode == RailTestResult::problem;
        m_note->setPlaceholderText(problem ? QStringLiteral("What went wrong?") : QStringLiteral("Why can't you test it? (optional)"));
        // Setting the text moves the cursor to the start and clears the undo history, so it is
        // skipped when the box already matches, as it does while the user types. It does run when
        // the state was cleared or a note was restored.
        if (m_note->toPlainText() != m_state->noteText) m_note->setPlainText(m_state->noteText);
        // The same Send button serves both modes, so its colour is set on each pass: danger for a
        // problem, accent for a test that can't be done. The single argument fills both places
        // marked `%1`, text and border.
        const QColor tint = (problem ? RedesignPalette::danger : RedesignPalette::accent).resolve(this);
        m_send->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 10px; padding: 0 14px;"
                                             " background: transparent; }")
                                  .arg(tint.name()));
    }
}

} // namespace tolvane
