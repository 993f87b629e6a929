/*
 * Builds one scrolling column of labels, buttons and a disagree form a single time, then keeps it
 * current by rewriting texts and visibility. The constructor lays out the column, connects the
 * model's busy and error signals to sync() and makes the first fill. Later, setItem(), opening,
 * cancelling or saving the form, and those signals lead back to sync(), which combines m_item, the
 * model's state and the view state in m_disagreeing and m_copied. The context rows are the
 * exception: syncContext() deletes and recreates them when the captured context differs. Agree,
 * disagree and recheck run as asynchronous tasks on the model.
 */
#include "TolvaneKit/views/alerts/AlertCheckDetailBody.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/alerts/AlertTime.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/views/alerts/AlertCheckModel.h"
#include "TolvaneKit/views/alerts/AlertVerdictChip.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Plain text makes markup inside an alert, a note or a captured event show literally. Wrapping is
// needed because the scroll area has no horizontal bar, so a long text has to grow downwards; the
// Minimum vertical policy stops the layout from squeezing the label below its size hint.
QLabel* alertDetailLabel(const QFont& font, const DynamicColor& color, const QString& name, QWidget* parent)
{
    auto* label = new DesignLabel(QString(), font, color, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

// The accessible name is taken from the first text and does not follow a later setText(): the copy
// button is still announced as "Copy" while it reads "Copied".
QPushButton* alertDetailButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    return button;
}

} // namespace

