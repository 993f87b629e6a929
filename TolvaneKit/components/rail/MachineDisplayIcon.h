#pragma once
// A machine's icon as the owner chose it: an icon identifier of the machine
// icon catalogue ("server", "macbook", ...) drawn at `size` points with the
// catalogue's drawing of it, tinted. An identifier that is itself the name of
// a drawing is drawn as that; any other identifier draws the server rack.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;
class QRectF;

namespace tolvane {

class MachineDisplayIcon : public QWidget {
    Q_OBJECT
public:
    MachineDisplayIcon(const QString& identifier, double size, QWidget* parent = nullptr);

    /// The drawing's symbol name for an icon identifier.
    static QString symbolFor(const QString& identifier);
    /// Draws the identifier's drawing fitted into `rect` in `color`.
    static void paint(QPainter& painter, const QRectF& rect, const QString& identifier, const QColor& color);

    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier);
    /// The colour of the drawing; the design's text colour unless set.
    void setColor(std::optional<QColor> color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_identifier;
    double m_size;
    std::optional<QColor> m_color;
};

} // namespace tolvane
