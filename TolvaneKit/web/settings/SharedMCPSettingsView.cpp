/*
 * Shows one web settings page under a cover with a spinner, and a failure sentence with a retry
 * button above it. build creates a surface, whose constructor starts loading at once, and wires
 * the coordinator's callbacks to setReady, setFailure and the link opener. Those two setters hold
 * the visible state: m_ready decides the cover, and the spinner needs both no readiness and no
 * failure. A retry or a new target resets both and builds a fresh surface, so nothing from the old
 * page's run carries over into the new one.
 */
#include "TolvaneKit/web/settings/SharedMCPSettingsView.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/platform/URLOpener.h"

#include <QtCore/QPointer>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SettingsWebSurface::SettingsWebSurface(APIClient client, QUrl target, SettingsWebCoordinator::Callbacks callbacks,
                                       SettingsWebCoordinator::Services services, QWidget* parent)
    : QWidget(parent)
    , m_coordinator(new SettingsWebCoordinator(std::move(client), std::move(target), std::move(callbacks), std::move(services), this))
    , m_view(new QWebEngineView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_page = m_coordinator->makePage(this);
    // Must come before load, which takes the cookie store from the profile of the view's current
    // page.
    m_view->setPage(m_page);
    m_coordinator->load(m_view);
}

SettingsWebSurface::~SettingsWebSurface()
{
    // Stops the tasks while the view and page still exist. The coordinator itself is a child and
    // is deleted later, by the base class.
    m_coordinator->cancel();
    // The view goes before its page.
    delete m_view;
    m_view = nullptr;
    // The page's parent is this surface, not the view, so deleting the view has left it alive.
    delete m_page;
    m_page = nullptr;
}

