/*
 * Builds one machine's look-up row and keeps it in step with the shared store. A press starts a
 * scan in the store and changes nothing here; the store's `changed` signal then leads to `render`,
 * which reads the running scans and the result for this machine's key. The two sections of the
 * store are read afresh each time, so scans begun elsewhere show here too.
 */
#include "TolvaneKit/views/machines/MachineCLIScanSection.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/machines/MachineCLIScanStore.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

MachineCLIScanSection::MachineCLIScanSection(QString machine, QString label, MachineCLIScanStore* store, QWidget* parent)
    : QWidget(parent), m_machine(std::move(machine)), m_store(store)
{
    setObjectName(QStringLiteral("machine-tools-") + m_machine);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* header = new QLabel(label, this);
    header->setTextFormat(Qt::PlainText);
    QFont small = header->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    small.setBold(true);
    header->setFont(small);
    column->addWidget(header);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_button = new QPushButton(QStringLiteral("Look for installed tools"), this);
    m_button->setObjectName(QStringLiteral("machine-tools-rescan-") + m_machine);
    m_button->setAccessibleName(QStringLiteral("Look for installed tools"));
    QPointer<MachineCLIScanStore> target(store);
    const QString key = m_machine;
    connect(m_button, &QPushButton::clicked, this, [this, target, key] {
        if (!target) return;
        // The store owns the task, not this widget, so a scan is not tied to the life of the
        // section that began it.
        OwnedTask::start(target, QStringLiteral("machine CLI rescan"),
                         [target, key](CancellationToken) { return target->scan(key); });
    });
    row->addWidget(m_button);
    m_busy = new QLabel(QStringLiteral("Looking…"), this);
    m_busy->setObjectName(QStringLiteral("machine-tools-rescan-busy-") + m_machine);
    row->addWidget(m_busy);
    row->addStretch(1);
    column->addLayout(row);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("machine-tools-rescan-result-") + m_machine);
    m_result->setTextFormat(Qt::PlainText);
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_result);
    // The signal is not filtered by machine: another machine's scan also renders this section,
    // which then finds its own key unchanged.
    connect(store, &MachineCLIScanStore::changed, this, &MachineCLIScanSection::render);
    // The result line's style sheet holds a resolved colour, which would stay as it was after a
    // change of appearance without a new render.
    Appearance::follow(this, [this] { render(); });
    render();
}

bool MachineCLIScanSection::isFinding(const QString& result)
{
    // "Found: a, b" passes by its prefix, while the other line must match whole, full stop
    // included. Both tests count case, so a change of the store's wording has to be made here too.
    return result.startsWith(QLatin1String("Found:")) || result == QLatin1String("No tools found.");
}

void MachineCLIScanSection::render()
{
    const bool scanning = m_store->scanning().contains(m_machine);
    m_button->setEnabled(!scanning);
    m_busy->setVisible(scanning);
    const auto it = m_store->results().constFind(m_machine);
    const bool has = it != m_store->results().constEnd();
    m_result->setVisible(has);
    // No entry means no scan has left a result, and `it` must not be read past this point.
    if (!has) return;
    m_result->setText(*it);
    const QColor colour = (isFinding(*it) ? ConsolePalette::muted : ConsolePalette::danger).resolve(this);
    m_result->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

} // namespace tolvane
