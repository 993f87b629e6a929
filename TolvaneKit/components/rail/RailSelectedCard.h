#pragma once
// The card behind one session row of the rail: a radius-18 rounded rectangle
// that reaches `h` points beyond the row left and right and 6 points above and
// below, without changing the row's size. Plain card tone for an ordinary
// row, the current-card tone when selected, the current tone at 0.6 while
// highlighted (hovered); a 1-point border inside the shape (current line when
// selected, card line otherwise); a black shadow of radius 6 at 0.18 under
// the selected card in the light appearance only.
//
// `RailSelectedCard` is the painter the rail delegate uses;
// `RailSelectedCardFrame` is its small widget form, which also eases between
// the looks over 0.15 s.

#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QMarginsF>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QPainter;
class QVariantAnimation;

namespace tolvane {

namespace RailSelectedCardMetrics {
inline constexpr double overflow = 8;
inline constexpr double iosOverflow = 4;
inline constexpr double verticalOverflow = 6;
inline constexpr double cornerRadius = 18;
inline constexpr double shadowRadius = 6;
inline constexpr double selectedShadowOpacity = 0.18;
inline constexpr int animationMs = 150;
/// List-row insets of session cards on the desktop (10 on every side).
inline const QMarginsF macRowInsets{10, 10, 10, 10};
inline const QMarginsF iosRowInsets{8, 10, 8, 10};
} // namespace RailSelectedCardMetrics

struct RailSelectedCard {
    bool isSelected = false;
    bool isHighlighted = false;
    double h = RailSelectedCardMetrics::overflow;

    /// The card's rectangle around a row's content rectangle.
    QRectF cardRect(const QRectF& content) const;
    QColor fill(ColorScheme scheme) const;
    QColor border(ColorScheme scheme) const;
    /// 0.18 when selected in light, else 0.
    double shadowOpacity(ColorScheme scheme) const;
    /// Draws shadow, fill and border around `content`.
    void paint(QPainter& painter, const QRectF& content, ColorScheme scheme) const;
    /// Draws with a fill between two looks (`progress` 0 = `from`, 1 = this).
    void paintBlended(QPainter& painter, const QRectF& content, ColorScheme scheme, const RailSelectedCard& from,
                      double progress) const;
};

/// A widget that draws the card behind its one content widget. A widget
/// cannot paint outside itself, so the frame holds the reach as its margins:
/// the content sits `h` and 6 points inside and the card fills the frame.
class RailSelectedCardFrame : public QWidget {
    Q_OBJECT
public:
    explicit RailSelectedCardFrame(QWidget* content, QWidget* parent = nullptr);

    const RailSelectedCard& card() const { return m_card; }
    void setSelected(bool selected);
    void setHighlighted(bool highlighted);
    void setOverflow(double h);
    QWidget* content() const { return m_content; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void animateFrom(const RailSelectedCard& before);

    QWidget* m_content;
    RailSelectedCard m_card;
    RailSelectedCard m_from;
    double m_progress = 1;
    QVariantAnimation* m_animation;
};

} // namespace tolvane
