#include "TolvaneKit/platform/KeychainSecretService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>

#include <qt6keychain/keychain.h>

#include <future>

namespace tolvane {

namespace {

using Outcome = KeychainService::Outcome;
using Result = KeychainService::Result;

Outcome outcomeOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError: return Outcome::ok;
    case QKeychain::EntryNotFound: return Outcome::notFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return Outcome::unavailable;
    // Without a session bus or a wallet service, the D-Bus backends report
    // "other" errors; nothing was stored either way.
    case QKeychain::OtherError: return Outcome::unavailable;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::CouldNotDeleteEntry: return Outcome::failed;
    }
    return Outcome::failed;
}

// QtKeychain runs every job through one process-wide executor that belongs to
// the thread of its first job, so all jobs of the process run on one thread
// that lives as long as the process.
class KeychainThread {
public:
    static KeychainThread& instance()
    {
        static KeychainThread thread;
        return thread;
    }

    /// Runs `start` on the keychain thread; it starts one job whose end
    /// fulfils the promise. Waits at most `timeout`.
    template <class Start> Result run(Start start, std::chrono::milliseconds timeout)
    {
        auto promise = std::make_shared<std::promise<Result>>();
        std::future<Result> future = promise->get_future();
        QMetaObject::invokeMethod(m_context, [promise, start] { start(promise); }, Qt::QueuedConnection);
        if (future.wait_for(timeout) != std::future_status::ready) return Result{Outcome::unavailable, {}};
        return future.get();
    }

private:
    KeychainThread()
    {
        m_thread.setObjectName(QStringLiteral("keychain"));
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }
    ~KeychainThread()
    {
        m_thread.quit();
        m_thread.wait();
    }

    QThread m_thread;
    QObject* m_context = nullptr;
};

} // namespace

KeychainSecretService::KeychainSecretService(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

KeychainService::Result KeychainSecretService::readItem(const QString& service, const QString& account)
{
    return KeychainThread::instance().run([service, account](std::shared_ptr<std::promise<Result>> promise) {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(account);
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job* j) {
            auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
            promise->set_value(Result{outcomeOf(read->error()),
                                      read->error() == QKeychain::NoError ? read->textData().toUtf8() : QByteArray()});
        });
        job->start();
    }, m_timeout);
}

KeychainService::Result KeychainSecretService::writeItem(const QString& service, const QString& account,
                                                                             const QByteArray& data)
{
    return KeychainThread::instance().run([service, account, data](std::shared_ptr<std::promise<Result>> promise) {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(account);
        job->setInsecureFallback(false);
        job->setTextData(QString::fromUtf8(data)); // stored as text, as other tools show it
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [promise](QKeychain::Job* j) { promise->set_value(Result{outcomeOf(j->error()), {}}); });
        job->start();
    }, m_timeout);
}

KeychainService::Result KeychainSecretService::removeItem(const QString& service, const QString& account)
{
    return KeychainThread::instance().run([service, account](std::shared_ptr<std::promise<Result>> promise) {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(account);
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [promise](QKeychain::Job* j) { promise->set_value(Result{outcomeOf(j->error()), {}}); });
        job->start();
    }, m_timeout);
}

} // namespace tolvane
