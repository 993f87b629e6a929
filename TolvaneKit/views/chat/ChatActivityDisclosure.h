#pragma once
// One tool or thinking step inside an expanded activity group chip, drawn
// by its chip (no widget per step, so a chip of a thousand steps costs only
// the steps on screen). Collapsed it is one 36-point line: a symbol, the
// title, a one-line preview cut at its end and a chevron; expanded it adds
// the whole text (prose at most 680 points wide, tool output monospaced on
// a rounded block) and "Open full message". A 2-point rule in the separator
// colour runs along its leading edge. Main thread.

#include <QtCore/QRect>
#include <QtCore/QString>

#include <optional>

class QPainter;
class QWidget;

namespace tolvane {

class ChatActivityDisclosure {
public:
    static constexpr int headerHeight = 36;
    static constexpr int leadingPadding = 10;
    static constexpr int proseMaxWidth = 680;
    static constexpr int openButtonHeight = 18;

    enum class Hit { none, header, open };

    ChatActivityDisclosure(QString title, QString symbol, QString preview, QString text, bool isProse,
                           bool initiallyExpanded);

    const QString& title() const { return m_title; }
    const QString& symbol() const { return m_symbol; }
    const QString& preview() const { return m_preview; }
    const QString& text() const { return m_text; }
    bool isProse() const { return m_isProse; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded) { m_expanded = expanded; }
    /// The chevron's turn in degrees while it eases (none: 90 open, 0 closed).
    void setChevronAngle(std::optional<double> degrees) { m_chevronAngle = degrees; }
    double chevronAngle() const { return m_chevronAngle.value_or(m_expanded ? 90 : 0); }

    /// "<title>: <preview>", "Expanded"/"Collapsed", and the hint.
    QString accessibilityLabel() const;
    QString accessibilityValue() const;
    QString accessibilityHint() const;

    /// The row's height at `width` in `widget`'s fonts.
    int height(int width, const QWidget* widget) const;
    void paint(QPainter& painter, const QRect& rect, const QWidget* widget) const;
    /// What a click at `point` (row coordinates) meets.
    Hit hitTest(const QPoint& point, int width, const QWidget* widget) const;

private:
    QRect textRect(int width, const QWidget* widget) const;

    QString m_title;
    QString m_symbol;
    QString m_preview;
    QString m_text;
    bool m_isProse = false;
    bool m_expanded = false;
    std::optional<double> m_chevronAngle;
};

} // namespace tolvane
