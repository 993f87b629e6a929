/*
 * Builds the controls above and below the Drive file list and keeps them matched to the picker
 * store. The header and the selection bar create their fixed children in the constructor, connect
 * the store's changed signal to their own sync and then call sync once, so the first look takes
 * the same path as later ones. Clicks leave the widgets alone and go to the store, whose next
 * changed signal brings the outcome back through sync. The breadcrumbs are the exception: sync
 * deletes and rebuilds them when the folder path differs. Both widgets hold a plain pointer, so
 * the store must outlive them.
 */
#include "TolvaneKit/views/google/GoogleDrivePickerParts.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/stores/google/GoogleDrivePickerStore.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

using Tab = GoogleDrivePickerStore::BrowseTab;

// Draws the symbol at device resolution and then tags the image with the ratio, so a side of 14 at
// ratio 2 is 28 pixels shown at 14. The colour is fixed in the pixels here, while
// DriveCapsuleButton resolves its colours at each paint.
QLabel* drivePartsSymbol(const QString& name, int side, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    QImage image = SymbolIcon::symbolImage(name, int(side * ratio), color);
    image.setDevicePixelRatio(ratio);
    label->setPixmap(QPixmap::fromImage(image));
    label->setFixedSize(side, side);
    return label;
}

QLabel* drivePartsText(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    // Starts from the label's own palette, so just WindowText, the role a label draws its text
    // with, is replaced.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

/// A capsule of the mode bar: a tab pill or a breadcrumb, in the look the store's state asks for.
class DriveCapsuleButton final : public QAbstractButton {
public:
    DriveCapsuleButton(const QString& text, const QString& symbol, int points, QWidget* parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
        , m_points(points)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        // Tab can reach a capsule, but a click leaves the keyboard focus where it was, for
        // instance in the search field.
        setFocusPolicy(Qt::TabFocus);
    }
    /// `fill` behind `ink`; `strong`: semibold.
    void setLook(const DynamicColor* fill, const DynamicColor* ink, bool strong)
    {
        // Colours are compared and kept by address, so callers must pass palette objects that
        // outlive the button, not temporaries. The early return matters because the header's sync
        // calls this for both tab pills on each store change, mostly with the same look.
        if (m_fill == fill && m_ink == ink && m_strong == strong) return;
        m_fill = fill;
        m_ink = ink;
        m_strong = strong;
        // A change of weight alters the text's width and with it sizeHint, so the layout has to
        // measure again.
        updateGeometry();
        update();
    }
    bool strong() const { return m_strong; }
    const DynamicColor* fill() const { return m_fill; }

    QSize sizeHint() const override
    {
        const QFontMetrics m(labelFont());
        // The symbol takes its size plus a gap of 4. At 12 points with a text 50 wide, the capsule
        // is 16 + 50 + 24 = 90 wide.
        const int symbolWidth = m_symbol.isEmpty() ? 0 : m_points + 4;
        return QSize(symbolWidth + m.horizontalAdvance(text()) + 2 * hPad(), m.height() + 2 * vPad());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) p.setOpacity(0.55);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, m_fill->resolve(this));
        const QColor ink = m_ink->resolve(this);
        qreal x = hPad();
        if (!m_symbol.isEmpty()) {
            SymbolIcon::paint(p, QRectF(x, (height() - m_points) / 2.0, m_points, m_points), m_symbol, ink);
            x += m_points + 4;
        }
        p.setFont(labelFont());
        p.setPen(ink);
        // At sizeHint's width the room left is exactly the text's advance; the added pixel keeps
        // rounding from cutting the last letter.
        p.drawText(QRectF(x, 0, width() - x - hPad() + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QFont labelFont() const { return DesignFont::system(m_points + 1, m_strong ? QFont::DemiBold : QFont::Normal); }
    // The tab pills pass 12 points and the breadcrumbs 11, so this threshold gives the pills the
    // wider padding.
    int hPad() const { return m_points >= 12 ? 12 : 8; }
    int vPad() const { return m_points >= 12 ? 6 : 4; }

    QString m_symbol;
    int m_points;
    // Paint dereferences both pointers unchecked, so they start on real colours and hold even
    // before setLook is called.
    const DynamicColor* m_fill = &RedesignPalette::surface3;
    const DynamicColor* m_ink = &RedesignPalette::text;
    bool m_strong = true;
};

} // namespace

GoogleDriveHeader::GoogleDriveHeader(GoogleDrivePickerStore* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(10);

    m_modeBar = new QWidget(this);
    auto* mode = new QVBoxLayout(m_modeBar);
    mode->setContentsMargins(0, 0, 0, 0);
    mode->setSpacing(8);
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(16, 0, 16, 0);
    tabs->setSpacing(8);
    const auto makeTab = [&](Tab tab, const char* symbol) {
        auto* pill = new DriveCapsuleButton(GoogleDrivePickerStore::tabTitle(tab), QString::fromLatin1(symbol), 12, m_modeBar);
        pill->setObjectName(QStringLiteral("google-drive-tab-") + GoogleDrivePickerStore::tabTitle(tab));
        connect(pill, &QAbstractButton::clicked, this, [this, tab] {
            // The tab is copied because the handler outlives makeTab. The store arrives as the
            // task's argument, and the lambda just returns the store's own task.
            m_store->start(QStringLiteral("drive tab"), [tab](GoogleDrivePickerStore* s, CancellationToken t) {
                return s->selectTab(tab, t);
            });
        });
        tabs->addWidget(pill);
        return pill;
    };
    m_recent = makeTab(Tab::recent, "clock");
    m_myDrive = makeTab(Tab::myDrive, "externaldrive");
    tabs->addStretch(1);
    mode->addLayout(tabs);

    auto* scroller = new QScrollArea(m_modeBar);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setFixedHeight(30);
    m_crumbs = new QWidget;
    m_crumbs->setObjectName(QStringLiteral("google-drive-breadcrumbs"));
    m_crumbRow = new QHBoxLayout(m_crumbs);
    m_crumbRow->setContentsMargins(16, 0, 16, 0);
    m_crumbRow->setSpacing(6);
    scroller->setWidget(m_crumbs);
    mode->addWidget(scroller);
    // Lets sync hide the whole scroll area. Hiding m_crumbs alone would leave the fixed strip of
    // 30 empty in the bar.
    m_crumbs->setProperty("scroller", QVariant::fromValue<QObject*>(scroller));
    column->addWidget(m_modeBar);
    // The effect covers the mode bar only, so the error banner below keeps its full strength. The
    // bar takes ownership of the effect.
    m_dim = new QGraphicsOpacityEffect(m_modeBar);
    m_dim->setOpacity(1.0);
    m_modeBar->setGraphicsEffect(m_dim);

    m_banner = new QWidget(this);
    m_banner->setObjectName(QStringLiteral("google-drive-error-banner"));
    auto* banner = new QHBoxLayout(m_banner);
    banner->setContentsMargins(16, 0, 16, 0);
    banner->setSpacing(8);
    banner->addWidget(drivePartsSymbol(QStringLiteral("exclamationmark.triangle.fill"), 14,
                                       RedesignPalette::danger.resolve(this), m_banner), 0, Qt::AlignTop);
    m_bannerText = drivePartsText(QString(), DesignFont::system(13), RedesignPalette::danger.resolve(this), m_banner);
    m_bannerText->setWordWrap(true);
    banner->addWidget(m_bannerText, 1);
    m_retry = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Retry"), m_banner);
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        m_store->start(QStringLiteral("drive retry"), [](GoogleDrivePickerStore* s, CancellationToken t) { return s->loadFiles(true, t); });
    });
    banner->addWidget(m_retry, 0, Qt::AlignVCenter);
    column->addWidget(m_banner);

    connect(store, &GoogleDrivePickerStore::changed, this, &GoogleDriveHeader::sync);
    sync();
}

