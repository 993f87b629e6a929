/*
 * Draws a nightly test report as a stack of labels and collapsible groups. Each setReport() call
 * discards the labels and groups in m_area and builds new ones, so the open state lives only in
 * the toggle buttons and is carried over a rebuild by file. The error label sits outside m_area,
 * survives the rebuilds and is set independently of the report. shownTexts() keeps no list of its
 * own: it reads the texts back from the widgets and leaves out those inside closed groups.
 */
#include "TolvaneKit/views/settings/checks/FullSuiteReportSection.h"

#include "TolvaneKit/design/FilterableLook.h"

#include <QtCore/QSet>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

QLabel* reportLabel(const QString& text, const QFont& font, QWidget* parent, bool secondary = true)
{
    auto* label = new QLabel(text, parent);
    // QLabel's default format guesses, so a test name or reason that looks like HTML would be
    // rendered as markup. Plain text shows it letter for letter.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    if (secondary) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, FilterableLook::secondary(parent));
        label->setPalette(p);
    }
    return label;
}

} // namespace

FullSuiteReportSection::FullSuiteReportSection(QWidget* parent)
    : QWidget(parent)
    , m_area(new QVBoxLayout)
    , m_error(new QLabel(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("Full test suite"), this);
    title->setFont(FilterableLook::withWeight(FilterableLook::body(), QFont::DemiBold));
    column->addWidget(title);
    column->addWidget(reportLabel(
        QStringLiteral("Nightly check of the full repository test suite. This report does not block deploys."),
        FilterableLook::caption(), this));
    m_area->setContentsMargins(0, 0, 0, 0);
    m_area->setSpacing(6);
    // m_area is created without a parent; adding it here hands it to the column layout. The error
    // label is added afterwards, so it stays below whatever setReport() builds.
    column->addLayout(m_area);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setFont(FilterableLook::caption());
    QPalette p = m_error->palette();
    p.setColor(QPalette::WindowText, FilterableLook::danger(this));
    m_error->setPalette(p);
    column->addWidget(m_error);
    setReport(std::nullopt, std::nullopt, {}, std::nullopt);
}

// Without a report, classes and backlog are ignored. With one, backlog is read only if
// report->failed is at least 1, so entries passed along with failed = 0 are not drawn. The error
// depends on neither and can stand below a full report.
void FullSuiteReportSection::setReport(const std::optional<VerifyFullSuite>& report,
                                  const std::optional<VerifyClassCounts>& classes,
                                  const QList<VerifyFailureBacklog>& backlog, const std::optional<QString>& error)
{
    // A store change rebuilds the section: the groups the owner opened stay open.
    QSet<QString> open;
    // Has to run before the next loop deletes the toggles, which alone hold the open state. A file
    // absent from the new backlog loses its state; if two entries share a file, both reopen when
    // either was open.
    for (QToolButton* toggle : findChildren<QToolButton*>(QStringLiteral("full-suite-group")))
        if (toggle->isChecked()) open.insert(toggle->property("file").toString());
    // Taking index 0 moves the remaining items up, so the loop ends once the layout is empty. A
    // layout item does not own its widget: without the first delete, the old labels would remain
    // children of this section.
    while (QLayoutItem* item = m_area->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!report) {
        m_area->addWidget(reportLabel(QStringLiteral("No nightly full-suite run has been recorded yet."),
                                      FilterableLook::subheadline(), this));
    } else {
        m_area->addWidget(reportLabel(VerifyReportText::summary(*report), FilterableLook::subheadline(), this, false));
        if (report->completedAt) m_area->addWidget(reportLabel(*report->completedAt, FilterableLook::caption(), this));
        if (classes) m_area->addWidget(reportLabel(VerifyReportText::classes(*classes), FilterableLook::caption(), this));
        if (report->failed >= 1) {
            if (backlog.isEmpty()) {
                m_area->addWidget(reportLabel(QStringLiteral("Failure details are not available."), FilterableLook::caption(), this));
            } else {
                m_area->addWidget(reportLabel(QStringLiteral("Failed tests"),
                                              FilterableLook::withWeight(FilterableLook::subheadline(), QFont::DemiBold), this, false));
                for (const VerifyFailureBacklog& entry : backlog) {
                    auto* group = new QWidget(this);
                    auto* groupColumn = new QVBoxLayout(group);
                    groupColumn->setContentsMargins(0, 0, 0, 0);
                    groupColumn->setSpacing(5);
                    auto* toggle = new QToolButton(group);
                    toggle->setObjectName(QStringLiteral("full-suite-group"));
                    toggle->setText(VerifyReportText::backlogLabel(entry));
                    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                    toggle->setArrowType(Qt::RightArrow);
                    toggle->setCheckable(true);
                    toggle->setAutoRaise(true);
                    toggle->setFont(FilterableLook::subheadline());
                    toggle->setProperty("file", entry.file);
                    groupColumn->addWidget(toggle);
                    auto* content = new QWidget(group);
                    auto* lines = new QVBoxLayout(content);
                    lines->setContentsMargins(18, 0, 0, 0);
                    lines->setSpacing(5);
                    if (entry.classification)
                        lines->addWidget(reportLabel(QStringLiteral("Class ") + *entry.classification, FilterableLook::caption(), content));
                    if (entry.reason && !entry.reason->isEmpty())
                        lines->addWidget(reportLabel(*entry.reason, FilterableLook::caption(), content));
                    // A missing test list counts as an empty one; the group then holds at most its
                    // class and reason.
                    for (const QString& test : entry.tests.value_or(QStringList()))
                        lines->addWidget(reportLabel(test, FilterableLook::caption(), content, false));
                    content->setVisible(false);
                    groupColumn->addWidget(content);
                    connect(toggle, &QToolButton::toggled, content, [toggle, content](bool open) {
                        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
                        content->setVisible(open);
                    });
                    m_area->addWidget(group);
                    // Has to follow the connect: setChecked(true) emits toggled, and the handler
                    // above turns the arrow and shows the content. Checked any earlier, the group
                    // would count as open with its tests still hidden.
                    if (open.contains(entry.file)) toggle->setChecked(true);
                }
            }
        }
    }
    // An error that holds an empty string still counts as present: the label is shown, but blank.
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

QStringList FullSuiteReportSection::shownTexts() const
{
    QStringList out;
    for (int i = 0; i < m_area->count(); ++i) {
        QWidget* w = m_area->itemAt(i)->widget();
        if (!w) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) out << label->text();
        for (QObject* child : w->findChildren<QObject*>()) {
            if (auto* toggle = qobject_cast<QToolButton*>(child)) out << toggle->text();
            else if (auto* label = qobject_cast<QLabel*>(child); label && label->parentWidget()->isVisibleTo(w))
                out << label->text();
        }
    }
    if (!m_error->isHidden()) out << m_error->text();
    return out;
}

} // namespace tolvane
