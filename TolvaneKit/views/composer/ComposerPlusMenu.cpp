/*
 * Builds the composer's plus panel: a searchable grid whose content is a block of tiles, a
 * divider, a "Skills" row and an optional row from the owner. The grid drives it through
 * callbacks: it asks `navEntries` for the matches of a query, gives the matches and the
 * highlighted id to `render`, and reports a choice to `pick`. `render` shows or hides widgets that
 * were made once in the constructor, and `placeTiles` sets the tiles' geometry by hand. Tiles are
 * named by their index, so the options, `m_keys` and `m_tiles` must keep the same order. Rows and
 * tiles paint themselves and report their frames for `reportLayout`.
 */
#include "TolvaneKit/views/composer/ComposerPlusMenu.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/models/composer/ComposerPlusIconMetrics.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

namespace L = ComposerPlusMenuLayout;

/// The highlight of the panel's rows and tiles: the platform's accent.
QColor composerPlusAccent(const QWidget* widget, double opacity)
{
    QColor c = widget->palette().color(QPalette::Highlight);
    c.setAlphaF(float(opacity));
    return c;
}

QFont composerPlusLabelFont(bool compact)
{
    return DesignFont::system(L::labelFontSize(compact), QFont::Medium);
}

/// The 1-point line between the tiles and the rows, 12 points below the
/// tiles and 4 above the rows.
class ComposerPlusDivider final : public QWidget {
public:
    explicit ComposerPlusDivider(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("composer-plus-divider"));
        setFixedHeight(12 + 1 + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The widget is 17 high: 12 above the line, 1 for the line and 4 below it.
        p.fillRect(QRect(0, 12, width(), 1), RedesignPalette::line.resolve(this));
    }
};

/// The rounded surface under the owner's extra row, washed in the accent
/// while highlighted.
class ComposerPlusExtraSurface final : public QWidget {
public:
    explicit ComposerPlusExtraSurface(QWidget* extra, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("composer-plus-extra"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes this surface the parent of the extra widget, so the widget is deleted
        // together with the panel.
        layout->addWidget(extra);
    }
    void setHighlighted(bool on)
    {
        // `render` calls this on every pass, also when nothing moved, so an unchanged value must
        // not cause a repaint.
        if (on == highlighted) return;
        highlighted = on;
        update();
    }
    bool highlighted = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Painted on the parent, the wash lies behind the extra widget and shows where that widget
        // leaves its own background clear.
        if (!highlighted) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, composerPlusAccent(this, 0.14));
    }
};

} // namespace

// MARK: ComposerPlusRow

ComposerPlusRow::ComposerPlusRow(QString title, QString systemImage, std::optional<QString> subtitle, bool trailingChevron,
                                 QWidget* parent)
    : QAbstractButton(parent)
    , m_title(std::move(title))
    , m_systemImage(std::move(systemImage))
    , m_subtitle(std::move(subtitle))
    , m_chevron(trailingChevron)
{
    setAccessibleName(m_title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ComposerPlusRow::sizeHint() const
{
    // The sum mirrors the columns of `paintEvent`: 16 margin, 24 symbol, 13 gap, title, 8 gap and
    // 13 chevron if there is one, 16 margin. A title 40.2 wide with a chevron gives 53 + 40.2 + 21
    // + 16 = 130.2, rounded up to 131 so that the title is not elided at its own hint. The
    // subtitle is not counted; a long one is elided.
    const QFontMetricsF title(DesignFont::system(15.5));
    const double width = 16 + 24 + 13 + title.horizontalAdvance(m_title) + (m_chevron ? 13 + 8 : 0) + 16;
    return {int(std::ceil(width)), rowHeight};
}

void ComposerPlusRow::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted) return;
    m_highlighted = highlighted;
    update();
}

void ComposerPlusRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_highlighted) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, composerPlusAccent(this, 0.14));
    }
    const QColor text = RedesignPalette::text.resolve(this);
    const QColor muted = RedesignPalette::muted.resolve(this);
    const double mid = height() / 2.0;
    // The symbol at 20 points in a frame 24 points wide.
    SymbolIcon::paint(p, QRectF(16 + 2, mid - 10, 20, 20), m_systemImage, text);
    const double textLeft = 16 + 24 + 13;
    const double chevronWidth = m_chevron ? 13 : 0;
    // What is left between the fixed columns: a row 300 wide leaves 300 - 53 - 16 - 13 - 8 = 210
    // with a chevron and 231 without. A row too narrow for them gets 0, not a negative width.
    const double textWidth = std::max(0.0, width() - textLeft - 16 - chevronWidth - (m_chevron ? 8 : 0));
    const QFont titleFont = DesignFont::system(15.5);
    const QFontMetricsF titleMetrics(titleFont);
    double titleHeight = titleMetrics.height();
    // Height of title and subtitle together, with 1 point between them, so that they are centred
    // as one block. A 19-point title and a 15-point subtitle make 35; in a row whose middle is at
    // 24 they start at 6.5.
    double block = titleHeight;
    std::optional<QFont> subtitleFont;
    if (m_subtitle) {
        subtitleFont = DesignFont::system(12.5);
        block += 1 + QFontMetricsF(*subtitleFont).height();
    }
    double y = mid - block / 2;
    p.setFont(titleFont);
    p.setPen(text);
    p.drawText(QRectF(textLeft, y, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
    if (m_subtitle) {
        // Moves below the title by the same 1-point gap that was counted in `block`; change both
        // together.
        y += titleHeight + 1;
        const QFontMetricsF sub(*subtitleFont);
        p.setFont(*subtitleFont);
        p.setPen(muted);
        p.drawText(QRectF(textLeft, y, textWidth, sub.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sub.elidedText(*m_subtitle, Qt::ElideRight, textWidth));
    }
    // The chevron's right edge keeps the 16-point margin, and `textWidth` has already left its
    // column free.
    if (m_chevron) SymbolIcon::paint(p, QRectF(width() - 16 - 13, mid - 6.5, 13, 13), QStringLiteral("chevron.right"), muted);
}

// MARK: ComposerPlusTileButton

ComposerPlusTileButton::ComposerPlusTileButton(ComposerPlusTile tile, QWidget* parent)
    : QAbstractButton(parent)
    , m_tile(std::move(tile))
{
    setObjectName(QStringLiteral("attachment-source-") + m_tile.id);
    setAccessibleName(m_tile.title);
    setCursor(Qt::PointingHandCursor);
}

void ComposerPlusTileButton::setStyle(Style style, double fallbackHeight)
{
    // Called for each visible tile whenever the tiles are placed; a repaint is needed only if the
    // style or the fallback height differs.
    if (style == m_style && fallbackHeight == m_fallbackHeight) return;
    m_style = style;
    m_fallbackHeight = fallbackHeight;
    update();
}

void ComposerPlusTileButton::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted) return;
    m_highlighted = highlighted;
    update();
}

double ComposerPlusTileButton::contentHeight(Style style)
{
    return L::tileContentHeight(style == Style::compact);
}

// The box is centred across the tile: 30 wide in a tile of 100, it starts at 35. Both `paintEvent`
// and `reportLayout` use this frame, so what is reported is what is painted.
QRectF ComposerPlusTileButton::iconFrame() const
{
    const bool compact = m_style == Style::compact;
    const double box = ComposerPlusIconMetrics::box(L::iconPointSize(compact));
    return {width() / 2.0 - box / 2, L::tileTopPadding, box, box};
}

// Starts below the icon and is inset on both sides. In a tile narrower than its two paddings the
// width is 0.
QRectF ComposerPlusTileButton::labelFrame() const
{
    const bool compact = m_style == Style::compact;
    const double pad = L::tileLabelPadding(compact);
    const QRectF icon = iconFrame();
    return {pad, icon.bottom() + L::tileIconLabelSpacing(compact), std::max(0.0, width() - 2 * pad),
            ComposerPlusIconMetrics::labelBox(L::labelFontSize(compact))};
}

double ComposerPlusTileButton::idealWidth() const
{
    // A negative value means not measured yet. The width is kept after the first call, so a title
    // that could change would have to reset it.
    if (m_idealWidth < 0) {
        // What the one-row arrangement needs: the compact label on one line.
        const double label = QFontMetricsF(composerPlusLabelFont(true)).horizontalAdvance(m_tile.title)
            + 2 * L::tileLabelPadding(true);
        // Measured in the compact style whatever the present one is, because the answer decides
        // whether compact can be used at all. A short title still needs room for the icon.
        m_idealWidth = std::max(label, ComposerPlusIconMetrics::box(L::iconPointSize(true)));
    }
    return m_idealWidth;
}

