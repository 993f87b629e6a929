/*
 * Shows the muted sessions, a test button and the recent decisions, all read from one settings
 * store. Clicks go straight to the store, and its signals lead back to one sync method per part,
 * so the widgets hold no state of their own beyond copies of the two lists last drawn. Those
 * copies let syncMuted() and syncRecent() skip a rebuild when nothing differs. Progress of an
 * unmute changes no list, so syncBusy() only touches the buttons of the rows already there.
 */
#include "TolvaneKit/views/notify/NotificationListsSections.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/notify/NotifyCatalog.h"
#include "TolvaneKit/models/sessionactions/SessionResumeOnRestart.h"
#include "TolvaneKit/stores/notify/NotificationSettingsStore.h"
#include "TolvaneKit/views/notify/NotifyToggleRow.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

const QString kNotifyDot = QStringLiteral(" · ");

// Tries ISO text with milliseconds first, then plain ISO. Text that fits neither gives an invalid
// QDateTime, which the caller has to test for.
QDateTime notifyParseInstant(const QString& text)
{
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
    return at;
}

QLabel* notifyBodyLabel(const QString& text, QWidget* parent)
{
    QLabel* label = wrappedLabel(text, DesignFont::body(), nullptr, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Empties a layout whose entries are whole widgets. Taking item 0 until none is left avoids index
// shifts, and deleting the item frees only the layout's entry, not the widget.
void notifyClear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deferred, so a row whose button is still emitting clicked is not destroyed under that
        // signal.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

} // namespace

NotificationListsSections::NotificationListsSections(NotificationSettingsStore* store, QWidget* parent)
    : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("ntf-lists"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* muted = new QWidget;
    m_mutedRows = new QVBoxLayout(muted);
    m_mutedRows->setContentsMargins(0, 0, 0, 0);
    m_mutedRows->setSpacing(6);
    layout->addWidget(NotifyForm::section(QStringLiteral("Muted sessions"), muted,
                                          QStringLiteral("A muted session sends nothing at all, questions included, until the mute ends."), this));

    auto* tryIt = new QWidget;
    auto* tryLayout = new QVBoxLayout(tryIt);
    tryLayout->setContentsMargins(0, 0, 0, 0);
    tryLayout->setSpacing(4);
    m_test = new QPushButton(QStringLiteral("Send a test message"), tryIt);
    m_test->setObjectName(QStringLiteral("ntf-test"));
    m_test->setAccessibleName(QStringLiteral("Send a test message"));
    tryLayout->addWidget(m_test, 0, Qt::AlignLeft);
    m_testLine = new DesignLabel(QString(), DesignFont::system(11), ConsolePalette::live, tryIt);
    m_testLine->setObjectName(QStringLiteral("ntf-test-line"));
    m_testLine->setTextFormat(Qt::PlainText);
    m_testLine->setWordWrap(true);
    m_testLine->hide();
    tryLayout->addWidget(m_testLine);
    layout->addWidget(NotifyForm::section(QStringLiteral("Try it"), tryIt, QString(), this));

    auto* recent = new QWidget;
    m_recentRows = new QVBoxLayout(recent);
    m_recentRows->setContentsMargins(0, 0, 0, 0);
    m_recentRows->setSpacing(8);
    layout->addWidget(NotifyForm::section(QStringLiteral("Recent"), recent,
                                          QStringLiteral("What was sent and what was held, newest first."), this));

    connect(m_test, &QPushButton::clicked, m_store, &NotificationSettingsStore::sendTest);
    connect(m_store, &NotificationSettingsStore::settingsChanged, this, &NotificationListsSections::syncMuted);
    connect(m_store, &NotificationSettingsStore::statusChanged, this, &NotificationListsSections::syncRecent);
    connect(m_store, &NotificationSettingsStore::testChanged, this, &NotificationListsSections::syncTest);
    // Needs no first call below: syncMuted() sets the enabled state of each button as it builds
    // it.
    connect(m_store, &NotificationSettingsStore::unmutingChanged, this, &NotificationListsSections::syncBusy);
    // The first pass builds both lists even when they are empty, because m_shownMutes and
    // m_shownRecent have no value yet. That puts the "nothing" captions in place and both build
    // counts at 1.
    syncMuted();
    syncRecent();
    syncTest();
}

QString NotificationListsSections::until(const std::optional<QString>& isoText)
{
    // A missing, empty or unreadable end is shown as an open mute rather than as an error.
    if (!isoText || isoText->isEmpty()) return QStringLiteral("until you unmute it");
    const QDateTime at = notifyParseInstant(*isoText);
    if (!at.isValid()) return QStringLiteral("until you unmute it");
    // The instant is turned into local time first; one at 14:30 local ends in "2:30 PM" in an
    // English locale. Month names follow the default QLocale.
    return QStringLiteral("until ") + QLocale().toString(at.toLocalTime(), QStringLiteral("MMM d, h:mm AP"));
}

QString NotificationListsSections::muteDetail(const NotifyMute& mute, const QMap<QString, QString>& machines)
{
    // A machine that is not in the map is shown by its raw id. All three parts are joined even if
    // one is empty, unlike in decisionDetail().
    return QStringList{machines.value(mute.machine, mute.machine), CLIKind(mute.cli).displayName(), until(mute.until)}.join(kNotifyDot);
}

QString NotificationListsSections::decisionDetail(const NotifyDecision& d, const QMap<QString, QString>& machines)
{
    QStringList parts;
    // Dropping empty text here keeps the separator from being doubled or left at an end: parts
    // "A", "" and "C" give "A · C".
    const auto add = [&parts](const QString& text) {
        if (!text.isEmpty()) parts.append(text);
    };
    // Each optional is tested from the outside in, session before its fields. An unknown machine
    // falls back to its raw id, as an unknown kind does below.
    if (d.session && d.session->machine) add(machines.value(*d.session->machine, *d.session->machine));
    if (d.session && d.session->cli) add(CLIKind(*d.session->cli).displayName());
    if (d.kind) add(NotifyCatalog::kinds().value(*d.kind, *d.kind));
    return parts.join(kNotifyDot);
}

void NotificationListsSections::syncMuted()
{
    const auto& settings = m_store->settings();
    // No settings and settings without mutes both count as an empty list.
    QList<NotifyMute> mutes = settings && settings->mutes ? *settings->mutes : QList<NotifyMute>();
    // Returning here keeps the existing row widgets, and with them focus, when a new answer
    // carries the same mutes.
    if (m_shownMutes && *m_shownMutes == mutes) return;
    ++m_mutedBuilds;
    notifyClear(m_mutedRows);
    if (mutes.isEmpty()) {
        QLabel* none = NotifyForm::caption(QStringLiteral("Nothing is muted."), nullptr);
        none->setObjectName(QStringLiteral("ntf-muted-none"));
        m_mutedRows->addWidget(none);
    }
    const QMap<QString, QString> machines = NotifyCatalog::machines();
    for (const NotifyMute& mute : mutes) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("ntf-muted-row"));
        // syncBusy() reads this id back to find out which session a row stands for.
        row->setProperty("sessionID", mute.id);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        // The id stands in for a missing or empty title, so the row and its Unmute button keep a
        // name.
        QLabel* title = notifyBodyLabel(mute.title && !mute.title->isEmpty() ? *mute.title : mute.id, row);
        title->setObjectName(QStringLiteral("ntf-muted-title"));
        column->addWidget(title);
        QLabel* detail = NotifyForm::caption(muteDetail(mute, machines), row);
        detail->setObjectName(QStringLiteral("ntf-muted-detail"));
        column->addWidget(detail);
        h->addLayout(column, 1);
        h->addSpacing(8);
        auto* unmute = new QPushButton(QStringLiteral("Unmute"), row);
        unmute->setObjectName(QStringLiteral("ntf-unmute"));
        // With several rows a bare "Unmute" would sound the same for each one, so the title is
        // part of the accessible name.
        unmute->setAccessibleName(QStringLiteral("Unmute ") + title->text());
        unmute->setEnabled(!m_store->isUnmuting(mute.id));
        // The mute is captured by copy; the loop's reference points into a list that is moved away
        // below.
        connect(unmute, &QPushButton::clicked, this, [this, mute] { m_store->unmute(mute); });
        h->addWidget(unmute, 0, Qt::AlignVCenter);
        m_mutedRows->addWidget(row);
    }
    // Moved only after the loop, which still reads the list. It is what the next call compares
    // with.
    m_shownMutes = std::move(mutes);
}

