/*
 * Builds the sign-in form and runs one sign-in at a time from it. The constructor lays out the
 * logo, the card and the folded server address, fills them from Preferences and connects the
 * handlers that write changes back. signIn checks the fields and the address, then starts an owned
 * task that logs in, stores the session and emits signedIn. setBusy locks the form for that time
 * through m_busy, and setError keeps m_error and the visible label in step.
 */
#include "TolvaneMac/signin/MacSignInView.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/ConsolePrimaryButton.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/AuthService.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/signin/RailBrandLogo.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

constexpr int signInCardMaxWidth = 360;

/// The form card: a rounded panel with a hairline outline.
class SignInCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = Appearance::of(this);
        // The outline is centred on the edge of the box, so the inset of half a pixel keeps its
        // full width inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor outline = ConsolePalette::muted.resolve(scheme);
        outline.setAlphaF(0.18f);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(ConsolePalette::panel.resolve(scheme));
        painter.drawRoundedRect(box, 16, 16);
    }
};

QLabel* signInLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// The colour is resolved inside the callback from the label's current scheme, so each run picks
// the muted shade anew. Only the text colour is replaced; the rest of the label's palette stays.
void setSecondary(QLabel* label)
{
    Appearance::follow(label, [label] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ConsolePalette::muted.resolve(Appearance::of(label)));
        label->setPalette(palette);
    });
}

} // namespace

