#pragma once
// One icon of an attachment source or connector: a symbol of the kit's set,
// or the Drive mark drawn as a stroked outline. Both are centred in the same
// square box, 1.2 × the nominal size, and take the widget's foreground
// colour (its palette's WindowText).

#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <optional>

namespace tolvane {

struct ComposerPlusIcon {
    /// A symbol name; none: the Drive mark.
    std::optional<QString> symbol;

    static ComposerPlusIcon system(const QString& name) { return {name}; }
    static ComposerPlusIcon drive() { return {std::nullopt}; }
    bool isDrive() const { return !symbol.has_value(); }
    /// A connector's icon: the Drive mark for the service key "drive", else its symbol.
    static ComposerPlusIcon forConnector(const std::optional<QString>& serviceKey, const QString& symbolName);
    bool operator==(const ComposerPlusIcon&) const = default;
};

namespace DriveMark {
/// The three bands of the mark placed in `rect`, each a closed subpath.
QPainterPath path(const QRectF& rect);
} // namespace DriveMark

class ComposerPlusIconView final : public QWidget {
    Q_OBJECT
public:
    ComposerPlusIconView(ComposerPlusIcon icon, double size, QWidget* parent = nullptr);

    const ComposerPlusIcon& icon() const { return m_icon; }
    double nominalSize() const { return m_size; }
    /// Paints an icon of `size` centred on `center` in `color`.
    static void paint(QPainter& painter, const ComposerPlusIcon& icon, double size, const QPointF& center, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ComposerPlusIcon m_icon;
    double m_size;
};

} // namespace tolvane
