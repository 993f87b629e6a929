/*
 * Draws the presenter's three optional values over the window content: a question box, a warning
 * box and a bottom strip. Control starts with the presenter's change signals; each handler reads
 * the current value and shows, replaces or removes its widget. Closing a box writes an empty value
 * back to the presenter, which signals again and leads to the same handler with nothing left to
 * show. The confirming button starts a task under the application object, which awaits the
 * presenter's perform and then calls the follow-up callback.
 */
#include "TolvaneMac/sessionactions/MacSessionHandoffPresentation.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffCoordinator.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace tolvane {

MacSessionHandoffProgressStrip::MacSessionHandoffProgressStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("handoffProgress"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(14, 10, 14, 10);
    h->setSpacing(8);
    h->addWidget(new ActivitySpinner(this, 14), 0, Qt::AlignVCenter);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setFont(DesignFont::body());
    h->addWidget(m_label, 1);
    // Hidden explicitly, so showing the parent does not bring up an empty strip.
    hide();
}

// Places the strip again after each text, because a longer one may wrap to more lines and need
// more height.
void MacSessionHandoffProgressStrip::setText(const QString& text)
{
    m_label->setText(text);
    setAccessibleName(text);
    place();
}

QString MacSessionHandoffProgressStrip::text() const { return m_label->text(); }

void MacSessionHandoffProgressStrip::place()
{
    QWidget* host = parentWidget();
    if (!host) return;
    // Leaves at least 16 pixels on each side and stops growing at 560: a host 1000 wide gives
    // min(968, 560) = 560 at x = 220, one 400 wide gives 368 at x = 16.
    const int width = std::min(host->width() - 32, 560);
    // Without a usable height for this width the size hint counts, and the result is at least 40.
    // In a host 700 high, a strip of 40 starts at y = 700 - 40 - 16 = 644.
    const int height = std::max(40, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    setGeometry((host->width() - width) / 2, host->height() - height - 16, width, height);
    raise();
}

void MacSessionHandoffProgressStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = SystemColors::windowBackground.resolve(this);
    fill.setAlphaF(0.94f);
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// The content widget becomes the QObject parent of both this object and the strip. Only later
// changes are drawn: a value already in the presenter at this point brings up nothing until it
// changes.
MacSessionHandoffPresentation::MacSessionHandoffPresentation(Parts parts, QWidget* content)
    : QObject(content), m_parts(std::move(parts)), m_content(content), m_strip(new MacSessionHandoffProgressStrip(content))
{
    Q_ASSERT(m_parts.presenter);
    content->installEventFilter(this);
    MacSessionHandoffPresenter* presenter = m_parts.presenter;
    connect(presenter, &MacSessionHandoffPresenter::pendingChanged, this, [this] { showPending(); });
    connect(presenter, &MacSessionHandoffPresenter::noticeChanged, this, [this] { showNotice(); });
    connect(presenter, &MacSessionHandoffPresenter::progressChanged, this, [this] {
        const std::optional<QString>& progress = m_parts.presenter->progress();
        m_strip->setVisible(progress.has_value());
        if (progress) m_strip->setText(*progress);
    });
}

// The content already has its new size when the resize event arrives, so the strip can be placed
// by it. Returning false lets the content handle the event as usual.
bool MacSessionHandoffPresentation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Resize) m_strip->place();
    return false;
}

