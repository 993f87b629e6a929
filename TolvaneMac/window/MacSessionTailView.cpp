#include "TolvaneMac/window/MacSessionTailView.h"

#include "TolvaneKit/core/OwnedTask.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <QtCore/QPointer>

namespace tolvane {

MacSessionTailView::MacSessionTailView(SessionAccessTarget target, SessionAccessService service,
                                       std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_target(std::move(target))
    , m_service(std::move(service))
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("session-tail-view"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout();
    auto* title = new QLabel(QStringLiteral("View only \u2014 ") + m_target.title, this);
    title->setTextFormat(Qt::PlainText);
    bar->addWidget(title, 1);
    auto* refresh = new QPushButton(QStringLiteral("Refresh"), this);
    refresh->setObjectName(QStringLiteral("tail-refresh"));
    connect(refresh, &QPushButton::clicked, this, &MacSessionTailView::reload);
    bar->addWidget(refresh);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("tail-close"));
    connect(close, &QPushButton::clicked, this, [this] {
        if (m_onClose) m_onClose();
    });
    bar->addWidget(close);
    layout->addLayout(bar);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("tail-status"));
    m_status->setTextFormat(Qt::PlainText);
    layout->addWidget(m_status);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("tail-text"));
    m_text->setReadOnly(true);
    m_text->setFont(QFont(QStringLiteral("monospace")));
    layout->addWidget(m_text, 1);
}

void MacSessionTailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loaded) reload();
}

void MacSessionTailView::reload()
{
    m_loaded = true;
    m_status->setText(QStringLiteral("Loading…"));
    QPointer<MacSessionTailView> self(this);
    const SessionAccessService service = m_service;
    const SessionAccessTarget target = m_target;
    OwnedTask::start(this, QStringLiteral("session tail read"),
                     [self, service, target](CancellationToken token) -> QCoro::Task<void> {
                         QString text;
                         QString status;
                         try {
                             auto read = service.tail(target, token);
                             const SessionTailResponse answer = co_await std::move(read);
                             text = answer.tail;
                         } catch (const CancelledError&) {
                             throw;
                         } catch (const std::exception& error) {
                             status = QString::fromUtf8(error.what());
                         }
                         token.throwIfCancelled();
                         if (!self) co_return;
                         self->m_status->setText(status);
                         if (status.isEmpty()) self->m_text->setPlainText(text);
                     });
}

} // namespace tolvane
