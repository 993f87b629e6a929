#include "TolvaneMac/window/MainWindowContent.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/diagnostics/CrashLaunchContext.h"
#include "TolvaneKit/stores/header/SessionRailToggleSlot.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneKit/views/pages/LinkHost.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/diagnostics/MacCrashReporter.h"
#include "TolvaneMac/window/MacMainWindowMarker.h"
#include "TolvaneMac/window/MacSidebarMinWidth.h"
#include "TolvaneMac/window/MainWindowTabs.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "TolvaneMac/window/TabSurfaces.h"
#include "TolvaneMac/window/WindowFeatures.h"

#include <QtCore/QEvent>
#include <QtCore/QVariantAnimation>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

SelectedTabKind tabKind(const std::optional<SelectedTerminal>& tab)
{
    if (!tab) return SelectedTabKind::none;
    switch (tab->payload().index()) {
    case 0: return SelectedTabKind::local;
    case 1: return SelectedTabKind::remote;
    case 2: return SelectedTabKind::viewOnly;
    case 3: return SelectedTabKind::conversation;
    default: return SelectedTabKind::recording;
    }
}

} // namespace

MainWindowContent::MainWindowContent(TolvaneMacApp& app, MainWindowTabState& tabs, QWidget* sidebar, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_state(&tabs)
{
    setObjectName(QStringLiteral("main-window-content"));
    m_railToggleSlot = &app.context().railToggle();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("signed-in-content"));
    m_splitter->setChildrenCollapsible(true);
    layout->addWidget(m_splitter);
    m_sidebar = sidebar ? sidebar : new QWidget();
    m_splitter->addWidget(m_sidebar);
    m_detail = new SessionDetailArea(
        [this](const SelectedTerminal& tab, TabSurfaceContext* context) { return m_surfaces->build(tab, context); });
    m_splitter->addWidget(m_detail);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setCollapsible(1, false);
    m_minWidth = new MacSidebarMinWidth(m_splitter, MainWindowTabs::minimumSidebarWidth);
    // One link router for the window; its host presents pages, web links and
    // the add-a-computer sheet over this window.
    AppContext& context = app.context();
    m_linkRouter = new TolvaneLinkRouter(context.platform().urlOpener.get(), this);
    m_linkRouter->setComputerLink(&context.computerLink(), &context.clock());
    LinkHost::Parts linkParts;
    linkParts.router = m_linkRouter;
    linkParts.window = this;
    linkParts.opener = context.platform().urlOpener.get();
    const TolvaneMacApp* application = &app;
    linkParts.client = [application]() -> std::optional<APIClient> { return application->makeClient(); };
    linkParts.cache = &context.pageMetadata();
    linkParts.clock = &context.clock();
    linkParts.identity = &context.pagesIdentity();
    linkParts.errors = &context.errors();
    linkParts.clipboard = context.platform().clipboard.get();
    m_linkHost = new LinkHost(std::move(linkParts), this);
    // After the splitter: the surfaces it holds go first, and keep their client until then.
    m_surfaces = new TabSurfaces(app, *this, m_slots, this);

    // The bottom trailing corner, where the features' corner overlays stack.
    m_corner = new QWidget(this);
    m_corner->setObjectName(QStringLiteral("window-corner"));
    auto* cornerLayout = new QVBoxLayout(m_corner);
    cornerLayout->setContentsMargins(0, 0, 0, 0);
    cornerLayout->setSpacing(8);
    m_corner->hide();

    connect(m_state, &MainWindowTabState::selectedChanged, this, &MainWindowContent::onSelectionChanged);
    connect(m_state, &MainWindowTabState::openTabsChanged, this, &MainWindowContent::refreshDetail);

    // The sidebar as it was left; the ideal width once the window is measured.
    if (Preferences().value(railHiddenKey, false).toBool()) m_sidebar->hide();
    publishRailToggle();
    WindowFeatures::join(app, *this);
}

MainWindowContent::~MainWindowContent()
{
    // The toggle calls back into this window: no header may run it any more.
    if (m_railToggleSlot) m_railToggleSlot->setToggle(std::nullopt);
}

void MainWindowContent::addController(QObject* controller)
{
    if (!controller->parent()) controller->setParent(this);
    m_controllers.append(controller);
}

void MainWindowContent::publishRailToggle()
{
    QPointer<MainWindowContent> self(this);
    m_app.context().railToggle().setToggle(SessionRailToggle{[self] {
                                                                 if (self) self->toggleRail();
                                                             },
                                                             railShowing(), false});
}

// ---- Layout ------------------------------------------------------------------------------

double MainWindowContent::idealSidebarWidth() const
{
    return MainWindowTabs::idealSidebarWidth(m_windowWidth);
}