void MacSessionHandoffPresentation::showPending()
{
    const std::optional<MacPendingSessionHandoff>& pending = m_parts.presenter->pending();
    if (!pending) {
        // Closing ends in the finished handler, which clears the pending value once more; the
        // presenter ignores an equal value, so this does not loop.
        if (m_confirmation) m_confirmation->close();
        return;
    }
    if (m_confirmation) m_confirmation->deleteLater();
    auto* box = new QMessageBox(m_content);
    box->setObjectName(QStringLiteral("handoff-confirmation"));
    box->setTextFormat(Qt::PlainText);
    box->setIcon(QMessageBox::Question);
    box->setWindowModality(Qt::WindowModal);
    box->setText(MacSessionHandoffPresenter::confirmationTitle(pending));
    box->setInformativeText(MacSessionHandoffPresenter::confirmationMessage());
    // A single & marks a shortcut key in a button's text, so it is doubled: a name "A&B" becomes
    // "A&&B" and is shown as A&B.
    QPushButton* go = box->addButton(MacSessionHandoffPresenter::confirmButtonTitle(*pending).replace(QLatin1Char('&'), QStringLiteral("&&")),
                                     QMessageBox::AcceptRole);
    go->setObjectName(QStringLiteral("handoff-confirm"));
    // As the only button with the reject role, it is also what Escape and closing the box stand
    // for.
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("handoff-cancel"));
    box->setDefaultButton(go);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's own handling of the press clears `pending` first: the
    // hand-off to run is the one this dialog was made for.
    const MacPendingSessionHandoff chosen = *pending;
    connect(go, &QPushButton::clicked, this, [this, chosen] { confirm(chosen); });
    connect(box, &QMessageBox::finished, this, [this] { m_parts.presenter->setPending(std::nullopt); });
    m_confirmation = box;
    box->open();
}

void MacSessionHandoffPresentation::confirm(const MacPendingSessionHandoff& chosen)
{
    m_parts.presenter->setPending(std::nullopt);
    const std::optional<MacPendingSessionHandoff> pending = chosen;
    // The task belongs to the application and may outlive the window, so it holds guarded pointers
    // and copies instead of this object.
    QPointer<MacSessionHandoffPresenter> presenter(m_parts.presenter);
    QPointer<SessionHandoffCoordinator> coordinator(m_parts.coordinator);
    const MacSessionHandoffPresenter::Open open = m_parts.open;
    const std::function<void()> after = m_parts.afterHandoff;
    // Never cancelled by the presenter: it runs to its end.
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("session handoff"),
                     [presenter, coordinator, open, after, pending](CancellationToken) -> QCoro::Task<void> {
                         if (!presenter) co_return;
                         QCoro::Task<void> run = presenter->perform(*pending, coordinator.data(), open);
                         co_await std::move(run);
                         // Runs after a failed hand-off too, since perform turns the failure into
                         // a notice instead of an exception.
                         if (after) after();
                     });
}

void MacSessionHandoffPresentation::showNotice()
{
    const std::optional<MacSessionHandoffNotice> notice = m_parts.presenter->notice();
    if (m_notice) {
        // Cuts the old box's finished handler before closing it; otherwise that handler would
        // clear the notice that is about to be shown.
        m_notice->disconnect(this);
        m_notice->close();
    }
    if (!notice) return;
    auto* box = new QMessageBox(m_content);
    box->setObjectName(QStringLiteral("handoff-notice"));
    box->setTextFormat(Qt::PlainText);
    box->setIcon(QMessageBox::Warning);
    box->setWindowModality(Qt::WindowModal);
    box->setText(notice->title);
    box->setInformativeText(notice->message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (notice->offersOpen()) {
        QPushButton* open = box->addButton(QStringLiteral("Open target"), QMessageBox::AcceptRole);
        open->setObjectName(QStringLiteral("handoff-open-target"));
        // Copies, because pressing the button also finishes the box, which clears the notice they
        // come from. Both values are present here, as offersOpen checks them.
        const SessionHandoffTarget target = *notice->target;
        const MachineID machine = *notice->machine;
        connect(open, &QPushButton::clicked, this, [this, target, machine] {
            if (m_parts.open) m_parts.open(target, machine);
        });
    }
    if (notice->offersCopy()) {
        QPushButton* copy = box->addButton(QStringLiteral("Copy briefing"), QMessageBox::ActionRole);
        copy->setObjectName(QStringLiteral("handoff-copy-briefing"));
        const QString briefing = *notice->briefing;
        connect(copy, &QPushButton::clicked, this, [this, briefing] {
            if (m_parts.clipboard) m_parts.clipboard->setText(briefing);
        });
    }
    QPushButton* dismiss = box->addButton(QStringLiteral("Dismiss"), QMessageBox::RejectRole);
    dismiss->setObjectName(QStringLiteral("handoff-dismiss"));
    connect(box, &QMessageBox::finished, this, [this] { m_parts.presenter->setNotice(std::nullopt); });
    m_notice = box;
    box->open();
}

} // namespace tolvane
