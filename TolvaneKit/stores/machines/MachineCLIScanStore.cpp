/*
 * Runs a rescan for one machine and turns its outcome into a single line of text. scan first
 * settles the cases that need no request, then sets the scanning mark, clears the old line, posts,
 * and stores the new line before it takes the mark off. Success, refusal and thrown errors all
 * fill the same local string, so the state is written in one place. The two setters emit their own
 * signal and then changed, and stay silent when nothing differs.
 */
#include "TolvaneKit/stores/machines/MachineCLIScanStore.h"

#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/chat/GraphemeText.h"
#include "TolvaneKit/models/machines/MachineConnectionCopy.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/core/JsonDecoderHook.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {

const QString kRescanPath = QStringLiteral("/api/home/machines/rescan-clis");

/// The answer of a rescan.
struct Reply {
    bool ok = false;
    std::optional<QStringList> found;
    std::optional<QString> error;

    static Reply fromJson(const QJsonValue& value, const QString& path)
    {
        const json::ObjectReader r(value, path);
        return Reply{r.required<bool>(u"ok"), r.optional<QStringList>(u"found"), r.optional<QString>(u"error")};
    }
};

/// A reply body; one that does not read is APIError::decoding.
Reply decodeReply(const QByteArray& body)
{
    // Turns a JsonError into an APIError, the one type errorText catches when it tries a body that
    // may not be a reply.
    try {
        return json::decode<Reply>(json::parse(body), QString());
    } catch (const JsonError& e) {
        throw APIError::decoding(kRescanPath, e.text());
    }
}

std::optional<QString> trimmedError(const Reply& reply)
{
    // A blank text counts as none, so callers fall back to their own wording.
    if (!reply.error) return std::nullopt;
    const QString text = GraphemeText::trimmed(*reply.error);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

} // namespace

MachineCLIScanStore::MachineCLIScanStore(APIClient client, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
{
}

QString MachineCLIScanStore::errorText(const std::exception_ptr& failure)
{
    const APIError error = APIError::from(failure);
    // The detail of an HTTP failure is tried as a reply: {"ok":false,"error":" busy "} gives
    // "busy". A detail that does not decode, or has no usable error text, falls through to the
    // general description.
    if (error.kind() == APIError::Case::httpStatus) {
        try {
            if (const auto text = trimmedError(decodeReply(error.detail().toUtf8()))) return *text;
        } catch (const APIError&) {
        }
    }
    return error.errorDescription();
}

QCoro::Task<void> MachineCLIScanStore::scan(QString machine)
{
    if (machine == QLatin1String("server")) co_return;
    // The refusal replaces any earlier line, and the scanning mark is never set, so only the
    // result signals fire.
    if (const auto refusal = MachineConnectionCopy::disconnectedMessage(machine, MachineRegistrySnapshot::row(MachineID(machine)))) {
        setResult(machine, *refusal);
        co_return;
    }
    setScanning(machine, true);
    setResult(machine, std::nullopt);

    // The guard and the client copy are taken before the first suspension. From there to the check
    // of self the code uses only locals and static functions, because the store may be destroyed
    // while the request runs.
    QPointer<MachineCLIScanStore> self(this);
    const APIClient client = m_client;
    const Endpoint endpoint = Endpoint::railPath(kRescanPath);
    QString line;
    try {
        const QByteArray body = json::toBytes(QJsonObject{{QStringLiteral("machine"), machine}});
        QCoro::Task<QByteArray> request = client.postData(endpoint, body);
        const QByteArray answer = co_await std::move(request);
        const Reply reply = decodeReply(answer);
        if (reply.ok) {
            // A missing list and an empty one read the same. With "a" and "b" found the line is
            // "Found: a, b".
            const QStringList found = reply.found.value_or(QStringList());
            line = found.isEmpty() ? QStringLiteral("No tools found.")
                                   : QStringLiteral("Found: ") + found.join(QStringLiteral(", "));
        } else {
            line = trimmedError(reply).value_or(QStringLiteral("Could not look for installed tools."));
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        Log::failure(QStringLiteral("machine CLI rescan failed: ") + APIError::from(failure).errorDescription());
        line = errorText(failure);
    }
    if (!self) co_return;
    setResult(machine, line);
    setScanning(machine, false);
}

void MachineCLIScanStore::setResult(const QString& machine, std::optional<QString> line)
{
    const auto it = m_results.constFind(machine);
    if (line) {
        if (it != m_results.constEnd() && *it == *line) return;
        m_results.insert(machine, *line);
    } else {
        // Clearing a line that is not there emits nothing, as on a machine's first scan.
        if (it == m_results.constEnd()) return;
        m_results.remove(machine);
    }
    Q_EMIT resultsChanged();
    Q_EMIT changed();
}

void MachineCLIScanStore::setScanning(const QString& machine, bool on)
{
    if (m_scanning.contains(machine) == on) return;
    if (on) m_scanning.insert(machine);
    else m_scanning.remove(machine);
    Q_EMIT scanningChanged();
    Q_EMIT changed();
}

} // namespace tolvane

// The fuzz driver feeds this decoder too.
TOLVANE_JSON_DECODER_HOOK(tolvane::Reply, machineCLIScanStoreReply)
