#pragma once
// The look the Computer screen's cards share: a centred column (spacing 12)
// of a large symbol, a 16.5 pt semibold title, a 14 pt line and the actions,
// 20 pt of padding on the group colour in a rounded rectangle of radius 20
// with a 1 pt line border. The cards fill in the words and the actions.

#include <QtWidgets/QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace tolvane {

class ComputerCapsuleButton;

class ComputerCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 20;
    static constexpr int radius = 20;
    static constexpr int spacing = 12;
    static constexpr int buttonHeight = 38;

    ComputerCard(const QString& symbol, int maxWidth, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    void setTitle(const QString& title);
    void setLine(const QString& line);
    QString title() const;
    QString line() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* lineLabel() const { return m_line; }
    /// The row of actions under the line, centred.
    QHBoxLayout* actions() const { return m_actions; }

    /// A 38 pt capsule with a 14 pt semibold label: accent ink on accent, else text on surface3.
    static ComputerCapsuleButton* capsule(const QString& text, const QString& symbol, bool primary, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_line;
    QHBoxLayout* m_actions;
};

} // namespace tolvane
