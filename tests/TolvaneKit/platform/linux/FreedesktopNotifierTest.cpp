// The freedesktop notifier against a notification service of the test's own
// on a private session bus (the suite runs it under dbus-run-session): the
// Notify arguments (actions, replaced id, plain or escaped text) and the
// action the owner chose coming back with the notification's user info.
#include "TolvaneKit/platform/linux/FreedesktopNotifier.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>

#include <mutex>

using namespace tolvane;

namespace {

/// A notification service that records its calls; it lives on a thread of
/// its own so the notifier's blocking capability check can be answered.
class RecordingNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One recorded Notify call. Notify fills it by position, so the field order here must match
    // the order in its append. The arguments left unnamed there are not kept and cannot be
    // checked.
    struct Call {
        uint replaces = 0;
        QString summary, body;
        QStringList actions;
        QVariantMap hints;
    };

    // Read from both the service thread and the test thread without the lock, which works because
    // nothing changes it after construction. The "body-markup" entry is what makes the test expect
    // an escaped body.
    QStringList caps{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};

    // Returns a copy taken under the lock, so the test thread can read the list while Notify
    // appends on the service thread.
    QList<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

public Q_SLOTS:
    // The slots are exported by name and by their parameter types, so renaming one or changing a
    // type changes the D-Bus method that callers have to match.
    QStringList GetCapabilities() const { return caps; }
    uint Notify(const QString&, uint replaces, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int)
    {
        std::lock_guard lock(m_mutex);
        m_calls.append({replaces, summary, body, actions, hints});
        // A non-zero id is handed back as it came and uses up no number. A new notification gets
        // the next one: m_next starts at 100, so the first is 101.
        return replaces != 0 ? replaces : ++m_next;
    }

private:
    mutable std::mutex m_mutex;
    QList<Call> m_calls;
    uint m_next = 100;
};

void emitServiceSignal(QDBusConnection& bus, const QString& name, const QVariantList& args)
{
    // The service class declares no Qt signals, so the message is built by hand. The arguments
    // travel with their exact types, which is why callers wrap ids in uint: a plain int would give
    // the signal another signature.
    QDBusMessage signal = QDBusMessage::createSignal(FreedesktopNotifier::path, QStringLiteral("org.freedesktop.Notifications"), name);
    signal.setArguments(args);
    bus.send(signal);
}

} // namespace

