/*
 * Shows an amount against its limit as text and as a thin bar. setAmounts() drives both from the
 * same two numbers, and the two getters read the result back from the label and the bar.
 */
#include "TolvaneKit/views/settings/checks/SpendMeterRow.h"

#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/models/verify/VerifyRecords.h"

#include <QtCore/QLocale>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace tolvane {

SpendMeterRow::SpendMeterRow(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_amounts(new QLabel(this))
    , m_bar(new QProgressBar(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    auto* name = new QLabel(title, this);
    name->setFont(FilterableLook::withWeight(FilterableLook::subheadline(), QFont::Medium));
    m_amounts->setFont(FilterableLook::caption());
    line->addWidget(name);
    line->addStretch(1);
    line->addWidget(m_amounts);
    column->addLayout(line);
    // A thousand steps keep the fill finer than whole percents; setAmounts() scales its fraction
    // to match, so the two have to change together.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Highlight, QColor(0xFF, 0x95, 0x00));
    m_bar->setPalette(palette);
    column->addWidget(m_bar);
    setAmounts(0, 0);
}

QString SpendMeterRow::amount(double usd)
{
    return QLocale().toCurrencyString(usd, QStringLiteral("$"), 2);
}

void SpendMeterRow::setAmounts(double value, double limit)
{
    m_amounts->setText(amount(value) + QStringLiteral(" / ") + amount(limit));
    // Rounds to the nearest step: a fraction of 2/3 gives 666.67 and so 667, where a plain cast
    // would give 666. QProgressBar ignores values outside its range, so the fraction has to stay
    // within 0 to 1.
    m_bar->setValue(int(std::lround(VerifyReportText::meterFraction(value, limit) * 1000)));
}

QString SpendMeterRow::amountsText() const
{
    return m_amounts->text();
}

int SpendMeterRow::barValue() const
{
    return m_bar->value();
}

} // namespace tolvane
