#pragma once
// The capsule button of every sign-in control: prominent (black on the accent
// fill, no border), plain (console text on the panel fill, a hairline border)
// or destructive (danger text on the panel fill). A pill that is both
// prominent and destructive looks prominent. Drawn at 0.7 opacity while
// pressed (checked first), 0.45 while disabled. The label never wraps or
// elides: the pill is as wide as its text.

#include <QtWidgets/QPushButton>

class QPainter;

namespace tolvane {

class CLISignInPill : public QPushButton {
    Q_OBJECT
public:
    CLISignInPill(const QString& title, bool prominent, bool destructive, const QString& identifier, QWidget* parent = nullptr);

    bool prominent() const { return m_prominent; }
    bool destructive() const { return m_destructive; }
    /// The opacity the pill is drawn at now.
    double drawOpacity() const;
    /// The text colour for the current appearance.
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    /// The pill's font from a base font.
    static QFont fontFor(const QFont& base, bool prominent);
    /// The size of a pill with `title` in `font` (from `fontFor`).
    static QSize sizeFor(const QString& title, const QFont& font);
    /// Paints a pill into `box` in the appearance of `widget` (also used by
    /// delegates that paint pills without widgets).
    static void paintPill(QPainter& painter, const QRect& box, const QString& title, const QFont& font, bool prominent, bool destructive,
                          double opacity, const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_prominent;
    bool m_destructive;
};

} // namespace tolvane
