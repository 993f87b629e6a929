/*
 * Routes the user's choice on a desktop notification to the push centre, the computer link or the
 * reply sender. respond() parses the action and user info into one answer and tests it in order: a
 * reply with a session waits for the dialog, an open intent goes through apply(), and what remains
 * is sent from a background task.
 */
#include "TolvaneMac/notifications/PushNotificationDelegate.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/platform/DesktopNotifier.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneMac/notifications/PushReplySender.h"
#include "TolvaneMac/window/PushCenter.h"

namespace tolvane {

namespace {

QStringList readyMachineKeys()
{
    QStringList keys;
    for (const MachineID& id : MachineRegistrySnapshot::orderedIDs()) keys.append(id.rawValue);
    return keys;
}

} // namespace

PushNotificationDelegate::PushNotificationDelegate(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Without a notifier nothing is connected, and respond() has to be called directly.
    if (m_services.notifier)
        connect(m_services.notifier, &DesktopNotifier::actionInvoked, this,
                [this](const QString&, const QString& action, const QVariantMap& userInfo, const QString& title) {
                    respond(action, userInfo, title);
                });
}

void PushNotificationDelegate::respond(const QString& action, const QVariantMap& userInfo, const QString& title)
{
    // The centre is needed for every path, so without it even an answer for the sender is dropped.
    if (!m_services.center) return;
    // No reply text is passed, as the signal brings none; the text is asked for later in the
    // dialog.
    const PushReplyAction answer = PushReplyAction::fromNotification(action, std::nullopt, userInfo, title, readyMachineKeys());
    // A reply that names no session fails this test and goes on to the intent check below.
    if (action == QLatin1String(PushReplyCategories::reply) && answer.session) {
        m_services.center->setPendingReply(PushReplyTarget{*answer.session, title});
        return;
    }
    if (answer.intent == PushReplyAction::Intent::open) {
        apply(answer.route, *m_services.center, m_services.computerLink,
              m_services.now ? m_services.now() : QDateTime::currentDateTimeUtc());
        return;
    }
    PushReplySender* sender = m_services.sender;
    if (!sender) return;
    // The lambda copies the answer and title, because the references given to respond() may end
    // before the task does.
    OwnedTask::start(sender, QStringLiteral("notification answer"), [sender, answer, title](CancellationToken) -> QCoro::Task<void> {
        auto handling = sender->handle(answer, title);
        co_await std::move(handling);
    });
}

void PushNotificationDelegate::apply(const PushTapRoute& route, PushCenter& center, ComputerDeepLink* computerLink, const QDateTime& now)
{
    // The first match wins: sign-in, then session, then computer. A route with none of them
    // changes nothing, and a computer route without a link is ignored.
    if (const CLISignInTarget* target = route.signIn()) {
        center.setPendingSignIn(*target);
    } else if (const PushTapRoute::Session* session = route.session()) {
        center.setPendingOpen(session->ref, session->title);
    } else if (const PushTapRoute::Computer* computer = route.computer()) {
        if (computerLink) computerLink->request(computer->slot, now);
    }
}

} // namespace tolvane
