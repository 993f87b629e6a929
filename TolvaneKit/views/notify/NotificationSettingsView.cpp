/*
 * Assembles the notification settings page and ties its switches and time pickers to a settings
 * store. User input goes to the store through flip() and setQuietTime(); the store's signals then
 * drive the sync methods, which write its values back into the widgets. m_rows maps each toggle id
 * to its row and is filled while the groups are built, so building has to come before the first
 * sync. The mute section works on a second store, and the page's own load waits until it is first
 * shown.
 */
#include "TolvaneKit/views/notify/NotificationSettingsView.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/models/notify/NotifyCatalog.h"
#include "TolvaneKit/stores/notify/DozozazivizMuteStore.h"
#include "TolvaneKit/stores/notify/NotificationSettingsStore.h"
#include "TolvaneKit/views/notify/DozozazivizMuteSection.h"
#include "TolvaneKit/views/notify/NotificationListsSections.h"
#include "TolvaneKit/views/notify/NotifyToggleRow.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// Both stores get an API object over the same client and are children of this view, so they are
// destroyed with it. Fixture data reaches the mute store through its constructor and the settings
// store through setFixture().
NotificationSettingsView::NotificationSettingsView(Parts parts, std::optional<Fixture> fixture, QWidget* parent)
    : QScrollArea(parent),
      m_store(new NotificationSettingsStore(NotificationSettingsAPI(parts.client), this)),
      m_muteStore(new DozozazivizMuteStore(NotificationSettingsAPI(parts.client), fixture ? fixture->mute : std::nullopt, this))
{
    setObjectName(QStringLiteral("notification-settings"));
    setAccessibleName(QStringLiteral("Notifications"));
    setWindowTitle(QStringLiteral("Notifications"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    if (fixture) {
        m_fixtureAlerts = true;
        // No signal is connected yet at this point; fixture data reaches the widgets through the
        // sync calls at the end of the constructor.
        m_store->setFixture(fixture->settings, fixture->status);
    }

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ntf-content"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto* title = new DesignLabel(QStringLiteral("Notifications"), DesignFont::title3(), ConsolePalette::text, content);
    title->setObjectName(QStringLiteral("ntf-title"));
    title->setHeading(true);
    header->addWidget(title, 1);
    auto* refresh = new QPushButton(QStringLiteral("Refresh"), content);
    refresh->setObjectName(QStringLiteral("ntf-refresh"));
    refresh->setAccessibleName(QStringLiteral("Refresh notifications"));
    connect(refresh, &QPushButton::clicked, this, &NotificationSettingsView::refresh);
    header->addWidget(refresh);
    layout->addLayout(header);
    auto* reload = new QAction(this);
    reload->setShortcut(QKeySequence::Refresh);
    // The refresh key works while focus is on the page or on any widget inside it. For that the
    // action must also be added to this widget, as done below.
    reload->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QAction::triggered, this, &NotificationSettingsView::refresh);
    addAction(reload);

    QLabel* subtitle = wrappedLabel(QStringLiteral("What Tolvane sends you, where, and how often."), DesignFont::callout(),
                                    &SystemColors::secondary, content);
    subtitle->setObjectName(QStringLiteral("ntf-subtitle"));
    layout->addWidget(subtitle);
    m_status = new DesignLabel(QString(), DesignFont::system(11), SystemColors::secondary, content);
    m_status->setObjectName(QStringLiteral("ntf-status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    // Stays hidden until syncMessage() has something to show.
    m_status->hide();
    layout->addWidget(m_status);

    m_muteSection = new DozozazivizMuteSection(m_muteStore, parts.clock, content);
    layout->addWidget(m_muteSection);

    // The alert check entry's place; the alert checks fill it.
    m_alertSlot = new QWidget(content);
    m_alertSlot->setObjectName(QStringLiteral("ntf-alert-check-slot"));
    auto* slotLayout = new QVBoxLayout(m_alertSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_alertSlot);

    m_loading = new QWidget(content);
    m_loading->setObjectName(QStringLiteral("ntf-loading"));
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->setContentsMargins(0, 12, 0, 12);
    loadingLayout->addWidget(NotifyForm::caption(QStringLiteral("Loading…"), m_loading));
    layout->addWidget(m_loading);

    // Creates m_settings, m_from, m_to and the entries of m_rows, which the sync methods below use
    // without creating them.
    m_settings = buildSettings(content, parts);
    layout->addWidget(m_settings);
    layout->addStretch(1);
    setWidget(content);

    // A new settings document can alter switches, quiet times and whether the form is shown at
    // all, so all three are synced. The narrower signals below each need one method.
    connect(m_store, &NotificationSettingsStore::settingsChanged, this, [this] {
        syncValues();
        syncQuietTimes();
        syncMessage();
    });
    connect(m_store, &NotificationSettingsStore::pendingChanged, this, &NotificationSettingsView::syncValues);
    connect(m_store, &NotificationSettingsStore::statusChanged, this, &NotificationSettingsView::syncNotes);
    connect(m_store, &NotificationSettingsStore::messageChanged, this, &NotificationSettingsView::syncMessage);
    // Paints what the stores hold now, since the signals only report later changes. Without
    // settings this leaves the form hidden.
    syncValues();
    syncNotes();
    syncQuietTimes();
    syncMessage();
}

// Builds one titled group with a row per toggle and puts extra, if given, below the last row. The
// section is returned without a parent; the layout it is added to adopts it.
QWidget* NotificationSettingsView::toggleGroup(const QString& title, const QList<NotifyToggle>& toggles, QWidget* extra)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (const NotifyToggle& toggle : toggles) {
        auto* row = new NotifyToggleRow(toggle, body);
        connect(row, &NotifyToggleRow::flipped, this, [this, row](const QString& id, bool on) {
            // The switch has already moved when flipped arrives. If the store refuses the change,
            // the row is set back to the store's value so that it does not show a state nobody
            // saved.
            if (!m_store->flip(id, on)) row->display(m_store->value(id));
        });
        // Ids have to be unique across all groups: a second row with the same id would replace the
        // first in the map, and the first would no longer be synced.
        m_rows.insert(toggle.id, row);
        layout->addWidget(row);
    }
    if (extra) layout->addWidget(extra);
    return NotifyForm::section(title, body, QString(), nullptr);
}

QTimeEdit* NotificationSettingsView::quietEdit(bool start, QWidget* parent)
{
    auto* edit = new QTimeEdit(parent);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setAccessibleName(start ? QStringLiteral("From") : QStringLiteral("To"));
    edit->setObjectName(start ? QStringLiteral("ntf-quiet-from") : QStringLiteral("ntf-quiet-to"));
    // timeChanged also fires when code sets the time, not only when the user does.
    // syncQuietTimes() therefore blocks signals while it writes.
    connect(edit, &QTimeEdit::timeChanged, this,
            [this, start](const QTime& time) { m_store->setQuietTime(start, NotifyQuietTime::format(time)); });
    return edit;
}

QWidget* NotificationSettingsView::buildSettings(QWidget* parent, const Parts& parts)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("ntf-settings"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The row factories are optional. Their widgets are made without a parent and are adopted by
    // the group's layout; a null result adds nothing.
    QWidget* where = parts.whereRow ? parts.whereRow(nullptr) : nullptr;
    layout->addWidget(toggleGroup(QStringLiteral("Where"), NotifyCatalog::whereToggles(), where));
    layout->addWidget(toggleGroup(QStringLiteral("What"), NotifyCatalog::whatToggles(), nullptr));
    layout->addWidget(toggleGroup(QStringLiteral("Who"), NotifyCatalog::whoToggles(), nullptr));
    QWidget* devices = parts.deviceRows ? parts.deviceRows(nullptr) : nullptr;
    layout->addWidget(toggleGroup(QStringLiteral("New sessions"), NotifyCatalog::arrivalToggles(), devices));

    auto* pickers = new QWidget;
    auto* form = new QFormLayout(pickers);
    form->setContentsMargins(0, 0, 0, 0);
    m_from = quietEdit(true, pickers);
    m_to = quietEdit(false, pickers);
    form->addRow(QStringLiteral("From"), m_from);
    form->addRow(QStringLiteral("To"), m_to);
    QWidget* when = toggleGroup(QStringLiteral("When"), {NotifyCatalog::quietToggle()}, pickers);
    // toggleGroup() puts its extra widget last, but this row belongs below the pickers. So it is
    // made by hand, with the same flip handling and the same entry in m_rows as the others.
    auto* needs = new NotifyToggleRow(NotifyCatalog::quietNeedsToggle(), when);
    connect(needs, &NotifyToggleRow::flipped, this, [this, needs](const QString& id, bool on) {
        if (!m_store->flip(id, on)) needs->display(m_store->value(id));
    });
    m_rows.insert(NotifyCatalog::quietNeedsToggle().id, needs);
    // Relies on the section holding its body as the second item, index 1, and on that body having
    // a layout. A change to the item order in NotifyForm::section() has to be matched here.
    when->layout()->itemAt(1)->widget()->layout()->addWidget(needs);
    layout->addWidget(when);

    m_lists = new NotificationListsSections(m_store, box);
    layout->addWidget(m_lists);
    return box;
}

void NotificationSettingsView::syncValues()
{
    // Each row is set to the store's value, whether or not it changed. This also covers the
    // quiet-needs row, which was entered in m_rows by hand.
    for (auto it = m_rows.constBegin(); it != m_rows.constEnd(); ++it) it.value()->display(m_store->value(it.key()));
    // The agents switch only applies while arrivals are on, so it is greyed out otherwise; its own
    // value is kept. The lookup gives null if the catalog has no such row.
    if (NotifyToggleRow* agents = m_rows.value(QStringLiteral("ntf-arrivals-agents")))
        agents->control()->setEnabled(m_store->value(QStringLiteral("ntf-arrivals")));
}

void NotificationSettingsView::syncNotes()
{
    // Only the rows of the "Where" group carry a readiness note. A toggle without a row is
    // skipped.
    for (const NotifyToggle& toggle : NotifyCatalog::whereToggles())
        if (NotifyToggleRow* row = m_rows.value(toggle.id)) row->setNote(m_store->readiness(toggle.id));
}

void NotificationSettingsView::syncQuietTimes()
{
    const auto show = [](QTimeEdit* edit, const std::optional<QString>& stored, const QString& fallback) {
        // The stored time wins; a missing or unreadable one gives way to the fallback constant,
        // and the current time is used only if that cannot be parsed either. A stored 22:30 is
        // shown as 22:30.
        const QTime time = NotifyQuietTime::parse(stored).value_or(NotifyQuietTime::parse(fallback).value_or(QTime::currentTime()));
        // An equal time is not set again, which leaves an editor the user is working in
        // undisturbed.
        if (edit->time() == time) return;
        // Without the block, setTime() would emit timeChanged, and the handler from quietEdit()
        // would send the store's own value back as if the user had entered it.
        const QSignalBlocker quiet(edit);
        edit->setTime(time);
    };
    show(m_from, m_store->quietTime(true), NotificationSettingsStore::quietStartFallback);
    show(m_to, m_store->quietTime(false), NotificationSettingsStore::quietEndFallback);
}

// Chooses between three states: with settings the form shows, without them the loading caption
// shows, and after a failure without settings only the message is left. If settings are still held
// when a reload fails, the form stays visible with the message above it.
void NotificationSettingsView::syncMessage()
{
    const bool loaded = m_store->settings().has_value();
    m_settings->setVisible(loaded);
    m_loading->setVisible(!loaded && !m_store->failed());
    // The cast holds because the constructor creates m_status as a DesignLabel; setColor() is
    // called through that type.
    auto* status = static_cast<DesignLabel*>(m_status);
    if (const auto& message = m_store->message()) {
        status->setText(*message);
        status->setColor(m_store->failed() ? ConsolePalette::danger : SystemColors::secondary);
        status->setProperty("failed", m_store->failed());
        status->show();
    } else {
        status->hide();
    }
}

void NotificationSettingsView::refresh()
{
    // Loads whether or not settings are present, unlike showEvent().
    m_store->load();
}

void NotificationSettingsView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Only the first show can start a load. If that load fails, hiding and showing the page does
    // not repeat it; Refresh does.
    if (m_shownOnce) return;
    m_shownOnce = true;
    // Settings that are already there, such as those of a fixture, make the request unnecessary.
    if (!m_store->settings()) m_store->load();
}

} // namespace tolvane
