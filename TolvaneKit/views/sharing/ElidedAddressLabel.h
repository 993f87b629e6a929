#pragma once
// One line of text cut to the width it gets (at its end or in its middle),
// its whole text in the tooltip and the accessible description, and copied
// whole by Ctrl+C or the context menu's Copy: a link address that never
// wraps. Shown as plain text, never as markup.

#include "TolvaneKit/components/DynamicColor.h"

#include <QtWidgets/QLabel>

namespace tolvane {

class ElidedAddressLabel final : public QLabel {
    Q_OBJECT
public:
    ElidedAddressLabel(QString text, Qt::TextElideMode mode, const QFont& font, const DynamicColor& color,
                       QWidget* parent = nullptr);

    const QString& fullText() const { return m_full; }
    void setFullText(const QString& text);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void elide();

    QString m_full;
    Qt::TextElideMode m_mode;
};

} // namespace tolvane