MacSignInView::MacSignInView(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("sign-in-view"));
    setAutoFillBackground(true);
    // Serves only to fill in the starting values; the handlers below make their own Preferences,
    // since this local is gone when they run.
    Preferences prefs;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 0, 24, 0);
    // This stretch and the one at the end share the spare height equally, which centres the
    // column. The spacings of 40 keep a gap above and below when there is no height to spare.
    outer->addStretch(1);
    outer->addSpacing(40);

    auto* column = new QVBoxLayout;
    column->setSpacing(20);
    outer->addLayout(column);

    // Header.
    auto* header = new QVBoxLayout;
    header->setSpacing(10);
    m_logo = new RailBrandLogo(this);
    m_logo->setFixedSize(56, 56);
    m_logo->setCornerRadius(14);
    auto* shadow = new QGraphicsDropShadowEffect(m_logo);
    // An alpha of 51 out of 255 is 20 percent.
    shadow->setColor(QColor(0, 0, 0, 51));
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    m_logo->setGraphicsEffect(shadow);
    header->addWidget(m_logo, 0, Qt::AlignHCenter);
    QFont titleFont = DesignFont::system(17, QFont::Bold);
    auto* title = signInLabel(tr("Tolvane"), titleFont, this);
    title->setObjectName(QStringLiteral("sign-in-title"));
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title);
    auto* subtitle = signInLabel(QStringLiteral("Claude · Gemini · Codex"), DesignFont::system(12), this);
    subtitle->setAlignment(Qt::AlignCenter);
    setSecondary(subtitle);
    header->addWidget(subtitle);
    column->addLayout(header);

    // The form card.
    auto* card = new SignInCard(this);
    card->setObjectName(QStringLiteral("sign-in-card"));
    card->setMaximumWidth(signInCardMaxWidth);
    // With the outer side margins the view needs at least 24 + 340 + 24 = 388 pixels of width; in
    // a wider one the card stops at 360 and stays centred.
    card->setMinimumWidth(340);
    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(24, 24, 24, 24);
    form->setSpacing(14);

    m_name = new QLineEdit(card);
    m_name->setObjectName(QStringLiteral("sign-in-name"));
    m_name->setPlaceholderText(tr("Sign-in name"));
    m_name->setAccessibleName(tr("Sign-in name"));
    m_name->setMinimumHeight(30);
    form->addWidget(m_name);

    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("sign-in-password"));
    m_password->setPlaceholderText(tr("Password"));
    m_password->setAccessibleName(tr("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumHeight(30);
    form->addWidget(m_password);

    auto* rememberRow = new QHBoxLayout;
    rememberRow->setContentsMargins(0, 4, 0, 4);
    rememberRow->setSpacing(8);
    m_remember = new QCheckBox(card);
    m_remember->setObjectName(QStringLiteral("sign-in-remember"));
    m_remember->setAccessibleName(tr("Remember me"));
    // A missing preference counts as ticked. The value is set before the toggled handler is
    // connected, so loading it does not write it back.
    m_remember->setChecked(prefs.boolean(QString::fromLatin1(rememberKey), true));
    rememberRow->addWidget(m_remember, 0, Qt::AlignTop);
    auto* rememberText = new QVBoxLayout;
    rememberText->setSpacing(2);
    auto* rememberTitle = signInLabel(tr("Remember me"), DesignFont::callout(), card);
    rememberTitle->setBuddy(m_remember);
    rememberText->addWidget(rememberTitle);
    auto* rememberCaption = signInLabel(tr("Stay signed in on this device for up to one year"), DesignFont::caption2(), card);
    setSecondary(rememberCaption);
    rememberText->addWidget(rememberCaption);
    rememberRow->addLayout(rememberText, 1);
    form->addLayout(rememberRow);

    m_errorLabel = signInLabel(QString(), DesignFont::callout(), card);
    m_errorLabel->setObjectName(QStringLiteral("sign-in-error"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    {
        QPalette palette = m_errorLabel->palette();
        palette.setColor(QPalette::WindowText, ConsolePalette::danger.resolve(ColorScheme::light));
        m_errorLabel->setPalette(palette);
    }
    // A hidden widget takes no room in the layout, so the card grows only when setError has a text
    // to show.
    m_errorLabel->hide();
    form->addWidget(m_errorLabel);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(4);
    m_spinner = new ActivitySpinner(card, 14);
    m_spinner->setObjectName(QStringLiteral("sign-in-progress"));
    m_spinner->hide();
    m_button = new ConsolePrimaryButton(tr("Sign in"), card);
    m_button->setObjectName(QStringLiteral("sign-in-button"));
    m_button->setMinimumHeight(32);
    buttonRow->addWidget(m_spinner);
    // The stretch lets the button fill the row; it gives up room to the spinner only while that is
    // visible.
    buttonRow->addWidget(m_button, 1);
    form->addLayout(buttonRow);
    column->addWidget(card, 0, Qt::AlignHCenter);

    // Advanced: the server address.
    auto* advanced = new QWidget(this);
    advanced->setMaximumWidth(signInCardMaxWidth);
    advanced->setMinimumWidth(340);
    auto* advancedLayout = new QVBoxLayout(advanced);
    advancedLayout->setContentsMargins(0, 0, 0, 0);
    advancedLayout->setSpacing(0);
    m_advanced = new QToolButton(advanced);
    m_advanced->setObjectName(QStringLiteral("sign-in-advanced"));
    m_advanced->setText(tr("Advanced"));
    m_advanced->setCheckable(true);
    m_advanced->setAutoRaise(true);
    m_advanced->setArrowType(Qt::RightArrow);
    m_advanced->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_advanced->setFont(DesignFont::caption2());
    advancedLayout->addWidget(m_advanced, 0, Qt::AlignLeft);
    m_advancedBody = new QWidget(advanced);
    auto* bodyLayout = new QVBoxLayout(m_advancedBody);
    bodyLayout->setContentsMargins(0, 8, 0, 0);
    bodyLayout->setSpacing(6);
    auto* urlTitle = signInLabel(tr("Server URL"), DesignFont::caption2(), m_advancedBody);
    setSecondary(urlTitle);
    bodyLayout->addWidget(urlTitle);
    m_serverURL = new QLineEdit(m_advancedBody);
    m_serverURL->setObjectName(QStringLiteral("sign-in-server-url"));
    m_serverURL->setPlaceholderText(tr("Server URL"));
    m_serverURL->setAccessibleName(tr("Server URL"));
    // Shows the stored text as it was typed, even if it is not a usable address; the default
    // appears only when nothing is stored.
    m_serverURL->setText(prefs.string(QString::fromLatin1(ServerConfig::baseURLDefaultsKey))
                             .value_or(ServerConfig::defaultBaseURL().toString()));
    bodyLayout->addWidget(m_serverURL);
    m_advancedBody->hide();
    advancedLayout->addWidget(m_advancedBody);
    column->addWidget(advanced, 0, Qt::AlignHCenter);

    outer->addSpacing(40);
    outer->addStretch(1);

    connect(m_advanced, &QToolButton::toggled, this, [this](bool open) {
        m_advanced->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_advancedBody->setVisible(open);
    });
    // textEdited fires for the user's edits but not for setText, so an address filled in by code
    // is not stored. Each keystroke is saved, half-typed addresses too, which is why the check
    // waits until signIn.
    connect(m_serverURL, &QLineEdit::textEdited, this, [](const QString& text) {
        Preferences().setValue(QString::fromLatin1(ServerConfig::baseURLDefaultsKey), text);
    });
    connect(m_remember, &QCheckBox::toggled, this,
            [](bool on) { Preferences().setValue(QString::fromLatin1(rememberKey), on); });
    connect(m_name, &QLineEdit::textChanged, this, &MacSignInView::updateButton);
    connect(m_password, &QLineEdit::textChanged, this, &MacSignInView::updateButton);
    // setFocus has a second overload that takes a focus reason; the empty qOverload picks the one
    // without arguments.
    connect(m_name, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_password, &QLineEdit::returnPressed, this, &MacSignInView::signIn);
    connect(m_button, &QAbstractButton::clicked, this, &MacSignInView::signIn);
    // Both fields start empty and no textChanged has fired yet, so the button is disabled here.
    updateButton();
}

QString MacSignInView::sessionEndedText()
{
    return QStringLiteral("Your session ended; sign in again.");
}

// Can run many times in the life of the view, so the text about the ended session is set only when
// no other error is showing and no sign-in is running; it must not replace a newer message.
void MacSignInView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Signed out because the server ended the session: say why.
    if (!m_error && !m_busy && FleetAPI::sessionEndedByServer()) setError(sessionEndedText());
    if (m_name->text().isEmpty()) m_name->setFocus();
    else m_password->setFocus();
}

void MacSignInView::updateButton()
{
    // The name is trimmed but the password is not, since spaces can be part of it: two spaces
    // count as an empty name but as a filled-in password.
    const QString name = m_name->text().trimmed();
    m_button->setEnabled(!m_busy && !name.isEmpty() && !m_password->text().isEmpty());
}

// The remember box and the Advanced button stay usable. signIn copies the tick before its task
// starts, so changing it during a login affects the stored preference and the next attempt, not
// the running one.
void MacSignInView::setBusy(bool busy)
{
    // Set before updateButton is called, because that reads it.
    m_busy = busy;
    m_name->setEnabled(!busy);
    m_password->setEnabled(!busy);
    m_serverURL->setEnabled(!busy);
    m_spinner->setVisible(busy);
    updateButton();
}

// Passing nullopt clears and hides the label. showEvent looks at m_error, so the label must not be
// changed without it.
void MacSignInView::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

QString MacSignInView::plainHttpText()
{
    return tr("Use an https:// server address; plain http works only for this computer.");
}

QString MacSignInView::keychainNoticeText()
{
    return tr("Could not save your sign-in on this Mac; you are signed in until you quit.");
}

std::optional<QString> MacSignInView::addressProblem(const QString& stored, QUrl* url)
{
    const QUrl parsed(stored.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || parsed.host().isEmpty())
        return QStringLiteral("Invalid server URL: ") + stored;
    if (!ServerOrigin::isAllowedServerURL(parsed)) return plainHttpText();
    if (url) *url = parsed;
    return std::nullopt;
}

// Rethrows the stored exception so that the catch clauses can sort it by type. The pointer must
// not be null, as rethrowing a null one is undefined.
QString MacSignInView::failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        switch (error.kind()) {
        case APIError::Case::transport:
            return QStringLiteral("Could not reach server: ") + error.text();
        case APIError::Case::httpStatus:
            // The service's own message for a status comes first. A 401 without one gets the fixed
            // text, and another status without one, say 503, reads "Sign in failed (HTTP 503)."
            if (const auto message = AuthService::signInMessage(error.status(), error.detail())) return *message;
            if (error.status() == 401) return QStringLiteral("The user name or password was not accepted.");
            return QStringLiteral("Sign in failed (HTTP %1).").arg(error.status());
        default:
            return error.errorDescription();
        }
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return tr("Sign in failed.");
    }
}

