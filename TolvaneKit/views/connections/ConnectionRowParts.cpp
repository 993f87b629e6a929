/*
 * Builds the widgets of a connection row once and refills them from a plain `Shown` value. Single
 * parts such as the title and status keep their widgets and change text, colour or visibility,
 * while chips and check lines are deleted and made anew on each `show`. `RowLook` isn't a widget
 * itself: what it builds is parented to the row it is given, which deletes it, so the pointers
 * here are good only as long as that row lives.
 */
#include "TolvaneKit/views/connections/ConnectionRowParts.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/views/connections/ConnectionsViewParts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane::ConnectionRowParts {

namespace {

QLabel* connectionRowCapsule(const QString& text, const QColor& ink, const QColor& fill, int horizontal, int vertical, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Plain text is set before the text, so names that contain markup are shown as written instead
    // of being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(DesignFont::system(10, QFont::Medium));
    // HexArgb keeps the alpha in the colour name, which a plain name would drop. Each later `arg`
    // fills the lowest number left, so the vertical padding goes in first: horizontal 8 and
    // vertical 3 give "padding: 3px 8px".
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: %3px %4px; }")
                             .arg(ink.name(QColor::HexArgb), fill.name(QColor::HexArgb))
                             .arg(vertical)
                             .arg(horizontal));
    return label;
}

// The colour is taken by value, so the caller's stays unchanged. An alpha of 0.15 comes out as 38
// of 255, or 26 in the hex name.
QColor connectionRowAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

QString checkLine(const ConnectionCheck& check)
{
    QString line = ConnectedApp::appName(check.app) + QStringLiteral(": ") + (check.ok ? QStringLiteral("works") : QStringLiteral("problem"));
    // The test is for a detail being present, not for its length.
    if (check.detail) line += QStringLiteral(" · ") + *check.detail;
    return line;
}

QString disconnectPrompt(const QString& account, const QString& summary)
{
    return QStringLiteral("Disconnect ") + account + QStringLiteral("? Every CLI loses access to ") + summary + QStringLiteral(".");
}

RowLook::RowLook(QWidget* row, QVBoxLayout* column, QWidget* actions)
    : m_row(row)
{
    // The order in which parts are added to this column is their order on screen, so a new part
    // must be added at its place here.
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* mark = new QLabel(QStringLiteral("G"), row);
    mark->setObjectName(QStringLiteral("connection-row-mark"));
    mark->setAlignment(Qt::AlignCenter);
    mark->setFixedSize(30, 30);
    mark->setFont(DesignFont::system(15, QFont::Bold));
    mark->setStyleSheet(QStringLiteral("QLabel { color: white; background: #4285F4; border-radius: 15px; }"));
    mark->setAccessibleName(QString());
    header->addWidget(mark, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = ConnectionsViewParts::text(QString(), DesignFont::system(13, QFont::DemiBold), RedesignPalette::text, row);
    m_title->setWordWrap(false);
    titles->addWidget(m_title);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    m_status = ConnectionsViewParts::text(QString(), DesignFont::system(11), SystemColors::green, row);
    m_status->setWordWrap(false);
    statusRow->addWidget(m_status);
    // This colour is resolved once and written into the pill's style sheet; the status colour is
    // resolved again on each `show`.
    const QColor danger = ConsolePalette::danger.resolve(row);
    m_attention = connectionRowCapsule(QStringLiteral("Needs attention"), danger, connectionRowAlpha(danger, 0.15), 7, 2, row);
    // Replaces the medium weight that the shared capsule sets.
    m_attention->setFont(DesignFont::system(10, QFont::DemiBold));
    statusRow->addWidget(m_attention);
    statusRow->addStretch(1);
    titles->addLayout(statusRow);
    m_lastError = ConnectionsViewParts::text(QString(), DesignFont::system(11), ConsolePalette::danger, row);
    titles->addWidget(m_lastError);
    header->addLayout(titles, 1);
    m_spinner = new ActivitySpinner(row);
    header->addWidget(m_spinner, 0, Qt::AlignTop);
    column->addLayout(header);

    m_chips = new QWidget(row);
    m_chipRow = new QHBoxLayout(m_chips);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(6);
    column->addWidget(m_chips);
    column->addWidget(actions);
    m_checks = new QWidget(row);
    m_checkColumn = new QVBoxLayout(m_checks);
    m_checkColumn->setContentsMargins(0, 0, 0, 0);
    m_checkColumn->setSpacing(2);
    column->addWidget(m_checks);
    m_rowError = ConnectionsViewParts::failureLine(QString(), row);
    column->addWidget(m_rowError);
}

void RowLook::show(const Shown& shown)
{
    m_title->setText(shown.title);
    // An error that is present but empty counts as none, so it raises neither the pill nor an
    // empty line.
    const bool hasError = shown.lastError && !shown.lastError->isEmpty();
    m_status->setText(shown.enabled ? QStringLiteral("Connected") : QStringLiteral("Disabled"));
    // Being disabled outranks an error. A disabled connection with an error reads "Disabled" in
    // the secondary colour, yet the pill and the error text still appear, because they depend on
    // `hasError` alone.
    const DynamicColor& statusColor = !shown.enabled ? SystemColors::secondary : hasError ? ConsolePalette::danger : SystemColors::green;
    QPalette p = m_status->palette();
    p.setColor(QPalette::WindowText, statusColor.resolve(m_row));
    m_status->setPalette(p);
    m_attention->setVisible(hasError);
    m_lastError->setText(hasError ? *shown.lastError : QString());
    m_lastError->setVisible(hasError);
    m_spinner->setVisible(shown.busy);

    // `takeAt` hands the item to the caller, and deleting a layout item doesn't delete its widget,
    // so both are deleted. For the stretch `widget()` is null, which delete accepts. Clearing the
    // stretch too keeps one from piling up on each `show`.
    while (QLayoutItem* item = m_chipRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QColor secondary = SystemColors::secondary.resolve(m_row);
    for (const QString& chip : shown.chips)
        m_chipRow->addWidget(connectionRowCapsule(chip, RedesignPalette::text.resolve(m_row), connectionRowAlpha(secondary, 0.15), 8, 3, m_chips));
    // Takes up the space left over, so the chips stay at the left at their own width.
    m_chipRow->addStretch(1);
    m_chips->setVisible(!shown.chips.isEmpty());

    // Old lines are removed even when no new checks came, so results of an earlier test can't stay
    // behind.
    while (QLayoutItem* item = m_checkColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (shown.checks) {
        for (const ConnectionCheck& check : *shown.checks) {
            auto* line = new SymbolLabel(check.ok ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.octagon.fill"),
                                         check.ok ? SystemColors::green : ConsolePalette::danger, checkLine(check), m_checks);
            line->setCaption(true);
            line->setObjectName(QStringLiteral("connection-check-") + check.app);
            m_checkColumn->addWidget(line);
        }
    }
    // No result and an empty result look the same: the area is hidden, and the column keeps no gap
    // for it.
    m_checks->setVisible(shown.checks && !shown.checks->isEmpty());
    ConnectionsViewParts::showOptional(m_rowError, shown.rowError);
}

} // namespace tolvane::ConnectionRowParts
