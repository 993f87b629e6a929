#pragma once
// The controls of one OpenCode conversation on the home server: rename it,
// list and run its slash commands, read and save its model, agent and
// variant. A plain value over one APIClient; one request per call. Only the
// rename checks its answer: it must echo the machine, the CLI "opencode",
// the id and a title.

#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/opencode/OpenCodeControls.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

namespace tolvane {

class OpenCodeControlService {
public:
    explicit OpenCodeControlService(APIClient client) : m_client(std::move(client)) {}

    /// PUT {"title","machine"}; the title the server confirmed. An answer that
    /// does not confirm throws `APIError::transport` with its "error" or
    /// "The owner did not confirm the OpenCode title.".
    QCoro::Task<QString> rename(QString id, QString title, MachineID machine) const;
    /// GET the commands in the server's order.
    QCoro::Task<QList<OpenCodeCommand>> commands(QString id) const;
    /// POST {"command","arguments"}; any decodable answer counts as done.
    QCoro::Task<void> run(QString id, QString command, QString arguments) const;
    QCoro::Task<OpenCodeSettingsCatalog> settings(QString id) const;
    /// PUT only the given choices; any decodable answer counts as done.
    QCoro::Task<void> save(QString id, std::optional<QString> model, std::optional<QString> agent,
                           std::optional<QString> variant) const;

    /// True for an id in the standard hyphenated UUID form (8-4-4-4-12 hex).
    static bool renameIsDisplayOnly(const QString& id);
    /// "Rename display name" for such ids, else "Rename".
    static QString renameLabel(const QString& id);

    static QString unconfirmedTitleMessage();

private:
    APIClient m_client;
};

} // namespace tolvane
