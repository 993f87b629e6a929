/*
 * Draws one question card and sends the user's answer to it. rebuild() makes the content anew for
 * the current state, either the form or the result, while what was typed lives in m_draft and so
 * outlasts the widgets. Input handlers write to the draft and call applyBusy(), which sets
 * visibility, enabling and status from the draft and the busy flag. Answering, declining and
 * closing start only while m_busy is off and go through run(), which reports the resulting card by
 * signal. The card shown changes only when the owner calls setCard().
 */
#include "TolvaneKit/views/askcards/AskCardView.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/askcards/AskCardTray.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/views/askcards/AskCardFields.h"
#include "TolvaneKit/views/askcards/AskCardFlowLayout.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Plain text keeps markup in a card's words from being interpreted. The colour is resolved once,
// against the parent, when the label is made.
QLabel* askViewLabel(const QString& text, double points, QFont::Weight weight, const DynamicColor& color,
                     QWidget* parent, const QString& name = {})
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesignFont::system(points, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.resolve(parent));
    label->setPalette(palette);
    if (!name.isEmpty()) label->setObjectName(name);
    return label;
}

// Serves both the close button of a waiting card and the remove button of a finished one;
// applyBusy() finds it by this object name.
QToolButton* askViewCloseButton(const QString& label, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("ask-card-close"));
    button->setAccessibleName(label);
    button->setToolTip(label);
    button->setText(QStringLiteral("\u2715"));
    button->setAutoRaise(true);
    button->setFixedSize(30, 30);
    return button;
}

TNPillButton* askViewPill(TNPillButton::Kind kind, const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new TNPillButton(kind, text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    return button;
}

} // namespace

