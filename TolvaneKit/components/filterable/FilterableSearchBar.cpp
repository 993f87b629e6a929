/*
 * Lays out an icon, a line edit and a clear button in one row and paints the field's frame behind
 * them. Typing and clearing are reported through signals, while a query written by the caller
 * changes the text silently; each of these paths also refreshes the clear button. Focus is
 * observed with an event filter on the line edit. One set of metrics serves both the layout
 * margins and the painted frame, so the contents stay inside the shape.
 */
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"

#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

namespace tolvane {

namespace {

// Outer values are the gap between the widget's edge and the painted shape, inner values the
// padding between the shape and its contents.
struct Metrics {
    int innerH = 12, innerV = 9, outerH = 16, outerV = 8;
    int iconPoints = 14;
};

// The compact flag changes the paddings of the standard style alone; for capsule and drive it
// affects just the icon size here. A compact standard bar gets 10 and 7 inside and 6 above and
// below, and keeps the default 16 at the sides.
Metrics metricsFor(FilterableSearchBarStyle style, bool compact)
{
    Metrics m;
    m.iconPoints = compact ? 13 : 14;
    switch (style) {
    case FilterableSearchBarStyle::standard:
        m.innerH = compact ? 10 : 12;
        m.innerV = compact ? 7 : 9;
        m.outerV = compact ? 6 : 8;
        break;
    case FilterableSearchBarStyle::capsule:
        m.innerH = 12;
        m.innerV = 7;
        m.outerV = 6;
        break;
    case FilterableSearchBarStyle::drive:
        m.innerH = 12;
        m.innerV = 9;
        m.outerV = 0;
        break;
    case FilterableSearchBarStyle::plainInput:
        // No shape is painted for this style, so there is nothing to keep a distance from.
        m = {0, 0, 0, 0, 0};
        break;
    }
    return m;
}

QColor iconColor(FilterableSearchBarStyle style, const QWidget* widget)
{
    return style == FilterableSearchBarStyle::drive ? FilterableLook::driveMuted(widget) : FilterableLook::secondary(widget);
}

QPixmap symbol(const char* name, const QColor& color, int size, qreal dpr)
{
    // Rendered in device pixels and then marked with the ratio, so it stays sharp at its logical
    // size: 16 at a ratio of 1.5 gives a 24 pixel image that is drawn as 16.
    QPixmap pixmap = QPixmap::fromImage(SymbolIcon::symbolImage(QString::fromLatin1(name), qRound(size * dpr), color));
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

} // namespace

FilterableSearchBar::FilterableSearchBar(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    m_row = new QHBoxLayout(this);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(m_options.prompt);
    m_field->setAccessibleName(m_options.prompt);
    m_field->setObjectName(m_options.searchAccessibilityIdentifier);
    m_field->setFrame(m_options.style == FilterableSearchBarStyle::plainInput);
    // Focus events go to the line edit and not to the bar, so the bar has to watch them there.
    m_field->installEventFilter(this);

    m_clear = new QToolButton(this);
    m_clear->setObjectName(m_options.clearAccessibilityIdentifier);
    m_clear->setAccessibleName(QStringLiteral("Clear filter"));
    m_clear->setToolTip(QStringLiteral("Clear filter"));
    m_clear->setAutoRaise(true);
    m_clear->setFocusPolicy(Qt::NoFocus); // clearing does not move the focus
    m_clear->setMinimumSize(28, 28);
    // The bar keeps its height whether or not the clear button shows.
    QSizePolicy clearPolicy = m_clear->sizePolicy();
    clearPolicy.setRetainSizeWhenHidden(true);
    m_clear->setSizePolicy(clearPolicy);

    if (m_options.style != FilterableSearchBarStyle::plainInput) {
        m_icon = new QLabel(this);
        m_icon->setAccessibleName(QString());
        m_row->addWidget(m_icon);
    }
    m_row->addWidget(m_field, 1);
    m_row->addWidget(m_clear);
    // The callback touches the row, the field and the clear button, so it is registered after they
    // have been built.
    Appearance::follow(this, [this] {
        applyStyle();
        update();
    });

    // textEdited fires for the user's edits and not for setText(), which is what keeps setQuery()
    // silent. With textChanged a caller that writes the query back would be notified of its own
    // write.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        updateClearButton();
        Q_EMIT queryChanged(text);
    });
    connect(m_field, &QLineEdit::returnPressed, this, &FilterableSearchBar::submitted);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // clear() does not raise textEdited, so the change is reported by hand. Listeners of
        // cleared() can rely on queryChanged having been sent first.
        m_field->clear();
        updateClearButton();
        Q_EMIT queryChanged(QString());
        Q_EMIT cleared();
    });
    updateClearButton();
    // Runs the initial state through the setter, so that the dimming and the enabled flags match
    // from the start.
    setDisabled(m_options.isDisabled);
}

