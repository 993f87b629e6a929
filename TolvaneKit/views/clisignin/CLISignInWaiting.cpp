/*
 * Builds a fixed form from one status and the time given at construction: the link block when
 * there is a URL, then the part that fits the input kind, then the validity line. Button presses
 * report back through the store's messages, and the finish button hands the typed text to the
 * store's submit in a task the store owns. Since the form may be deleted while that task is
 * suspended, the task reaches the form and its input only through guarded pointers. Nothing here
 * updates the status later, so a changed status needs a new form.
 */
#include "TolvaneKit/views/clisignin/CLISignInWaiting.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/stores/clisignin/CLISignInStore.h"
#include "TolvaneKit/views/clisignin/CLISignInPill.h"
#include "TolvaneKit/views/clisignin/CLISignInPillRow.h"
#include "TolvaneKit/views/connections/GoogleCloudCodeField.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Makes a wrapping help line at 90 % of the default size, so 10 pt becomes 9 pt. Plain text
// matters because a hint can come from the status: markup in it is shown as typed, not rendered.
// The colour is set inside the follow callback so that it is resolved again when the appearance
// changes.
QLabel* waitingHelp(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    f.setWeight(QFont::Light);
    label->setFont(f);
    Appearance::follow(label, [label] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ConsolePalette::muted.resolve(label));
        label->setPalette(palette);
    });
    return label;
}

} // namespace

// Words the time left, and gives an empty string below one minute so that the caller adds no line
// at all. With 1 minute left a link reads "The link works for 1 more minute."; with 5 an API key
// form reads "This form stays open for 5 more minutes."
QString CLISignInWaiting::validityLine(const CLISignInStatus& status, const QDateTime& now)
{
    const qint64 minutes = status.minutesLeft(now);
    if (minutes < 1) return QString();
    const QString prefix = status.kind == CLISignInStatus::Kind::apiKey ? QStringLiteral("This form stays open for ")
                                                                         : QStringLiteral("The link works for ");
    return prefix + QString::number(minutes) + (minutes == 1 ? QStringLiteral(" more minute.") : QStringLiteral(" more minutes."));
}

// `status` is moved into the member, so the body must read `m_status`; the parameter is spent by
// then. `field` is the text typed so far, passed into the new input so that rebuilding the form
// does not lose it.
CLISignInWaiting::CLISignInWaiting(CLISignInStore* store, CLISignInStatus status, QString field, URLOpener* opener,
                                   Clipboard* clipboard, const QDateTime& now, QWidget* parent)
    : QWidget(parent), m_store(store), m_status(std::move(status)), m_opener(opener), m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("cli-sign-in-waiting"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QString cli = store ? store->cliLabel() : QString();

    // The link block depends only on the URL, not on the kind, so a device code with a URL shows
    // both the link and the code.
    if (m_status.url) {
        auto* scroller = new QScrollArea(this);
        scroller->setObjectName(QStringLiteral("cli-sign-in-link-box"));
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setFrameShape(QFrame::NoFrame);
        auto* link = new QLabel(*m_status.url);
        link->setObjectName(QStringLiteral("cli-sign-in-link"));
        link->setAccessibleName(QStringLiteral("Sign-in link"));
        link->setTextFormat(Qt::PlainText);
        link->setTextInteractionFlags(Qt::TextSelectableByMouse);
        link->setContentsMargins(10, 7, 10, 7);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The fixed-width font takes 85 % of the label's own size, so 10 pt becomes 8.5 pt. It has
        // to be set before the size hint is read below, or the box would get the height of the
        // wrong font.
        mono.setPointSizeF(link->font().pointSizeF() * 0.85);
        link->setFont(mono);
        scroller->setWidget(link);
        // The box is exactly as high as the label with its margins. A link wider than the card is
        // cut off by the box instead of widening the card, and it can still be selected or copied
        // whole.
        scroller->setFixedHeight(link->sizeHint().height());
        column->addWidget(scroller);

        auto* pills = new QWidget(this);
        auto* row = new CLISignInPillRow(pills);
        auto* open = new CLISignInPill(QStringLiteral("Open sign-in page"), true, false, QStringLiteral("cli-sign-in-open"), pills);
        // Without a browser address the pill is disabled, yet the link text and "Copy link" stay
        // usable because they take the raw URL. The address is captured by value, so the press
        // opens the same one that decided whether the pill is enabled.
        const std::optional<QUrl> browser = m_status.browserURL();
        open->setEnabled(browser.has_value());
        connect(open, &QPushButton::clicked, this, [this, browser] {
            // Only an https address with a host, and only through the opener.
            if (!browser || !m_opener || !m_opener->open(*browser)) {
                if (m_store) m_store->say(QStringLiteral("This link cannot be opened here."), true);
            }
        });
        row->addWidget(open);
        auto* copy = new CLISignInPill(QStringLiteral("Copy link"), false, false, QStringLiteral("cli-sign-in-copy-link"), pills);
        connect(copy, &QPushButton::clicked, this, [this] {
            if (m_clipboard) m_clipboard->setText(m_status.url.value_or(QString()));
            if (m_store) m_store->say(QStringLiteral("Link copied."), false);
        });
        row->addWidget(copy);
        column->addWidget(pills);
    }

    // A missing kind is treated as `none`, which adds no input part: only the link, if there is
    // one, and the validity line remain.
    switch (m_status.kind.value_or(CLISignInStatus::Kind::none)) {
    case CLISignInStatus::Kind::deviceCode: {
        column->addWidget(waitingHelp(QStringLiteral("Open the page, sign in, and type this code there:"), this));
        auto* line = new QWidget(this);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        auto* code = new QLabel(m_status.userCode.value_or(QString()), line);
        code->setObjectName(QStringLiteral("cli-sign-in-code"));
        code->setAccessibleName(QStringLiteral("Sign-in code"));
        code->setTextFormat(Qt::PlainText);
        code->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont big = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        big.setPixelSize(30);
        big.setWeight(QFont::Light);
        code->setFont(big);
        h->addWidget(code);
        auto* copy = new CLISignInPill(QStringLiteral("Copy code"), false, false, QStringLiteral("cli-sign-in-copy-code"), line);
        // The code is read from `m_status` at the press, the same member the label was filled
        // from, so what is copied matches what is shown.
        connect(copy, &QPushButton::clicked, this, [this] {
            if (m_clipboard) m_clipboard->setText(m_status.userCode.value_or(QString()));
            if (m_store) m_store->say(QStringLiteral("Code copied."), false);
        });
        h->addWidget(copy);
        h->addStretch(1);
        column->addWidget(line);
        column->addWidget(waitingHelp(QStringLiteral("This card finishes by itself once ") + cli + QStringLiteral(" sees your sign-in."), this));
        break;
    }
    case CLISignInStatus::Kind::linkWait:
        column->addWidget(waitingHelp(
            QStringLiteral("Open the page and approve the sign-in. This card finishes by itself once ") + cli + QStringLiteral(" sees it."), this));
        break;
    case CLISignInStatus::Kind::linkCode:
        // The input is created without a parent, and `entry` takes it into its block. All three
        // entry kinds give it the same object name, which works because one form runs at most one
        // of these cases.
        column->addWidget(entry(QStringLiteral("Paste the code the page shows you"), QStringLiteral("Finish sign-in"),
                                new GoogleCloudCodeField(QStringLiteral("Code"), field, QStringLiteral("cli-sign-in-field"))));
        break;
    case CLISignInStatus::Kind::pasteFinalURL:
        column->addWidget(entry(QStringLiteral("After you sign in, the browser ends on a page that does not load. Copy the whole "
                                               "address from the address bar and paste it here."),
                                QStringLiteral("Finish sign-in"),
                                new GoogleCloudCodeField(QStringLiteral("http://localhost:…"), field, QStringLiteral("cli-sign-in-field"))));
        break;
    case CLISignInStatus::Kind::apiKey: {
        if (m_status.longLived && m_status.longLived->hint) column->addWidget(waitingHelp(*m_status.longLived->hint, this));
        auto* key = new QLineEdit(field);
        key->setObjectName(QStringLiteral("cli-sign-in-field"));
        key->setAccessibleName(QStringLiteral("API key"));
        key->setPlaceholderText(QStringLiteral("API key"));
        // The key is masked on screen, and the hints below ask input methods not to predict from
        // it or store it.
        key->setEchoMode(QLineEdit::Password);
        key->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
        column->addWidget(entry(QStringLiteral("Paste your ") + cli + QStringLiteral(" API key"), QStringLiteral("Save key"), key));
        break;
    }
    case CLISignInStatus::Kind::none: break;
    }

    // The minutes are worked out once from `now`, so the line does not count down while the form
    // is shown.
    const QString validity = validityLine(m_status, now);
    if (!validity.isEmpty()) {
        QLabel* line = waitingHelp(validity, this);
        line->setObjectName(QStringLiteral("cli-sign-in-validity"));
        column->addWidget(line);
    }
    // Comes last because the finish button exists only after the switch has run. A form built
    // while a submit is running therefore starts with its button disabled.
    if (store) setBusy(store->busy());
}