void ComposerPlusTileButton::paintEvent(QPaintEvent*)
{
    const bool compact = m_style == Style::compact;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = cornerRadius(m_style);
    QPainterPath surface;
    // The 2-point highlight stroke runs along the middle of this path, 1 point to each side.
    // Without the inset its outer half would fall outside the widget and be cut off.
    surface.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    p.fillPath(surface, RedesignPalette::surface3.resolve(this));
    if (m_highlighted) {
        p.setPen(QPen(composerPlusAccent(this, 1.0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(surface);
    }
    const QColor text = RedesignPalette::text.resolve(this);
    ComposerPlusIconView::paint(p, m_tile.icon, L::iconPointSize(compact), iconFrame().center(), text);
    p.setFont(composerPlusLabelFont(compact));
    p.setPen(text);
    const QRectF label = labelFrame();
    p.save();
    // The title may wrap to more lines than the label box holds; the clip keeps the surplus from
    // being painted over the tile's edge.
    p.setClipRect(label);
    p.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_tile.title);
    p.restore();
}

// MARK: ComposerPlusMenu

ComposerPlusMenu::ComposerPlusMenu(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("composer-plus-menu"));
    // Has to be filled before the grid is made, since the grid's constructor already asks for
    // entries and renders them.
    m_keys = tileKeys();
    setFixedWidth(menuWidth());

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("composer-plus-content"));
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(int(L::padding), 0, int(L::padding), 0);
    content->setSpacing(0);
    m_tilesArea = new QWidget(m_content);
    m_tilesArea->setObjectName(QStringLiteral("composer-plus-tiles"));
    content->addWidget(m_tilesArea);
    for (const ComposerPlusTile& tile : m_options.tiles) {
        auto* button = new ComposerPlusTileButton(tile, m_tilesArea);
        const QString id = tile.id;
        // Guards the handler against a panel that is already gone. The tile is then looked up by
        // its id, not through the loop variable, which does not outlive the constructor.
        QPointer<ComposerPlusMenu> self(this);
        connect(button, &QAbstractButton::clicked, this, [self, id] {
            if (!self) return;
            for (const ComposerPlusTile& t : self->m_options.tiles) {
                if (t.id != id) continue;
                // The copy keeps the function alive while it runs: closing the panel destroys
                // `m_options` and the original with it. Nothing of the panel is read after the
                // call.
                const std::function<void()> action = t.action; // may close the panel
                if (action) action();
                return;
            }
        });
        m_tiles.append(button);
    }
    m_divider = new ComposerPlusDivider(m_content);
    content->addWidget(m_divider);
    // Without a handler the row is not made at all, so `m_skills` stays null and the other methods
    // test it before use.
    if (m_options.onPickSkills) {
        m_skills = new ComposerPlusRow(QStringLiteral("Skills"), QStringLiteral("sparkles"), std::nullopt, true, m_content);
        m_skills->setObjectName(QStringLiteral("composer-skills"));
        const std::function<void()> onPick = m_options.onPickSkills;
        connect(m_skills, &QAbstractButton::clicked, this, [onPick] { onPick(); });
        content->addWidget(m_skills);
    }
    if (m_options.extra) {
        m_extraHost = new ComposerPlusExtraSurface(m_options.extra, m_content);
        content->addWidget(m_extraHost);
    }
    content->addStretch(1);
    // The filter waits for the content being hidden, which happens when the grid shows its
    // no-matches view.
    m_content->installEventFilter(this);

    Grid::Options grid;
    grid.prompt = m_options.prompt;
    grid.autoFocusOnDesktop = true;
    grid.compactSearch = true;
    grid.searchBarStyle = FilterableSearchBarStyle::standard;
    grid.emptyMessage = m_options.emptyMessage;
    grid.searchAccessibilityIdentifier = m_options.searchAccessibilityIdentifier;
    grid.searchHorizontalPadding = 0;
    grid.spacing = 0;
    // The three callbacks hold a bare `this`. They are valid because the destructor deletes the
    // grid before the panel's members go.
    grid.items = [this](const QString& q) { return navEntries(q); };
    grid.onPick = [this](const NavEntry& e) { pick(e); };
    grid.recorder = m_options.recorder;
    grid.contentWidget = m_content;
    grid.content = [this](const QString& q, const QList<NavEntry>& v, const std::optional<QString>& id) { render(q, v, id); };
    grid.clock = m_options.clock;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, int(L::padding), 0, int(L::padding));
    layout->setSpacing(0);
    // The constructor calls `render` while `m_grid` is still null, so the tiles, the divider and
    // the rows must all exist by now. `render` knows this first pass by the null pointer.
    m_grid = new Grid(std::move(grid), this);
    layout->addWidget(m_grid);
    // Focus given to the panel goes on to the grid.
    setFocusProxy(m_grid);
}

