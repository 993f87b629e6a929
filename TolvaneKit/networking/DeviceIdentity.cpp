#include "TolvaneKit/networking/DeviceIdentity.h"

#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/KeychainStore.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QUuid>

namespace tolvane::DeviceIdentity {

bool isValid(const QString& id)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, id);
    qsizetype start = 0;
    int count = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        const QStringView character = QStringView(id).sliced(start, end - start);
        start = end;
        ++count;
        if (count > 64) return false;
        if (character == u"-") continue;
        // Only the first code point is tested, so a letter with combining marks counts as one
        // character.
        const char32_t first = character.toUcs4().value(0);
        if (!QChar::isLetterOrNumber(first)) return false;
    }
    return count >= 16;
}

QString makeId()
{
    return QUuid::createUuid().toString(QUuid::Id128).toLower();
}

QString id(const KeychainStore& store)
{
    const QString key = QString::fromLatin1(account);
    // A stored value that fails the check counts as absent and is replaced below.
    if (const auto stored = store.read(key); stored && isValid(*stored)) return *stored;
    if (store.isStandIn()) {
        Preferences prefs;
        if (const auto kept = prefs.string(QString::fromLatin1(settingsKey)); kept && isValid(*kept)) {
            // Puts the kept id where the next call looks first.
            store.write(key, *kept);
            return *kept;
        }
        const QString fresh = makeId();
        prefs.setValue(QString::fromLatin1(settingsKey), fresh);
        store.write(key, fresh);
        return fresh;
    }
    const QString fresh = makeId();
    store.write(key, fresh);
    return fresh;
}

} // namespace tolvane::DeviceIdentity
