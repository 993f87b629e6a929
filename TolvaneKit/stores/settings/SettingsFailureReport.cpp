/*
 * Turns a settings failure into one JSON record and posts it without making the pane wait.
 * reportSettingsFailure builds the record, asks the outbox's throttle about its detail text and
 * starts sendSettingsFailure. If the post fails, that coroutine tells the throttle to forget the
 * same kind and detail.
 */
#include "TolvaneKit/stores/settings/SettingsFailureReport.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/diagnostics/NativeErrorThrottle.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/stores/ErrorOutbox.h"

#include <QtCore/QTextBoundaryFinder>

#include <memory>

namespace tolvane {

namespace {

// Parameters are taken by value because the coroutine can go on after reportSettingsFailure has
// returned; references to that function's locals would dangle after the first suspension.
QCoro::Task<void> sendSettingsFailure(APIClient client, QByteArray body, std::shared_ptr<NativeErrorThrottle> throttle,
                                      QString detail)
{
    try {
        co_await client.postData(Endpoint::appLog(), body);
    } catch (...) {
        // Dropped; the throttle slot is given back for the next failure.
        if (throttle) throttle->forget(SettingsFailureReport::kind, detail);
    }
}

} // namespace

QString SettingsFailureReport::cutMessage(const QString& message)
{
    // A grapheme takes at least one UTF-16 unit, so a text of 500 units or fewer cannot exceed the
    // limit.
    if (message.size() <= maxMessageCharacters) return message;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, message);
    int characters = 0;
    qsizetype end = 0;
    while (characters < maxMessageCharacters) {
        const qsizetype next = finder.toNextBoundary();
        // Past the end the finder gives -1: 300 emoji of two units each have size 600 but run out
        // after 300 steps, so the text is returned whole. With 600 plain letters the loop stops at
        // end 500.
        if (next < 0) return message;
        end = next;
        ++characters;
    }
    return message.left(end);
}

QString SettingsFailureReport::detail(const QString& area, const QString& message)
{
    return QStringLiteral("settings/") + area + QStringLiteral(": ") + cutMessage(message);
}

NativeSettingsErrorLog NativeSettingsErrorLog::make(const QString& area, const QString& message, const QString& build)
{
    NativeSettingsErrorLog log;
    log.build = build;
    log.endpoint = QStringLiteral("settings/") + area;
    log.errorMessage = SettingsFailureReport::cutMessage(message);
    log.detail = log.endpoint + QStringLiteral(": ") + log.errorMessage;
    return log;
}

QByteArray NativeSettingsErrorLog::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("build"), build);
    w.set(QStringLiteral("endpoint"), endpoint);
    w.set(QStringLiteral("errorMessage"), errorMessage);
    w.set(QStringLiteral("detail"), detail);
    return w.toOrderedBytes();
}

bool reportSettingsFailure(const APIClient& client, ErrorOutbox* outbox, const QString& area,
                           const std::exception_ptr& error)
{
    if (!outbox) return false;
    const NativeSettingsErrorLog log = NativeSettingsErrorLog::make(area, ErrorUserText::of(error), AppLogBuild::current());
    const std::shared_ptr<NativeErrorThrottle>& throttle = outbox->throttle();
    // The key is the cut detail, so messages that differ only after the cut count as one failure.
    // A null throttle lets the report through.
    if (throttle && !throttle->allow(SettingsFailureReport::kind, log.detail, outbox->clock()->uptimeMs())) return false;
    // Not awaited: the task finishes on its own and its result is dropped.
    [[maybe_unused]] auto started = sendSettingsFailure(client, log.toJsonBytes(), throttle, log.detail);
    return true;
}

} // namespace tolvane
