#pragma once
// The small square icon of a named feature ("handoff", "machine-mac",
// "agents-ai"), resolved through the icon map: the drawn blank-terminal mark,
// an asset in its own colours, an asset as a template, or a symbol. Asset
// pictures fill the square as far as their aspect ratio allows; a symbol keeps
// the size of the widget's font and sits centred. The icon is decorative and
// hidden from accessibility.

#include "TolvaneKit/components/DynamicColor.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class FeatureIcon : public QWidget {
    Q_OBJECT
public:
    enum class Kind { blankTerminalMark, originalAsset, templateAsset, symbol };
    struct Picture {
        Kind kind;
        QString name; // asset or symbol name
        bool operator==(const Picture&) const = default;
    };

    FeatureIcon(const QString& feature, qreal size, QWidget* parent = nullptr);

    QString feature() const { return m_feature; }
    qreal iconSize() const { return m_size; }
    void setIconSize(qreal size);
    /// The colour of template assets and symbols; the design's text colour unless set.
    void setForeground(const DynamicColor& color);

    /// The picture for an icon key, first match wins: the drawn mark, an original
    /// asset, a template asset, else the key's symbol.
    static Picture choose(const QString& feature);

    /// The drawn mark's corner radius and stroke width for a width `w`.
    static qreal blankTerminalCornerRadius(qreal width) { return 0.18 * width; }
    static qreal blankTerminalLineWidth(qreal width);
    /// Draws the blank-terminal mark over the whole of `rect`.
    static void paintBlankTerminalMark(QPainter& painter, const QRectF& rect);
    /// The pixel size of a symbol drawn in `font`.
    static int symbolPixelSize(const QFont& font);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_feature;
    qreal m_size;
    DynamicColor m_foreground;
};

} // namespace tolvane
