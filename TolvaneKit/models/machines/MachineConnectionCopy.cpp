/*
 * Builds the texts about disconnected machines and turns one of them into a thrown refusal.
 * ensureConnected asks disconnectedMessage, which takes its wording from refusedMessage, so the
 * sentence shown and the sentence thrown stay the same.
 */
#include "TolvaneKit/models/machines/MachineConnectionCopy.h"

#include "TolvaneKit/networking/APIError.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

const QString& MachineConnectionCopy::pickerSuffix()
{
    // A function-local static, so the returned reference outlives the call.
    static const QString text = QStringLiteral("(disconnected)");
    return text;
}

const QString& MachineConnectionCopy::disconnectedRowLine()
{
    static const QString text = QStringLiteral("Disconnected \u2014 Tolvane is not checking this machine.");
    return text;
}

QString MachineConnectionCopy::pickerLabel(const QString& name, bool disconnected)
{
    if (!disconnected) return name;
    return name + QLatin1Char(' ') + pickerSuffix();
}

QString MachineConnectionCopy::confirmPrompt(const QString& name)
{
    return QStringLiteral("Disconnect ") + name
        + QStringLiteral("? Its sessions stay; Tolvane stops checking it until you connect it again.");
}

QString MachineConnectionCopy::refusedMessage(const QString& machineName)
{
    return machineName + QStringLiteral(" is disconnected. Connect it in Settings \u2192 Machines.");
}

std::optional<QString> MachineConnectionCopy::disconnectedMessage(const QString& machine,
                                                                 const std::optional<MachineRow>& row)
{
    // The test for a missing row must come before the row is dereferenced.
    if (MachineID(machine).isServer() || !row || !row->disconnected) return std::nullopt;
    return refusedMessage(row->name);
}

void MachineConnectionCopy::ensureConnected(const MachineID& machine, const std::optional<MachineRow>& row)
{
    const std::optional<QString> refusal = disconnectedMessage(machine.rawValue, row);
    if (!refusal) return;
    // Building the body with QJsonDocument escapes the machine's name, so a quote or backslash in
    // it still gives valid JSON.
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("error"), *refusal}}).toJson(QJsonDocument::Compact);
    throw APIError::httpStatus(400, QString::fromUtf8(body));
}

} // namespace tolvane
