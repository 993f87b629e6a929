/*
 * Builds the mute controls and keeps them in step with a mute store. A duration picked in the
 * popover, Unmute and "Mute until then" each end in m_store->change(); the labels and buttons then
 * wait for the store's answer. That answer comes as changed, which repaints everything in sync(),
 * or as saved, which folds the custom rows. Times are UTC towards the store and local in the
 * picker, so until() and pick() convert where the two meet.
 */
#include "TolvaneKit/views/notify/DozozazivizMuteSection.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/components/filterable/FilterablePopoverMenuList.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/notify/DozozazivizMute.h"
#include "TolvaneKit/stores/notify/DozozazivizMuteStore.h"
#include "TolvaneKit/views/notify/NotifyToggleRow.h"

#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// The store is dereferenced here and must not be null; the clock may be. Neither is deleted by
// this class.
DozozazivizMuteSection::DozozazivizMuteSection(DozozazivizMuteStore* store, Clock* clock, QWidget* parent)
    : QWidget(parent), m_store(store), m_clock(clock)
{
    setObjectName(QStringLiteral("ntf-qb"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_state = new DesignLabel(QString(), DesignFont::system(13, QFont::DemiBold), ConsolePalette::text, body);
    m_state->setObjectName(QStringLiteral("ntf-qb-state"));
    m_state->setTextFormat(Qt::PlainText);
    column->addWidget(m_state);
    column->addWidget(NotifyForm::caption(DozozazivizMuteCatalog::help(), body));
    top->addLayout(column, 1);
    top->addSpacing(8);
    m_mute = new QPushButton(QStringLiteral("Mute"), body);
    m_mute->setObjectName(QStringLiteral("ntf-qb-mute"));
    m_mute->setAccessibleName(QStringLiteral("Mute Dozozaziviz"));
    top->addWidget(m_mute, 0, Qt::AlignVCenter);
    m_unmute = new QPushButton(QStringLiteral("Unmute"), body);
    m_unmute->setObjectName(QStringLiteral("ntf-qb-unmute"));
    m_unmute->setAccessibleName(QStringLiteral("Unmute Dozozaziviz"));
    m_unmute->setDefault(true);
    top->addWidget(m_unmute, 0, Qt::AlignVCenter);
    layout->addLayout(top);

    m_custom = new QWidget(body);
    m_custom->setObjectName(QStringLiteral("ntf-qb-custom"));
    auto* custom = new QVBoxLayout(m_custom);
    custom->setContentsMargins(0, 0, 0, 0);
    auto* untilRow = new QHBoxLayout;
    auto* untilLabel = new QLabel(QStringLiteral("Until"), m_custom);
    untilRow->addWidget(untilLabel);
    m_until = new QDateTimeEdit(m_custom);
    m_until->setObjectName(QStringLiteral("ntf-qb-until"));
    m_until->setAccessibleName(QStringLiteral("Until"));
    m_until->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    m_until->setCalendarPopup(true);
    m_until->setTimeSpec(Qt::LocalTime);
    // Starts two hours ahead: at 14:00 the picker holds 16:00. It is only a first value, since
    // pick() passes it through customEnd() before the rows are shown.
    m_until->setDateTime(now().addSecs(7200).toLocalTime());
    untilLabel->setBuddy(m_until);
    untilRow->addWidget(m_until, 1);
    custom->addLayout(untilRow);
    auto* buttons = new QHBoxLayout;
    m_customSave = new QPushButton(QStringLiteral("Mute until then"), m_custom);
    m_customSave->setObjectName(QStringLiteral("ntf-qb-until-save"));
    m_customSave->setAccessibleName(QStringLiteral("Mute until then"));
    m_customSave->setDefault(true);
    m_customCancel = new QPushButton(QStringLiteral("Cancel"), m_custom);
    m_customCancel->setObjectName(QStringLiteral("ntf-qb-until-cancel"));
    m_customCancel->setAccessibleName(QStringLiteral("Cancel"));
    buttons->addWidget(m_customSave);
    buttons->addWidget(m_customCancel);
    buttons->addStretch(1);
    custom->addLayout(buttons);
    m_custom->hide();
    layout->addWidget(m_custom);

    m_line = new DesignLabel(QString(), DesignFont::system(11), ConsolePalette::live, body);
    m_line->setObjectName(QStringLiteral("ntf-qb-line"));
    m_line->setTextFormat(Qt::PlainText);
    m_line->setWordWrap(true);
    m_line->hide();
    layout->addWidget(m_line);
    outer->addWidget(NotifyForm::section(QStringLiteral("Dozozaziviz"), body, QString(), this));

    connect(m_mute, &QPushButton::clicked, this, &DozozazivizMuteSection::presentDurations);
    // Lifting a mute goes through the same change() as setting one, with "off" in place of a
    // duration.
    connect(m_unmute, &QPushButton::clicked, this, [this] { m_store->change(QStringLiteral("off")); });
    connect(m_customSave, &QPushButton::clicked, this, [this] { m_store->change(QStringLiteral("custom"), until()); });
    connect(m_customCancel, &QPushButton::clicked, this, [this] { setCustomOpen(false); });
    connect(m_store, &DozozazivizMuteStore::changed, this, &DozozazivizMuteSection::sync);
    connect(m_store, &DozozazivizMuteStore::saved, this, [this] { setCustomOpen(false); });
    // The signals report later changes only, so the state the store already has is painted once
    // here.
    sync();
}

QDateTime DozozazivizMuteSection::now() const
{
    return m_clock ? m_clock->now() : QDateTime::currentDateTimeUtc();
}

FilterablePopover* DozozazivizMuteSection::durations() const
{
    // Null before the first opening and again once the popover is destroyed, because m_popover is
    // a QPointer.
    return m_popover.data();
}

QDateTime DozozazivizMuteSection::until() const
{
    // In a zone two hours ahead of UTC, 16:00 in the picker is returned as 14:00 UTC.
    return m_until->dateTime().toUTC();
}

void DozozazivizMuteSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs on every show; loadIfNeeded() decides whether there is anything to request.
    m_store->loadIfNeeded();
}

void DozozazivizMuteSection::presentDurations()
{
    // A click while the popover exists or a change is running does nothing. Without the first test
    // m_popover would be overwritten while the earlier list is still open.
    if (m_popover || m_store->busy()) return;
    FilterablePopoverMenuList::Options o;
    for (const DozozazivizMuteCatalog::Choice& choice : DozozazivizMuteCatalog::choices()) {
        FilterableMenuAction action;
        action.id = choice.duration;
        action.title = choice.label;
        action.group = QStringLiteral("default");
        // Copied into the closure, because choice is a loop reference and the action runs after
        // this method has returned.
        const QString duration = choice.duration;
        action.action = [this, duration] { pick(duration); };
        o.actions.append(std::move(action));
    }
    o.prompt = QStringLiteral("Filter mute durations");
    o.searchAccessibilityIdentifier = QStringLiteral("ntf-qb-mute-search");
    o.idealWidth = 250;
    o.maxHeight = 280;
    o.dismissOnPick = true;
    m_popover = new FilterablePopover(m_mute);
    m_popover->setObjectName(QStringLiteral("ntf-qb-mute-popover"));
    // The closure holds its own guarded pointer, so a dismissal after the popover is gone does
    // nothing instead of calling close() on freed memory.
    QPointer<FilterablePopover> popover = m_popover;
    o.onDismiss = [popover] {
        if (popover) popover->close();
    };
    // o is moved from here, so each option has to be set above this line.
    m_popover->setContent(new FilterablePopoverMenuList(std::move(o)));
    m_popover->present();
}

void DozozazivizMuteSection::pick(const QString& duration)
{
    if (duration == QLatin1String("custom")) {
        // customEnd() gets the picker's present end and the current time, both in UTC, and its
        // answer goes back as local time. The value is set before setCustomOpen() raises the
        // minimum to now; QDateTimeEdit lifts a value that lies below a new minimum.
        m_until->setDateTime(DozozazivizMuteCatalog::customEnd(until(), now()).toLocalTime());
        setCustomOpen(true);
        return;
    }
    m_store->change(duration);
}

void DozozazivizMuteSection::setCustomOpen(bool open)
{
    m_customOpen = open;
    // The minimum is taken afresh at each opening. Closing leaves both it and the chosen end as
    // they are, so pick() can start from that end next time.
    if (open) m_until->setMinimumDateTime(now().toLocalTime());
    m_custom->setVisible(open);
}

// Mute stays visible during a mute, so another duration can be picked over it; only Unmute comes
// and goes. While the store is busy all four buttons are off.
void DozozazivizMuteSection::sync()
{
    m_state->setText(m_store->stateText());
    const bool busy = m_store->busy();
    m_mute->setEnabled(!busy);
    // mute() can be empty, so it is tested before muted is read; Unmute is hidden in that case
    // too.
    m_unmute->setVisible(m_store->mute() && m_store->mute()->muted);
    m_unmute->setEnabled(!busy);
    m_customSave->setEnabled(!busy);
    m_customCancel->setEnabled(!busy);
    NotifyForm::setResultLine(m_line, m_store->line(), m_store->lineOK());
}

} // namespace tolvane