void MainWindowContent::applyIdealWidth()
{
    const double ideal = idealSidebarWidth();
    if (ideal == m_appliedIdeal || !m_sidebar->isVisibleTo(this)) return;
    QList<int> sizes = m_splitter->sizes();
    // A width the owner dragged to stays; one the window chose follows the window.
    if (m_appliedIdeal >= 0 && sizes.value(0) != int(m_appliedIdeal)) return;
    m_appliedIdeal = ideal;
    const int total = std::max(m_splitter->width(), sizes.value(0) + sizes.value(1));
    m_splitter->setSizes({int(ideal), std::max(1, total - int(ideal))});
}

void MainWindowContent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_windowWidth = event->size().width();
    applyIdealWidth();
    placeOverlays();
}

void MainWindowContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWidget* top = window()) {
        MacMainWindowMarker::mark(top);
        top->removeEventFilter(this);
        top->installEventFilter(this);
    }
    m_detail->setSurfaceVisible(true);
    placeOverlays();
}

bool MainWindowContent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window()) {
        if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Hide || event->type() == QEvent::Show) {
            const QWidget* top = window();
            m_detail->setSurfaceVisible(top->isVisible() && !top->isMinimized());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindowContent::toggleRail()
{
    const bool hide = railShowing();
    Preferences().setValue(railHiddenKey, hide);
    const int from = m_sidebar->isVisible() ? m_splitter->sizes().value(0) : 0;
    const int to = hide ? 0 : std::max(m_restoreWidth, int(idealSidebarWidth()));
    if (hide) {
        m_restoreWidth = from;
    } else {
        m_sidebar->show();
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(railToggleMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(from);
    animation->setEndValue(to);
    const int total = m_splitter->width();
    connect(animation, &QVariantAnimation::valueChanged, this, [this, total](const QVariant& value) {
        const int width = value.toInt();
        m_splitter->setSizes({width, std::max(1, total - width)});
    });
    connect(animation, &QVariantAnimation::finished, this, [this, hide] {
        if (hide) m_sidebar->hide();
    });
    if (hide) m_sidebar->setProperty("railHidden", true);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    if (!isVisible()) animation->setCurrentTime(railToggleMs);
    publishRailToggle();
}

bool MainWindowContent::railShowing() const
{
    return !Preferences().value(railHiddenKey, false).toBool() && !m_sidebar->isHidden();
}

// ---- Selection ---------------------------------------------------------------------------

void MainWindowContent::onSelectionChanged()
{
    if (MacCrashReporter::applicationLaunchContext())
        MacCrashReporter::applicationLaunchContext()->recordMacSelection(tabKind(m_state->selected()),
                                                                         m_app.context().clock().now());
    refreshDetail();
}

void MainWindowContent::refreshDetail()
{
    m_detail->show(m_state->openTabs(), m_state->selected());
}

// ---- WindowHost --------------------------------------------------------------------------

void MainWindowContent::openTab(const SelectedTerminal& tab)
{
    m_state->setSelected(tab);
}

void MainWindowContent::selectSurface(SessionWorkspaceSurface surface, const SessionAccessTarget& target)
{
    m_surfaces->selectSurface(surface, target);
}

void MainWindowContent::openTerminal(const SessionAccessTarget& target, std::optional<QString> input)
{
    m_surfaces->openConversationTerminal(target, std::move(input));
}

QWidget* MainWindowContent::alertParent() const
{
    return const_cast<MainWindowContent*>(this);
}

QWidget* MainWindowContent::sheetParent() const
{
    return window();
}

void MainWindowContent::addOverlay(QWidget* overlay, WindowOverlayPlace place)
{
    switch (place) {
    case WindowOverlayPlace::corner: static_cast<QVBoxLayout*>(m_corner->layout())->addWidget(overlay, 0, Qt::AlignRight); break;
    }
    overlaysChanged();
}

void MainWindowContent::overlaysChanged()
{
    bool shown = false;
    for (QWidget* overlay : m_corner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) shown = shown || !overlay->isHidden();
    m_corner->setVisible(shown);
    placeOverlays();
}

void MainWindowContent::placeOverlays()
{
    if (m_corner->isVisibleTo(this)) {
        m_corner->adjustSize();
        const QSize size = m_corner->sizeHint();
        m_corner->setGeometry(width() - size.width() - 24, height() - size.height() - 88, size.width(), size.height());
        m_corner->raise();
    }
}

void MainWindowContent::addHeaderItem(SessionHeaderItem item)
{
    m_slots.headerItems.append(std::move(item));
}

void MainWindowContent::addSideArea(SessionSideArea area)
{
    m_slots.sideAreas.append(std::move(area));
}

} // namespace tolvane
