/*
 * Looks up where a machine's terminal service listens and builds checked URLs from the result.
 * endpoint() does the blocking work of refusing, reading, parsing and type-checking the JSON, and
 * reports failure by throwing ConfigError. endpointAsync() runs it on a worker and rethrows the
 * error in the awaiting coroutine. Host and port contents are not judged during the lookup: url()
 * does that through isValidHost(), so a caller that builds an address itself must make the same
 * checks.
 */
#include "TolvaneMac/terminal/FleetTerminals.h"

#include "TolvaneMac/terminal/RemoteLaunchers.h"

#include "TolvaneKit/core/TrustedFiles.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>
#include <QtNetwork/QHostAddress>

#include <qcoro/qcorofuture.h>

#include <variant>

namespace tolvane::FleetTerminals {

ConfigError::ConfigError(Case c, QString payload)
    : std::runtime_error("fleet terminals config error"), m_case(c), m_payload(std::move(payload))
{
}

QString ConfigError::errorDescription() const
{
    switch (m_case) {
    case Case::unreadable:
        return QStringLiteral("fleet-terminals.json unreadable: ") + m_payload;
    case Case::missingMachine:
        return QStringLiteral("no terminal endpoint for ") + m_payload + QStringLiteral(" in fleet-terminals.json");
    case Case::untrusted:
        return m_payload;
    }
    return {};
}

QString configPath()
{
    return RemoteLaunchers::endpointsPath();
}

TerminalEndpoint endpoint(const MachineID& machine, const QString& path)
{
    // A file others could have written never decides where credentials go.
    std::optional<QByteArray> read;
    QString readError;
    try {
        // A refused file arrives as an exception, a failed read as an empty optional with the
        // reason in readError; they become different ConfigError cases.
        read = TrustedFiles::read(path, &readError);
    } catch (const TrustedFiles::Refused& refused) {
        throw ConfigError::untrusted(refused.notice());
    }
    if (!read) throw ConfigError::unreadable(readError);
    const QByteArray& bytes = *read;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    const QString notObject = QStringLiteral("not a JSON object");
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) throw ConfigError::unreadable(notObject);
    const QJsonObject top = document.object();
    // One value that is not an object spoils the whole file: {"mac": {…}, "note": 1} fails even
    // for "mac".
    for (auto it = top.begin(); it != top.end(); ++it)
        if (!it.value().isObject()) throw ConfigError::unreadable(notObject);

    // A lambda, so the display name is looked up only when an error is really thrown.
    const auto missing = [&machine] { return ConfigError::missingMachine(machine.nameOnThisMac()); };
    const auto found = top.constFind(machine.rawValue);
    if (found == top.constEnd()) throw missing();
    const QJsonObject entry = found->toObject();
    const QJsonValue host = entry.value(QStringLiteral("host"));
    const QJsonValue port = entry.value(QStringLiteral("port"));
    const QJsonValue basic = entry.value(QStringLiteral("basic"));
    // A field that is absent or of the wrong type is reported like an absent machine.
    if (!host.isString() || !basic.isString() || !port.isDouble()) throw missing();
    // An integral number that fits an int; a fraction, NaN or a huge value is not a port.
    const double number = port.toDouble();
    // The range test comes first because casting an out-of-range double is undefined; NaN fails
    // both comparisons. 22.5 casts to 22, differs and is rejected, while 70000 passes here and is
    // stopped by url().
    if (!(number >= -2147483648.0 && number <= 2147483647.0) || number != static_cast<double>(static_cast<qint64>(number)))
        throw missing();
    return TerminalEndpoint{host.toString(), static_cast<int>(number), basic.toString()};
}

namespace {
using FleetTerminalsLookup = std::variant<TerminalEndpoint, ConfigError>;
}

QCoro::Task<TerminalEndpoint> endpointAsync(MachineID machine, QString path)
{
    // The display name of a missing machine reads the registry snapshot, which is thread-safe.
    QFuture<FleetTerminalsLookup> future = QtConcurrent::run([machine, path]() -> FleetTerminalsLookup {
        // The error crosses the thread as a value of the variant, so the awaiting side can throw
        // it again with its type and payload intact.
        try {
            return endpoint(machine, path);
        } catch (const ConfigError& error) {
            return error;
        }
    });
    FleetTerminalsLookup result = co_await future;
    if (auto* error = std::get_if<ConfigError>(&result)) {
        const ConfigError copy = *error;
        throw copy;
    }
    co_return std::get<TerminalEndpoint>(result);
}

bool isValidHost(const QString& host)
{
    if (host.isEmpty() || host.size() > 253) return false;
    QString bare = host;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']'))) {
        bare = bare.mid(1, bare.size() - 2);
        QHostAddress address;
        return address.setAddress(bare) && address.protocol() == QAbstractSocket::IPv6Protocol;
    }
    QHostAddress address;
    // A literal with a zone such as "fe80::1%eth0" skips this test and then fails below on its
    // first ":".
    if (!bare.contains(QLatin1Char('%')) && address.setAddress(bare)) return true;
    for (const QChar c : bare) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
                        u == '-' || u == '_';
        if (!ok) return false;
    }
    return !bare.startsWith(QLatin1Char('.')) && !bare.startsWith(QLatin1Char('-')) &&
           !bare.contains(QStringLiteral(".."));
}

std::optional<QUrl> url(const QString& scheme, const QString& host, int port, const QString& path)
{
    if (!isValidHost(host) || port < 1 || port > 65535) return std::nullopt;
    QString bare = host;
    // QUrl adds the brackets of an IPv6 host itself when it writes the URL.
    if (bare.startsWith(QLatin1Char('['))) bare = bare.mid(1, bare.size() - 2);
    QUrl result;
    result.setScheme(scheme);
    result.setHost(bare);
    result.setPort(port);
    result.setPath(path);
    if (!result.isValid() || result.host().isEmpty()) return std::nullopt;
    return result;
}

} // namespace tolvane::FleetTerminals
