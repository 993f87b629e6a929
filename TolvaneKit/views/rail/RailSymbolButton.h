#pragma once
// A plain button that is one symbol centred in a fixed frame (the rail's
// sort, filter, clear and gear buttons). Optional extras: a count badge over
// the top-trailing corner, and the gear's rounded outline with a faint fill
// while hovered. The whole frame takes the click.

#include "TolvaneKit/components/DynamicColor.h"

#include <QtWidgets/QAbstractButton>

#include <optional>

namespace tolvane {

class RailSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    RailSymbolButton(const QString& symbol, QSize frame, double symbolPoints, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    void setColor(const DynamicColor& color);
    /// A count badge (none or 0: no badge).
    void setBadge(std::optional<int> count);
    std::optional<int> badge() const { return m_badge; }
    /// The gear look: radius-10 outline always, faint fill while hovered.
    void setOutlined(bool outlined);
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    QSize m_frame;
    double m_symbolPoints;
    DynamicColor m_color;
    std::optional<int> m_badge;
    bool m_outlined = false;
    bool m_hovered = false;
};

} // namespace tolvane