// Puts the label, the given input and a finish button into one block, which becomes the input's
// parent. It records both in `m_input` and `m_finish`, so a second call in the same form would
// leave `setBusy` acting on the newer button only.
QWidget* CLISignInWaiting::entry(const QString& label, const QString& button, QLineEdit* input)
{
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(waitingHelp(label, block));
    input->setParent(block);
    input->setTextMargins(10, 7, 10, 7);
    m_input = input;
    // `textEdited` fires for the user's edits but not for changes made by code, so the initial
    // text is not reported back as an edit.
    connect(input, &QLineEdit::textEdited, this, &CLISignInWaiting::fieldEdited);
    column->addWidget(input);
    m_finish = new CLISignInPill(button, true, false, QStringLiteral("cli-sign-in-finish"), block);
    QPointer<CLISignInWaiting> self(this);
    QPointer<QLineEdit> edit(input);
    connect(m_finish, &QPushButton::clicked, this, [this, self, edit] {
        if (!m_store) return;
        // The text is copied at the press, so edits made while the submit runs do not change what
        // is sent.
        const QString text = edit ? edit->text() : QString();
        CLISignInStore* store = m_store;
        // Owned by the store: the submit runs to its end even if this form goes.
        OwnedTask::start(store, QStringLiteral("cli sign-in submit"), [store, text, self, edit](CancellationToken token) -> QCoro::Task<void> {
            auto submitting = store->submit(text);
            const bool sent = co_await std::move(submitting);
            // After a refused or cancelled submit the text stays in the field, so the user can
            // correct it and press again.
            if (token.isCancelled() || !sent) co_return;
            if (edit) edit->clear();
            // `clear` does not emit `textEdited`, so the empty text is reported by hand; otherwise
            // the listener would keep the submitted code or key and could put it into the next
            // form.
            if (self) Q_EMIT self->fieldEdited(QString());
        });
    });
    column->addWidget(m_finish, 0, Qt::AlignLeft);
    return block;
}

// Touches the finish button only, so the field and the link and copy pills stay usable during a
// submit. Kinds without an entry have no such button, and the call then does nothing.
void CLISignInWaiting::setBusy(bool busy)
{
    if (m_finish) m_finish->setEnabled(!busy);
}

} // namespace tolvane
