/*
 * Lays out the bar's buttons, title and chips in one or two lines and builds the actions menu
 * afresh when it is opened. setInputs() stores the latest status, name and client, updates the
 * chips and calls arrange(), which resizeEvent() also calls, so a new status and a new width take
 * the same path. openMenu() reads the stored values to choose its rows. A press on a row first
 * closes the menu and then leaves the bar as one of its signals; the bar does not act on the
 * computer itself.
 */
#include "TolvaneKit/views/computer/ComputerTopBar.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"
#include "TolvaneKit/views/computer/ComputerKeepWarmSetting.h"
#include "TolvaneKit/views/computer/ComputerStatusChips.h"
#include "TolvaneKit/views/sidepanel/RailFlowLayout.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidgetAction>

#include <functional>

namespace tolvane {

namespace {

/// One row of the menu: a 20 pt symbol column, a 14 pt title, 40 pt high.
class ComputerMenuRow : public QAbstractButton {
public:
    ComputerMenuRow(const QString& symbol, const QString& title, bool danger, QWidget* parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
        , m_danger(danger)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(40);
        // A short title such as "Turn off" still gets a row 220 wide; a longer one can ask for
        // more through sizeHint().
        setMinimumWidth(220);
    }
    bool danger() const { return m_danger; }
    QSize sizeHint() const override
    {
        // The left inset 14, symbol column 20, gap 10 and right inset 14 make 58 around the title,
        // so a title 120 wide asks for 178. paintEvent() repeats these numbers (text from 44,
        // width() - 58 wide); change both together or titles are cut off.
        return {14 + 20 + 10 + QFontMetrics(DesignFont::system(14)).horizontalAdvance(text()) + 14, 40};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Hover is read at paint time, which is why enterEvent() and leaveEvent() ask for a
        // repaint.
        if (underMouse() || isDown()) p.fillRect(rect(), RedesignPalette::surface2.resolve(this));
        const QColor ink = (m_danger ? RedesignPalette::danger : RedesignPalette::text).resolve(this);
        SymbolIcon::paint(p, QRectF(14 + 2, height() / 2.0 - 8, 16, 16), m_symbol, ink);
        p.setFont(DesignFont::system(14));
        p.setPen(ink);
        p.drawText(QRect(14 + 20 + 10, 0, width() - 58, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    QString m_symbol;
    bool m_danger;
};

ComputerCapsuleButton* computerBarButton(const QString& symbol, const QString& name, QWidget* parent)
{
    ComputerCapsuleButton::Look look;
    look.font = DesignFont::system(17, QFont::DemiBold);
    // Resolved once, when the button is made, whereas the bar's own paintEvent() resolves its
    // colours at each repaint.
    look.ink = RedesignPalette::text.resolve(parent);
    look.height = 30;
    look.padding = 4;
    look.symbolSide = 17;
    auto* button = new ComputerCapsuleButton(QString(), symbol, look, parent);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ComputerTopBar::ComputerTopBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("computer-top-bar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The one-line arrangement never holds the bar wide: under 628 the chips move down.
    setMinimumWidth(200);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(8);
    m_firstLine = new QHBoxLayout;
    m_firstLine->setSpacing(10);
    m_back = computerBarButton(QStringLiteral("chevron.left"), QStringLiteral("Back"), this);
    m_back->setObjectName(QStringLiteral("computer-back"));
    m_title = new QLabel(QStringLiteral("Computer"), this);
    m_title->setObjectName(QStringLiteral("computer-top-bar-title"));
    m_title->setFont(DesignFont::system(16.5, QFont::DemiBold));
    QPalette titleInk = m_title->palette();
    titleInk.setColor(QPalette::WindowText, RedesignPalette::text.resolve(this));
    m_title->setPalette(titleInk);
    m_more = computerBarButton(QStringLiteral("ellipsis"), QStringLiteral("More computer actions"), this);
    m_more->setObjectName(QStringLiteral("computer-more"));
    m_statusChip = new ComputerChip(this);
    m_statusChip->setObjectName(QStringLiteral("computer-status-chip"));
    m_exitChip = new ComputerChip(this);
    m_exitChip->setObjectName(QStringLiteral("computer-exit-badge"));
    m_chipRow = new QWidget(this);
    m_chipRow->setObjectName(QStringLiteral("computer-chip-row"));
    m_chipFlow = new RailFlowLayout(8, m_chipRow);
    m_chipFlow->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_firstLine);
    column->addWidget(m_chipRow);
    connect(m_back, &QAbstractButton::clicked, this, &ComputerTopBar::backPressed);
    connect(m_more, &QAbstractButton::clicked, this, &ComputerTopBar::openMenu);
    // Needs the chips and both layouts to exist, since it fills the chips and runs arrange(). The
    // first line is still empty here, so this call builds the first arrangement.
    setInputs(std::nullopt, std::nullopt, std::nullopt);
}

void ComputerTopBar::setInputs(const std::optional<ComputerStatus>& status, const std::optional<QString>& slotName,
                               const std::optional<ComputerClient>& keepWarmClient)
{
    // A menu that is already open keeps the rows it was built with; the stored values count from
    // the next openMenu().
    m_status = status;
    m_slotName = slotName;
    m_client = keepWarmClient;
    ComputerStatusChips::showStatus(*m_statusChip, status);
    ComputerStatusChips::showExit(*m_exitChip, status);
    arrange();
}

void ComputerTopBar::arrange()
{
    const bool compact = width() < wideWidth;
    // On the second line the chips' words wrap at the row's width.
    const int row = compact ? std::max(1, width() - 28) : 0;
    // A compact bar 400 wide wraps its chips at 400 - 28 = 372. The floor of 1 keeps a very narrow
    // bar from passing 0, the value used for the one-line arrangement.
    m_statusChip->setWrapWidth(row);
    m_exitChip->setWrapWidth(row);
    // With the arrangement unchanged the layouts stay as they are, but new words or a new wrap
    // width may have changed the chips' size, so the row is measured again. The count test lets
    // the first call through, when m_compact already holds a value but nothing is laid out.
    if (compact == m_compact && m_firstLine->count() > 0) {
        m_chipRow->updateGeometry();
        return;
    }
    // Deleting what takeAt() returns removes the layout items, not the widgets, so the same
    // buttons and chips are added again below. Both layouts are emptied because the chips move
    // from one to the other.
    m_compact = compact;
    while (m_firstLine->count() > 0) delete m_firstLine->takeAt(0);
    while (m_chipFlow->count() > 0) delete m_chipFlow->takeAt(0);
    m_firstLine->addWidget(m_back);
    m_firstLine->addWidget(m_title);
    m_firstLine->addStretch(1);
    // The line's spacing is 10, so this adds 8 - 10 = -2 to bring the gap down to 8.
    m_firstLine->addSpacing(8 - m_firstLine->spacing());
    if (compact) {
        m_chipFlow->addWidget(m_statusChip);
        m_chipFlow->addWidget(m_exitChip);
    } else {
        m_firstLine->addWidget(m_statusChip);
        m_firstLine->addWidget(m_exitChip);
    }
    m_firstLine->addWidget(m_more);
    m_chipRow->setVisible(compact);
    updateGeometry();
}

void ComputerTopBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void ComputerTopBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), RedesignPalette::sheet.resolve(this));
    p.fillRect(QRect(0, height() - 1, width(), 1), RedesignPalette::line.resolve(this));
}

void ComputerTopBar::openMenu()
{
    // A visible menu is kept. One that is closed but still waiting for its deletion is replaced,
    // and m_menu points at the new one from here on.
    if (m_menu && m_menu->isVisible()) return;
    if (m_menu) m_menu->deleteLater();
    auto* menu = new QMenu(this);
    m_menu = menu;
    menu->setObjectName(QStringLiteral("computer-menu"));
    // Once the closed menu is deleted the QPointer turns null, and menuRows() and
    // keepWarmSetting() then find nothing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu#computer-menu { background: %1; padding: 4px 0; }")
                            .arg(RedesignPalette::popover.resolve(this).name()));
    const auto addRow = [this, menu](const QString& name, const QString& symbol, const QString& title, bool danger,
                                     void (ComputerTopBar::*signal)()) {
        auto* action = new QWidgetAction(menu);
        auto* row = new ComputerMenuRow(symbol, title, danger, menu);
        row->setObjectName(name);
        action->setDefaultWidget(row);
        menu->addAction(action);
        // close() hides the menu and only schedules its deletion, so the row whose click is being
        // handled is still alive while the signal goes out.
        connect(row, &QAbstractButton::clicked, this, [this, menu, signal] {
            // The menu goes first; the action runs once, after it.
            menu->close();
            Q_EMIT(this->*signal)();
        });
    };
    const QString name = m_slotName.value_or(QString());
    const bool hasName = m_slotName.has_value();
    // A status without a state counts as off, but a missing status does not: the menu then offers
    // restart and turn off.
    const bool off = m_status && m_status->state.value_or(QStringLiteral("off")) == QLatin1String("off");
    if (off) {
        addRow(QStringLiteral("computer-menu-start"), QStringLiteral("power"),
               hasName ? QStringLiteral("Turn on ") + name : QStringLiteral("Turn on"), false, &ComputerTopBar::startPressed);
    } else {
        addRow(QStringLiteral("computer-menu-restart"), QStringLiteral("arrow.clockwise"),
               hasName ? QStringLiteral("Restart ") + name : QStringLiteral("Restart computer"), false, &ComputerTopBar::restartPressed);
        menu->addSeparator();
        addRow(QStringLiteral("computer-menu-stop"), QStringLiteral("power"),
               hasName ? QStringLiteral("Turn off ") + name : QStringLiteral("Turn off"), true, &ComputerTopBar::stopPressed);
    }
    if (m_client) {
        menu->addSeparator();
        auto* action = new QWidgetAction(menu);
        auto* setting = new ComputerKeepWarmSetting(*m_client, menu);
        action->setDefaultWidget(setting);
        menu->addAction(action);
    }
    // Lines up the right edges of menu and button: a button 40 wide and a menu 220 wide give x =
    // 40 - 220 = -180. The size hint depends on the rows, so this comes after they are added.
    menu->popup(m_more->mapToGlobal(QPoint(m_more->width() - menu->sizeHint().width(), m_more->height() + 4)));
}

QList<QAbstractButton*> ComputerTopBar::menuRows() const
{
    QList<QAbstractButton*> rows;
    if (!m_menu) return rows;
    // Rows come back in the order they were added. The id prefix leaves out other buttons that may
    // sit directly in the menu.
    for (QAbstractButton* button : m_menu->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (button->objectName().startsWith(QLatin1String("computer-menu-"))) rows.append(button);
    return rows;
}

ComputerKeepWarmSetting* ComputerTopBar::keepWarmSetting() const
{
    return m_menu ? m_menu->findChild<ComputerKeepWarmSetting*>() : nullptr;
}

} // namespace tolvane