TEST(FreedesktopNotifier, PostsReplacesAndHandsBackTheChosenAction)
{
    // The suite's private-bus run asks for the bus; a plain run may not have one.
    const bool required = qEnvironmentVariableIsSet("TOLVANE_REQUIRE_BUS");
    if (!QDBusConnection::sessionBus().isConnected()) {
        if (required) FAIL() << "no session bus under dbus-run-session";
        GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
    }
    // A bus name has one owner at a time, so with another service running registerService below
    // would fail.
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(FreedesktopNotifier::service))
        GTEST_SKIP() << "a notification service already runs on this bus";
    // A connection of its own, separate from sessionBus(), for the service side. The name given
    // here is the one used to disconnect it at the end.
    QDBusConnection serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notifications"));
    ASSERT_TRUE(serviceBus.isConnected());
    QThread serviceThread;
    auto* service = new RecordingNotificationService();
    // Calls are delivered in the thread the object lives in. It must move, and that thread must
    // run, before capabilities() blocks this one, or nobody would be left to answer.
    service->moveToThread(&serviceThread);
    serviceThread.start();
    ASSERT_TRUE(serviceBus.registerObject(FreedesktopNotifier::path, service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serviceBus.registerService(FreedesktopNotifier::service));

    FreedesktopNotifier notifier;
    ASSERT_EQ(notifier.capabilities(), service->caps);
    DesktopNotification n{QStringLiteral("tolvane-feed-7"),
                          QStringLiteral("Deploy <prod>"),
                          QStringLiteral("Approve <b>now</b>?"),
                          {{"yes", "Yes"}, {"no", "No"}, {"reply", "Reply"}, {"default", "Open"}},
                          {{"category", "im"}},
                          {{"machine", "studio"}, {"cli", "claude"}, {"id", "s-7"}}};
    ASSERT_TRUE(notifier.post(n));
    // The call is recorded on the service thread, so the test waits for it to show up instead of
    // reading the list straight after post().
    ASSERT_TRUE(test::waitUntil([&] { return service->calls().size() == 1; }));
    RecordingNotificationService::Call first = service->calls().first();
    EXPECT_EQ(first.replaces, 0u);
    EXPECT_EQ(first.summary, "Deploy <prod>") << "the summary is plain text by the standard";
    EXPECT_EQ(first.body, "Approve &lt;b&gt;now&lt;/b&gt;?") << "a service that reads markup gets the text escaped";
    // The pairs are flattened into alternating key and label, in the order given: four actions
    // become eight strings.
    EXPECT_EQ(first.actions, (QStringList{"yes", "Yes", "no", "No", "reply", "Reply", "default", "Open"}));
    EXPECT_EQ(first.hints.value("category").toString(), "im");

    // The same key replaces the shown notification once its id is known.
    ASSERT_TRUE(test::waitUntil([&] { return notifier.shows(n.key); }));
    n.body = QStringLiteral("Still waiting");
    ASSERT_TRUE(notifier.post(n));
    ASSERT_TRUE(test::waitUntil([&] { return service->calls().size() == 2; }));
    // The first call was answered with 101, and the second carries that id back. Since the service
    // returns it unchanged, the signals below still use 101.
    EXPECT_EQ(service->calls().at(1).replaces, 101u);

    QString chosenKey, chosenAction, chosenTitle;
    QVariantMap chosenInfo;
    QObject::connect(&notifier, &DesktopNotifier::actionInvoked,
                     [&](const QString& key, const QString& action, const QVariantMap& info, const QString& title) {
                         chosenKey = key;
                         chosenAction = action;
                         chosenInfo = info;
                         chosenTitle = title;
                     });
    QString closedKey;
    QObject::connect(&notifier, &DesktopNotifier::closed, [&](const QString& key) { closedKey = key; });
    // The signal is sent again on each round until the handler has run. Repeats do no harm, as the
    // handler only overwrites the same values.
    ASSERT_TRUE(test::waitUntil([&] {
        emitServiceSignal(serviceBus, QStringLiteral("ActionInvoked"), {uint(101), QStringLiteral("yes")});
        QThread::msleep(20);
        return !chosenAction.isEmpty();
    }));
    // The signal carried just the id and the action, so the key, title and info must come from
    // what the notifier kept for notification 101.
    EXPECT_EQ(chosenKey, "tolvane-feed-7");
    EXPECT_EQ(chosenAction, "yes");
    EXPECT_EQ(chosenTitle, "Deploy <prod>");
    EXPECT_EQ(chosenInfo.value("id").toString(), "s-7");
    // Sent after the action checks, because they need the notification to be still known under its
    // id.
    emitServiceSignal(serviceBus, QStringLiteral("NotificationClosed"), {uint(101), uint(2)});
    ASSERT_TRUE(test::waitUntil([&] { return !closedKey.isEmpty(); }));
    EXPECT_EQ(closedKey, "tolvane-feed-7");

    serviceBus.unregisterService(FreedesktopNotifier::service);
    // The thread must have finished before the service is deleted from here, otherwise a call
    // could still be running on it. The service has no parent, so the test deletes it itself.
    serviceThread.quit();
    serviceThread.wait();
    delete service;
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
}

TEST(FreedesktopNotifier, NoServiceMeansNoCapabilitiesAndNothingPosted)
{
    // No socket exists at this path, so the result is an unconnected connection object, not an
    // exception. The test therefore needs no session bus and has no skip.
    QDBusConnection nowhere = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere"));
    FreedesktopNotifier notifier(nowhere);
    // Without a service the answer is no value at all, which is different from a service that
    // reports an empty list.
    EXPECT_FALSE(notifier.capabilities().has_value());
    EXPECT_FALSE(notifier.post(DesktopNotification{QStringLiteral("k"), QStringLiteral("t"), QStringLiteral("b"), {}, {}, {}}));
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

#include "FreedesktopNotifierTest.moc"
