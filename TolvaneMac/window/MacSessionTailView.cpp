#include "TolvaneMac/window/MacSessionTailView.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolView.h"

#include "TolvaneMac/sessionactions/MacSessionAccessErrorText.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/stores/header/SceneActivitySource.h"
#include "TolvaneKit/views/header/WindowSceneActivity.h"

#include <QtCore/QPointer>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

QLabel* tailViewCaption(const QString& name, QWidget* parent, bool secondary)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(std::max(8.0, font.pointSizeF() - 1));
    label->setFont(font);
    if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QPushButton* tailViewButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    return button;
}

QString tailViewErrorText(std::exception_ptr error)
{
    return MacSessionAccessErrorText::tail(error);
}

} // namespace

QString MacSessionTailView::titleText(const QString& title)
{
    return QStringLiteral("View only \u2014 ") + title;
}

QString MacSessionTailView::subtitleText(const QString& machineName, const QString& cliName)
{
    return machineName + QStringLiteral(" \u00B7 ") + cliName + QStringLiteral(" \u00B7 never attaches or moves the session");
}

MacSessionTailView::MacSessionTailView(SessionAccessTarget target, SessionAccessService service,
                                       std::function<void()> onClose, Services services, QWidget* parent)
    : QWidget(parent)
    , m_target(std::move(target))
    , m_service(std::move(service))
    , m_onClose(std::move(onClose))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("session-tail-view"));
    setWindowTitle(titleText(m_target.title));
    if (!m_services.clock) m_services.clock = Clock::system();
    m_scene = m_services.scene ? m_services.scene : new WindowSceneActivity(this, this);
    if (m_services.machineName.isEmpty()) m_services.machineName = m_target.machine.rawValue;
    if (m_services.cliName.isEmpty()) m_services.cliName = m_target.cli.rawValue;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header row: title and subtitle, the spinner, Refresh, Copy, Close.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("tail-header"));
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Window);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 12, 12, 12);
    headerLayout->setSpacing(12);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    m_title = new QLabel(titleText(m_target.title), header);
    m_title->setObjectName(QStringLiteral("tail-title"));
    m_title->setTextFormat(Qt::PlainText);
    QFont headline = m_title->font();
    headline.setWeight(QFont::DemiBold);
    m_title->setFont(headline);
    titles->addWidget(m_title);
    m_subtitle = tailViewCaption(QStringLiteral("tail-subtitle"), header, true);
    m_subtitle->setText(subtitleText(m_services.machineName, m_services.cliName));
    titles->addWidget(m_subtitle);
    headerLayout->addLayout(titles, 1);
    m_spinner = new QProgressBar(header);
    m_spinner->setObjectName(QStringLiteral("tail-spinner"));
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(48, 6);
    headerLayout->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_refresh = tailViewButton(QStringLiteral("Refresh"), QStringLiteral("tail-refresh"), header);
    m_copy = tailViewButton(QStringLiteral("Copy"), QStringLiteral("tail-copy"), header);
    auto* close = tailViewButton(QStringLiteral("Close"), QStringLiteral("tail-close"), header);
    for (QPushButton* button : {m_refresh, m_copy, close}) headerLayout->addWidget(button);
    connect(m_refresh, &QPushButton::clicked, this, &MacSessionTailView::refresh);
    connect(m_copy, &QPushButton::clicked, this, &MacSessionTailView::copyTail);
    connect(close, &QPushButton::clicked, this, [this] {
        if (m_onClose) m_onClose();
    });
    layout->addWidget(header);

    m_banner = tailViewCaption(QStringLiteral("tail-error"), this, false);
    m_banner->setContentsMargins(12, 6, 12, 6);
    m_banner->setWordWrap(true);
    m_banner->setStyleSheet(QStringLiteral("color: #d70015;"));
    layout->addWidget(m_banner);

    auto* statusRow = new QHBoxLayout();
    statusRow->setContentsMargins(12, 6, 12, 6);
    statusRow->setSpacing(8);
    m_status = tailViewCaption(QStringLiteral("tail-status"), this, false);
    QFont semibold = m_status->font();
    semibold.setWeight(QFont::DemiBold);
    m_status->setFont(semibold);
    m_idle = tailViewCaption(QStringLiteral("tail-idle"), this, true);
    m_paused = tailViewCaption(QStringLiteral("tail-paused"), this, true);
    m_paused->setText(QStringLiteral("Polling paused in background"));
    statusRow->addWidget(m_status);
    statusRow->addWidget(m_idle);
    statusRow->addStretch(1);
    statusRow->addWidget(m_paused);
    layout->addLayout(statusRow);

    m_content = new QStackedWidget(this);
    m_text = new QPlainTextEdit(m_content);
    m_text->setObjectName(QStringLiteral("tail-text"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->document()->setDocumentMargin(12);
    m_content->addWidget(m_text);
    m_placeholder = new QWidget(m_content);
    m_placeholder->setObjectName(QStringLiteral("tail-placeholder"));
    m_placeholder->setMinimumHeight(320);
    auto* empty = new QVBoxLayout(m_placeholder);
    empty->addStretch(1);
    auto* eye = new SymbolView(QStringLiteral("eye"), 30, RedesignPalette::muted, m_placeholder);
    eye->setObjectName(QStringLiteral("tail-placeholder-symbol"));
    empty->addWidget(eye, 0, Qt::AlignHCenter);
    m_placeholderTitle = new QLabel(m_placeholder);
    m_placeholderTitle->setObjectName(QStringLiteral("tail-placeholder-title"));
    m_placeholderTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_placeholderTitle->font();
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    m_placeholderTitle->setFont(titleFont);
    empty->addWidget(m_placeholderTitle);
    auto* description = tailViewCaption(QStringLiteral("tail-placeholder-description"), m_placeholder, true);
    description->setText(QStringLiteral("This screen reads a safe tail only. It never attaches to the terminal."));
    description->setAlignment(Qt::AlignCenter);
    empty->addWidget(description);
    empty->addStretch(1);
    m_content->addWidget(m_placeholder);
    layout->addWidget(m_content, 1);

    connect(m_scene, &SceneActivitySource::activeChanged, this, [this] {
        if (m_shown) restartPolling();
        render();
    });
    render();
}

MacSessionTailView::~MacSessionTailView()
{
    if (m_polling) m_polling->cancel();
}

void MacSessionTailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    restartPolling();
    render();
}