void GoogleDriveHeader::sync()
{
    const bool attaching = m_store->attaching();
    const auto& stack = m_store->folderStack();
    m_modeBar->setEnabled(!attaching);
    m_dim->setOpacity(attaching ? 0.55 : 1.0);

    const auto highlight = [](QAbstractButton* button, bool on) {
        // Both pills come from makeTab, which creates nothing but DriveCapsuleButton, so the
        // static cast holds. The class has no Q_OBJECT, which rules out qobject_cast.
        auto* pill = static_cast<DriveCapsuleButton*>(button);
        pill->setLook(on ? &RedesignPalette::accent : &RedesignPalette::surface3,
                      on ? &RedesignPalette::accentInk : &RedesignPalette::text, true);
    };
    // With the recent tab and a folder open neither pill is lit; the breadcrumbs, which show for
    // any open folder, then tell where the user is.
    highlight(m_recent, m_store->tab() == Tab::recent && stack.isEmpty());
    highlight(m_myDrive, m_store->tab() == Tab::myDrive);

    // The breadcrumbs: the root crumb, then a chevron and a crumb per folder.
    const bool showCrumbs = m_store->tab() == Tab::myDrive || !stack.isEmpty();
    if (auto* scroller = qobject_cast<QWidget*>(m_crumbs->property("scroller").value<QObject*>()))
        scroller->setVisible(showCrumbs);
    // A signature of the path: a folder with id a1 named Reports gives "root" and "a1\nReports".
    // Comparing it with the stored one skips the rebuild when only the selection or loading state
    // changed, and having the name in it rebuilds the crumbs after a rename.
    QStringList wanted{QStringLiteral("root")};
    for (const GoogleDriveFolderCrumb& c : stack) wanted.append(c.id + QLatin1Char('\n') + c.name);
    if (m_crumbs->property("shown").toStringList() != wanted || m_crumbRow->count() == 0) {
        // takeAt hands over the layout item but not the widget inside, so both are deleted. The
        // closing stretch has no widget, and deleting null does nothing.
        while (QLayoutItem* item = m_crumbRow->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        auto* root = new DriveCapsuleButton(QStringLiteral("My Drive"), QStringLiteral("externaldrive.fill"), 11, m_crumbs);
        root->setObjectName(QStringLiteral("google-drive-crumb-root"));
        root->setLook(&RedesignPalette::surface2, stack.isEmpty() ? &RedesignPalette::text : &RedesignPalette::muted,
                      stack.isEmpty());
        connect(root, &QAbstractButton::clicked, this, [this] {
            m_store->start(QStringLiteral("drive root"), [](GoogleDrivePickerStore* s, CancellationToken t) { return s->navigateToRoot(t); });
        });
        m_crumbRow->addWidget(root);
        for (qsizetype i = 0; i < stack.size(); ++i) {
            // A copy, because the click handler keeps the crumb after the store's stack has moved
            // on.
            const GoogleDriveFolderCrumb crumb = stack.at(i);
            m_crumbRow->addWidget(drivePartsSymbol(QStringLiteral("chevron.right"), 10, RedesignPalette::muted.resolve(this), m_crumbs));
            auto* button = new DriveCapsuleButton(crumb.name, QString(), 11, m_crumbs);
            button->setObjectName(QStringLiteral("google-drive-crumb-") + crumb.id);
            // The last crumb is the folder now open: of three crumbs, index 2 gets the strong
            // weight and full text colour.
            const bool open = i == stack.size() - 1;
            button->setLook(&RedesignPalette::surface2, open ? &RedesignPalette::text : &RedesignPalette::muted, open);
            connect(button, &QAbstractButton::clicked, this, [this, crumb] {
                m_store->start(QStringLiteral("drive crumb"), [crumb](GoogleDrivePickerStore* s, CancellationToken t) {
                    return s->navigateToCrumb(crumb, t);
                });
            });
            m_crumbRow->addWidget(button);
        }
        m_crumbRow->addStretch(1);
        m_crumbs->setProperty("shown", wanted);
    }

    const std::optional<QString>& error = m_store->error();
    m_banner->setVisible(error.has_value());
    m_bannerText->setText(error.value_or(QString()));
    m_retry->setEnabled(!attaching);
}

GoogleDriveSelectionBar::GoogleDriveSelectionBar(GoogleDrivePickerStore* store, std::function<void()> attach, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    m_summary = drivePartsText(QString(), DesignFont::system(13, QFont::Medium), RedesignPalette::text.resolve(this), this);
    m_clear = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Clear"), this);
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_store->clearSelection(); });
    m_hint = drivePartsText(QStringLiteral("Select one or more files to attach"), DesignFont::system(13),
                            RedesignPalette::muted.resolve(this), this);
    m_attach = new TNPillButton(TNPillButton::Kind::primary, QString(), this);
    m_attach->setObjectName(QStringLiteral("google-drive-attach-button"));
    // The callback moves into the handler, and an empty one makes the button do nothing.
    connect(m_attach, &QAbstractButton::clicked, this, [attach = std::move(attach)] {
        if (attach) attach();
    });
    row->addWidget(m_summary);
    row->addWidget(m_clear);
    row->addWidget(m_hint);
    row->addStretch(1);
    row->addWidget(m_attach);
    connect(store, &GoogleDrivePickerStore::changed, this, &GoogleDriveSelectionBar::sync);
    sync();
}

void GoogleDriveSelectionBar::sync()
{
    // This one flag swaps the count and Clear for the hint, so the two sides never show together.
    // Starting an attach does not hide anything; it disables Clear and the attach button.
    const bool chosen = !m_store->selectedIDs().isEmpty();
    const bool attaching = m_store->attaching();
    m_summary->setVisible(chosen);
    m_clear->setVisible(chosen);
    m_hint->setVisible(!chosen);
    m_summary->setText(QString::number(m_store->selectedCount()) + QStringLiteral(" selected"));
    m_clear->setEnabled(!attaching);
    m_attach->setText(attaching ? QStringLiteral("Attaching\u2026") : m_store->attachButtonTitle());
    m_attach->setSymbol(attaching ? QString() : QStringLiteral("paperclip"));
    m_attach->setEnabled(chosen && !attaching);
}

void GoogleDriveSelectionBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background goes first, since the one-pixel line along the top edge would vanish under
    // it.
    p.fillRect(rect(), RedesignPalette::surface2.resolve(this));
    p.fillRect(QRect(0, 0, width(), 1), RedesignPalette::line.resolve(this));
}

} // namespace tolvane
