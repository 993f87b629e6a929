/*
 * Lays out the brand line and fits its two texts to the width the row leaves them. The constructor
 * builds the widgets once; refresh() then reads the version, cuts its line and scales the name,
 * and runs again on every show and resize. The label size policies and refresh() depend on each
 * other: the labels give up their own width so that the row can narrow, and refresh() makes the
 * texts fit what is left.
 */
#include "TolvaneKit/views/rail/SessionDrawerHeader.h"

#include "TolvaneKit/components/AppVersionIdentity.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/rail/SessionRoundButton.h"

#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace tolvane {

SessionDrawerHeader::SessionDrawerHeader(QWidget* logo, bool closable, QWidget* parent)
    : QWidget(parent), m_logo(logo)
{
    setObjectName(QStringLiteral("session-drawer-header"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 12, 10);
    row->setSpacing(10);

    // Without a logo, a blank widget keeps the 30-point place, so the texts stay where they are.
    if (!m_logo) m_logo = new QWidget;
    m_logo->setParent(this);
    m_logo->setObjectName(QStringLiteral("rail-brand-logo"));
    m_logo->setFixedSize(30, 30);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, 30, 30), 7, 7);
    m_logo->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    m_logo->setAccessibleName(QString());
    row->addWidget(m_logo, 0, Qt::AlignVCenter);

    m_titleBlock = new QWidget(this);
    m_titleBlock->setObjectName(QStringLiteral("rail-drawer-header"));
    auto* stack = new QVBoxLayout(m_titleBlock);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    m_title = new DesignLabel(QStringLiteral("Tolvane"), DesignFont::system(27, QFont::DemiBold), RedesignPalette::text,
                              m_titleBlock);
    m_title->setObjectName(QStringLiteral("rail-drawer-title"));
    m_title->setHeading(true);
    // The Ignored width lets the label become narrower than its text; otherwise the name would
    // hold the row open and never get the chance to shrink.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    stack->addWidget(m_title);
    m_version = new DesignLabel(QString(), DesignFont::footnote(), RedesignPalette::text, m_titleBlock);
    m_version->setObjectName(QStringLiteral("rail-drawer-version"));
    m_version->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    stack->addWidget(m_version);
    row->addWidget(m_titleBlock, 1);
    row->addSpacing(8);

    if (closable) {
        m_close = new SessionRoundButton(QStringLiteral("xmark"), QStringLiteral("Close sessions"),
                                         QStringLiteral("rail-drawer-close"), this);
        connect(m_close, &QAbstractButton::clicked, this, &SessionDrawerHeader::closeRequested);
        row->addWidget(m_close);
    }
    // Comes last because it uses the title block and both labels.
    refresh();
}

QString SessionDrawerHeader::versionLine() { return AppVersionIdentity::current().railLine(QStringLiteral("Mac")); }

void SessionDrawerHeader::refresh()
{
    const QString line = versionLine();
    const int room = std::max(40, m_titleBlock->width());
    m_version->setText(QFontMetrics(m_version->font()).elidedText(line, Qt::ElideRight, room));
    // The name shrinks to fit, down to 0.7 of 27 points, then is cut.
    QFont font = DesignFont::system(27, QFont::DemiBold);
    const double full = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Tolvane"));
    // With a full width of 110, a room of 88 scales the font by 0.8; a room of 55 asks for 0.5, is
    // held at 0.7, and the text is then cut.
    if (full > room) font.setPointSizeF(font.pointSizeF() * std::max(0.7, room / full));
    m_title->setFont(font);
    m_title->setText(QFontMetrics(font).elidedText(QStringLiteral("Tolvane"), Qt::ElideRight, room));
    // Takes the uncut version line, so a screen reader gets all of it even when the label ends in
    // an ellipsis.
    m_titleBlock->setAccessibleName(QStringLiteral("Tolvane, ") + line);
}

void SessionDrawerHeader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void SessionDrawerHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

} // namespace tolvane
