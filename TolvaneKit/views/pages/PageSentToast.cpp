/*
 * Shows the notice's text as a floating capsule over its parent and hides when there is none.
 * `follow` copies the text, then places, raises and repaints the toast; `sizeHint` and
 * `paintEvent` both work from that copy. Because no layout manages the toast, it watches its
 * parent's resizes to stay in position.
 */
#include "TolvaneKit/views/pages/PageSentToast.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/pages/PageSentNotice.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

namespace {

QFont pageSentToastFont(const QWidget* widget)
{
    QFont font = widget->font();
    font.setPointSizeF(14 * 0.75);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

PageSentToast::PageSentToast(PageSentNotice* notice, QWidget* parent)
    : QWidget(parent)
    , m_notice(notice)
{
    setObjectName(QStringLiteral("page-sent-toast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    if (parent) parent->installEventFilter(this);
    if (m_notice) connect(m_notice, &PageSentNotice::textChanged, this, &PageSentToast::follow);
    Appearance::follow(this, [this] { update(); });
    follow();
}

void PageSentToast::follow()
{
    const std::optional<QString> text = m_notice ? m_notice->text() : std::nullopt;
    // Must be set before `place`, which measures it through `sizeHint`.
    m_text = text.value_or(QString());
    setAccessibleName(m_text);
    setVisible(text.has_value());
    if (text) {
        place();
        raise();
        update();
    }
}

QSize PageSentToast::sizeHint() const
{
    // Text 200 wide and 18 high gives 248 by 54; `paintEvent` takes the margins off again, leaving
    // a capsule of 232 by 38.
    const QFontMetrics metrics(pageSentToastFont(this));
    // Text, its padding, and room for the shadow.
    return {metrics.horizontalAdvance(m_text) + 32 + 16, metrics.height() + 20 + 16};
}

void PageSentToast::place()
{
    if (!parentWidget()) return;
    // A parent smaller than the toast limits its size. In a parent of 800 by 600, a toast of 248
    // by 54 lands at 276, 530.
    const QSize size = sizeHint().boundedTo(parentWidget()->size());
    setGeometry((parentWidget()->width() - size.width()) / 2, parentWidget()->height() - size.height() - 24 + 8,
                size.width(), size.height());
}

bool PageSentToast::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden toast can skip this, since `follow` places it when text comes.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
    return QWidget::eventFilter(watched, event);
}

void PageSentToast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The larger margin below leaves room for the shadow, which is drawn 2 lower than the capsule.
    const QRectF capsule = QRectF(rect()).adjusted(8, 6, -8, -10);
    QPainterPath path;
    // A radius of half the height makes the ends full half circles.
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    // Shadow: black at a third, 2 pt down.
    painter.fillPath(path.translated(0, 2), QColor(0, 0, 0, 84));
    painter.fillPath(path, RedesignPalette::floating.resolve(this));
    QColor stroke = RedesignPalette::accent.resolve(this);
    stroke.setAlphaF(0.6f);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(path);
    painter.setPen(RedesignPalette::text.resolve(this));
    painter.setFont(pageSentToastFont(this));
    painter.drawText(capsule, Qt::AlignCenter, m_text);
}

} // namespace tolvane
