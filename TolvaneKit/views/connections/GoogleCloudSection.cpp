// GoogleCloudSection: building the rows once (what shows is chosen in
// GoogleCloudSectionSync.cpp).
#include "TolvaneKit/views/connections/GoogleCloudSection.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"
#include "TolvaneKit/stores/google/GoogleCloudCLIStore.h"
#include "TolvaneKit/views/connections/GoogleCloudCodeField.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Passing box to the layout's constructor installs the layout on it, so box must not have one yet.
// Zero margins keep nested columns flush with the rows around them; spacing is the gap between
// rows, 8 unless the caller gives another value.
QVBoxLayout* cloudSectionColumn(QWidget* box, int spacing = 8)
{
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

// Either store may be null: its connection is then skipped. The rows are built before the
// connections are made, so a change signal cannot reach sync while widgets are still missing, and
// the closing sync sets the first state without waiting for a signal.
GoogleCloudSection::GoogleCloudSection(GoogleCloudCLIStore* store, ConnectionsStore* connections, Services services, QWidget* parent)
    : Section(QStringLiteral("google-cloud-section"), parent)
    , m_store(store)
    , m_connections(connections)
    , m_services(services)
{
    setHeader(QStringLiteral("Google Cloud"));
    build();
    if (store) connect(store, &GoogleCloudCLIStore::changed, this, &GoogleCloudSection::sync);
    if (connections) connect(connections, &ConnectionsStore::changed, this, &GoogleCloudSection::sync);
    sync();
}

// Creates the alternatives side by side in one column: loading, unavailable, not installed, signed
// in and not signed in. Nothing is created or destroyed later by these builders, so a state change
// is a matter of visibility and text, and typed input survives being hidden.
void GoogleCloudSection::build()
{
    using namespace ConnectionsViewParts;
    QVBoxLayout* column = rows();
    m_loading = new QWidget(this);
    auto* loading = new QHBoxLayout(m_loading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(8);
    loading->addWidget(new ActivitySpinner(m_loading));
    // The stretch of 1 gives the spare width to the text, which keeps the spinner at its own size
    // beside it.
    loading->addWidget(text(QStringLiteral("Loading…"), DesignFont::system(12), SystemColors::secondary, m_loading), 1);
    m_loading->setObjectName(QStringLiteral("google-cloud-loading"));
    column->addWidget(m_loading);
    m_unavailable = text(QStringLiteral("Google Cloud isn't available on this server yet."), DesignFont::system(12), SystemColors::secondary, this);
    column->addWidget(m_unavailable);
    m_notInstalled = text(QStringLiteral("Google Cloud CLI isn't installed on the server yet."), DesignFont::system(12), SystemColors::secondary, this);
    column->addWidget(m_notInstalled);

    // The signed-in and not-signed-in rows sit in separate boxes, so hiding one box hides its
    // whole content, whatever the visibility of the rows inside.
    m_signedIn = new QWidget(this);
    buildSignedIn(m_signedIn);
    column->addWidget(m_signedIn);

    m_notSignedIn = new QWidget(this);
    QVBoxLayout* notSignedIn = cloudSectionColumn(m_notSignedIn);
    notSignedIn->addWidget(text(QStringLiteral("Let your AIs create projects, turn on APIs and make keys. Keys are saved to your Tolvane Vault."),
                                DesignFont::system(12), SystemColors::secondary, m_notSignedIn));
    // Waiting for a code and the connection card are both parts of the not-signed-in box. They
    // have separate parents, so one can be hidden without the other, under the shared
    // introduction.
    m_waiting = new QWidget(m_notSignedIn);
    buildWaiting(m_waiting);
    notSignedIn->addWidget(m_waiting);
    // No member is kept for this box; buildCard stores the rows that change, and m_notSignedIn
    // owns the box as its Qt parent.
    auto* card = new QWidget(m_notSignedIn);
    buildCard(card);
    notSignedIn->addWidget(card);
    column->addWidget(m_notSignedIn);

    // The message line belongs to the section itself and not to either sign-in box, so it can be
    // shown in both states.
    m_message = failureLine(QStringLiteral("google-cloud-message"), this);
    column->addWidget(m_message);
}

// Fills box with the account lines, the default project with its editor, and the sign-out steps.
// The labels start empty because their text depends on the stores.
void GoogleCloudSection::buildSignedIn(QWidget* box)
{
    using namespace ConnectionsViewParts;
    QVBoxLayout* column = cloudSectionColumn(box);
    auto* account = new QVBoxLayout;
    account->setSpacing(2);
    m_signedInAs = text(QString(), DesignFont::system(13, QFont::Medium), RedesignPalette::text, box);
    m_signedInAs->setObjectName(QStringLiteral("google-cloud-signed-in-as"));
    m_signedInAs->setTextInteractionFlags(Qt::TextSelectableByMouse);
    account->addWidget(m_signedInAs);
    m_subtitle = text(QString(), DesignFont::system(11), SystemColors::secondary, box);
    m_subtitle->setObjectName(QStringLiteral("google-cloud-signed-in-subtitle"));
    account->addWidget(m_subtitle);
    column->addLayout(account);
    m_signedInReady = text(QString(), DesignFont::system(12), SystemColors::secondary, box);
    m_signedInReady->setObjectName(QStringLiteral("google-cloud-ready-line"));
    column->addWidget(m_signedInReady);
    m_defaultProject = text(QString(), DesignFont::system(12), RedesignPalette::text, box);
    m_defaultProject->setObjectName(QStringLiteral("google-cloud-default-project"));
    column->addWidget(m_defaultProject);
    auto* projectRow = new QHBoxLayout;
    projectRow->setSpacing(8);
    m_project = new QLineEdit(box);
    m_project->setObjectName(QStringLiteral("google-cloud-project-field"));
    m_project->setPlaceholderText(QStringLiteral("Project ID"));
    m_project->setAccessibleName(QStringLiteral("Project ID"));
    // Google Cloud project IDs use lowercase letters, so automatic capitals or word prediction
    // would spoil a typed ID.
    m_project->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // textChanged also fires when code sets the text. Changes made while m_filling is true are not
    // counted as the user's edit, so code that fills this field must hold that flag up during the
    // write.
    connect(m_project, &QLineEdit::textChanged, this, [this] {
        if (!m_filling) m_editedProject = true;
    });
    projectRow->addWidget(m_project, 1);
    m_saveProject = pill(TNPillButton::Kind::primary, QStringLiteral("Save project"), QString(), QStringLiteral("google-cloud-save-project"), box);
    // runCloud takes a task label and a number. The calls in these builders pair 0 with sign-in, 1
    // with finishing it, 2 with starting again, 3 with saving the project and 4 with signing out;
    // a renumbering must change both sides together.
    connect(m_saveProject, &QAbstractButton::clicked, this, [this] { runCloud(QStringLiteral("google cloud project save"), 3); });
    projectRow->addWidget(m_saveProject);
    column->addLayout(projectRow);
    m_signOut = pill(TNPillButton::Kind::secondary, QStringLiteral("Sign out of Google Cloud"), QString(), QStringLiteral("google-cloud-sign-out"), box);
    // The first press just raises a flag and redraws. The sign-out itself starts from the "Sign
    // out" button in the confirmation below, so one stray click does not end the session.
    connect(m_signOut, &QAbstractButton::clicked, this, [this] {
        m_confirmingSignOut = true;
        sync();
    });
    column->addWidget(m_signOut, 0, Qt::AlignLeft);
    // The question and its two buttons share one parent, so they appear and vanish together. The
    // tighter spacing of 6 replaces the usual 8.
    m_signOutConfirm = new QWidget(box);
    QVBoxLayout* confirm = cloudSectionColumn(m_signOutConfirm, 6);
    confirm->addWidget(text(QStringLiteral("Sign out of Google Cloud?"), DesignFont::system(13), RedesignPalette::text, m_signOutConfirm));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* yes = pill(TNPillButton::Kind::secondary, QStringLiteral("Sign out"), QString(), QStringLiteral("google-cloud-confirm-sign-out"), m_signOutConfirm);
    connect(yes, &QAbstractButton::clicked, this, [this] {
        // The flag is lowered and the rows redrawn before the work starts, so the redraw already
        // sees the question as answered.
        m_confirmingSignOut = false;
        sync();
        runCloud(QStringLiteral("google cloud sign-out"), 4);
    });
    buttons->addWidget(yes);
    auto* cancel = pill(TNPillButton::Kind::secondary, QStringLiteral("Cancel"), QString(), QStringLiteral("google-cloud-cancel-sign-out"), m_signOutConfirm);
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        m_confirmingSignOut = false;
        sync();
    });
    buttons->addWidget(cancel);
    // The trailing stretch takes the leftover width, so both buttons stay together at the left.
    buttons->addStretch(1);
    confirm->addLayout(buttons);
    column->addWidget(m_signOutConfirm);
}