// The model must not be null: its signals are connected here and sync() asks it for the busy state
// and the error before the constructor returns. sync() also writes to widgets from the whole
// column, the form included, so it can run only after buildForm() and the last button.
AlertCheckDetailBody::AlertCheckDetailBody(AlertAuditItem item, AlertCheckModel* model, Options options, QWidget* parent)
    : QScrollArea(parent), m_item(std::move(item)), m_model(model), m_options(options), m_disagreeing(options.openDisagree)
{
    setObjectName(QStringLiteral("alert-detail"));
    setAccessibleName(QStringLiteral("Alert"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() at the end hands it to the scroll area, which owns
    // it from then on.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("alert-detail-content"));
    // Without this flag the Window colour set in the palette below would not be painted by a plain
    // child widget.
    content->setAutoFillBackground(true);
    Appearance::follow(content, [content] {
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, RedesignPalette::sheet.resolve(content));
        content->setPalette(palette);
    });
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    m_title = alertDetailLabel(DesignFont::headline(), SystemColors::primary, QStringLiteral("alert-title"), content);
    m_subtitle = alertDetailLabel(DesignFont::system(11), SystemColors::secondary, QStringLiteral("alert-subtitle"), content);
    m_body = alertDetailLabel(DesignFont::body(), SystemColors::primary, QStringLiteral("alert-body"), content);
    m_sessionLine = alertDetailLabel(DesignFont::system(10), SystemColors::secondary, QStringLiteral("alert-session"), content);
    for (QLabel* label : {m_title, m_subtitle, m_body, m_sessionLine}) header->addWidget(label);
    column->addLayout(header);

    m_chip = new AlertVerdictChip(m_item.check, content);
    column->addWidget(m_chip, 0, Qt::AlignLeft);
    m_failure = alertDetailLabel(DesignFont::footnote(), ConsolePalette::danger, QStringLiteral("alert-check-failure"), content);
    column->addWidget(m_failure);

    m_whyText = alertDetailLabel(DesignFont::body(), SystemColors::primary, QStringLiteral("alert-why"), content);
    // The label starts as a child of content and section() moves it into the new block. sync()
    // hides the block and not the label, so the "Why" heading disappears together with its text.
    m_why = section(QStringLiteral("Why"), m_whyText, QStringLiteral("alert-why-section"));
    column->addWidget(m_why);

    auto* better = new QWidget(content);
    auto* betterColumn = new QVBoxLayout(better);
    betterColumn->setContentsMargins(0, 0, 0, 0);
    m_betterText = alertDetailLabel(DesignFont::body(), SystemColors::primary, QStringLiteral("alert-suggestion"), better);
    m_betterText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    betterColumn->addWidget(m_betterText);
    m_copy = alertDetailButton(QStringLiteral("Copy"), QStringLiteral("alert-copy"), better);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (m_options.clipboard && m_item.check.suggestion) m_options.clipboard->setText(*m_item.check.suggestion);
        m_copied = true;
        sync();
    });
    betterColumn->addWidget(m_copy, 0, Qt::AlignLeft);
    m_better = section(QStringLiteral("Better wording"), better, QStringLiteral("alert-better-section"));
    column->addWidget(m_better);

    m_contextToggle = new QToolButton(content);
    m_contextToggle->setObjectName(QStringLiteral("alert-context"));
    m_contextToggle->setText(QStringLiteral("What the checker saw"));
    m_contextToggle->setAccessibleName(QStringLiteral("What the checker saw"));
    m_contextToggle->setCheckable(true);
    m_contextToggle->setChecked(false);
    m_contextToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_contextToggle->setArrowType(Qt::RightArrow);
    m_contextToggle->setAutoRaise(true);
    column->addWidget(m_contextToggle, 0, Qt::AlignLeft);
    m_context = new QWidget(content);
    m_context->setObjectName(QStringLiteral("alert-context-events"));
    auto* contextColumn = new QVBoxLayout(m_context);
    contextColumn->setContentsMargins(0, 4, 0, 0);
    contextColumn->setSpacing(6);
    // Matches the unchecked toggle above. After this only the toggle changes the visibility;
    // sync() and syncContext() leave it alone, so an opened section stays open when a new item
    // arrives.
    m_context->hide();
    connect(m_contextToggle, &QToolButton::toggled, this, [this](bool open) {
        m_contextToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_context->setVisible(open);
    });
    column->addWidget(m_context);

    m_writtenBy = alertDetailLabel(DesignFont::footnote(), SystemColors::secondary, QStringLiteral("alert-written-by"), content);
    column->addWidget(m_writtenBy);
    m_answer = alertDetailLabel(DesignFont::footnote(), SystemColors::primary, QStringLiteral("alert-your-answer"), content);
    column->addWidget(m_answer);

    m_answerButtons = new QWidget(content);
    auto* answerRow = new QHBoxLayout(m_answerButtons);
    answerRow->setContentsMargins(0, 0, 0, 0);
    m_agree = alertDetailButton(QStringLiteral("Agree"), QStringLiteral("alert-agree"), m_answerButtons);
    m_disagree = alertDetailButton(QStringLiteral("Disagree"), QStringLiteral("alert-disagree"), m_answerButtons);
    answerRow->addWidget(m_agree);
    answerRow->addWidget(m_disagree);
    answerRow->addStretch(1);
    connect(m_agree, &QPushButton::clicked, this, [this] {
        // The task gets the model and a copy of the item as it was when pressed, and does not use
        // this body. It can therefore go on if the body is deleted or shows another item
        // meanwhile; the outcome comes back through the model's signals and setItem().
        const AlertAuditItem item = m_item;
        AlertCheckModel* model = m_model;
        OwnedTask::start(model, QStringLiteral("alert agree"), [model, item](CancellationToken) -> QCoro::Task<void> {
            auto sent = model->agree(item);
            co_await std::move(sent);
        });
    });
    connect(m_disagree, &QPushButton::clicked, this, &AlertCheckDetailBody::openForm);
    column->addWidget(m_answerButtons);
    buildForm(content, column);

    m_modelError = alertDetailLabel(DesignFont::footnote(), ConsolePalette::danger, QStringLiteral("alert-error"), content);
    column->addWidget(m_modelError);
    m_recheck = alertDetailButton(QStringLiteral("Check again"), QStringLiteral("alert-recheck"), content);
    connect(m_recheck, &QPushButton::clicked, this, [this] {
        // Copied for the same reason as in the agree handler: the check is asked for the alert
        // that was on screen at the press, whatever setItem() brings later.
        const AlertAuditItem item = m_item;
        AlertCheckModel* model = m_model;
        OwnedTask::start(model, QStringLiteral("alert recheck"), [model, item](CancellationToken) -> QCoro::Task<void> {
            auto sent = model->recheck(item);
            co_await std::move(sent);
        });
    });
    column->addWidget(m_recheck, 0, Qt::AlignLeft);
    column->addStretch(1);
    // Comes after the layout has been installed, since QScrollArea does not show a widget whose
    // layout is added later.
    setWidget(content);

    connect(m_model, &AlertCheckModel::busyChanged, this, &AlertCheckDetailBody::sync);
    connect(m_model, &AlertCheckModel::errorChanged, this, &AlertCheckDetailBody::sync);
    // sync() does not touch the context rows, so the first fill needs this call of its own.
    syncContext();
    sync();
}

