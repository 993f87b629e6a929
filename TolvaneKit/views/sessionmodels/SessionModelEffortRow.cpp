/*
 * Shows the effort levels of the store's catalogue as checkable buttons and sends a pressed level
 * back to the store. refresh() does all the reading: it rebuilds the buttons when the levels
 * differ, then sets selection, colours, status and recovery links from the store's state. The row
 * does not connect to the store's signals itself, so its owner has to call refresh() after a store
 * change. Handlers and refresh() test m_storeAlive before they touch the m_store reference, since
 * the store may be gone first.
 */
#include "TolvaneKit/views/sessionmodels/SessionModelEffortRow.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/design/TitleSheetType.h"
#include "TolvaneKit/models/sessionmodels/SessionEffort.h"
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Makes a push button look like a text link. The accent colour is written into the style sheet
// inside the appearance callback, so it can be resolved anew when the appearance changes.
QPushButton* effortRowLink(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont f = TitleSheetType::secondary();
    f.setWeight(QFont::DemiBold);
    button->setFont(f);
    Appearance::follow(button, [button] {
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }")
                                  .arg(RedesignPalette::accent.resolve(button).name()));
    });
    return button;
}

} // namespace

SessionModelEffortRow::SessionModelEffortRow(SessionModelStore& store, bool embedded, bool hasOpenTerminal, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_storeAlive(&store)
    , m_embedded(embedded)
    , m_hasOpenTerminal(hasOpenTerminal)
{
    setObjectName(QStringLiteral("session-effort-row"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 0, 16, 12);
    outer->setSpacing(0);

    // The reason label sits beside m_body, not in it, so that it can stay visible when the body is
    // hidden for lack of levels.
    m_reason = new QLabel(this);
    m_reason->setObjectName(QStringLiteral("session-effort-reason"));
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setWordWrap(true);
    m_reason->setFont(TitleSheetType::secondary());
    outer->addWidget(m_reason);

    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* divider = new QFrame(m_body);
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("session-effort-divider"));
    column->addWidget(divider);
    auto* heading = new QLabel(m_embedded ? QStringLiteral("EFFORT") : QStringLiteral("Effort"), m_body);
    heading->setObjectName(QStringLiteral("session-effort-heading"));
    heading->setContentsMargins(0, 4, 0, 0);
    if (m_embedded) TitleSheetType::titleSheetHeader(heading);
    else {
        QFont f = heading->font();
        f.setWeight(QFont::DemiBold);
        heading->setFont(f);
    }
    column->addWidget(heading);

    m_chooser = new QWidget(m_body);
    m_chooser->setObjectName(QStringLiteral("session-effort-picker"));
    m_chooser->setAccessibleName(QStringLiteral("Effort"));
    m_chooserRow = new QHBoxLayout(m_chooser);
    m_chooserRow->setContentsMargins(2, 2, 2, 2);
    // Embedded capsules stand 4 px apart; the segments of the sheet form touch.
    m_chooserRow->setSpacing(m_embedded ? 4 : 0);
    column->addWidget(m_chooser);

    m_status = new QLabel(m_body);
    m_status->setObjectName(QStringLiteral("session-effort-status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setFont(TitleSheetType::secondary());
    column->addWidget(m_status);

    m_recovery = new QWidget(m_body);
    auto* recoveryRow = new QHBoxLayout(m_recovery);
    recoveryRow->setContentsMargins(0, 0, 0, 0);
    recoveryRow->setSpacing(12);
    m_tryAgain = effortRowLink(QStringLiteral("Try again"), QStringLiteral("session-effort-try-again"), m_recovery);
    m_openTerminal = effortRowLink(QStringLiteral("Open terminal"), QStringLiteral("session-effort-open-terminal"), m_recovery);
    recoveryRow->addWidget(m_tryAgain);
    recoveryRow->addWidget(m_openTerminal);
    recoveryRow->addStretch(1);
    column->addWidget(m_recovery);
    outer->addWidget(m_body);

    connect(m_tryAgain, &QPushButton::clicked, this, [this] {
        if (!m_storeAlive) return;
        // Repeats the level the store recorded as failed, not the one shown as selected; without a
        // recorded level the click does nothing.
        if (const std::optional<QString> level = m_store.failedEffortLevel()) m_store.startApplyEffort(*level);
    });
    connect(m_openTerminal, &QPushButton::clicked, this, &SessionModelEffortRow::openTerminalRequested);
    Appearance::follow(this, [this] { refresh(); });
    refresh();
}

void SessionModelEffortRow::refresh()
{
    if (!m_storeAlive) return;
    const std::optional<SessionModelCatalog>& catalog = m_store.catalog();
    // A catalogue that has not arrived and one without offered levels both give an empty list, so
    // both hide the body.
    const QStringList levels = catalog ? SessionEffort::offered(catalog->effortOptions) : QStringList();
    const bool hasLevels = !levels.isEmpty();
    const QString reason = catalog ? catalog->effortReason.value_or(QString()) : QString();
    m_reason->setText(reason);
    // The reason is an alternative to the buttons: it is shown only when there are no levels and
    // the text is not empty.
    m_reason->setVisible(!hasLevels && !reason.isEmpty());
    QPalette muted = m_reason->palette();
    muted.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
    m_reason->setPalette(muted);
    m_body->setVisible(hasLevels);
    // Buttons are kept as long as the list of levels is the same, so an ordinary refresh only
    // restyles them.
    if (levels != m_shownLevels) {
        // Deletion is deferred because refresh() may be running inside the clicked handler of one
        // of these buttons, whose lambda still reads its captured level afterwards.
        for (QPushButton* b : m_levelButtons) b->deleteLater();
        m_levelButtons.clear();
        for (const QString& level : levels) {
            auto* button = new QPushButton(SessionEffort::label(level), m_chooser);
            button->setObjectName(QStringLiteral("session-effort-") + level);
            button->setAccessibleName(SessionEffort::label(level));
            button->setCheckable(true);
            button->setMinimumHeight(m_embedded ? 32 : 26);
            button->setFont(TitleSheetType::small());
            // Qt toggles a checkable button before it emits clicked, so the handler first calls
            // refresh() to undo that. If the catalogue says "low" and "high" is pressed, "low"
            // stays checked until the catalogue itself reports "high".
            connect(button, &QPushButton::clicked, this, [this, level] {
                // The selection follows the catalogue, not the press.
                refresh();
                if (m_storeAlive) m_store.startApplyEffort(level);
            });
            // Equal stretch factors share the spare width evenly among the levels.
            m_chooserRow->addWidget(button, 1);
            m_levelButtons.append(button);
        }
        m_shownLevels = levels;
    }
    // Levels exist only with a catalogue, so past this point catalog can be dereferenced.
    // Returning early leaves old button and status contents in place, but they are inside the
    // hidden body.
    if (!hasLevels) return;
    const std::optional<QString> selected = catalog->selectedEffort();
    const bool applying = m_store.effortState().is(SessionModelStore::EffortState::Case::applying);
    const QColor text = RedesignPalette::text.resolve(this);
    const QColor text2 = RedesignPalette::text2.resolve(this);
    const QColor fill = RedesignPalette::surface3.resolve(this);
    // Disabling the container disables all its buttons, so no second level can be pressed while
    // one is being applied.
    m_chooser->setEnabled(!applying);
    for (qsizetype i = 0; i < m_levelButtons.size(); ++i) {
        QPushButton* button = m_levelButtons.at(i);
        // Index i fits both lists, because the buttons were created from an equal list in the same
        // order. With no selected effort, every button ends up unchecked.
        const bool on = selected && *selected == levels.at(i);
        button->setChecked(on);
        QFont f = button->font();
        f.setWeight(on ? QFont::DemiBold : QFont::Normal);
        button->setFont(f);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: %1px; background: %2; color: %3; }")
                                  .arg(m_embedded ? 14 : 6)
                                  .arg(on ? fill.name() : QStringLiteral("transparent"), (on ? text : text2).name()));
    }
    // The object name in the selector limits this background to the container and keeps it off the
    // buttons inside.
    m_chooser->setStyleSheet(QStringLiteral("#session-effort-picker { background: %1; border-radius: %2px; }")
                                 .arg(RedesignPalette::surface2.resolve(this).name())
                                 .arg(m_embedded ? 16 : 8));

    const std::optional<QString> status = m_store.effortStatusText();
    const bool failed = m_store.effortState().is(SessionModelStore::EffortState::Case::failed);
    // An absent status empties and hides the label, so an earlier failure text does not linger
    // after a new change starts.
    m_status->setText(status.value_or(QString()));
    m_status->setVisible(status.has_value());
    QPalette p = m_status->palette();
    p.setColor(QPalette::WindowText, (failed ? RedesignPalette::danger : RedesignPalette::muted).resolve(this));
    m_status->setPalette(p);
    m_recovery->setVisible(failed);
    // The terminal link also depends on the flag given at construction; without it, a failure
    // offers only "Try again".
    m_openTerminal->setVisible(failed && m_hasOpenTerminal);
}

} // namespace tolvane