ComposerPlusMenu::~ComposerPlusMenu()
{
    // The grid calls back into this panel: it goes while the panel is whole.
    delete m_grid;
    // `reportLayout` tests this pointer, so an event that comes during the rest of the destruction
    // reports nothing.
    m_grid = nullptr;
}

// Keeps the order of the options, so a key's index is also the index of its tile and its button.
QList<ComposerPlusTileKey> ComposerPlusMenu::tileKeys() const
{
    QList<ComposerPlusTileKey> keys;
    keys.reserve(m_options.tiles.size());
    for (const ComposerPlusTile& t : m_options.tiles) keys.append({t.id, t.title, t.searchFields});
    return keys;
}

ComposerPlusRowsSearch ComposerPlusMenu::rowsSearch() const
{
    ComposerPlusRowsSearch rows;
    rows.hasSkills = bool(m_options.onPickSkills);
    rows.skillsFields = m_options.skillsSearchFields;
    rows.hasExtra = m_options.extra != nullptr;
    // A title counts as one more search field, placed first: the title "Model" with the field
    // "effort" gives "Model", "effort". With neither, `extraFields` keeps its default.
    if (m_options.extraSearchTitle || !m_options.extraSearchFields.isEmpty()) {
        QStringList fields;
        if (m_options.extraSearchTitle) fields.append(*m_options.extraSearchTitle);
        fields.append(m_options.extraSearchFields);
        rows.extraFields = fields;
    }
    return rows;
}

// Turns the ids that match the query into entries, in the order the layout helper returns them.
// For tiles it also finds the index that `pick` and `render` work with.
QList<ComposerPlusMenu::NavEntry> ComposerPlusMenu::navEntries(const QString& query) const
{
    QList<NavEntry> entries;
    const QStringList ids = L::navEntries(m_keys, rowsSearch(), query);
    entries.reserve(ids.size());
    for (const QString& id : ids) {
        if (id == QStringLiteral("skills")) {
            entries.append({id, NavEntry::Kind::skills});
        } else if (id == QStringLiteral("extra")) {
            entries.append({id, NavEntry::Kind::extra});
        } else {
            // An id that is neither "skills" nor "extra" is taken as a tile's: "tile-photo" gives
            // "photo". The prefix also keeps a tile whose own id is "skills" apart from the row.
            // If two tiles share an id the first one is used, and an id without a tile is dropped.
            const QStringView tileID = QStringView(id).mid(5); // after "tile-"
            for (int i = 0; i < m_keys.size(); ++i) {
                if (m_keys.at(i).id == tileID) {
                    entries.append({id, NavEntry::Kind::tile, i});
                    break;
                }
            }
        }
    }
    return entries;
}

int ComposerPlusMenu::menuWidth() const
{
    // Counts all the tiles, not just the visible ones, so the panel keeps its width while the user
    // types.
    return int(L::menuWidth(int(m_options.tiles.size())));
}

void ComposerPlusMenu::pick(const NavEntry& entry)
{
    std::function<void()> action;
    switch (entry.kind) {
    case NavEntry::Kind::tile:
        // The function is copied out before it is called, for the same reason as in the tiles'
        // click handler. An index outside the list leaves it empty, and nothing happens.
        if (entry.tileIndex >= 0 && entry.tileIndex < m_options.tiles.size()) action = m_options.tiles.at(entry.tileIndex).action;
        break;
    case NavEntry::Kind::skills: action = m_options.onPickSkills; break;
    case NavEntry::Kind::extra: action = m_options.onPickExtra; break;
    }
    if (action) action(); // may close the panel: nothing of it is used afterwards
}