// Wraps a widget in a titled block and returns the block, which the caller adds to its column and
// hides or shows as one. The content must already have a parent, because the block is created
// under that same parent.
QWidget* AlertCheckDetailBody::section(const QString& title, QWidget* content, const QString& name)
{
    // The parent has to be read before setParent() below makes the block itself the parent.
    auto* block = new QWidget(content->parentWidget());
    block->setObjectName(name);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* heading = new DesignLabel(title, DesignFont::system(10, QFont::DemiBold), SystemColors::secondary, block);
    heading->setHeading(true);
    column->addWidget(heading);
    content->setParent(block);
    column->addWidget(content);
    return block;
}

// Creates the form and appends it to the column, so the place of the call decides where the form
// appears: between the answer buttons and the model's error line. Visibility is left to sync(),
// which follows m_disagreeing.
void AlertCheckDetailBody::buildForm(QWidget* parent, QVBoxLayout* column)
{
    m_form = new QWidget(parent);
    m_form->setObjectName(QStringLiteral("alert-disagree-form"));
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    auto* verdicts = new QWidget(m_form);
    verdicts->setObjectName(QStringLiteral("alert-disagree-verdict"));
    verdicts->setAccessibleName(QStringLiteral("Your verdict"));
    auto* verdictRow = new QHBoxLayout(verdicts);
    verdictRow->setContentsMargins(0, 0, 0, 0);
    verdictRow->setSpacing(0);
    verdictRow->addWidget(new DesignLabel(QStringLiteral("Your verdict"), DesignFont::footnote(), SystemColors::secondary, verdicts));
    verdictRow->addSpacing(8);
    // m_verdicts is filled in the order of allCases(); syncForm() relies on equal indexes in both
    // lists.
    for (AlertVerdict verdict : AlertVerdictNames::allCases()) {
        const QString label = AlertVerdictNames::label(verdict);
        auto* button = alertDetailButton(label, QStringLiteral("alert-disagree-verdict-") + AlertVerdictNames::rawValue(verdict), verdicts);
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, [this, verdict] {
            // A click on a checkable button also flips its own check mark, so pressing the verdict
            // already picked would leave none marked. syncForm() sets the marks again from m_pick,
            // which keeps exactly the picked one checked.
            m_pick = verdict;
            syncForm();
        });
        m_verdicts.append(button);
        verdictRow->addWidget(button);
    }
    verdictRow->addStretch(1);
    form->addWidget(verdicts);
    m_note = new QPlainTextEdit(m_form);
    m_note->setObjectName(QStringLiteral("alert-disagree-note"));
    m_note->setAccessibleName(QStringLiteral("Note (optional)"));
    m_note->setPlaceholderText(QStringLiteral("Note (optional)"));
    // The field may be two to four text lines tall plus 12 pixels: with a line spacing of 16 that
    // is 44 to 76 pixels.
    const int line = m_note->fontMetrics().lineSpacing();
    m_note->setMinimumHeight(line * 2 + 12);
    m_note->setMaximumHeight(line * 4 + 12);
    form->addWidget(m_note);
    auto* buttons = new QHBoxLayout;
    m_save = alertDetailButton(QStringLiteral("Save"), QStringLiteral("alert-disagree-save"), m_form);
    m_save->setDefault(true);
    auto* cancel = alertDetailButton(QStringLiteral("Cancel"), QStringLiteral("alert-disagree-cancel"), m_form);
    connect(m_save, &QPushButton::clicked, this, &AlertCheckDetailBody::saveForm);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Only hides the form. The typed note stays in the field and is there again when the form
        // is reopened; the pick is not kept, as openForm() sets it anew.
        m_disagreeing = false;
        sync();
    });
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    form->addLayout(buttons);
    column->addWidget(m_form);
}

