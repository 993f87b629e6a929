#pragma once
// The small status widget's headline: one line that shrinks down to a
// minimum scale of its font to fit its width, stepping below the exact ratio
// where hinted glyph advances need it, and is cut at the end only at that
// scale.

#include "TolvaneKit/components/DesignLabel.h"

namespace tolvane {

class FleetHeadlineLabel : public DesignLabel {
    Q_OBJECT
public:
    FleetHeadlineLabel(const QString& text, const QFont& font, const DynamicColor& color, qreal minimumScale,
                       QWidget* parent = nullptr);

    /// The font and text drawn in `width`.
    struct Fit {
        QFont font;
        QString text;
    };
    static Fit fit(const QString& text, const QFont& font, qreal width, qreal minimumScale);
    Fit shown() const { return fit(text(), font(), contentsRect().width(), m_minimumScale); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_minimumScale;
};

} // namespace tolvane
