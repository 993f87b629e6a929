/*
 * Reads and writes the profile as JSON and derives the initials and the avatar bytes from it. The
 * decoder of the route's answer passes the nested profile on to the profile's own decoder together
 * with its JSON path, so that errors can be located from the outer value. The derivations are free
 * functions that work on any text, and the members forward to them.
 */
#include "TolvaneKit/models/account/AccountProfile.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QTextBoundaryFinder>

namespace tolvane {

namespace account_profile {

namespace {

bool isInitialsSeparator(QStringView grapheme)
{
    // The punctuation separators are single UTF-16 units; a hyphen that carries a combining mark
    // is a longer grapheme and counts as part of a word.
    if (grapheme.size() == 1) {
        const QChar c = grapheme.front();
        if (c == u'.' || c == u'-' || c == u'_') return true;
    }
    // A grapheme that is whitespace as a whole (a single space, a CRLF pair).
    for (const QChar c : grapheme)
        if (!c.isSpace()) return false;
    return !grapheme.isEmpty();
}

} // namespace

QString initialsOf(const QString& displayName)
{
    QString joined;
    int words = 0;
    bool inWord = false;
    // Walking by grapheme keeps a surrogate pair or a letter with combining accents whole when it
    // becomes an initial.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, displayName);
    qsizetype start = 0;
    // Ends at the second word or when the finder returns -1 at the end of the text. "home-server
    // two" gives "HS": the hyphen closes the first word, and "two" is never reached.
    for (qsizetype end = finder.toNextBoundary(); end != -1 && words < 2; end = finder.toNextBoundary()) {
        const QStringView grapheme = QStringView(displayName).mid(start, end - start);
        start = end;
        if (isInitialsSeparator(grapheme)) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            joined += grapheme;
            ++words;
            inWord = true;
        }
    }
    // Upper-casing can lengthen the text, as "ß" becomes "SS", so the result may exceed two
    // characters.
    return joined.toUpper();
}

std::optional<QByteArray> pngDataOf(const QString& dataURL)
{
    if (!dataURL.startsWith(kPngDataPrefix)) return std::nullopt;
    const QByteArray encoded = QStringView(dataURL).mid(kPngDataPrefix.size()).toLatin1();
    // toLatin1 turns a character past Latin-1 into '?', which the strict
    // decoder refuses like any other character outside the alphabet.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    // Qt accepts a remainder without its padding; the address must carry it.
    if (encoded.size() % 4 != 0) return std::nullopt;
    // The bare prefix with nothing after it gives an empty array, not an absent value.
    return decoded.decoded;
}

} // namespace account_profile

QString AccountProfile::initials() const
{
    return account_profile::initialsOf(displayName);
}

std::optional<QByteArray> AccountProfile::avatarData() const
{
    if (!avatarDataURL) return std::nullopt;
    return account_profile::pngDataOf(*avatarDataURL);
}

AccountProfile AccountProfile::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    AccountProfile p;
    p.account = r.required<QString>(u"account");
    p.displayName = r.required<QString>(u"displayName");
    p.appearance = r.optional<QString>(u"appearance");
    p.avatarDataURL = r.optional<QString>(u"avatarDataURL");
    p.sendWhileWorking = r.optional<QString>(u"sendWhileWorking");
    p.helperMessages = r.optional<QString>(u"helperMessages");
    p.revision = r.required<qint64>(u"revision");
    return p;
}

QJsonObject AccountProfile::toJson() const
{
    QJsonObject o{{QStringLiteral("account"), account}, {QStringLiteral("displayName"), displayName}};
    // Unset optional fields are left out of the object instead of being written as null.
    if (appearance) o.insert(QStringLiteral("appearance"), *appearance);
    if (avatarDataURL) o.insert(QStringLiteral("avatarDataURL"), *avatarDataURL);
    if (sendWhileWorking) o.insert(QStringLiteral("sendWhileWorking"), *sendWhileWorking);
    if (helperMessages) o.insert(QStringLiteral("helperMessages"), *helperMessages);
    o.insert(QStringLiteral("revision"), revision);
    return o;
}

AccountProfileResponse AccountProfileResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    AccountProfileResponse answer;
    answer.ok = r.required<bool>(u"ok");
    // Taken raw so that a missing profile and a null one each get their own error before the
    // nested decoder runs.
    const QJsonValue profile = r.raw(u"profile");
    const QString profilePath = r.pathOf(u"profile");
    if (profile.isUndefined()) throw JsonError(profilePath, QStringLiteral("missing"));
    if (profile.isNull()) throw JsonError(profilePath, QStringLiteral("is null"));
    answer.profile = AccountProfile::fromJson(profile, profilePath);
    answer.changed = r.optional<QString>(u"changed");
    answer.machineRevision = r.optional<qint64>(u"machineRevision");
    return answer;
}

} // namespace tolvane
