/*
 * Shows a test report as a summary, a column of step rows and a footer, with no way to edit it.
 * The constructor builds the fixed frame once, and rebuild fills it from m_report, discarding the
 * old step rows and making new ones. setReport is the way to change the content later, and it does
 * nothing when the new report equals the one held. The footer text comes from a static function
 * that depends only on the report it is given and the local time zone and locale.
 */
#include "TolvaneKit/views/harness/CapabilityReportView.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/views/harness/HarnessFormParts.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Used only for the mark of a step whose status is "pass"; the other marks take their colours from
// ConsolePalette.
constexpr DynamicColor kReportPassGreen = DynamicColor::fixed(ColorComponents::rgb8(52, 199, 89));

/// A finish time with fractional seconds and a zone ("Z" or "+hh:mm"), else none.
std::optional<QDateTime> reportFinishTime(const QString& text)
{
    // Checks the shape before parsing: a time part of 10:20:30.250Z or 10:20:30.250+02:00 matches,
    // while 10:20:30Z has no fraction and 10:20:30.250 has no zone, so both give none. Being
    // static, the pattern is built once.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d+(Z|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The pattern counts digits but not their ranges, so a month of 13 gets this far and is turned
    // away here.
    if (!moment.isValid()) return std::nullopt;
    return moment;
}

} // namespace

CapabilityReportView::CapabilityReportView(HarnessTestReport report, QWidget* parent)
    : QWidget(parent)
    , m_report(std::move(report))
{
    setObjectName(QStringLiteral("capability-report"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_summary = harnessui::text(QString(), QStringLiteral("capability-report-summary"), ConsolePalette::text,
                                harnessui::caption(QFont::DemiBold), this);
    harnessui::selectable(m_summary);
    column->addWidget(m_summary);
    m_steps = new QWidget(this);
    m_steps->setObjectName(QStringLiteral("capability-report-steps"));
    auto* steps = new QVBoxLayout(m_steps);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(6);
    column->addWidget(m_steps);
    m_footer = harnessui::text(QString(), QStringLiteral("capability-report-footer"), ConsolePalette::muted,
                               DesignFont::caption2(), this);
    column->addWidget(m_footer);
    // Needs the summary, the steps container with its layout, and the footer to exist already.
    rebuild();
}

void CapabilityReportView::setReport(HarnessTestReport report)
{
    // Without this check an identical report would destroy and recreate every row, which would
    // also drop any text the user had selected in a detail.
    if (report == m_report) return;
    m_report = std::move(report);
    rebuild();
}

QString CapabilityReportView::footer(const HarnessTestReport& report)
{
    QString text;
    // A missing time and one in an unaccepted form are treated alike: the text then depends on the
    // running flag alone. A usable time wins over that flag.
    const std::optional<QDateTime> finished = report.finishedAt ? reportFinishTime(*report.finishedAt) : std::nullopt;
    if (finished) {
        const QLocale locale;
        // Both the date and the time are taken after conversion to local time, so they agree
        // across midnight: 23:30 UTC is shown as 01:30 of the next day in a zone two hours ahead.
        text = QStringLiteral("Finished ") + locale.toString(finished->toLocalTime().date(), QLocale::ShortFormat) +
               QLatin1Char(' ') + locale.toString(finished->toLocalTime().time(), QLocale::ShortFormat);
    } else {
        text = report.running ? QStringLiteral("Running\u2026") : QStringLiteral("Finished");
    }
    if (report.saveError) text += QStringLiteral(" \u00B7 ") + *report.saveError;
    return text;
}

void CapabilityReportView::rebuild()
{
    m_summary->setText(m_report.summaryLine());
    m_summary->setAccessibleName(m_report.summaryLine());
    // The cast relies on the constructor having given m_steps a QVBoxLayout.
    auto* steps = static_cast<QVBoxLayout*>(m_steps->layout());
    // A layout item does not own its widget, so both are deleted. Taking index 0 until nothing is
    // left empties the layout without tracking positions.
    while (QLayoutItem* item = steps->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const HarnessTestReport::Step& step : m_report.steps) {
        auto* row = new QWidget(m_steps);
        row->setObjectName(QStringLiteral("capability-step-") + step.key);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // A status other than "pass" or "fail" falls through to the muted colour, so a new status
        // value still gets a row.
        const DynamicColor markColor = step.status == QLatin1String("pass")   ? kReportPassGreen
                                       : step.status == QLatin1String("fail") ? ConsolePalette::danger
                                                                              : ConsolePalette::muted;
        QLabel* mark = harnessui::text(step.mark(), QStringLiteral("capability-step-mark"), markColor, DesignFont::monospaced(13), row);
        mark->setWordWrap(false);
        mark->setAccessibleName(step.word());
        // Top alignment keeps the mark beside the label when a long detail wraps over several
        // lines; the stretch of 1 below gives the spare width to the texts.
        line->addWidget(mark, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(harnessui::text(step.label, QStringLiteral("capability-step-label"), ConsolePalette::text,
                                         harnessui::caption(QFont::DemiBold), row));
        // An absent detail and an empty one both leave the row with its label only, so no blank
        // line appears.
        if (step.detail && !step.detail->isEmpty()) {
            QLabel* detail = harnessui::text(*step.detail, QStringLiteral("capability-step-detail"), ConsolePalette::muted,
                                             harnessui::caption(), row);
            harnessui::selectable(detail);
            texts->addWidget(detail);
        }
        line->addLayout(texts, 1);
        steps->addWidget(row);
    }
    m_footer->setText(footer(m_report));
    m_footer->setAccessibleName(m_footer->text());
}

} // namespace tolvane
