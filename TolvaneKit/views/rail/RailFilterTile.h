#pragma once
// One tile of the rail's filter sections: a plain button on a choice surface
// (radius 8 for machine and CLI tiles, 9 for status and type tiles), its
// content in the console accent when selected and the console text colour
// otherwise. Machine and CLI tiles stack a 28-point icon over a 12-point
// name (at least 80 points high); status and type tiles are one 13-point
// line (at least 44 points high). Names are plain text.

#include <QtWidgets/QAbstractButton>

#include <functional>

class QPainter;

namespace tolvane {

class RailFilterTile : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { icon, text };
    /// Draws the tile's icon into a rectangle in a colour.
    using IconPainter = std::function<void(QPainter&, const QRectF&, const QColor&)>;

    RailFilterTile(Kind kind, const QString& label, IconPainter icon, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    bool isSelectedTile() const { return m_selected; }
    /// The selected look (and the selected state for assistive tools).
    void setSelectedTile(bool selected);
    void setSelectedAnnounced(bool announced) { m_announceSelected = announced; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    QString m_label;
    IconPainter m_icon;
    bool m_selected = false;
    bool m_announceSelected = true;
};

} // namespace tolvane