// Brings the widgets in line with the grid's matches. Highlights are set on every call; showing,
// hiding and measuring are done only if the set of tiles or rows changed or `m_shapeDirty` asks
// for it.
void ComposerPlusMenu::render(const QString&, const QList<NavEntry>& visible, const std::optional<QString>& highlighted)
{
    // Showing, hiding and resizing widgets below can lead back here; the inner call is dropped so
    // that it cannot change the lists halfway.
    if (m_rendering) return;
    m_rendering = true;
    m_visibleTiles.clear();
    bool skills = false;
    bool extra = false;
    for (const NavEntry& e : visible) {
        if (e.kind == NavEntry::Kind::tile) m_visibleTiles.append(e.tileIndex);
        skills = skills || e.kind == NavEntry::Kind::skills;
        extra = extra || e.kind == NavEntry::Kind::extra;
    }
    for (int i = 0; i < m_tiles.size(); ++i) {
        ComposerPlusTileButton* tile = m_tiles.at(i);
        // An empty `highlighted` equals no string, so without a highlight every tile is cleared.
        tile->setHighlighted(highlighted == QStringLiteral("tile-") + tile->tile().id);
    }
    if (m_skills) m_skills->setHighlighted(highlighted == QStringLiteral("skills"));
    if (m_extraHost) static_cast<ComposerPlusExtraSurface*>(m_extraHost)->setHighlighted(highlighted == QStringLiteral("extra"));
    // Most keystrokes keep what is shown: only the highlight moves.
    const int rows = (skills ? 1 : 0) | (extra ? 2 : 0);
    // Compared element by element: QList's own == hands an empty list's null
    // data to memcmp.
    const bool sameTiles = std::equal(m_visibleTiles.cbegin(), m_visibleTiles.cend(), m_shownTiles.cbegin(),
                                      m_shownTiles.cend());
    // `rows` is 1 for Skills, 2 for the extra row, 3 for both and 0 for none, so one number tells
    // whether the rows changed. The highlights have been set above, so leaving here loses nothing.
    if (!m_shapeDirty && sameTiles && rows == m_shownRows) {
        m_rendering = false;
        return;
    }
    m_shapeDirty = false;
    m_shownTiles = m_visibleTiles;
    m_shownRows = rows;
    for (int i = 0; i < m_tiles.size(); ++i) m_tiles.at(i)->setHidden(!m_visibleTiles.contains(i));
    // Must follow the update of `m_visibleTiles`, from which it takes the tiles to place.
    placeTiles();
    m_tilesArea->setHidden(m_visibleTiles.isEmpty());
    // The line separates two groups, so it needs both: a query that leaves only tiles, or only
    // "Skills", hides it.
    m_divider->setHidden(m_visibleTiles.isEmpty() || !(skills || extra));
    if (m_skills) m_skills->setHidden(!skills);
    if (m_extraHost) m_extraHost->setHidden(!extra);
    m_rendering = false;
    if (!m_grid) { // the grid's first render comes from its constructor
        // The content has its shape, but the layouts around it could not be measured without the
        // grid. Marking the shape dirty makes the next call go all the way, even with the same
        // matches.
        m_shapeDirty = true;
        return;
    }
    // The layouts up to the window measure again, so that a popup around the
    // panel follows its height (down as well as up).
    QWidget* top = window();
    for (QWidget* w = m_content; w; w = w->parentWidget()) {
        if (w->layout()) w->layout()->invalidate();
        // The window's own layout is invalidated too, but the window has no parent layout to tell,
        // so the walk stops here.
        if (w == top) break;
        w->updateGeometry(); // drops the size its parent's layout keeps for it
    }
    // Only a visible popup around the panel is resized to fit. An ordinary window must keep the
    // size its user gave it, so there just the panel's own layout is run again.
    if (top != this && top->windowType() == Qt::Popup && top->isVisible()) {
        if (top->layout()) top->layout()->activate();
        top->adjustSize();
    } else if (layout()) {
        layout()->activate();
    }
    // Comes after the layouts have run, so that the reported frames are the new ones.
    reportLayout();
}

