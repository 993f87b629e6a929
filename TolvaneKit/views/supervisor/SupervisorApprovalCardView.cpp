/*
 * Shows one approval request and reports the owner's choice by signal. The constructor builds the
 * fixed widgets and their connections once; apply() then writes the three inputs (approval,
 * working flag, status message) into them, and setInputs() replaces those inputs and calls apply()
 * again. The Google Cloud detail is the exception, being made anew on each apply. A click changes
 * nothing in the card itself: it stays as it is until its user passes new inputs.
 */
#include "TolvaneKit/views/supervisor/SupervisorApprovalCardView.h"

#include "TolvaneKit/components/GoogleCloudApprovalDetail.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// A pixel size of 0 keeps the inherited font size. The parent may be null if another widget takes
// the label over afterwards.
QLabel* approvalCardText(QWidget* parent, int pixelSize, bool bold, bool mono, bool selectable)
{
    auto* label = new QLabel(parent);
    // The owner decides on the strength of this text, so it has to appear letter for letter. With
    // format detection, something like "<b>" in an argument could be taken as markup and vanish
    // from view.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    if (pixelSize > 0) f.setPixelSize(pixelSize);
    if (bold) f.setWeight(QFont::DemiBold);
    if (mono) f.setFamily(QStringLiteral("monospace"));
    label->setFont(f);
    if (selectable) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// Tools are matched exactly, including case. An unlisted one keeps its raw name, so "archive"
// gives "Review archive" and stays recognisable.
QString SupervisorApprovalCardView::actionTitle(const QString& tool)
{
    if (tool == QLatin1String("send")) return QStringLiteral("Send message");
    if (tool == QLatin1String("resume")) return QStringLiteral("Resume session");
    if (tool == QLatin1String("handoff")) return QStringLiteral("Continue in another CLI");
    if (tool == QLatin1String("kill")) return QStringLiteral("End session");
    if (tool == QLatin1String("create")) return QStringLiteral("Start new session");
    if (tool == QLatin1String("google_cloud")) return QStringLiteral("Paid Google Cloud action");
    return QStringLiteral("Review ") + tool;
}

// Has the same cases as actionTitle(). A tool added to one but not the other gets a specific title
// with the general symbol, or the reverse.
QString SupervisorApprovalCardView::actionIcon(const QString& tool)
{
    if (tool == QLatin1String("send")) return QStringLiteral("paperplane");
    if (tool == QLatin1String("resume")) return QStringLiteral("play.circle");
    if (tool == QLatin1String("handoff")) return QStringLiteral("arrow.triangle.branch");
    if (tool == QLatin1String("kill")) return QStringLiteral("stop.circle");
    if (tool == QLatin1String("create")) return QStringLiteral("plus.circle");
    if (tool == QLatin1String("google_cloud")) return QStringLiteral("cloud");
    return QStringLiteral("checkmark.shield");
}

SupervisorApprovalCardView::SupervisorApprovalCardView(SupervisorApprovalCard approval, bool isWorking,
                                                       std::optional<QString> statusMessage, QWidget* parent)
    : QFrame(parent)
    , m_approval(std::move(approval))
    , m_isWorking(isWorking)
    , m_statusMessage(std::move(statusMessage))
{
    setObjectName(QStringLiteral("supervisor-approval-card"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    // Makes the layout's minimum the card's own minimum, so a surrounding list cannot squeeze the
    // card until its wrapped texts are cut off.
    column->setSizeConstraint(QLayout::SetMinimumSize);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(8);
    m_header = new SymbolLabel(QString(), SystemColors::primary, QString(), this);
    QFont headline = m_header->label()->font();
    headline.setWeight(QFont::DemiBold);
    m_header->label()->setFont(headline);
    column->addWidget(m_header);
    m_where = approvalCardText(this, 0, true, false, false);
    column->addWidget(m_where);
    m_sessionID = approvalCardText(this, 11, false, true, true);
    column->addWidget(m_sessionID);
    m_title = approvalCardText(this, 0, true, false, false);
    column->addWidget(m_title);
    m_detail = approvalCardText(this, 0, false, false, true);
    column->addWidget(m_detail);
    m_summary = approvalCardText(this, 11, false, true, true);
    m_summary->setObjectName(QStringLiteral("supervisor-approval-summary"));
    column->addWidget(m_summary);

    m_detailsToggle = new QToolButton(this);
    m_detailsToggle->setObjectName(QStringLiteral("supervisor-approval-details-toggle"));
    m_detailsToggle->setText(QStringLiteral("Show full exact action"));
    m_detailsToggle->setAccessibleName(QStringLiteral("Show full exact action"));
    m_detailsToggle->setCheckable(true);
    m_detailsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_detailsToggle->setArrowType(Qt::RightArrow);
    column->addWidget(m_detailsToggle);
    m_detailsArea = new QScrollArea(this);
    m_detailsArea->setObjectName(QStringLiteral("supervisor-approval-details-area"));
    m_detailsArea->setAccessibleName(QStringLiteral("Full exact action"));
    m_detailsArea->setWidgetResizable(true);
    // Long arguments scroll inside the card, so they cannot push the two buttons far down.
    m_detailsArea->setMaximumHeight(220);
    // Created without a parent because setWidget() below takes ownership of it.
    m_details = approvalCardText(nullptr, 11, false, true, true);
    m_details->setObjectName(QStringLiteral("supervisor-approval-details"));
    m_detailsArea->setWidget(m_details);
    m_detailsArea->hide();
    column->addWidget(m_detailsArea);
    // This needs no check for arguments, as apply() hides the toggle when there are none. It
    // repeats the visibility rule of apply(), so change both together.
    connect(m_detailsToggle, &QToolButton::toggled, this, [this](bool open) {
        m_detailsToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_detailsArea->setVisible(open);
    });

    auto* buttons = new QHBoxLayout();
    m_approve = new QPushButton(this);
    m_approve->setDefault(false);
    m_deny = new QPushButton(QStringLiteral("Deny"), this);
    m_deny->setAccessibleName(QStringLiteral("Deny"));
    buttons->addWidget(m_approve);
    buttons->addWidget(m_deny);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The signals carry no id; a receiver handling several cards can read approval() from the one
    // that sent it.
    connect(m_approve, &QPushButton::clicked, this, &SupervisorApprovalCardView::approveRequested);
    connect(m_deny, &QPushButton::clicked, this, &SupervisorApprovalCardView::denyRequested);

    m_error = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), SystemColors::red, QString(), this);
    m_error->setCaption(true);
    m_error->setSelectable(true);
    column->addWidget(m_error);
    apply();
}

// The three inputs are replaced together. Passing nullopt as the message therefore clears an
// earlier error.
void SupervisorApprovalCardView::setInputs(SupervisorApprovalCard approval, bool isWorking, std::optional<QString> statusMessage)
{
    m_approval = std::move(approval);
    m_isWorking = isWorking;
    m_statusMessage = std::move(statusMessage);
    apply();
}

// Sets each input-dependent property in both directions, shown and hidden, so a card can go from
// any approval to any other, for example from a cloud action to a plain one, without leftovers.
void SupervisorApprovalCardView::apply()
{
    const SupervisorApprovalCard& a = m_approval;
    m_header->setText(actionTitle(a.tool));
    m_header->setSymbol(actionIcon(a.tool));
    m_where->setText(a.session.machine.displayName() + QStringLiteral(" \u00B7 ") + a.session.cli.displayName());
    m_sessionID->setText(a.session.id);
    const bool cloud = a.tool == QLatin1String("google_cloud");
    const QString title = a.title.value_or(QString());
    m_title->setText(title);
    // Just cloud actions show their title, and an empty one leaves no gap.
    m_title->setVisible(cloud && !title.isEmpty());
    // Deleting the widget also takes it out of the layout. The pointer is cleared because the
    // branch below may not set it again, and the next apply would otherwise delete it twice.
    delete m_cloudDetail;
    m_cloudDetail = nullptr;
    m_detail->setText(a.detail);
    m_detail->setVisible(!cloud && !a.detail.isEmpty());
    if (cloud && !a.detail.isEmpty()) {
        m_cloudDetail = new GoogleCloudApprovalDetail(a.detail, this);
        // Goes directly behind the hidden plain detail, in its place: m_detail has index 4, so the
        // new widget gets 5 and the summary moves to 6. The cast relies on the constructor having
        // installed a QVBoxLayout.
        static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(m_detail) + 1, m_cloudDetail);
    }
    const QString summary = a.args.approvalSummary();
    // An action without a summary reads "Exact action: {}", so the line is not left open after its
    // colon.
    m_summary->setText(QStringLiteral("Exact action: ") + (summary.isEmpty() ? QStringLiteral("{}") : summary));
    m_details->setText(a.args.approvalDetails());
    const bool hasArgs = !a.args.values.isEmpty();
    m_detailsToggle->setVisible(hasArgs);
    // The toggle keeps its checked state while hidden. If an approval without arguments is
    // followed by one with them, an opened area opens again.
    m_detailsArea->setVisible(hasArgs && m_detailsToggle->isChecked());

    const QString approveText = m_isWorking ? QStringLiteral("Running\u2026") : QStringLiteral("Approve & run");
    m_approve->setText(QString(approveText).replace(QLatin1Char('&'), QStringLiteral("&&"))); // no mnemonic
    // Gets the text with its single ampersand, since the doubling is meant for drawing the button
    // only.
    m_approve->setAccessibleName(approveText);
    // The object names follow the approval's id, so a reused card is found under its new id and no
    // longer under the old one.
    m_approve->setObjectName(QStringLiteral("supervisor-approve-") + a.id);
    m_approve->setProperty("destructive", a.tool == QLatin1String("kill"));
    m_deny->setObjectName(QStringLiteral("supervisor-deny-") + a.id);
    // Both are locked while the action runs, so it can be neither approved twice nor denied
    // midway.
    m_approve->setEnabled(!m_isWorking);
    m_deny->setEnabled(!m_isWorking);
    m_error->setObjectName(QStringLiteral("supervisor-approval-error-") + a.id);
    m_error->setText(m_statusMessage.value_or(QString()));
    // Depends on the presence of a message and not its length: an empty message still shows the
    // symbol.
    m_error->setVisible(m_statusMessage.has_value());
}

} // namespace tolvane
