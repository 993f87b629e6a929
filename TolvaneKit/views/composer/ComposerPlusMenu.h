#pragma once
// The panel a chat composer's "+" opens: a search field, the owner's sources
// as tiles (an icon over a short label), then an optional "Skills" row and
// an optional row of the owner's (the extra row). Typing filters all three;
// the arrow keys move a highlight through what is shown and Return picks it.
//
// The owner decides which tiles exist and what each does; the panel decides
// the layout (one row of compact tiles when they fit the interior, else a
// grid of taller tiles), its width (340 with four or more tiles, else 300,
// counted over all tiles so a query never changes it), which entries a query
// keeps and what picking an entry calls. Searching, the highlight and Return
// are the filterable grid's.

#include "TolvaneKit/components/composer/ComposerPlusIconView.h"
#include "TolvaneKit/components/filterable/FilterableGridContainer.h"
#include "TolvaneKit/models/composer/ComposerPlusMenuLayout.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;

/// One attachment source of the panel, identified by `id`.
struct ComposerPlusTile {
    QString id;
    QString title;
    ComposerPlusIcon icon;
    std::function<void()> action;
    /// The words a query is matched against; empty: the title and the id.
    QStringList searchFields = {};

    static ComposerPlusTile withSymbol(QString id, QString title, const QString& systemImage, std::function<void()> action)
    {
        return {std::move(id), std::move(title), ComposerPlusIcon::system(systemImage), std::move(action)};
    }
};

/// A list-style row of the panel (the Skills row; an owner may build its
/// extra row from one): a 20-point symbol, the title and an optional muted
/// subtitle, and an optional trailing chevron; 52 points high.
class ComposerPlusRow final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int rowHeight = 52;

    ComposerPlusRow(QString title, QString systemImage, std::optional<QString> subtitle = std::nullopt,
                    bool trailingChevron = false, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString systemImage() const { return m_systemImage; }
    const std::optional<QString>& subtitle() const { return m_subtitle; }
    bool hasTrailingChevron() const { return m_chevron; }
    /// The accent wash behind the row (the panel's highlight).
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_systemImage;
    std::optional<QString> m_subtitle;
    bool m_chevron = false;
    bool m_highlighted = false;
};

/// One tile: the icon over a label of at most two lines, on a rounded
/// surface, outlined in the accent colour while highlighted.
class ComposerPlusTileButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { compact, tall };

    ComposerPlusTileButton(ComposerPlusTile tile, QWidget* parent = nullptr);

    const ComposerPlusTile& tile() const { return m_tile; }
    void setStyle(Style style, double fallbackHeight);
    Style style() const { return m_style; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    /// The icon's box and the label's box, in the tile's coordinates.
    QRectF iconFrame() const;
    QRectF labelFrame() const;
    /// Width the tile needs in the compact row: its label on one line (at
    /// least the icon's box). Measured once.
    double idealWidth() const;
    /// Height of the icon, spacing and two-line label box with the paddings.
    static double contentHeight(Style style);
    static double cornerRadius(Style style) { return style == Style::compact ? 14 : 16; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ComposerPlusTile m_tile;
    Style m_style = Style::compact;
    double m_fallbackHeight = ComposerPlusMenuLayout::compactTileHeight;
    bool m_highlighted = false;
    mutable double m_idealWidth = -1;
};

class ComposerPlusMenu final : public QWidget {
    Q_OBJECT
public:
    /// One entry the highlight moves through: "tile-" + id, "skills" or "extra".
    struct NavEntry {
        enum class Kind { tile, skills, extra };
        QString id;
        Kind kind = Kind::tile;
        /// The tile's index in `tiles` (tile entries only).
        int tileIndex = -1;
        bool operator==(const NavEntry&) const = default;
    };
    using Layout = std::function<void(const QString& name, const QRectF& frame)>;

    struct Options {
        QList<ComposerPlusTile> tiles;
        /// Opens the skills picker; empty: no Skills row.
        std::function<void()> onPickSkills;
        /// The words a query must match to keep the Skills row.
        QStringList skillsSearchFields = {QStringLiteral("Skills")};
        /// The owner's extra row, taken into the panel; null: none.
        QWidget* extra = nullptr;
        /// What a query is matched against to keep the extra row; none: shown for every query.
        std::optional<QString> extraSearchTitle;
        /// Further words for the extra row (used with or instead of the title).
        QStringList extraSearchFields;
        /// What Return does on the highlighted extra row; a click is the row's own.
        std::function<void()> onPickExtra;
        /// Receives the frames of "menu" and of every "tile-", "icon-" and
        /// "label-" + id, in the panel's coordinates, at each layout.
        Layout onLayout;
        QString prompt = QStringLiteral("Filter actions");
        QString searchAccessibilityIdentifier = QStringLiteral("composer-plus-search");
        QString emptyMessage = QStringLiteral("No matches");
        FilterableRecorder recorder = FilterableRecorder::shared();
        Clock* clock = nullptr;
    };
    using Grid = FilterableGridContainer<NavEntry>;

    explicit ComposerPlusMenu(Options options, QWidget* parent = nullptr);
    ~ComposerPlusMenu() override;

    /// The entries a query keeps, in highlight order.
    QList<NavEntry> navEntries(const QString& query) const;
    /// 340 with four or more tiles, else 300.
    int menuWidth() const;

    Grid* grid() const { return m_grid; }
    void setQuery(const QString& query) { m_grid->setQuery(query); }
    QString query() const { return m_grid->query(); }
    /// The tiles on screen, in their order.
    QList<ComposerPlusTileButton*> visibleTiles() const;
    ComposerPlusTileButton* tileButton(const QString& id) const;
    /// Whether the visible tiles stand in one compact row.
    bool showsOneRow() const { return m_oneRow; }
    bool showsTiles() const;
    bool showsDivider() const;
    ComposerPlusRow* skillsRow() const { return m_skills; }
    bool showsSkills() const;
    QWidget* extraRow() const { return m_extraHost; }
    bool showsExtra() const;
    bool isShowingNoMatches() const { return m_grid->isShowingNoMatches(); }
    std::optional<QString> highlightedID() const { return m_grid->highlightedID(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QList<ComposerPlusTileKey> tileKeys() const;
    ComposerPlusRowsSearch rowsSearch() const;
    void pick(const NavEntry& entry);
    void render(const QString& query, const QList<NavEntry>& visible, const std::optional<QString>& highlighted);
    void placeTiles();
    void reportLayout();

    Options m_options;
    QList<ComposerPlusTileKey> m_keys;
    Grid* m_grid = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_tilesArea = nullptr;
    QWidget* m_divider = nullptr;
    ComposerPlusRow* m_skills = nullptr;
    QWidget* m_extraHost = nullptr;
    QList<ComposerPlusTileButton*> m_tiles;
    QList<int> m_visibleTiles;
    bool m_oneRow = true;
    bool m_rendering = false;
    /// What the last layout showed (tiles; 1: Skills, 2: extra row).
    QList<int> m_shownTiles;
    int m_shownRows = -1;
    bool m_shapeDirty = true;
};

} // namespace tolvane
