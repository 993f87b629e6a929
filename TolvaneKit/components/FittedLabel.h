#pragma once
// One line of text that shrinks down to a minimum scale of its font when the
// width is short and is then cut at the end. It never wraps.

#include "TolvaneKit/components/DesignLabel.h"

namespace tolvane {

class FittedLabel : public DesignLabel {
    Q_OBJECT
public:
    FittedLabel(const QString& text, const QFont& font, const DynamicColor& color, qreal minimumScale,
        QWidget* parent = nullptr);

    qreal minimumScale() const { return m_minimumScale; }
    /// The font and text drawn at the current width.
    QString shownText() const;
    QFont shownFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_minimumScale;
};

} // namespace tolvane