AskCardView::AskCardView(AskCard card, AskCardClient client, QDateTime now, bool removable, Clipboard* clipboard,
                         QWidget* parent)
    : QFrame(parent)
    , m_card(std::move(card))
    , m_client(std::move(client))
    , m_now(std::move(now))
    , m_removable(removable)
    , m_clipboard(clipboard)
{
    setAccessibleName(m_card.title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void AskCardView::setCard(const AskCard& card, const QDateTime& now, bool removable)
{
    // Read before the members change. The same card can show another state once now has moved on,
    // so the state is compared as well as the card.
    const AskCardState before = state();
    const bool same = card == m_card && removable == m_removable;
    m_card = card;
    m_now = now;
    m_removable = removable;
    // A refresh may hand over an equal card; leaving the widgets alone keeps the focus and the
    // cursor in a half-typed answer.
    if (same && state() == before) return;
    rebuild();
}

void AskCardView::rebuild()
{
    if (m_content) {
        // The old content can hold the very button whose click led here, so it is hidden now and
        // deleted from the event loop.
        m_content->hide();
        m_content->deleteLater();
    }
    // buildDone() sets none of these, so they are cleared lest they point into the content being
    // deleted; applyBusy() tests for null.
    m_fields = m_actions = m_ownLink = m_ownEditor = nullptr;
    m_send = m_ownSend = nullptr;
    m_statusLabel = nullptr;
    m_spinner = nullptr;
    m_ownText = nullptr;
    const AskCardState shown = state();
    setObjectName(QStringLiteral("ask-card-") + AskCardStates::raw(shown));
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    const int pad = shown == AskCardState::dismissed ? 12 : 16;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(shown == AskCardState::waiting ? 12 : 6);
    if (shown == AskCardState::waiting) buildWaiting(column);
    else buildDone(column);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_content);
    m_builtState = shown;
    // applyBusy() returns at once until this is set. It then restores the busy look, the open
    // editor and the status line from the members.
    m_built = true;
    applyBusy();
    update();
}

void AskCardView::buildWaiting(QVBoxLayout* column)
{
    if (m_card.relayedFrom)
        column->addWidget(askViewLabel(m_card.relayedFrom->line(), 10, QFont::Normal, RedesignPalette::muted, m_content,
                                       QStringLiteral("ask-card-from-helper")));
    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(askViewLabel(QStringLiteral("Tolvane asks"), 11, QFont::Normal, RedesignPalette::muted, m_content),
                      1, Qt::AlignTop);
    QToolButton* close = askViewCloseButton(QStringLiteral("Close this card"), m_content);
    connect(close, &QToolButton::clicked, this, &AskCardView::dismiss);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(askViewLabel(m_card.title, 16.5, QFont::DemiBold, RedesignPalette::text, m_content,
                                   QStringLiteral("ask-card-title")));
    if (m_card.message && !m_card.message->isEmpty())
        column->addWidget(askViewLabel(*m_card.message, 12, QFont::Normal, RedesignPalette::muted, m_content,
                                       QStringLiteral("ask-card-message")));

    // A tap field answers the card by itself, so with one there is no Send button and m_send stays
    // null.
    const std::optional<AskCardField> tap = m_card.tapField();
    m_fields = new QWidget(m_content);
    auto* fields = new QVBoxLayout(m_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    for (const AskCardField& field : m_card.fields) fields->addWidget(fieldBlock(field, tap && tap->id == field.id));
    column->addWidget(m_fields);

    m_actions = new QWidget(m_content);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(10);
    if (!tap) {
        m_send = askViewPill(TNPillButton::Kind::primary, QStringLiteral("Send"), QStringLiteral("ask-card-send"), m_actions);
        connect(m_send, &QAbstractButton::clicked, this, [this] { submit(); });
        actions->addWidget(m_send);
    }
    auto* declineButton =
        askViewPill(TNPillButton::Kind::secondary, QStringLiteral("Decline"), QStringLiteral("ask-card-decline"), m_actions);
    connect(declineButton, &QAbstractButton::clicked, this, &AskCardView::decline);
    actions->addWidget(declineButton);
    m_spinner = new ActivitySpinner(m_actions);
    actions->addWidget(m_spinner);
    actions->addStretch(1);
    column->addWidget(m_actions);

    // The own answer: a link, or the editor with Send and Cancel.
    auto* link = new QPushButton(QStringLiteral("Answer in my own words"), m_content);
    link->setObjectName(QStringLiteral("ask-card-own-link"));
    link->setAccessibleName(link->text());
    link->setFlat(true);
    link->setFont(DesignFont::system(14, QFont::DemiBold));
    link->setMinimumHeight(44);
    m_ownLink = link;
    column->addWidget(link, 0, Qt::AlignLeft);
    m_ownEditor = new QWidget(m_content);
    auto* editor = new QVBoxLayout(m_ownEditor);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(10);
    m_ownText = new QPlainTextEdit(m_ownEditor);
    m_ownText->setObjectName(QStringLiteral("ask-card-own-text"));
    m_ownText->setAccessibleName(QStringLiteral("Your own answer"));
    m_ownText->setPlaceholderText(QStringLiteral("Type your answer"));
    m_ownText->setMinimumHeight(88);
    // Filled before textChanged is connected below, so restoring the draft does not run the
    // handler while the widgets it updates are still missing.
    m_ownText->setPlainText(m_draft.ownText);
    editor->addWidget(m_ownText);
    // The own answer is ordinary text that is kept in the draft and shown on the finished card,
    // hence the note when the card also asks for something secret.
    const bool secrets = std::any_of(m_card.fields.cbegin(), m_card.fields.cend(),
                                     [](const AskCardField& f) { return AskFieldTypes::isSecure(f.type); });
    if (secrets)
        editor->addWidget(askViewLabel(QStringLiteral("Don't type a password or code here."), 11, QFont::Normal,
                                       RedesignPalette::muted, m_ownEditor, QStringLiteral("ask-card-own-secret-note")));
    auto* ownRow = new QHBoxLayout();
    ownRow->setSpacing(10);
    m_ownSend = askViewPill(TNPillButton::Kind::primary, QStringLiteral("Send"), QStringLiteral("ask-card-own-send"), m_ownEditor);
    auto* ownCancel =
        askViewPill(TNPillButton::Kind::secondary, QStringLiteral("Cancel"), QStringLiteral("ask-card-own-cancel"), m_ownEditor);
    ownRow->addWidget(m_ownSend);
    ownRow->addWidget(ownCancel);
    ownRow->addStretch(1);
    editor->addLayout(ownRow);
    column->addWidget(m_ownEditor);
    connect(link, &QPushButton::clicked, this, [this] {
        m_draft.ownOpen = true;
        applyBusy();
        m_ownText->setFocus(Qt::OtherFocusReason);
    });
    // Closing the editor leaves m_draft.ownText alone, so opening it again brings the text back.
    connect(ownCancel, &QAbstractButton::clicked, this, [this] {
        m_draft.ownOpen = false;
        applyBusy();
    });
    connect(m_ownText, &QPlainTextEdit::textChanged, this, [this] {
        m_draft.ownText = m_ownText->toPlainText();
        applyBusy();
    });
    connect(m_ownSend, &QAbstractButton::clicked, this, &AskCardView::submitOwn);

    // Starts empty; applyBusy() fills it at the end of rebuild(), so a status set earlier survives
    // a rebuild.
    m_statusLabel = askViewLabel(QString(), 11, QFont::Normal, RedesignPalette::muted, m_content, QStringLiteral("ask-card-status"));
    column->addWidget(m_statusLabel);
}

QWidget* AskCardView::fieldBlock(const AskCardField& field, bool isTap)
{
    auto* block = new QWidget(m_fields);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const bool labelled = field.type == AskFieldType::choice || field.type == AskFieldType::text ||
                          field.type == AskFieldType::secret || field.type == AskFieldType::otp;
    if (labelled) column->addWidget(askViewLabel(field.label, 13, QFont::DemiBold, RedesignPalette::text2, block));
    if (field.help && !field.help->isEmpty())
        column->addWidget(askViewLabel(*field.help, 11, QFont::Normal, RedesignPalette::muted, block));
    const QString id = field.id;
    switch (field.type) {
    case AskFieldType::text: {
        auto* input = new QLineEdit(block);
        input->setObjectName(QStringLiteral("ask-card-text-") + id);
        input->setAccessibleName(field.label);
        input->setPlaceholderText(field.placeholder.value_or(QString()));
        input->setMinimumHeight(44);
        input->setText(m_draft.texts.value(id));
        // textEdited fires for typing only, so setting the text from code does not write to the
        // draft.
        connect(input, &QLineEdit::textEdited, this, [this, id](const QString& text) {
            m_draft.texts.insert(id, text);
            applyBusy();
        });
        connect(input, &QLineEdit::returnPressed, this, [this] {
            if (m_draft.isValid(m_card)) submit();
        });
        column->addWidget(input);
        break;
    }
    case AskFieldType::secret: {
        auto* secret = new AskCardSecretField(field, block);
        secret->input()->setText(m_draft.texts.value(id));
        // textChanged also fires when submit() clears the input, which takes the value out of the
        // draft too. An emptied secret has no entry at all rather than an empty one.
        connect(secret->input(), &QLineEdit::textChanged, this, [this, id](const QString& text) {
            if (text.isEmpty()) m_draft.texts.remove(id);
            else m_draft.texts.insert(id, text);
            applyBusy();
        });
        connect(secret, &AskCardSecretField::submitted, this, [this] {
            if (m_draft.isValid(m_card)) submit();
        });
        column->addWidget(secret);
        break;
    }
    case AskFieldType::otp: {
        auto* otp = new AskCardOTPField(field, m_clipboard, block);
        // Set before the signals are connected, so restoring a code cannot send it.
        otp->setText(m_draft.texts.value(id));
        connect(otp, &AskCardOTPField::textEdited, this, [this, id](const QString& text) {
            m_draft.texts.insert(id, text);
            applyBusy();
        });
        connect(otp, &AskCardOTPField::focused, this, &AskCardView::touched);
        // A full code sends the card only when it is the sole field; beside others, the card waits
        // for a further action.
        connect(otp, &AskCardOTPField::completed, this, [this] {
            if (m_card.fields.size() == 1) submit();
        });
        column->addWidget(otp);
        break;
    }
    case AskFieldType::choice: {
        auto* chips = new QWidget(block);
        chips->setAccessibleName(field.label);
        auto* flow = new AskCardFlowLayout(chips, 8);
        const bool sends = isTap || field.sendsOnTap();
        for (const AskCardOption& option : field.options) {
            auto* chip = new QPushButton(option.label, chips);
            chip->setObjectName(QStringLiteral("ask-card-choice-") + option.value);
            chip->setAccessibleName(option.label);
            chip->setCheckable(true);
            // Without an entry for the id nothing may look picked, not even an option whose value
            // is empty; the contains() test and the null-character default both see to that.
            chip->setChecked(m_draft.picked.value(id, QString(QChar(0))) == option.value && m_draft.picked.contains(id));
            chip->setMinimumHeight(40);
            chip->setFont(DesignFont::system(15, QFont::Medium));
            const QString value = option.value;
            connect(chip, &QPushButton::clicked, this, [this, id, value, sends, chips] {
                m_draft.picked.insert(id, value);
                // A click toggles a checkable button, so each chip is set afresh by value.
                // Clicking the picked one again keeps it checked, and with options a and b,
                // picking b clears a.
                for (QPushButton* other : chips->findChildren<QPushButton*>())
                    other->setChecked(other->objectName() == QStringLiteral("ask-card-choice-") + value);
                applyBusy();
                // Hands the value to submit() directly. The chip stays marked, so after a failure
                // the user still sees what was picked.
                if (sends) submit(std::pair{id, AskAnswerValue::text(value)});
            });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
        break;
    }
    case AskFieldType::confirm: {
        auto* confirm = askViewPill(TNPillButton::Kind::primary, field.label, QStringLiteral("ask-card-confirm-") + id, block);
        // Composes the face from the accessible name each time; reading text() back would pile up
        // ticks.
        const auto face = [this, confirm, id, isTap] {
            const bool on = m_draft.confirmed.contains(id);
            confirm->setText((on && !isTap ? QStringLiteral("\u2714 ") : QStringLiteral("\u2713 ")) +
                             confirm->accessibleName());
        };
        face();
        connect(confirm, &QAbstractButton::clicked, this, [this, id, isTap, face] {
            // On a tap card the click always confirms, so a second try after a failure sends true
            // again instead of taking the mark back.
            if (isTap) {
                m_draft.confirmed.insert(id);
                face();
                submit(std::pair{id, AskAnswerValue::flag(true)});
                return;
            }
            if (m_draft.confirmed.contains(id)) m_draft.confirmed.remove(id);
            else m_draft.confirmed.insert(id);
            face();
            applyBusy();
        });
        column->addWidget(confirm, 0, Qt::AlignLeft);
        break;
    }
    case AskFieldType::unknown:
        column->addWidget(askViewLabel(unknownText, 11, QFont::Normal, RedesignPalette::muted, block,
                                       QStringLiteral("ask-card-unknown-") + id));
        break;
    }
    return block;
}

// Runs for every state but waiting. A closed card shrinks to one line; the others show outcome and
// title, and an answered one also what was answered.
void AskCardView::buildDone(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    auto* detail = new QVBoxLayout();
    detail->setSpacing(6);
    const AskCardState shown = state();
    if (shown == AskCardState::dismissed) {
        detail->addWidget(askViewLabel(QStringLiteral("Card closed"), 11, QFont::Normal, RedesignPalette::muted, m_content,
                                       QStringLiteral("ask-card-closed-line")));
    } else {
        if (m_card.relayedFrom)
            detail->addWidget(askViewLabel(m_card.relayedFrom->line(), 10, QFont::Normal, RedesignPalette::muted, m_content,
                                           QStringLiteral("ask-card-from-helper")));
        QString outcome = QStringLiteral("Expired");
        if (shown == AskCardState::declined) outcome = QStringLiteral("Declined");
        if (shown == AskCardState::answered)
            outcome = QStringLiteral("Answered \u00B7 ") + AskCardTime::clock(m_card.answeredAt, m_now);
        detail->addWidget(askViewLabel(outcome, 11, QFont::Normal,
                                       shown == AskCardState::answered ? RedesignPalette::accent : RedesignPalette::muted,
                                       m_content, QStringLiteral("ask-card-outcome")));
        detail->addWidget(askViewLabel(m_card.title, 15, QFont::DemiBold, RedesignPalette::text, m_content,
                                       QStringLiteral("ask-card-title")));
        if (shown == AskCardState::answered) {
            if (m_card.ownAnswer && !m_card.ownAnswer->isEmpty()) {
                detail->addWidget(askViewLabel(QStringLiteral("You answered: ") + *m_card.ownAnswer, 12, QFont::Normal,
                                               RedesignPalette::text, m_content, QStringLiteral("ask-card-own-answer")));
            } else {
                // m_localAnswers and m_localSent were set by submit() if a send from this view
                // succeeded; they go in beside the card's own data.
                for (const AskCardSummaryRow& summary : AskCardSummaryRow::rows(m_card, m_localAnswers, m_localSent)) {
                    auto* line = new QHBoxLayout();
                    line->setSpacing(8);
                    line->addWidget(askViewLabel(summary.label, 11, QFont::Normal, RedesignPalette::muted, m_content));
                    line->addWidget(askViewLabel(summary.text, 11, summary.secure ? QFont::Normal : QFont::DemiBold,
                                                 summary.secure ? RedesignPalette::muted : RedesignPalette::text, m_content,
                                                 QStringLiteral("ask-card-answer-") + summary.id),
                                    1);
                    detail->addLayout(line);
                }
            }
        }
    }
    row->addLayout(detail, 1);
    if (m_removable) {
        QToolButton* remove = askViewCloseButton(QStringLiteral("Remove this card"), m_content);
        connect(remove, &QToolButton::clicked, this, &AskCardView::removeRequested);
        row->addWidget(remove, 0, Qt::AlignTop);
    }
    column->addLayout(row);
}

void AskCardView::applyBusy()
{
    // The controls below belong to the waiting form; a finished card has none to update.
    if (!m_built || state() != AskCardState::waiting) return;
    if (m_fields) {
        // The fields and the own-answer editor exclude each other: ownOpen shows one and hides the
        // other.
        m_fields->setVisible(!m_draft.ownOpen);
        m_fields->setEnabled(!m_busy);
    }
    if (m_actions) {
        m_actions->setVisible(!m_draft.ownOpen);
        // This loop also enables Send; the next step then limits it to a valid draft. The other
        // way round, an idle card with missing answers would end up with Send enabled.
        for (QAbstractButton* button : m_actions->findChildren<QAbstractButton*>()) button->setEnabled(!m_busy);
    }
    if (m_send) m_send->setEnabled(!m_busy && m_draft.isValid(m_card));
    if (m_spinner) m_spinner->setVisible(m_busy);
    if (m_ownLink) {
        m_ownLink->setVisible(!m_draft.ownOpen);
        m_ownLink->setEnabled(!m_busy);
    }
    if (m_ownEditor) {
        m_ownEditor->setVisible(m_draft.ownOpen);
        m_ownText->setEnabled(!m_busy);
        // Writing equal text back would move the cursor to the start on each key press and fire
        // textChanged again. A difference arises when submitOwn() has emptied the draft.
        if (m_ownText->toPlainText() != m_draft.ownText) m_ownText->setPlainText(m_draft.ownText);
        m_ownSend->setEnabled(!m_busy && m_draft.ownAnswer().has_value());
        if (auto* cancel = m_ownEditor->findChild<QAbstractButton*>(QStringLiteral("ask-card-own-cancel")))
            cancel->setEnabled(!m_busy);
    }
    for (QToolButton* close : m_content->findChildren<QToolButton*>(QStringLiteral("ask-card-close"))) close->setEnabled(!m_busy);
    if (m_statusLabel) {
        m_statusLabel->setText(m_status);
        m_statusLabel->setVisible(!m_status.isEmpty());
        QPalette palette = m_statusLabel->palette();
        palette.setColor(QPalette::WindowText,
                         (m_failed ? RedesignPalette::danger : RedesignPalette::muted).resolve(this));
        m_statusLabel->setPalette(palette);
    }
}

// Used when an action succeeds without a card in the reply. Old answer data is cleared first, so
// the caller adds just what belongs to its own outcome; only an answered card gets a time, taken
// from the system clock.
AskCard AskCardView::localCard(AskCardState outcome) const
{
    AskCard card = m_card;
    card.state = outcome;
    card.answeredAt.reset();
    card.answers.reset();
    card.sentSecure.reset();
    card.ownAnswer.reset();
    if (outcome == AskCardState::answered) card.answeredAt = AskCardTime::iso(Clock::system()->now());
    return card;
}

void AskCardView::submit(const std::optional<std::pair<QString, AskAnswerValue>>& only)
{
    if (m_busy) return;
    // Both are read before clearSecrets() below, after which the draft no longer has the secret
    // values.
    const AskAnswers answers = m_draft.answers(m_card, only);
    const QStringList secure = m_draft.secureIDs(m_card);
    // This copy is for display, so it loses the secure fields; the full set goes only into the
    // sending closure. With a text field color = blue and a secret field pw, shown keeps color
    // alone.
    AskAnswers shown = answers;
    for (const AskCardField& field : m_card.fields)
        if (AskFieldTypes::isSecure(field.type)) shown.remove(field.id);
    // The secrets leave the draft before anything is sent, whatever the outcome.
    m_draft.clearSecrets(m_card);
    // The draft is not the only holder: the widgets have the text too. Emptying a secret input
    // runs its textChanged handler, which calls applyBusy() while m_busy is still off.
    for (QLineEdit* input : findChildren<QLineEdit*>())
        if (input->objectName().startsWith(QLatin1String("ask-card-secret-")) ||
            input->objectName().startsWith(QLatin1String("ask-card-otp-")))
            input->clear();
    // The code field keeps the length of its last fill besides the input's text, so it is also
    // emptied through its own setText().
    for (AskCardOTPField* otp : findChildren<AskCardOTPField*>()) otp->setText(QString());
    m_lastShownAnswers = shown;
    m_lastSecure = secure;
    run(QStringLiteral("Sending\u2026"), !secure.isEmpty(),
        [answers](AskCardClient client, QString cardId) { return client.answer(std::move(cardId), answers); },
        [this, shown, secure] {
            AskCard card = localCard(AskCardState::answered);
            card.answers = shown;
            card.sentSecure = secure;
            return card;
        },
        [this, shown, secure] {
            // Runs only on success and before updated is emitted, so the rebuild that follows
            // finds these.
            m_localAnswers = shown;
            m_localSent = secure;
        });
}

void AskCardView::submitOwn()
{
    if (m_busy) return;
    const std::optional<QString> own = m_draft.ownAnswer();
    if (!own) return;
    const QString text = *own;
    run(QStringLiteral("Sending\u2026"), false,
        [text](AskCardClient client, QString cardId) { return client.answerOwn(std::move(cardId), text); },
        [this, text] {
            AskCard card = localCard(AskCardState::answered);
            card.ownAnswer = text;
            return card;
        },
        [this] {
            // Cleared on success only: after a failure the editor stays open with the text in it.
            m_draft.ownText.clear();
            m_draft.ownOpen = false;
        });
}

void AskCardView::decline()
{
    if (m_busy) return;
    run(QStringLiteral("Declining\u2026"), false,
        [](AskCardClient client, QString cardId) { return client.decline(std::move(cardId)); },
        [this] { return localCard(AskCardState::declined); }, {});
}

void AskCardView::dismiss()
{
    if (m_busy) return;
    run(QStringLiteral("Closing\u2026"), false,
        [](AskCardClient client, QString cardId) { return client.dismiss(std::move(cardId)); },
        [this] { return localCard(AskCardState::dismissed); }, {});
}

// Runs one action to its end. The callers have checked m_busy; action sends, local builds a card
// when the reply has none, and onSuccess, which may be empty, settles the view's own data.
void AskCardView::run(const QString& label, bool secure, Action action, std::function<AskCard()> local,
                      std::function<void()> onSuccess)
{
    // Set before the task starts, so a second click is turned away even while the task has not
    // begun.
    m_busy = true;
    m_failed = false;
    m_status = label;
    applyBusy();
    QPointer<AskCardView> self(this);
    // The client and card id are copied now, so a later setCard() cannot redirect the action.
    OwnedTask::start(this, QStringLiteral("ask card action"),
                     [self, secure, action, local, onSuccess, client = m_client,
                      cardId = m_card.cardId](CancellationToken) -> QCoro::Task<void> {
                         std::optional<AskCard> answer;
                         // The failure is kept rather than handled in the catch, so the one check
                         // of self below covers both endings.
                         std::exception_ptr failure;
                         try {
                             QCoro::Task<std::optional<AskCard>> sending = action(client, cardId);
                             answer = co_await std::move(sending);
                         } catch (...) {
                             failure = std::current_exception();
                         }
                         // The view may have been deleted during the wait. onSuccess and local
                         // capture a plain this, so neither may be called before this test.
                         if (!self) co_return;
                         if (!failure) {
                             self->m_status.clear();
                             self->m_busy = false;
                             if (onSuccess) onSuccess();
                             // The server's card wins; local() runs only without one. It works
                             // from captured values, so it does not matter that onSuccess has
                             // already emptied the draft.
                             const AskCard card = answer ? *answer : local();
                             self->applyBusy();
                             // Comes last because the owner may rebuild or drop this view in
                             // response; the busy flag is already off by then.
                             Q_EMIT self->updated(card);
                             co_return;
                         }
                         QString text;
                         bool reload = false;
                         try {
                             std::rethrow_exception(failure);
                         } catch (const AskCardError& error) {
                             text = error.message();
                             // These codes mean the card here is out of date, for instance
                             // answered elsewhere, so the owner is asked for a refresh.
                             reload = error.code() == QLatin1String("not_waiting") ||
                                      error.code() == QLatin1String("http_409") || error.code() == QLatin1String("not_found");
                         } catch (const std::exception& error) {
                             text = APIError::from(error).errorDescription();
                         }
                         self->m_failed = true;
                         // submit() has already emptied the secret inputs, so the message tells
                         // the user to type them anew.
                         self->m_status = secure ? text + QStringLiteral(" Enter it again.") : text;
                         self->m_busy = false;
                         self->applyBusy();
                         if (reload) Q_EMIT self->refreshRequested();
                     });
}

void AskCardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool waiting = state() == AskCardState::waiting;
    QPainterPath shape;
    // The half-pixel inset centres the 1-pixel outline on pixel middles: at width 300 it runs from
    // 0.5 to 299.5 and its stroke fills 0 to 1 and 299 to 300 instead of being cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
    p.fillPath(shape, (waiting ? RedesignPalette::group : RedesignPalette::surface2).resolve(this));
    QColor edge = (waiting ? RedesignPalette::accent : RedesignPalette::line).resolve(this);
    if (waiting) edge.setAlphaF(0.38);
    p.strokePath(shape, QPen(edge, 1));
}

void AskCardView::mousePressEvent(QMouseEvent* event)
{
    // Tells the stack that the user is dealing with a card, then lets the frame handle the press
    // as usual.
    Q_EMIT touched();
    QFrame::mousePressEvent(event);
}

} // namespace tolvane
