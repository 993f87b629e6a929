#pragma once
// A rounded card (radius 20, group fill, 16 padding) with an optional title row
// (symbol and title), an optional message and free content below. The 1-point
// border tells the tone: the line colour (plain), the accent at 0.4 (accent) or
// danger at 0.45 (danger). The title row exists only with a title; an empty but
// present title or message still takes its place.

#include "TolvaneKit/components/DynamicColor.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace tolvane {

class FittedLabel;
class DesignLabel;
class SymbolView;

class TNCard : public QWidget {
    Q_OBJECT
public:
    enum class Tone { plain, accent, danger };

    TNCard(std::optional<QString> title, std::optional<QString> systemImage, std::optional<QString> message, Tone tone,
        QWidget* content = nullptr, QWidget* parent = nullptr);

    Tone tone() const { return m_tone; }
    FittedLabel* titleLabel() const { return m_title; }
    SymbolView* symbolView() const { return m_symbol; }
    DesignLabel* messageLabel() const { return m_message; }
    QWidget* content() const { return m_content; }

    static DynamicColor edgeColor(Tone tone);
    static const DynamicColor& symbolColor(Tone tone);
    static constexpr qreal kCornerRadius = 20;
    static constexpr int kPadding = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone m_tone;
    FittedLabel* m_title = nullptr;
    SymbolView* m_symbol = nullptr;
    DesignLabel* m_message = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace tolvane