void MacSessionTailView::restartPolling()
{
    if (m_polling) {
        m_polling->cancel();
        m_polling.reset();
    }
    if (!m_scene->isActive()) return;
    CancellationToken token;
    m_polling = token;
    Clock* clock = m_services.clock;
    OwnedTask::start(
        this, QStringLiteral("view-only polling"),
        [this, clock](CancellationToken token) -> QCoro::Task<void> {
            QPointer<MacSessionTailView> self(this);
            co_await read(token);
            for (;;) {
                token.throwIfCancelled();
                co_await clock->sleepFor(pollIntervalMs, token);
                if (!self) co_return;
                co_await read(token);
            }
        },
        token);
}

void MacSessionTailView::refresh()
{
    // Its own task: a change of the polling does not cancel it.
    OwnedTask::start(this, QStringLiteral("view-only refresh"),
                     [this](CancellationToken token) -> QCoro::Task<void> { co_await read(token); });
}

QCoro::Task<void> MacSessionTailView::read(CancellationToken token)
{
    if (m_refreshing) co_return;
    m_refreshing = true;
    ++m_readsStarted;
    render();
    QPointer<MacSessionTailView> self(this);
    const SessionAccessService service = m_service;
    const SessionAccessTarget target = m_target;
    std::optional<SessionTailResponse> answer;
    std::exception_ptr failure;
    try {
        QCoro::Task<SessionTailResponse> reading = service.tail(target, token);
        answer = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    m_refreshing = false;
    if (token.isCancelled()) {
        // A cancelled read changes nothing but the busy flag.
        render();
        co_return;
    }
    if (answer) {
        m_snapshot.record(std::move(*answer));
        m_error.reset();
    } else {
        const QString reason = tailViewErrorText(failure);
        m_snapshot.clearForFailure();
        Log::line(QStringLiteral("DROVANIX view-only refresh failed: %1").arg(reason));
        m_error = QStringLiteral("View-only refresh failed: ") + reason;
    }
    render();
}

void MacSessionTailView::copyTail()
{
    const std::optional<SessionTailResponse>& latest = m_snapshot.latest();
    if (!latest || latest->tail.isEmpty()) {
        m_error = QStringLiteral("There is no session output to copy yet.");
        render();
        return;
    }
    Clipboard* clipboard = m_services.clipboard;
    if (clipboard) clipboard->setText(latest->tail);
    if (clipboard && clipboard->text() == latest->tail) {
        m_error.reset();
    } else {
        Log::line(QStringLiteral("DROVANIX view-only copy failed"));
        m_error = QStringLiteral("Copy failed because macOS did not accept the session output.");
    }
    render();
}

void MacSessionTailView::render()
{
    const std::optional<SessionTailResponse>& latest = m_snapshot.latest();
    m_spinner->setVisible(m_refreshing);
    m_copy->setEnabled(latest && !latest->tail.isEmpty());
    m_banner->setVisible(m_error.has_value());
    m_banner->setText(m_error ? QStringLiteral("\u26A0 ") + *m_error : QString());
    m_status->setText(latest ? SessionTailSources::displayName(latest->source) : QStringLiteral("Waiting for output"));
    const bool idle = latest && latest->idleSec.has_value();
    m_idle->setVisible(idle);
    m_idle->setText(idle ? QStringLiteral("\u00B7 idle ") + QString::number(*latest->idleSec) + QLatin1Char('s') : QString());
    m_paused->setVisible(!m_scene->isActive());
    if (latest && !latest->tail.isEmpty()) {
        if (m_text->toPlainText() != latest->tail) m_text->setPlainText(latest->tail);
        m_content->setCurrentWidget(m_text);
    } else {
        m_text->clear();
        m_placeholderTitle->setText(latest && latest->source == SessionTailSource::none ? QStringLiteral("No output available")
                                                                                        : QStringLiteral("Waiting for output"));
        m_content->setCurrentWidget(m_placeholder);
    }
}

} // namespace tolvane
