#include "TolvaneKit/models/sessions/SessionKeys.h"

namespace tolvane::SessionKeys {

QString identityKey(const QString& machine, const QString& cli, const QString& sessionID)
{
    QString key;
    key.reserve(machine.size() + cli.size() + sessionID.size() + 2);
    key.append(machine).append(QLatin1Char('|')).append(cli).append(QLatin1Char('|')).append(sessionID);
    return key;
}

bool isUsableKeyPart(const QString& key)
{
    return !key.contains(QLatin1Char('|'));
}

void checkKeyPart(const QString& value, const QString& path)
{
    if (!isUsableKeyPart(value)) json::fail(path, QStringLiteral("a machine or CLI key must not contain \"|\""));
}

MachineKey requiredMachine(const json::ObjectReader& reader, QStringView key)
{
    if (!reader.contains(key)) json::fail(reader.pathOf(key), QStringLiteral("missing"));
    const QJsonValue v = reader.raw(key);
    const QString machine = v.isString() ? v.toString() : QString();
    checkKeyPart(machine, reader.pathOf(key));
    return machine;
}

std::optional<MachineKey> optionalMachine(const json::ObjectReader& reader, QStringView key)
{
    if (!reader.contains(key)) return std::nullopt;
    const QJsonValue v = reader.raw(key);
    const QString machine = v.isString() ? v.toString() : QString();
    checkKeyPart(machine, reader.pathOf(key));
    return machine;
}

CliKey requiredCli(const json::ObjectReader& reader, QStringView key)
{
    const QString cli = reader.required<QString>(key);
    checkKeyPart(cli, reader.pathOf(key));
    return cli;
}

QString capitalizedWords(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool wordStart = true;
    for (const QChar c : text) {
        if (c.isSpace()) {
            out.append(c);
            wordStart = true;
        } else {
            out.append(wordStart ? c.toUpper() : c.toLower());
            wordStart = false;
        }
    }
    return out;
}

QString cliDisplayName(const CliKey& cli)
{
    if (cli == QLatin1String("tolvane")) return QStringLiteral("Tolvane CLI");
    return capitalizedWords(cli);
}

QString machineDisplayName(const MachineKey& machine)
{
    if (machine == serverMachine) return QStringLiteral("Server");
    return machine;
}

QString untitledTitle(const CliKey& cli)
{
    return QStringLiteral("Untitled ") + cliDisplayName(cli) + QStringLiteral(" session");
}

} // namespace tolvane::SessionKeys