// Chooses between one row of compact tiles and taller ones, from the widths the visible tiles
// would like and the room inside the padding, and then sets each tile's geometry directly, since
// `m_tilesArea` has no layout.
void ComposerPlusMenu::placeTiles()
{
    QList<double> ideal;
    ideal.reserve(m_visibleTiles.size());
    for (int i : m_visibleTiles) ideal.append(m_tiles.at(i)->idealWidth());
    const double interior = menuWidth() - 2 * L::padding;
    const L::TilesPlacement placement = L::placeTiles(ideal, interior);
    m_oneRow = placement.oneRow;
    const int count = int(m_visibleTiles.size());
    const auto style = placement.oneRow ? ComposerPlusTileButton::Style::compact : ComposerPlusTileButton::Style::tall;
    const double fallback = placement.oneRow ? L::compactTileHeight : L::tallFallbackHeight(count);
    for (int k = 0; k < count; ++k) {
        // `k` counts the visible tiles and indexes the frames; `m_visibleTiles` turns it into the
        // index in `m_tiles`. If only tiles 0 and 2 are visible, frame 1 goes to tile 2.
        ComposerPlusTileButton* tile = m_tiles.at(m_visibleTiles.at(k));
        tile->setStyle(style, fallback);
        const QRectF f = placement.frames.at(k);
        // Each edge is rounded by itself, so edges that meet still meet after rounding. A `QRect`
        // made of two points includes the second, hence the -1: a frame from 10.4 to 90.6 covers
        // pixels 10 to 90 and is 81 wide.
        tile->setGeometry(QRect(QPoint(int(std::round(f.left())), int(std::round(f.top()))),
                                QPoint(int(std::round(f.right())) - 1, int(std::round(f.bottom())) - 1)));
    }
    // Rounded up so that the lowest tiles are not cut: 85.2 becomes 86.
    m_tilesArea->setFixedHeight(int(std::ceil(placement.height)));
}

QList<ComposerPlusTileButton*> ComposerPlusMenu::visibleTiles() const
{
    QList<ComposerPlusTileButton*> out;
    if (m_content->isHidden()) return out; // the no-matches view stands in their place
    for (int i : m_visibleTiles) out.append(m_tiles.at(i));
    return out;
}

// Searches all the tiles, hidden ones included, and returns null for an unknown id.
ComposerPlusTileButton* ComposerPlusMenu::tileButton(const QString& id) const
{
    for (ComposerPlusTileButton* t : m_tiles)
        if (t->tile().id == id) return t;
    return nullptr;
}

// These four ask `isHidden`, not `isVisible`, so they answer correctly before the panel itself is
// on screen. The content is tested as well, because its parts are not marked hidden when the
// no-matches view takes its place.
bool ComposerPlusMenu::showsTiles() const { return !m_tilesArea->isHidden() && !m_content->isHidden(); }
bool ComposerPlusMenu::showsDivider() const { return !m_divider->isHidden() && !m_content->isHidden(); }
bool ComposerPlusMenu::showsSkills() const { return m_skills && !m_skills->isHidden() && !m_content->isHidden(); }
bool ComposerPlusMenu::showsExtra() const { return m_extraHost && !m_extraHost->isHidden() && !m_content->isHidden(); }

bool ComposerPlusMenu::eventFilter(QObject* watched, QEvent* event)
{
    // The no-matches view took the content's place: its return lays it out again.
    if (watched == m_content && event->type() == QEvent::HideToParent) m_shapeDirty = true;
    return QWidget::eventFilter(watched, event);
}

void ComposerPlusMenu::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    reportLayout();
}

void ComposerPlusMenu::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs a pending layout first; otherwise the frames reported below could still be those from
    // before the show.
    if (layout()) layout()->activate();
    reportLayout();
}

void ComposerPlusMenu::reportLayout()
{
    // Resizes can come before the grid exists, while the panel is still being built; there is
    // nothing worth reporting then.
    if (!m_options.onLayout || !m_grid) return;
    const Layout report = m_options.onLayout;
    report(QStringLiteral("menu"), QRectF(rect()));
    // The panel's own frame is reported in any case, the tiles only while they show. A receiver
    // gets no word that a tile has gone.
    if (m_content->isHidden() || m_tilesArea->isHidden()) return;
    for (ComposerPlusTileButton* tile : visibleTiles()) {
        // All frames are in the panel's coordinates: a tile at (20, 60) with its icon at (35, 10)
        // reports the icon at (55, 70).
        const QPointF origin = tile->mapTo(this, QPoint(0, 0));
        const QString& id = tile->tile().id;
        report(QStringLiteral("tile-") + id, QRectF(origin, QSizeF(tile->size())));
        report(QStringLiteral("icon-") + id, tile->iconFrame().translated(origin));
        report(QStringLiteral("label-") + id, tile->labelFrame().translated(origin));
    }
}

} // namespace tolvane
