#pragma once
// The bar that stands in for a collapsed composer: a pencil, the first line
// of the draft (the placeholder when that line is blank) and a badge with the
// number of attached pictures. A click opens the composer again.

#include <QtWidgets/QAbstractButton>

namespace tolvane {

class ComposerCollapsedPill : public QAbstractButton {
    Q_OBJECT
public:
    explicit ComposerCollapsedPill(QWidget* parent = nullptr);

    void setContent(const QString& text, const QString& placeholder, int pictureCount);
    QString previewText() const { return m_preview; }
    /// "", "1 picture", "N pictures".
    static QString pictureText(int count);
    /// The draft's first line, or the placeholder when it is blank.
    static QString preview(const QString& text, const QString& placeholder);
    QSize sizeHint() const override { return {240, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_preview;
    bool m_isPlaceholder = true;
    int m_pictures = 0;
};

} // namespace tolvane