void MacSignInView::signIn()
{
    const QString name = m_name->text().trimmed();
    // Return in the password field comes here without passing the button, so the button's
    // conditions are checked again. m_busy also keeps a second login from starting while one runs.
    if (name.isEmpty() || m_password->text().isEmpty() || m_busy) return;
    // From here on, each way out that leaves the view in use has to call setBusy(false), or the
    // form stays locked.
    setBusy(true);
    setError(std::nullopt);

    QUrl base;
    // Reads the field itself, so the address used is the one on screen. base is filled only when
    // no problem is found.
    if (const auto problem = addressProblem(m_serverURL->text(), &base)) {
        setError(problem);
        setBusy(false);
        return;
    }
    const QString password = m_password->text();
    const bool remember = m_remember->isChecked();
    Clock* clock = &m_clock;
    OwnedTask::start(this, QStringLiteral("sign-in"),
                     [this, clock, base, name, password, remember](CancellationToken token) -> QCoro::Task<void> {
                         std::optional<QString> cookie;
                         std::exception_ptr failure;
                         try {
                             // Stays in scope until the await below is over, so a login task that
                             // refers to it remains valid while it is suspended.
                             const AuthService auth(base);
                             auto login = auth.login(name, password, remember);
                             cookie = co_await std::move(login);
                         } catch (...) {
                             // Only kept here and shown later, so the cancellation check comes
                             // first after a success and a failure alike, and a cancelled task
                             // leaves without touching the widgets.
                             failure = std::current_exception();
                         }
                         token.throwIfCancelled();
                         if (!cookie) {
                             setError(failureText(failure));
                             setBusy(false);
                             co_return;
                         }
                         // Stored before signedIn is emitted, so listeners run after the attempt
                         // to save. A false result does not undo the sign-in; it only leads to the
                         // notice below, and only when the owner asked to be remembered.
                         const bool kept = FleetAPI::storeSession(*cookie, remember);
                         // The password does not stay in the field after a login, even if the view
                         // lives on.
                         m_password->clear();
                         if (remember && !kept) {
                             setError(keychainNoticeText());
                             try {
                                 // Gives the owner time to read the notice before signedIn can
                                 // take this screen away; the form stays locked meanwhile. If the
                                 // sleep ends early, the token check after it decides whether the
                                 // task stops or goes on to the signal.
                                 co_await clock->sleepFor(keychainNoticeMs, token);
                             } catch (const CancelledError&) {
                             }
                             token.throwIfCancelled();
                         }
                         // The window may replace this screen as soon as it hears of the sign-in.
                         QPointer<MacSignInView> self(this);
                         Q_EMIT signedIn();
                         // Directly connected slots run inside the emit, so the view may already
                         // be deleted here. self, taken before the emit, is then null and no
                         // member may be used.
                         if (self) setBusy(false);
                     });
}

} // namespace tolvane
