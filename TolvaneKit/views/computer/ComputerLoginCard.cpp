/*
 * Offers a sign-in link to copy or open, or a waiting line while there is none. setLoginUrl is the
 * one entry for data: it stores the link and decides which of the widgets show, and the two
 * buttons then act on the stored link. Copying changes the button's label for a while through a
 * task on the injected clock. Opening checks the link first and reports a refusal through
 * errorRaised.
 */
#include "TolvaneKit/views/computer/ComputerLoginCard.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

QString ComputerLoginCard::refusedNotice()
{
    return QStringLiteral("This link cannot be opened here.");
}

ComputerLoginCard::ComputerLoginCard(Clock* clock, Clipboard* clipboard, URLOpener* opener, QWidget* parent)
    : ComputerCard(QStringLiteral("info.circle.fill"), cardWidth, parent)
    , m_clock(clock ? clock : Clock::system())
    , m_clipboard(clipboard)
    , m_opener(opener)
{
    setObjectName(QStringLiteral("computer-login-card"));
    setFixedWidth(cardWidth);
    setTitle(QStringLiteral("Connect home internet"));
    setLine(QStringLiteral("Your computer needs a one-time Tailscale sign-in before any page can load. Open this link once, "
                           "sign in, and it comes right back."));
    m_copy = capsule(QStringLiteral("Copy link"), QString(), true, this);
    m_copy->setObjectName(QStringLiteral("computer-copy-login"));
    m_open = capsule(QStringLiteral("Open link"), QString(), false, this);
    m_open->setObjectName(QStringLiteral("computer-open-login"));
    for (ComputerCapsuleButton* button : {m_copy, m_open}) {
        ComputerCapsuleButton::Look look = button->look();
        look.padding = 16;
        button->setLook(look);
        button->setCursor(Qt::PointingHandCursor);
        actions()->addWidget(button);
    }
    m_waiting = new QLabel(QStringLiteral("The sign-in link has not arrived from the server yet. It shows here as soon as it does."), this);
    m_waiting->setObjectName(QStringLiteral("computer-login-waiting"));
    m_waiting->setTextFormat(Qt::PlainText);
    m_waiting->setWordWrap(true);
    m_waiting->setAlignment(Qt::AlignCenter);
    m_waiting->setFont(DesignFont::system(13));
    QPalette ink = m_waiting->palette();
    ink.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
    m_waiting->setPalette(ink);
    // The cast relies on the base card using a QVBoxLayout as its top layout; it has to change
    // together with ComputerCard.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_waiting);
    connect(m_copy, &QAbstractButton::clicked, this, &ComputerLoginCard::copy);
    connect(m_open, &QAbstractButton::clicked, this, &ComputerLoginCard::open);
    setLoginUrl(std::nullopt);
}

void ComputerLoginCard::setLoginUrl(const std::optional<QString>& loginUrl)
{
    // No link and an empty link are the same state from here on: both hide the buttons and show
    // the waiting line.
    m_link = loginUrl.value_or(QString());
    const bool hasLink = !m_link.isEmpty();
    m_copy->setVisible(hasLink);
    m_open->setVisible(hasLink);
    m_waiting->setVisible(!hasLink);
    // The width is fixed, so this adapts the height to the row of buttons or to the wrapped
    // waiting text.
    adjustSize();
}

void ComputerLoginCard::copy()
{
    if (m_link.isEmpty()) return;
    if (m_clipboard) m_clipboard->setText(m_link);
    setCopied(true);
    // Each press waits on its own; the first to end turns the label back.
    QPointer<ComputerLoginCard> self(this);
    Clock* clock = m_clock;
    OwnedTask::start(this, QStringLiteral("login link copied"), [self, clock](CancellationToken token) -> QCoro::Task<void> {
        QCoro::Task<void> wait = clock->sleepFor(copiedMs, token);
        co_await std::move(wait);
        if (self) self->setCopied(false);
    });
}

void ComputerLoginCard::open()
{
    // StrictMode rejects malformed text, where QUrl's default mode would try to repair it.
    const QUrl url(m_link, QUrl::StrictMode);
    if (m_link.isEmpty() || !url.isValid()) return;
    // A sign-in page is an https page; any other scheme stays inside.
    if (url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty() || !m_opener) {
        Q_EMIT errorRaised(refusedNotice());
        return;
    }
    if (!m_opener->open(url)) Q_EMIT errorRaised(refusedNotice());
}

void ComputerLoginCard::setCopied(bool copied)
{
    m_copied = copied;
    m_copy->setText(copied ? QStringLiteral("Copied") : QStringLiteral("Copy link"));
    m_copy->setAccessibleName(m_copy->text());
    m_copy->updateGeometry();
}

} // namespace tolvane
