/*
 * Builds the settings body for saving, checking the model ids before anything is written. Per-CLI
 * arguments share the top level with the fixed members, so their keys are filtered against the
 * fixed names first.
 */
#include "TolvaneKit/models/cli/CliSettingsBody.h"

#include "TolvaneKit/core/JsonMaps.h"
#include "TolvaneKit/models/cli/InvalidModelIDError.h"

namespace tolvane {

namespace {

bool isASCIILetterOrDigit(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

} // namespace

const QStringList& CliSettingsBody::fixedMemberNames()
{
    // Must list each fixed name that toWriter() writes; a member added there but not here could
    // collide with an args key.
    static const QStringList names{
        QStringLiteral("importPreexisting"), QStringLiteral("reconnectOnRestart"), QStringLiteral("reopenWindowDays"),
        QStringLiteral("cliAutoUpdate"),     QStringLiteral("models"),             QStringLiteral("resumeArgs"),
    };
    return names;
}

bool CliSettingsBody::isValidModelID(const QString& id)
{
    // Has to come before the look at the first character, which an empty id does not have.
    if (id.isEmpty()) return true;
    if (id.size() > 64 || !isASCIILetterOrDigit(id.at(0).unicode())) return false;
    for (qsizetype i = 1; i < id.size(); ++i) {
        const char16_t c = id.at(i).unicode();
        if (!isASCIILetterOrDigit(c) && c != u'.' && c != u'_' && c != u':' && c != u'/' && c != u'-') return false;
    }
    return true;
}

void CliSettingsBody::validate() const
{
    if (!models) return;
    // QMap iterates in key order, so with several bad ids the one under the smallest key is
    // reported.
    for (auto it = models->begin(); it != models->end(); ++it)
        if (!isValidModelID(it.value())) throw InvalidModelIDError(it.key(), it.value());
}

json::ObjectWriter CliSettingsBody::toWriter() const
{
    validate();
    json::ObjectWriter w;
    // A reserved key is dropped even when its fixed member is absent, so an args entry "models" is
    // never sent as the model map.
    for (auto it = args.begin(); it != args.end(); ++it)
        if (!fixedMemberNames().contains(it.key())) w.set(it.key(), it.value());
    w.setOptional(QStringLiteral("importPreexisting"), importPreexisting);
    w.setOptional(QStringLiteral("reconnectOnRestart"), reconnectOnRestart);
    if (reopenWindowDays) w.set(QStringLiteral("reopenWindowDays"), reopenWindowToJson(*reopenWindowDays));
    if (cliAutoUpdate) w.set(QStringLiteral("cliAutoUpdate"), cliAutoUpdate->toWriter());
    if (models) w.set(QStringLiteral("models"), JsonMaps::encode(*models));
    if (resumeArgs) w.set(QStringLiteral("resumeArgs"), JsonMaps::encode(*resumeArgs));
    return w;
}

} // namespace tolvane
