#pragma once
// A machine's icon as the owner chose it: an icon key of the machine icon
// catalogue ("server", "mac-mini", ...) drawn at `size` points, tinted, from
// its picker drawing in the kit's resources: "MachinePicker.xcassets/
// MachinePicker<Key in camel case>.imageset/icon.svg", and for "windows"
// (exactly) the Windows mark "FeatureIcons.xcassets/FeatureWindowsLogo.imageset/
// windows.svg". A key without a drawing falls back to a family picture: the
// desktop for "mac", the Windows mark for "windows", the server rack for any
// other key. Decorative: hidden from assistive technologies.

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
    /// The resource path of a key's picker drawing ("mac-mini" ->
    /// ".../MachinePicker.xcassets/MachinePickerMacMini.imageset/icon.svg"),
    /// whether or not it exists.
    static QString templateResource(const QString& key);
    /// `templateResource` when that drawing exists, else empty text.
    static QString templatePath(const QString& key);
    /// "machine-mac", "machine-windows" or "machine-server": the fallback picture.
    static QString fallbackFeature(const QString& key);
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
