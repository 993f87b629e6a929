/*
 * Builds the error-report outbox from a clock, a throttle and a NativeErrorOutbox: report queues
 * its entry first and then flushes, so the new entry can go out in the same pass, while flush
 * delivers what is already queued.
 */
#include "TolvaneKit/stores/ErrorOutbox.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/diagnostics/NativeErrorThrottle.h"
#include "TolvaneKit/networking/ErrorReportPost.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

namespace tolvane {

ErrorOutbox::ErrorOutbox(QString directory, const APIClient& client, Clock* clock)
    : ErrorOutbox(std::move(directory), makeErrorReportPost(client), clock)
{
}

// The outbox takes the throttle and the clock set just before it, so the members must stay
// declared in that order; a null clock becomes the system clock.
ErrorOutbox::ErrorOutbox(QString directory, NativeErrorOutbox::Post post, Clock* clock)
    : m_clock(clock ? clock : Clock::system())
    , m_throttle(std::make_shared<NativeErrorThrottle>(kWindowSeconds, kReportsPerWindow))
    , m_outbox(std::make_unique<NativeErrorOutbox>(std::move(directory), m_throttle, std::move(post),
                                                   NativeErrorOutbox::Note(), m_clock))
{
}

ErrorOutbox::~ErrorOutbox() = default;

QCoro::Task<void> ErrorOutbox::report(QString kind, QString build, QString detail)
{
    m_outbox->enqueue(kind, build, detail);
    auto flushing = m_outbox->flush();
    co_await std::move(flushing);
}

QCoro::Task<void> ErrorOutbox::flush()
{
    auto flushing = m_outbox->flush();
    co_await std::move(flushing);
}

QString ErrorOutbox::defaultDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("error-outbox"));
}

} // namespace tolvane
