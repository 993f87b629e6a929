/*
 * Shows a sign-in link as wrapped text and lets the user open it, copy it or read it in a sheet.
 * The actions read m_url when they run, so they follow the last setURL(). Opening and copying
 * report through setFeedback(), which keeps the stored optional text and the visible label in
 * step, and their failures also write a log line.
 */
#include "TolvaneKit/views/signin/ProviderSignInActions.h"

#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/signin/ProviderSignInPrompt.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/views/chat/MessageTextSelectionSheet.h"
#include "TolvaneKit/views/signin/SignInActionRow.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

ProviderSignInActions::ProviderSignInActions(QUrl url, QString cliKey, std::optional<QString> catalogLabel,
                                             URLOpener* opener, Clipboard* clipboard, QWidget* parent)
    : QWidget(parent)
    , m_url(std::move(url))
    , m_opener(opener)
    , m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("provider-sign-in-actions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The fully encoded form is used for the shown text, the copy and the sheet alike, so the user
    // reads the same string that gets copied. A space in the path, for example, appears as %20 in
    // all three.
    m_link = new SignInMonoText(m_url.toString(QUrl::FullyEncoded), this);
    m_link->setObjectName(QStringLiteral("provider-sign-in-link"));
    m_link->setAccessibleName(QStringLiteral("Complete sign-in link"));
    column->addWidget(m_link);
    m_full = new QPushButton(QStringLiteral("View full link"), this);
    m_full->setObjectName(QStringLiteral("provider-sign-in-full"));
    m_full->setAccessibleName(QStringLiteral("View complete sign-in link"));
    m_full->setFlat(true);
    QFont f = m_full->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    f.setWeight(QFont::DemiBold);
    m_full->setFont(f);
    column->addWidget(m_full, 0, Qt::AlignLeft);
    m_row = new SignInActionRow(this);
    m_open = new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Open sign-in"), m_row);
    m_open->setSymbol(QStringLiteral("safari"));
    m_open->setObjectName(QStringLiteral("provider-sign-in-open"));
    // The key and the label serve only to build this name and are not kept, so setURL() leaves the
    // name as it is.
    m_open->setAccessibleName(QStringLiteral("Open ") + ProviderSignInPrompt::cliDisplayName(cliKey, catalogLabel) +
                              QStringLiteral(" sign-in"));
    m_copy = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Copy full link"), m_row);
    m_copy->setSymbol(QStringLiteral("doc.on.doc"));
    m_copy->setObjectName(QStringLiteral("provider-sign-in-copy"));
    m_row->addButton(m_open);
    m_row->addButton(m_copy);
    column->addWidget(m_row);
    m_feedbackLabel = new QLabel(this);
    m_feedbackLabel->setObjectName(QStringLiteral("provider-sign-in-feedback"));
    m_feedbackLabel->setTextFormat(Qt::PlainText);
    m_feedbackLabel->setForegroundRole(QPalette::PlaceholderText);
    m_feedbackLabel->hide();
    column->addWidget(m_feedbackLabel);

    connect(m_open, &QAbstractButton::clicked, this, &ProviderSignInActions::open);
    connect(m_copy, &QAbstractButton::clicked, this, &ProviderSignInActions::copy);
    connect(m_full, &QPushButton::clicked, this,
            [this] { MessageTextSelectionSheet::present(m_url.toString(QUrl::FullyEncoded), this); });
}

void ProviderSignInActions::setURL(const QUrl& url)
{
    // Setting the same link again changes nothing, so a message such as "Link copied" survives a
    // refresh that brings an equal URL.
    if (url == m_url) return;
    m_url = url;
    m_link->setText(url.toString(QUrl::FullyEncoded));
    setFeedback(std::nullopt);
}

void ProviderSignInActions::open()
{
    // A null opener counts as a refusal and takes the same failure path. An accepted open returns
    // without touching the feedback line.
    const bool accepted = m_opener && m_opener->open(m_url);
    if (accepted) return;
    setFeedback(QStringLiteral("Could not open the browser. Copy the link instead."));
    Log::failure(QStringLiteral("provider browser handoff was not accepted"));
}

void ProviderSignInActions::copy()
{
    const QString text = m_url.toString(QUrl::FullyEncoded);
    bool written = false;
    if (m_clipboard) {
        // Clearing first gives the check below its meaning: if the clear works but the second
        // write fails, an equal link left from an earlier copy can't pass for success.
        m_clipboard->setText(QString());
        m_clipboard->setText(text);
        // Success is judged by reading the clipboard back. Without a clipboard, written stays
        // false and the failure branch runs.
        written = m_clipboard->text() == text;
    }
    if (written) {
        setFeedback(QStringLiteral("Link copied"));
    } else {
        setFeedback(QStringLiteral("Could not copy the link."));
        Log::failure(QStringLiteral("provider link clipboard write failed"));
    }
}

void ProviderSignInActions::setFeedback(std::optional<QString> text)
{
    // No value hides the label, so the line takes no room in the column. The member keeps what
    // feedback() returns.
    m_feedback = std::move(text);
    m_feedbackLabel->setText(m_feedback.value_or(QString()));
    m_feedbackLabel->setVisible(m_feedback.has_value());
}

} // namespace tolvane