QString AlertCheckDetailBody::note() const
{
    return m_note->toPlainText();
}

// An equal item returns at once and causes no repaint. For a different one the texts are always
// rewritten, while the context rows are rebuilt only if the context itself changed, so a new
// verdict or answer leaves them in place.
void AlertCheckDetailBody::setItem(AlertAuditItem item)
{
    if (item == m_item) return;
    // Has to be compared before the move below replaces the old item.
    const bool newContext = item.context != m_item.context;
    m_item = std::move(item);
    if (newContext) syncContext();
    sync();
}

// Starts from the checker's own verdict, or from vague when the check has none, and leaves the
// note as it is.
void AlertCheckDetailBody::openForm()
{
    m_pick = m_item.check.verdict.value_or(AlertVerdict::vague);
    m_disagreeing = true;
    sync();
}

// Takes the item, verdict and note at the press, so edits or a setItem() during the request do not
// alter what is sent.
void AlertCheckDetailBody::saveForm()
{
    const AlertAuditItem item = m_item;
    const AlertVerdict verdict = m_pick;
    const QString note = m_note->toPlainText();
    AlertCheckModel* model = m_model;
    // Started on this body, unlike agree and recheck, because the code after the await changes the
    // form.
    OwnedTask::start(this, QStringLiteral("alert disagree"), [this, model, item, verdict, note](CancellationToken token) -> QCoro::Task<void> {
        auto sent = model->disagree(item, verdict, note);
        co_await std::move(sent);
        // Stops a cancelled task here, before any member of the body is used again.
        token.throwIfCancelled();
        // The model's error after the await is taken as the outcome of this save.
        if (model->error()) co_return; // the form stays open with its verdict and note
        m_disagreeing = false;
        // A successful save is the one place that empties the note, so the next disagreement
        // starts blank.
        m_note->clear();
        sync();
    });
}

