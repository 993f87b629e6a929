/*
 * Builds the caption, title, close button and header row the Fleet sheets share; labels and
 * buttons belong to the parent passed in, while the header row has no parent until the caller adds
 * it to a layout.
 */
#include "TolvaneMac/fleetsheets/FleetSheetParts.h"

#include "TolvaneKit/components/SystemColors.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {

QLabel* FleetSheetParts::caption(const QString& text, QWidget* parent, bool secondary)
{
    auto* label = new QLabel(text, parent);
    // Captions can carry names and result details, so markup in them is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(11);
    label->setFont(f);
    if (secondary) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, SystemColors::secondary.resolve(label));
        label->setPalette(p);
    }
    return label;
}

QLabel* FleetSheetParts::title(const QString& text, double scale, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    // Scales the label's own default: 13 points at scale 1.25 gives 16.25 points.
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

QPushButton* FleetSheetParts::closeButton(QWidget* parent)
{
    auto* close = new QPushButton(QStringLiteral("Close"), parent);
    close->setObjectName(QStringLiteral("sheet-done"));
    close->setAccessibleName(QStringLiteral("Close"));
    return close;
}

QHBoxLayout* FleetSheetParts::header(QLabel* title, QWidget* close)
{
    auto* row = new QHBoxLayout();
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(close);
    return row;
}

} // namespace tolvane
