/*
 * Lays out one attention item when constructed and doesn't change it afterwards. The title and the
 * optional elapsed pill share the first line, and subtitle() chooses the text of the second from
 * the kept item. The pill paints its capsule first and lets the base label draw the text over it.
 */
#include "TolvaneKit/views/fleet/FleetAttentionRow.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/FittedLabel.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

namespace tolvane {

namespace {

/// The elapsed time on an accent capsule at a quarter of its strength.
class FleetAttentionPillLabel final : public DesignLabel {
public:
    FleetAttentionPillLabel(const QString& text, QWidget* parent)
        : DesignLabel(text, DesignFont::system(10, QFont::DemiBold), ConsolePalette::accent, parent)
    {
        // The wider side margins keep the text clear of the capsule's round ends; the fixed size
        // policy holds the pill at its size hint.
        setContentsMargins(4, 1, 4, 1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before the base class paints, since a widget can
            // have only one active painter at a time.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ConsolePalette::accent.opacity(0.25).resolve(this));
            const QRectF box = QRectF(rect());
            // A radius of half the height makes the ends semicircles: 7 for a pill 14 high.
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        }
        DesignLabel::paintEvent(event);
    }
};

} // namespace

FleetAttentionRow::FleetAttentionRow(DozozazivizStatus::Item item, QWidget* parent)
    : QWidget(parent)
    , m_item(std::move(item))
{
    setObjectName(QStringLiteral("fleet-attention-row"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // Reads `m_item`, because `item` has been moved from by now.
    m_title = new FittedLabel(m_item.session.value_or(QStringLiteral("Untitled session")), DesignFont::system(11, QFont::DemiBold),
                              ConsolePalette::text, 1.0, this);
    m_title->setObjectName(QStringLiteral("fleet-attention-title"));
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    if (m_item.elapsed) {
        m_pill = new FleetAttentionPillLabel(*m_item.elapsed, this);
        m_pill->setObjectName(QStringLiteral("fleet-attention-elapsed"));
        row->addWidget(m_pill, 0, Qt::AlignVCenter);
    }
    // Takes the spare width, so the pill sits beside the title and not at the far edge.
    row->addStretch(1);
    column->addLayout(row);

    m_subtitle = new FittedLabel(subtitle(), DesignFont::caption2(), ConsolePalette::muted, 1.0, this);
    m_subtitle->setObjectName(QStringLiteral("fleet-attention-subtitle"));
    column->addWidget(m_subtitle);
    setAccessibleName(m_title->text());
}

// A note that isn't empty replaces the other two. Without one, a CLI "a" and a machine "b" give "a
// · b", one alone gives no dot, and neither gives an empty line.
QString FleetAttentionRow::subtitle() const
{
    if (m_item.note && !m_item.note->isEmpty()) return *m_item.note;
    QStringList parts;
    if (m_item.cli) parts.append(*m_item.cli);
    if (m_item.machine) parts.append(*m_item.machine);
    return parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace tolvane