// Fills box with the rows for a sign-in that is under way: time left, link buttons, code field,
// and the buttons to finish or start again.
void GoogleCloudSection::buildWaiting(QWidget* box)
{
    using namespace ConnectionsViewParts;
    QVBoxLayout* column = cloudSectionColumn(box);
    m_minutes = text(QString(), DesignFont::system(12), SystemColors::secondary, box);
    m_minutes->setObjectName(QStringLiteral("google-cloud-minutes-left"));
    column->addWidget(m_minutes);
    // The two link buttons have their own parent, so they can be hidden together while the code
    // field and the buttons below stay.
    m_linkControls = new QWidget(box);
    auto* links = new QHBoxLayout(m_linkControls);
    links->setContentsMargins(0, 0, 0, 0);
    links->setSpacing(8);
    m_openSignIn = pill(TNPillButton::Kind::secondary, QStringLiteral("Open Google sign-in"), QStringLiteral("safari"),
                        QStringLiteral("google-cloud-open-signin"), m_linkControls);
    connect(m_openSignIn, &QAbstractButton::clicked, this, [this] {
        // The pending sign-in is looked up at click time because it can end after the button was
        // drawn. Each pointer is tested before use, and a missing one makes the click do nothing.
        if (!m_store || !m_store->pending() || !m_services.opener) return;
        // browserURL can return nothing, and then no page is opened.
        if (const std::optional<QUrl> url = m_store->pending()->browserURL()) m_services.opener->open(*url);
    });
    links->addWidget(m_openSignIn);
    // This stretch lies between the two buttons, so "Open Google sign-in" keeps to the left and
    // "Copy link" goes to the right edge.
    links->addStretch(1);
    auto* copy = pill(TNPillButton::Kind::secondary, QStringLiteral("Copy link"), QStringLiteral("doc.on.doc"), QStringLiteral("google-cloud-copy-link"),
                      m_linkControls);
    connect(copy, &QAbstractButton::clicked, this, [this] {
        // Without a pending sign-in there is no link, so the handler leaves before it touches the
        // clipboard or reports a copy.
        if (!m_store || !m_store->pending()) return;
        if (m_services.clipboard) {
            m_services.clipboard->setText(QString());
            m_services.clipboard->setText(m_store->pending()->url);
        }
        m_store->say(QStringLiteral("Link copied."), false);
    });
    links->addWidget(copy);
    column->addWidget(m_linkControls);
    m_code = new GoogleCloudCodeField(QStringLiteral("Paste the code Google shows you"), QString(), QStringLiteral("google-cloud-code"), box);
    m_code->setEchoMode(QLineEdit::Password); // a one-time secret: never shown back
    column->addWidget(m_code);
    m_finish = pill(TNPillButton::Kind::primary, QStringLiteral("Finish sign-in"), QStringLiteral("checkmark.circle"), QStringLiteral("google-cloud-finish"), box);
    // The call carries no code; the typed text stays in m_code.
    connect(m_finish, &QAbstractButton::clicked, this, [this] { runCloud(QStringLiteral("google cloud finish sign-in"), 1); });
    column->addWidget(m_finish, 0, Qt::AlignLeft);
    m_startAgain = pill(TNPillButton::Kind::primary, QStringLiteral("Start again"), QStringLiteral("arrow.counterclockwise"),
                        QStringLiteral("google-cloud-start-again"), box);
    connect(m_startAgain, &QAbstractButton::clicked, this, [this] {
        // The field is emptied before the restart, so a code typed for the earlier link is not
        // left there when runCloud begins.
        m_code->clear();
        runCloud(QStringLiteral("google cloud start again"), 2);
    });
    column->addWidget(m_startAgain, 0, Qt::AlignLeft);
}