void FilterableSearchBar::applyStyle()
{
    const Metrics m = metricsFor(m_options.style, m_options.compact);
    const int spacing = m_options.style == FilterableSearchBarStyle::plainInput ? 6 : 8;
    m_row->setSpacing(spacing);
    // The layout covers the whole widget, so both gaps are added up: a standard bar that is not
    // compact has 16 + 12 = 28 at each side and 8 + 9 = 17 above and below.
    m_row->setContentsMargins(m.outerH + m.innerH, m.outerV + m.innerV, m.outerH + m.innerH, m.outerV + m.innerV);
    const QColor color = iconColor(m_options.style, this);
    // The icon is null in the plain input style, which builds none.
    if (m_icon) {
        const int px = m.iconPoints + 2;
        m_icon->setPixmap(symbol("magnifyingglass", color, px, devicePixelRatioF()));
        m_icon->setFixedSize(px, px);
    }
    m_clear->setIcon(QIcon(symbol("xmark.circle.fill", color, 16, devicePixelRatioF())));
    m_clear->setIconSize(QSize(16, 16));

    QPalette pal = m_field->palette();
    switch (m_options.style) {
    case FilterableSearchBarStyle::standard:
    case FilterableSearchBarStyle::capsule:
        m_field->setFont(m_options.compact ? FilterableLook::rowField() : FilterableLook::body());
        // A transparent base lets the shape painted by the bar show through the field.
        pal.setColor(QPalette::Base, Qt::transparent);
        m_field->setPalette(pal);
        break;
    case FilterableSearchBarStyle::drive:
        m_field->setFont(FilterableLook::rowField());
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, FilterableLook::driveText(this));
        m_field->setPalette(pal);
        break;
    case FilterableSearchBarStyle::plainInput:
        break; // takes the look of its surroundings
    }
}

QString FilterableSearchBar::query() const { return m_field->text(); }

void FilterableSearchBar::setQuery(const QString& query)
{
    // Writing equal text would still move the cursor to the end, which would disturb typing when
    // the caller echoes each query back.
    if (m_field->text() != query) m_field->setText(query);
    updateClearButton();
}

void FilterableSearchBar::setDisabled(bool disabled)
{
    m_options.isDisabled = disabled;
    m_field->setEnabled(!disabled);
    m_clear->setEnabled(!disabled);
    if (disabled) {
        // The widget takes ownership of the effect and deletes the one before it, so repeated
        // calls do not pile up effects, and passing null below removes the dimming.
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.55);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

bool FilterableSearchBar::isSearchFocused() const { return m_focused; }

void FilterableSearchBar::focusSearch() { m_field->setFocus(Qt::OtherFocusReason); }

// Hiding the button does not shift the field, since its size is retained in the layout.
void FilterableSearchBar::updateClearButton() { m_clear->setVisible(!m_field->text().isEmpty()); }

void FilterableSearchBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The focus request is made on appearance only, also while disabled.
    if (m_options.autoFocusOnDesktop) m_field->setFocus(Qt::OtherFocusReason);
}

bool FilterableSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        // Only a real change is reported, so two focus events of the same kind in a row give one
        // signal. The event itself goes on to the field either way.
        if (focused != m_focused) {
            m_focused = focused;
            Q_EMIT focusChanged(focused);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FilterableSearchBar::paintEvent(QPaintEvent*)
{
    if (m_options.style == FilterableSearchBarStyle::plainInput) return;
    const Metrics m = metricsFor(m_options.style, m_options.compact);
    const QRectF frame = QRectF(rect()).adjusted(m.outerH, m.outerV, -m.outerH, -m.outerV);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half the height turns the ends into full semicircles, whatever height the bar is given.
    const qreal radius = m_options.style == FilterableSearchBarStyle::capsule ? frame.height() / 2 : 10;
    shape.addRoundedRect(frame, radius, radius);
    switch (m_options.style) {
    case FilterableSearchBarStyle::standard:
        p.fillPath(shape, FilterableLook::withAlpha(FilterableLook::secondary(this), 0.12));
        break;
    case FilterableSearchBarStyle::capsule: {
        p.fillPath(shape, FilterableLook::withAlpha(FilterableLook::secondary(this), 0.12));
        const qreal w = 0.75;
        QPainterPath inner;
        // A pen is centred on its path, so the path is moved in by half the pen width, 0.375 here.
        // The stroke then ends at the edge of the fill and is not cut off.
        const QRectF in = frame.adjusted(w / 2, w / 2, -w / 2, -w / 2);
        inner.addRoundedRect(in, in.height() / 2, in.height() / 2);
        p.setPen(QPen(FilterableLook::withAlpha(FilterableLook::secondary(this), 0.24), w));
        p.drawPath(inner);
        break;
    }
    case FilterableSearchBarStyle::drive: {
        p.fillPath(shape, FilterableLook::driveSurface(this));
        QPainterPath inner;
        // The border lies half a pixel further in, and its radius shrinks by the same amount, from
        // 10 to 9.5, to stay parallel to the fill.
        inner.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
        p.setPen(QPen(FilterableLook::driveLine(this), 1));
        p.drawPath(inner);
        break;
    }
    case FilterableSearchBarStyle::plainInput: break;
    }
}

} // namespace tolvane
