/*
 * Decodes the machines and CLIs matrix and answers the questions its users ask of it: whether
 * checks are still going on, and which CLIs a machine can be offered. Each record has one
 * `readNode` that walks the members once, picks the keys it knows and, where keys are mandatory,
 * notes them in a bit mask that is checked after the walk. The matrix reader reaches the cell
 * reader through its lists, and that one reaches the sign-in reader. Both entry points, for parsed
 * values and for raw bytes, rely on these same tables, so a key is added in one place.
 */
#include "TolvaneKit/models/harness/HarnessMatrix.h"

#include "TolvaneKit/core/JsonBytes.h"

namespace tolvane {

namespace {

/// Throws "missing" for each of `keys` whose bit is not in `seen`.
template <class Node, size_t N> void harnessRequireSeen(Node& node, unsigned seen, const char* const (&keys)[N])
{
    // Bit i stands for keys[i]. For the matrix, seen = 5 means bits 0 and 2 are set, so index 1,
    // "harnesses", is the one reported. N must not exceed the bit width of unsigned.
    for (unsigned i = 0; i < N; ++i)
        if (!(seen & (1u << i)))
            node.absent(QLatin1StringView(keys[i]), [](Node& missing) { json::requirePresent(missing); });
}

} // namespace

HarnessMatrix::Auth HarnessMatrix::Auth::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<Auth>(value, json::Path(path));
}

template <class Node> HarnessMatrix::Auth HarnessMatrix::Auth::readNode(Node& node)
{
    using L = QLatin1StringView;
    Auth auth;
    // Neither key is mandatory, so an empty object decodes to an Auth with both fields unset.
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("state")) auth.state = json::optional<QString>(v);
        else if (key == L("detail")) auth.detail = json::optional<QString>(v);
    });
    return auth;
}

HarnessMatrix::Cell HarnessMatrix::Cell::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<Cell>(value, json::Path(path));
}

template <class Node> HarnessMatrix::Cell HarnessMatrix::Cell::readNode(Node& node)
{
    using L = QLatin1StringView;
    Cell cell;
    unsigned seen = 0;
    node.members([&](const json::Key& key, Node& v) {
        // The bits must follow the order of `requiredKeys` below: 1 for "machine", 2 for "cli". A
        // mismatch would report the wrong key. Optional keys set no bit, so their absence passes
        // unnoticed.
        if (key == L("machine")) { cell.machine = json::required<QString>(v); seen |= 1u; }
        else if (key == L("cli")) { cell.cli = json::required<QString>(v); seen |= 2u; }
        else if (key == L("installed")) cell.installed = json::optional<bool>(v);
        else if (key == L("version")) cell.version = json::optional<QString>(v);
        else if (key == L("canInstall")) cell.canInstall = json::optional<bool>(v);
        else if (key == L("reason")) cell.reason = json::optional<QString>(v);
        else if (key == L("auth")) cell.auth = json::optional<Auth>(v);
        else if (key == L("checking")) cell.checking = json::optional<bool>(v);
    });
    static const char* const requiredKeys[] = {"machine", "cli"};
    harnessRequireSeen(node, seen, requiredKeys);
    return cell;
}

HarnessMatrix::Refresh HarnessMatrix::Refresh::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<Refresh>(value, json::Path(path));
}

template <class Node> HarnessMatrix::Refresh HarnessMatrix::Refresh::readNode(Node& node)
{
    Refresh refresh;
    node.members([&](const json::Key& key, Node& v) {
        if (key == QLatin1StringView("running")) refresh.running = json::optional<bool>(v);
    });
    return refresh;
}

HarnessMatrix HarnessMatrix::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<HarnessMatrix>(value, json::Path(path));
}

template <class Node> HarnessMatrix HarnessMatrix::readNode(Node& node)
{
    using L = QLatin1StringView;
    HarnessMatrix matrix;
    unsigned seen = 0;
    node.members([&](const json::Key& key, Node& v) {
        // A new mandatory list needs the next free bit, 8, and its name at the end of
        // `requiredKeys`; doing one without the other breaks the check.
        if (key == L("machines")) { matrix.machines = json::required<QList<HarnessMachine>>(v); seen |= 1u; }
        else if (key == L("harnesses")) { matrix.harnesses = json::required<QList<HarnessProfile>>(v); seen |= 2u; }
        else if (key == L("cells")) { matrix.cells = json::required<QList<Cell>>(v); seen |= 4u; }
        else if (key == L("refreshedAt")) matrix.refreshedAt = json::optional<QString>(v);
        else if (key == L("refresh")) matrix.refresh = json::optional<Refresh>(v);
    });
    static const char* const requiredKeys[] = {"machines", "harnesses", "cells"};
    harnessRequireSeen(node, seen, requiredKeys);
    return matrix;
}

// The templates are defined in this source, so other sources can link only against the
// instantiations listed here. A further node type needs a line for each of the four records.
template HarnessMatrix::Auth HarnessMatrix::Auth::readNode<json::ValueNode>(json::ValueNode&);
template HarnessMatrix::Auth HarnessMatrix::Auth::readNode<json::BytesNode>(json::BytesNode&);
template HarnessMatrix::Cell HarnessMatrix::Cell::readNode<json::ValueNode>(json::ValueNode&);
template HarnessMatrix::Cell HarnessMatrix::Cell::readNode<json::BytesNode>(json::BytesNode&);
template HarnessMatrix::Refresh HarnessMatrix::Refresh::readNode<json::ValueNode>(json::ValueNode&);
template HarnessMatrix::Refresh HarnessMatrix::Refresh::readNode<json::BytesNode>(json::BytesNode&);
template HarnessMatrix HarnessMatrix::readNode<json::ValueNode>(json::ValueNode&);
template HarnessMatrix HarnessMatrix::readNode<json::BytesNode>(json::BytesNode&);

HarnessMatrix HarnessMatrix::fromBytes(const QByteArray& bytes)
{
    return json::bytes::decode<HarnessMatrix>(bytes);
}

bool HarnessMatrix::isRefreshing() const
{
    // The server's overall flag is enough by itself. Without it, a single cell with `checking`
    // true still counts, so a poller goes on until both signals have ended.
    if (refresh && refresh->running.value_or(false)) return true;
    for (const Cell& cell : cells)
        if (cell.isChecking()) return true;
    return false;
}

QList<HarnessProfile> HarnessMatrix::installable(const QString& machine) const
{
    QList<HarnessProfile> out;
    // The outer loop runs over the profiles, which fixes the result's order and leaves out cells
    // whose `cli` matches no profile.
    for (const HarnessProfile& profile : harnesses) {
        for (const Cell& cell : cells) {
            if (cell.machine == machine && cell.cli == profile.id && cell.canInstall.value_or(false)) {
                out.append(profile);
                // Stops at the first cell that allows the install, so repeated cells cannot list a
                // profile twice. A cell that refuses does not end the search; a later one for the
                // same pair can still allow it.
                break;
            }
        }
    }
    return out;
}

bool HarnessMatrix::installsOnly(const HarnessProfile& profile, const QString& machine)
{
    // Both comparisons are exact and case-sensitive. A "custom" profile gives false on "server"
    // and true on any other key, including an empty one.
    return profile.source == QStringLiteral("custom") && machine != QStringLiteral("server");
}

const QString& HarnessMatrix::installsOnlyNote()
{
    static const QString note =
        QStringLiteral("Installs only — sign-in check, sessions and launch run on the server for now.");
    return note;
}

} // namespace tolvane