// Fills box with the rows for the card states: ready, checking, repair and connect. Repair and
// connect have several rows each and so get a parent of their own, while ready and checking are
// single labels.
void GoogleCloudSection::buildCard(QWidget* box)
{
    using namespace ConnectionsViewParts;
    QVBoxLayout* column = cloudSectionColumn(box);
    m_readyCard = text(QString(), DesignFont::system(12), SystemColors::secondary, box);
    m_readyCard->setObjectName(QStringLiteral("google-cloud-ready-card"));
    column->addWidget(m_readyCard);
    m_checking = text(QStringLiteral("Checking your connected Google account…"), DesignFont::system(12), SystemColors::secondary, box);
    m_checking->setObjectName(QStringLiteral("google-cloud-checking"));
    column->addWidget(m_checking);

    m_repairRows = new QWidget(box);
    QVBoxLayout* repair = cloudSectionColumn(m_repairRows);
    // The reason starts without text here because it varies; the explanation under it is fixed.
    m_repairReason = failureLine(QStringLiteral("google-cloud-repair-reason"), m_repairRows);
    repair->addWidget(m_repairReason);
    repair->addWidget(text(QStringLiteral("Repair uses the Google sign-in the server already stores. You do not sign in again."), DesignFont::system(12),
                           SystemColors::secondary, m_repairRows));
    m_repair = pill(TNPillButton::Kind::primary, QStringLiteral("Repair"), QStringLiteral("wrench.and.screwdriver"), QStringLiteral("google-cloud-repair-button"),
                    m_repairRows);
    // Repair and Connect go to their own methods and not through runCloud, unlike the one-time
    // code button further down.
    connect(m_repair, &QAbstractButton::clicked, this, &GoogleCloudSection::repair);
    repair->addWidget(m_repair, 0, Qt::AlignLeft);
    column->addWidget(m_repairRows);

    m_connectRows = new QWidget(box);
    QVBoxLayout* connectRows = cloudSectionColumn(m_connectRows);
    // Left empty here, since the caption above the connect buttons is not a fixed text.
    m_connectCaption = text(QString(), DesignFont::system(11), SystemColors::secondary, m_connectRows);
    connectRows->addWidget(m_connectCaption);
    m_connect = pill(TNPillButton::Kind::primary, QStringLiteral("Connect Google"), QStringLiteral("cloud.fill"), QStringLiteral("google-cloud-connect-button"),
                     m_connectRows);
    connect(m_connect, &QAbstractButton::clicked, this, &GoogleCloudSection::connectCloud);
    connectRows->addWidget(m_connect, 0, Qt::AlignLeft);
    // Disabled and without a click handler, this button works as a signpost: it stands in the
    // connect rows to name the step that must come first. "Add the client first" below is made the
    // same way.
    m_turnOnCloud = pill(TNPillButton::Kind::secondary, QStringLiteral("Turn on Google Cloud above"), QStringLiteral("checkmark.circle"),
                         QStringLiteral("google-cloud-enable-toggle-first-button"), m_connectRows);
    m_turnOnCloud->setEnabled(false);
    connectRows->addWidget(m_turnOnCloud, 0, Qt::AlignLeft);
    m_addClientFirst = pill(TNPillButton::Kind::secondary, QStringLiteral("Add the client first"), QStringLiteral("lock.fill"),
                            QStringLiteral("google-cloud-add-client-first-button"), m_connectRows);
    m_addClientFirst->setEnabled(false);
    connectRows->addWidget(m_addClientFirst, 0, Qt::AlignLeft);
    m_otherWays = new QToolButton(m_connectRows);
    m_otherWays->setObjectName(QStringLiteral("google-cloud-other-ways"));
    m_otherWays->setText(QStringLiteral("Other ways to sign in"));
    m_otherWays->setAccessibleName(m_otherWays->text());
    // Being checkable, the button keeps its open or closed state between clicks and reports it
    // through toggled.
    m_otherWays->setCheckable(true);
    m_otherWays->setAutoRaise(true);
    m_otherWays->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_otherWays, &QToolButton::toggled, this, [this](bool open) {
        // The handler records the state and leaves the drawing to sync, so a later store change
        // redraws the rows with the same choice.
        m_showFallback = open;
        sync();
    });
    connectRows->addWidget(m_otherWays, 0, Qt::AlignLeft);
    // The one-time code route has its own box inside the connect rows, so it can be folded away by
    // itself and also disappears whenever those rows are hidden.
    m_fallback = new QWidget(m_connectRows);
    QVBoxLayout* fallback = cloudSectionColumn(m_fallback);
    fallback->addWidget(text(QStringLiteral("If you cannot use the redirect flow, sign in to Google Cloud with a one-time verification code."),
                             DesignFont::system(11), SystemColors::secondary, m_fallback));
    m_oneTimeCode = pill(TNPillButton::Kind::secondary, QStringLiteral("Sign in with a one-time code"), QStringLiteral("key"),
                         QStringLiteral("google-cloud-fallback-code-signin"), m_fallback);
    // Starts the code sign-in, whose later steps are the rows made in buildWaiting.
    connect(m_oneTimeCode, &QAbstractButton::clicked, this, [this] { runCloud(QStringLiteral("google cloud sign-in"), 0); });
    fallback->addWidget(m_oneTimeCode, 0, Qt::AlignLeft);
    connectRows->addWidget(m_fallback);
    column->addWidget(m_connectRows);
}

} // namespace tolvane