void NotificationListsSections::syncBusy()
{
    for (int i = 0; i < m_mutedRows->count(); ++i) {
        QWidget* row = m_mutedRows->itemAt(i)->widget();
        if (!row) continue;
        // The "Nothing is muted." caption is also a widget in this layout but has no such button,
        // so it is passed over. Walking the layout rather than the child widgets also leaves out
        // old rows that await deletion.
        if (auto* button = row->findChild<QPushButton*>(QStringLiteral("ntf-unmute")))
            button->setEnabled(!m_store->isUnmuting(row->property("sessionID").toString()));
    }
}

void NotificationListsSections::syncRecent()
{
    const auto& status = m_store->status();
    QList<NotifyDecision> recent = status && status->recent ? *status->recent : QList<NotifyDecision>();
    // Same test as in syncMuted(): equal decisions in equal order leave the rows alone.
    if (m_shownRecent && *m_shownRecent == recent) return;
    ++m_recentBuilds;
    notifyClear(m_recentRows);
    if (recent.isEmpty()) {
        QLabel* none = NotifyForm::caption(QStringLiteral("Nothing yet today."), nullptr);
        none->setObjectName(QStringLiteral("ntf-recent-none"));
        m_recentRows->addWidget(none);
    }
    const QMap<QString, QString> machines = NotifyCatalog::machines();
    for (const NotifyDecision& d : recent) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("ntf-recent-row"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        // A time that cannot be formatted leaves this column blank instead of dropping the
        // decision.
        QLabel* time = NotifyForm::caption(SessionResumeOnRestart::clock(d.at).value_or(QString()), row);
        time->setWordWrap(false);
        time->setObjectName(QStringLiteral("ntf-recent-time"));
        h->addWidget(time, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        QString first;
        // The title is preferred, then the session id; with neither, the label stays empty and the
        // detail and outcome still show.
        if (d.title && !d.title->isEmpty()) first = *d.title;
        else if (d.session && d.session->id) first = *d.session->id;
        QLabel* title = notifyBodyLabel(first, row);
        title->setObjectName(QStringLiteral("ntf-recent-title"));
        column->addWidget(title);
        QLabel* detail = NotifyForm::caption(decisionDetail(d, machines), row);
        detail->setObjectName(QStringLiteral("ntf-recent-detail"));
        column->addWidget(detail);
        // A decision without a send flag counts as not sent and gets the secondary colour.
        const bool sent = d.send.value_or(false);
        auto* outcome = new DesignLabel(d.outcome(), DesignFont::system(11), sent ? ConsolePalette::live : SystemColors::secondary, row);
        outcome->setTextFormat(Qt::PlainText);
        outcome->setWordWrap(true);
        outcome->setObjectName(QStringLiteral("ntf-recent-outcome"));
        column->addWidget(outcome);
        h->addLayout(column, 1);
        m_recentRows->addWidget(row);
    }
    m_shownRecent = std::move(recent);
}

void NotificationListsSections::syncTest()
{
    // The button is off while a test runs, so a second one cannot be started from here meanwhile.
    m_test->setEnabled(!m_store->testing());
    NotifyForm::setResultLine(m_testLine, m_store->testLine(), m_store->testOK());
}

} // namespace tolvane
