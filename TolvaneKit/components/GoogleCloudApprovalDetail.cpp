/*
 * Builds a column of labels from a detail text. The constructor splits the text once, makes a
 * plain wrapping label for each prose segment and a filled, selectable one for each code segment,
 * and records them in order. Qt's parent ownership frees the labels, so the recorded pointers only
 * refer to them.
 */
#include "TolvaneKit/components/GoogleCloudApprovalDetail.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/GoogleCloudApproval.h"
#include "TolvaneKit/components/SystemColors.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// A code segment: selectable monospaced text on a rounded quaternary fill.
class CodeSegmentLabel final : public DesignLabel {
public:
    CodeSegmentLabel(const QString& text, QWidget* parent)
        : DesignLabel(text, DesignFont::monospaced(12), SystemColors::primary, parent)
    {
        // Long commands wrap instead of widening the column, and the margins keep the text 8
        // pixels inside the fill.
        setWordWrap(true);
        setContentsMargins(8, 8, 8, 8);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setCursor(Qt::IBeamCursor);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before the base class paints, because a widget can
            // have only one active painter at a time. The fill must also come first, or it would
            // cover the text.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(rect(), 8, 8);
            painter.fillPath(shape, SystemColors::quaternaryFill.resolve(this));
        }
        DesignLabel::paintEvent(event);
    }
};

} // namespace

GoogleCloudApprovalDetail::GoogleCloudApprovalDetail(const QString& detail, QWidget* parent)
    : QWidget(parent)
    , m_detail(detail)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    for (const GoogleCloudApproval::Segment& segment : GoogleCloudApproval::segments(detail)) {
        DesignLabel* label = nullptr;
        if (segment.isCode) {
            label = new CodeSegmentLabel(segment.text, this);
        } else {
            label = new DesignLabel(segment.text, DesignFont::callout(), SystemColors::primary, this);
            label->setWordWrap(true);
            label->setTextInteractionFlags(Qt::NoTextInteraction);
        }
        stack->addWidget(label);
        m_labels.append(label);
    }
    // The stretch takes up spare height, so the segments stay together at the top.
    stack->addStretch(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace tolvane