SharedMCPSettingsView::SharedMCPSettingsView(APIClient client, QUrl target, QString title, Services services, QWidget* parent)
    : QWidget(parent)
    , m_client(std::move(client))
    , m_target(std::move(target))
    , m_title(std::move(title))
    , m_services(std::move(services))
    , m_failureLabel(new QLabel(this))
    , m_retry(new QPushButton(QStringLiteral("Retry settings"), this))
    , m_area(new QWidget(this))
    , m_stack(new QStackedLayout(m_area))
    , m_cover(new QWidget(m_area))
    , m_spinner(new ActivitySpinner(m_cover, 24))
{
    setObjectName(QStringLiteral("sharedSettingsPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_failureLabel->setObjectName(QStringLiteral("sharedSettingsFailure"));
    m_failureLabel->setWordWrap(true);
    // The sentence contains error text from elsewhere; as plain text, any markup in it is shown
    // literally.
    m_failureLabel->setTextFormat(Qt::PlainText);
    m_failureLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->hide();
    m_retry->hide();
    // The failure rows, with the standard padding around the sentence.
    auto* failureRows = new QVBoxLayout;
    failureRows->setContentsMargins(16, 16, 16, 12);
    failureRows->setSpacing(12);
    failureRows->addWidget(m_failureLabel);
    failureRows->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addLayout(failureRows);
    column->addWidget(m_area, 1);

    // The cover lies over the web view until the page is ready: the page
    // loads and is probed while it cannot be seen.
    m_stack->setStackingMode(QStackedLayout::StackAll);
    m_cover->setAutoFillBackground(true);
    auto* coverLayout = new QVBoxLayout(m_cover);
    coverLayout->addStretch(1);
    coverLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    coverLayout->addStretch(1);
    m_stack->addWidget(m_cover);
    connect(m_retry, &QPushButton::clicked, this, &SharedMCPSettingsView::reload);
    Appearance::follow(this, [this] { applyLook(); });
    // Comes last, because the new surface calls setReady before its constructor returns, and that
    // needs the cover and spinner in place.
    build();
}

void SharedMCPSettingsView::applyLook()
{
    QPalette palette = m_failureLabel->palette();
    palette.setColor(QPalette::WindowText, FilterableLook::danger(this));
    m_failureLabel->setPalette(palette);
}

void SharedMCPSettingsView::build()
{
    if (m_surface) {
        m_stack->removeWidget(m_surface);
        // Deleted before the new one is made, so a late answer from the old page cannot change the
        // state of the new load.
        delete m_surface; // cancels its coordinator's tasks
        m_surface = nullptr;
    }
    QPointer<SharedMCPSettingsView> self(this);
    SettingsWebCoordinator::Callbacks callbacks;
    callbacks.failed = [self](QString sentence) {
        if (self) self->setFailure(std::move(sentence));
    };
    callbacks.external = [self](QUrl url) {
        // Without an opener the link is dropped.
        if (self && self->m_services.opener) self->m_services.opener->open(url);
    };
    callbacks.onReadyChange = [self](bool ready) {
        if (self) self->setReady(ready);
    };
    // The first onReadyChange(false) arrives during this constructor, while m_surface is still
    // null, so setReady must not depend on it.
    m_surface = new SettingsWebSurface(m_client, m_target, std::move(callbacks),
                                       SettingsWebCoordinator::Services{m_services.clock, m_services.deviceId}, m_area);
    ++m_surfacesBuilt;
    m_stack->addWidget(m_surface);
    // Repeated for each new surface, so that the unfinished page does not end up above the cover.
    m_stack->setCurrentWidget(m_cover);
    m_cover->raise();
    m_cover->setVisible(!m_ready);
}

void SharedMCPSettingsView::setTarget(QUrl target, QString title)
{
    m_target = std::move(target);
    if (m_title != title) {
        m_title = std::move(title);
        Q_EMIT titleChanged(m_title);
    }
    // Reloads even when the address is unchanged; only the title signal depends on a difference.
    reload();
}

void SharedMCPSettingsView::reload()
{
    // Both states are reset before build, which takes the cover's visibility from m_ready. After a
    // failed first load, for example, the sentence goes, the spinner returns and m_surfacesBuilt
    // rises from 1 to 2.
    setFailure(std::nullopt);
    setReady(false);
    build();
}

void SharedMCPSettingsView::setReady(bool ready)
{
    const bool changed = m_ready != ready;
    m_ready = ready;
    m_cover->setVisible(!m_ready);
    if (!m_ready) m_cover->raise();
    // After a failure the spinner goes but the cover stays, leaving an empty area below the
    // sentence. If the page was already ready, it stays visible under the failure.
    m_spinner->setVisible(!m_ready && !m_failure);
    // Repeated values emit nothing: the false sent at the start of a first load finds m_ready
    // already false.
    if (changed) Q_EMIT readyChanged(m_ready);
}

void SharedMCPSettingsView::setFailure(std::optional<QString> failure)
{
    m_failure = std::move(failure);
    m_failureLabel->setText(m_failure.value_or(QString()));
    m_failureLabel->setVisible(m_failure.has_value());
    m_retry->setVisible(m_failure.has_value());
    m_spinner->setVisible(!m_ready && !m_failure);
    // Clearing the failure emits nothing, while a second failure emits again even with the same
    // sentence.
    if (m_failure) Q_EMIT failed(*m_failure);
}

bool SharedMCPSettingsView::spinnerShown() const
{
    // isVisibleTo asks whether the widget would show if the pane did, so the answer holds before
    // the window is opened.
    return m_cover->isVisibleTo(this) && m_spinner->isVisibleTo(this);
}

bool SharedMCPSettingsView::pageShown() const
{
    // The surface is normally visible beneath the cover as well, so the cover's absence is what
    // tells that the page can be seen.
    return m_surface && m_surface->isVisibleTo(this) && !m_cover->isVisibleTo(this);
}

bool SharedMCPSettingsView::retryShown() const
{
    return m_retry->isVisibleTo(this);
}

} // namespace tolvane
