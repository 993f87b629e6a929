/*
 * Masks credentials in error text and hands finished text to the log and the error outbox. Masking
 * happens only in redacted and userText; logAndReport writes and sends its text exactly as given,
 * so the text must have been masked before it gets there.
 */
#include "TolvaneKit/stores/settings/IntegrationFailure.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/stores/ErrorOutbox.h"

namespace tolvane::IntegrationFailure {

QString redacted(QString text, const QStringList& secrets)
{
    // An empty secret is skipped because QString::replace with an empty pattern would insert the
    // marker around each character.
    for (const QString& secret : secrets)
        if (!secret.isEmpty()) text.replace(secret, QStringLiteral("[REDACTED]"));
    return text;
}

QString userText(const std::exception_ptr& error, const QStringList& secrets)
{
    return redacted(ErrorUserText::of(error), secrets);
}

QCoro::Task<void> logAndReport(ErrorOutbox* outbox, QString feature, QString action, QString kind, QString text)
{
    Log::failure(feature + QLatin1Char(' ') + action + QStringLiteral(" failed: ") + text);
    if (!outbox) co_return;
    try {
        auto reporting = outbox->report(kind, AppLogBuild::current(), text);
        co_await std::move(reporting);
    } catch (...) {
        Log::failure(feature + QStringLiteral(" error report failed: ") + ErrorUserText::of(std::current_exception()));
    }
}

} // namespace tolvane::IntegrationFailure
