#include "TolvaneKit/components/FeatureIcon.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/models/TolvaneIconMap.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QAccessible>
#include <QtGui/QFontInfo>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAccessibleWidget>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

const QString kBlankTerminalAsset = QStringLiteral("FeatureBlankTerminal");

/// Decorative: present in the tree but never announced.
class HiddenAccessible final : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::NoRole)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* featureIconFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("tolvane::FeatureIcon") && object && object->isWidgetType())
        return new HiddenAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

FeatureIcon::FeatureIcon(const QString& feature, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_feature(feature)
    , m_size(size)
    , m_foreground(RedesignPalette::text)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(featureIconFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void FeatureIcon::setIconSize(qreal size)
{
    m_size = size;
    updateGeometry();
    update();
}

void FeatureIcon::setForeground(const DynamicColor& color)
{
    m_foreground = color;
    update();
}

FeatureIcon::Picture FeatureIcon::choose(const QString& feature)
{
    const auto original = TolvaneIconMap::originalAssets().constFind(feature);
    if (original != TolvaneIconMap::originalAssets().constEnd()) {
        if (*original == kBlankTerminalAsset) return {Kind::blankTerminalMark, *original};
        return {Kind::originalAsset, *original};
    }
    const auto templated = TolvaneIconMap::templateAssets().constFind(feature);
    if (templated != TolvaneIconMap::templateAssets().constEnd()) return {Kind::templateAsset, *templated};
    return {Kind::symbol, TolvaneIconMap::symbol(feature)};
}

qreal FeatureIcon::blankTerminalLineWidth(qreal width)
{
    return std::max<qreal>(1.0, 0.075 * width);
}

void FeatureIcon::paintBlankTerminalMark(QPainter& painter, const QRectF& rect)
{
    const qreal w = rect.width();
    const qreal h = rect.height();
    const qreal radius = blankTerminalCornerRadius(w);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(rect, radius, radius);
    painter.fillPath(background, QColor::fromRgbF(0.09f, 0.09f, 0.10f, 1.0f));

    const auto at = [&](qreal fx, qreal fy) { return QPointF(rect.left() + fx * w, rect.top() + fy * h); };
    QPainterPath strokes;
    strokes.moveTo(at(0.29, 0.36));
    strokes.lineTo(at(0.49, 0.50));
    strokes.lineTo(at(0.29, 0.64));
    strokes.moveTo(at(0.54, 0.64));
    strokes.lineTo(at(0.72, 0.64));
    QPen pen(Qt::white, blankTerminalLineWidth(w), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(strokes);
    painter.restore();
}

int FeatureIcon::symbolPixelSize(const QFont& font)
{
    return std::max(1, int(std::lround(QFontInfo(font).pixelSize() * 1.2)));
}

QSize FeatureIcon::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void FeatureIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(QPointF((width() - m_size) / 2, (height() - m_size) / 2), QSizeF(m_size, m_size));
    const Picture picture = choose(m_feature);
    switch (picture.kind) {
    case Kind::blankTerminalMark: paintBlankTerminalMark(painter, square); break;
    case Kind::originalAsset: SymbolIcon::paintAsset(painter, square, picture.name); break;
    case Kind::templateAsset: SymbolIcon::paintAsset(painter, square, picture.name, m_foreground.resolve(this)); break;
    case Kind::symbol: {
        const qreal side = symbolPixelSize(font());
        const QRectF symbolRect(square.center().x() - side / 2, square.center().y() - side / 2, side, side);
        SymbolIcon::paint(painter, symbolRect, picture.name, m_foreground.resolve(this));
        break;
    }
    }
}

} // namespace tolvane
