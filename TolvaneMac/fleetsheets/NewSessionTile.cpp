/*
 * Draws a card-shaped button whose content is ordinary child widgets in a column and whose
 * background is painted by hand. The constructor builds the children once; after that the owner
 * drives the look through three setters. Selected and highlighted are flags that `paintEvent`
 * turns into fill and outline, while disconnected works on the suffix label, the spacing and a
 * graphics effect. Setting a state it already has does nothing.
 */
#include "TolvaneMac/fleetsheets/NewSessionTile.h"

#include "TolvaneKit/components/SystemColors.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

NewSessionTile::NewSessionTile(QWidget* icon, const QString& name, double radius, int minimumHeight, QWidget* parent)
    : QAbstractButton(parent)
    , m_radius(radius)
{
    setMinimumHeight(minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A tile does not take keyboard focus, so the keyboard's position shows only when the owner
    // calls `setHighlighted`.
    setFocusPolicy(Qt::NoFocus);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(4, 6, 4, 6);
    m_column->setSpacing(4);
    if (icon) {
        icon->setParent(this);
        // Mouse events pass through to the button, so a click on the icon counts as a click on the
        // tile.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_column->addWidget(icon, 0, Qt::AlignHCenter);
    }
    m_name = new QLabel(name, this);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAlignment(Qt::AlignHCenter);
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = m_name->font();
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    m_name->setFont(f);
    m_column->addWidget(m_name);
    m_suffix = new QLabel(QStringLiteral("(disconnected)"), this);
    m_suffix->setAlignment(Qt::AlignHCenter);
    m_suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont small = m_suffix->font();
    small.setPixelSize(10);
    m_suffix->setFont(small);
    m_suffix->hide();
    m_column->addWidget(m_suffix);
    // `paintEvent` does not draw this text, the label does. Qt's accessibility uses it as the
    // button's name.
    setText(name);
}

void NewSessionTile::setSelected(bool selected)
{
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void NewSessionTile::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted) return;
    m_highlighted = highlighted;
    update();
}

void NewSessionTile::setDisconnected(bool disconnected)
{
    if (m_disconnected == disconnected) return;
    m_disconnected = disconnected;
    m_suffix->setVisible(disconnected);
    m_column->setSpacing(disconnected ? 2 : 4);
    if (disconnected) {
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.5);
        // The effect fades the children along with the card. The widget owns it, and setting null
        // later deletes it.
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

QSize NewSessionTile::sizeHint() const
{
    return QSize(60, qMax(minimumHeight(), m_column->sizeHint().height()));
}

void NewSessionTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    QColor fill = m_selected ? accent : SystemColors::primary.resolve(this);
    fill.setAlphaF(m_selected ? 0.2 : 0.055);
    QColor stroke = m_selected || m_highlighted ? accent : SystemColors::secondary.resolve(this);
    if (!m_selected && !m_highlighted) stroke.setAlphaF(0.2);
    const double width = m_highlighted ? 2 : 1;
    QPainterPath path;
    // The outline is centred on the path, so the rectangle shrinks by half its width to avoid
    // clipping: 1 on each side for a highlighted tile, 0.5 otherwise.
    path.addRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), m_radius, m_radius);
    p.fillPath(path, fill);
    p.setPen(QPen(stroke, width));
    p.drawPath(path);
    if (!isEnabled()) p.fillPath(path, QColor(128, 128, 128, 40));
}

} // namespace tolvane
