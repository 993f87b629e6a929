#pragma once
// The client of the home server's CLI management routes: the machines x
// CLIs matrix, install, custom CLI save and removal, hide and show, the
// self-test start and report, and the skills status and repair.
//
// Every operation goes through one request routine: the route's GET time-out
// whatever the method, "Origin" on every non-GET, a JSON body with its
// content type. Every failure of the server or the transfer comes out as a
// `HarnessManageError`; a cancelled transfer leaves as `APIError::cancelled`
// and a request that cannot be built as the client's own error. A plain
// value: copy it freely; each call builds its own request.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/harness/CustomHarnessForm.h"
#include "TolvaneKit/models/harness/HarnessInstallResult.h"
#include "TolvaneKit/models/harness/HarnessManageError.h"
#include "TolvaneKit/models/harness/HarnessMatrix.h"
#include "TolvaneKit/models/harness/HarnessTestReport.h"
#include "TolvaneKit/models/skills/SkillsFixResult.h"
#include "TolvaneKit/models/skills/SkillsStatusResponse.h"
#include "TolvaneKit/networking/APIClient.h"

#include <optional>

namespace tolvane {

class HarnessManageAPI {
public:
    /// `session` none: the client's shared mutation session (GETs on it take
    /// the resume road).
    explicit HarnessManageAPI(APIClient client, URLSession* session = nullptr);

    const APIClient& client() const { return m_client; }
    URLSession* session() const { return m_session; }

    QCoro::Task<HarnessMatrix> matrix(bool refresh, CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<HarnessInstallResult> install(QString machine, QString cli,
                                              CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<void> save(CustomHarnessForm form, CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<void> remove(QString id, CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<void> setHidden(QString id, bool hidden, CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<std::optional<HarnessTestReport>> startTest(QString id, QString machine,
                                                            CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<std::optional<HarnessTestReport>> testReport(QString id, QString machine,
                                                             CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<SkillsStatusResponse> skillsStatus(CancellationToken token = CancellationToken::none()) const;
    /// Never a dry run; "cli" is left out when none is given.
    QCoro::Task<SkillsFixResult> fixSkills(QString machine, std::optional<QString> cli,
                                           CancellationToken token = CancellationToken::none()) const;

    /// The bodies as sent.
    static QByteArray installBody(const QString& machine, const QString& cli);
    static QByteArray saveBody(const CustomHarnessForm& form);
    static QByteArray hiddenBody(const QString& id, bool hidden);
    static QByteArray testBody(const QString& id, const QString& machine);
    static QByteArray fixBody(const QString& machine, const std::optional<QString>& cli);

    /// A successful answer: its status and body.
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    /// The one request routine: sends and reads the answer, throwing as above.
    static QCoro::Task<Answer> call(HarnessManageAPI api, Endpoint endpoint, QString method,
                                        std::optional<QByteArray> body, CancellationToken token);

private:
    template <class T>
    static QCoro::Task<T> callAs(HarnessManageAPI api, Endpoint endpoint, QString method, std::optional<QByteArray> body,
                                 CancellationToken token);

    APIClient m_client;
    URLSession* m_session;
};

} // namespace tolvane