// Replaces all rows of the context section with those of m_item. A missing context and one without
// events both give the single "No conversation" line; the truncation line is decided separately
// and comes last.
void AlertCheckDetailBody::syncContext()
{
    auto* column = static_cast<QVBoxLayout*>(m_context->layout());
    // takeAt() only detaches the entry from the layout. The layout item does not own its widget,
    // so both have to be deleted, or old rows would remain as children of m_context.
    while (QLayoutItem* old = column->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    const QList<AlertAuditEvent> events = m_item.context ? m_item.context->events : QList<AlertAuditEvent>();
    if (events.isEmpty()) {
        QLabel* none = alertDetailLabel(DesignFont::footnote(), SystemColors::secondary, QStringLiteral("alert-context-none"), m_context);
        none->setText(QStringLiteral("No conversation was captured for this alert."));
        column->addWidget(none);
    }
    for (const AlertAuditEvent& event : events) {
        auto* entry = new QWidget(m_context);
        entry->setObjectName(QStringLiteral("alert-context-event"));
        entry->setAccessibleDescription(event.id());
        auto* entryColumn = new QVBoxLayout(entry);
        entryColumn->setContentsMargins(0, 0, 0, 0);
        entryColumn->setSpacing(1);
        // An event with role "user" and kind "text" gives "user · text"; without a kind the role
        // stands alone.
        QString head = event.role.value_or(QString());
        if (event.kind) head += QStringLiteral(" \u00B7 ") + *event.kind;
        QLabel* header = alertDetailLabel(DesignFont::caption2(), SystemColors::secondary, QStringLiteral("alert-context-head"), entry);
        header->setFont(DesignFont::system(10, QFont::DemiBold));
        header->setText(head);
        QLabel* text = alertDetailLabel(DesignFont::footnote(), SystemColors::primary, QStringLiteral("alert-context-text"), entry);
        text->setText(event.text.value_or(QString()));
        entryColumn->addWidget(header);
        entryColumn->addWidget(text);
        column->addWidget(entry);
    }
    if (m_item.context && m_item.context->truncated) {
        QLabel* cut = alertDetailLabel(DesignFont::caption2(), SystemColors::secondary, QStringLiteral("alert-context-truncated"), m_context);
        cut->setText(QStringLiteral("Earlier events were cut to fit."));
        column->addWidget(cut);
    }
}

// Makes the check marks follow m_pick, by matching the position of each button with allCases().
void AlertCheckDetailBody::syncForm()
{
    for (qsizetype i = 0; i < m_verdicts.size(); ++i) m_verdicts.at(i)->setChecked(AlertVerdictNames::allCases().at(i) == m_pick);
}

// Rewrites everything but the context rows from the current state. It is safe to call repeatedly,
// since it only sets values and never starts a request; a field without a value is cleared and,
// where it has its own line or section, hidden.
void AlertCheckDetailBody::sync()
{
    const AlertAuditItem& item = m_item;
    const bool busy = m_model->isBusy(item.id);
    m_title->setText(item.title);
    m_subtitle->setText(item.subtitle.value_or(QString()));
    m_subtitle->setVisible(item.subtitle && !item.subtitle->isEmpty());
    m_body->setText(item.body);
    const QString sessionTitle = item.session ? item.session->title.value_or(QString()) : QString();
    const QString where = item.session ? item.session->machineAndCLI() : QString();
    m_sessionLine->setText(sessionTitle + QStringLiteral("  ") + where + QStringLiteral(" \u00B7 ") + AlertTime::text(item));
    m_chip->setCheck(item.check);
    // Both the state and an error text are required, which also makes the dereference in the next
    // line valid. A failed check without an error text shows no failure line.
    const bool failed = item.check.state == QLatin1String("failed") && item.check.error;
    m_failure->setText(failed ? QStringLiteral("Could not check: ") + *item.check.error : QString());
    m_failure->setVisible(failed);
    m_whyText->setText(item.check.why.value_or(QString()));
    m_why->setVisible(item.check.why && !item.check.why->isEmpty());
    m_betterText->setText(item.check.suggestion.value_or(QString()));
    m_better->setVisible(item.check.suggestion && !item.check.suggestion->isEmpty());
    m_copy->setText(m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy"));
    m_writtenBy->setText(QStringLiteral("Written by: ") + item.writtenBy());

    // The earlier answer is hidden while the form is open, so the old verdict does not stand
    // beside the one being picked.
    const bool answered = item.vesk && item.vesk->verdict && !m_disagreeing;
    if (answered) {
        QString text = QStringLiteral("Your answer: ") + AlertVerdictNames::label(*item.vesk->verdict);
        if (item.vesk->note && !item.vesk->note->isEmpty()) text += QStringLiteral(" \u2014 ") + *item.vesk->note;
        m_answer->setText(text);
    }
    m_answer->setVisible(answered);
    // Agreeing or disagreeing needs a finished check with a verdict. An earlier answer does not
    // hide the buttons, so the owner can answer again; the form replaces them while it is open.
    const bool graded = item.check.state == QLatin1String("done") && item.check.verdict;
    m_answerButtons->setVisible(!m_disagreeing && graded);
    m_agree->setEnabled(!busy);
    m_disagree->setEnabled(!busy);
    // Depends on m_disagreeing alone, so a form asked for by openDisagree also shows for an alert
    // that has no verdict yet.
    m_form->setVisible(m_disagreeing);
    m_save->setEnabled(!busy);
    syncForm();
    m_modelError->setText(m_model->error().value_or(QString()));
    m_modelError->setVisible(m_model->error().has_value());
    m_recheck->setEnabled(!busy);
}

} // namespace tolvane
