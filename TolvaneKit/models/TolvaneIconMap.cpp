/*
 * Holds the lookup tables from short names to symbols, image assets and agent marks, plus one
 * changeable setting, the hosted provider. The fixed tables are built on first use and handed out
 * by const reference or copied. The provider string sits behind a mutex that its getter and setter
 * take. Reading the marks copies the base table and replaces its one provider-dependent entry, so
 * a changed provider shows in the next read and not in a table already returned.
 */
#include "TolvaneKit/models/TolvaneIconMap.h"

#include <mutex>

namespace tolvane::TolvaneIconMap {

namespace {

// A function-local static is initialised on first use, and C++ makes that thread-safe, so the
// mutex exists even when a static initialiser elsewhere calls in early.
std::mutex& providerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared string itself, so a caller must hold providerMutex() for as
// long as it uses the reference.
QString& providerValue()
{
    static QString value = QStringLiteral("nanogpt");
    return value;
}

// The "openrouter" entry never reaches a caller with the value given here, because cliMarks()
// overwrites it on every read. "terminal" is the one key that maps to a feature image instead of a
// "CLI-" asset.
const QHash<QString, QString>& baseCliMarks()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("claude"), QStringLiteral("CLI-claude")},
        {QStringLiteral("codex"), QStringLiteral("CLI-codex")},
        {QStringLiteral("opencode"), QStringLiteral("CLI-opencode")},
        {QStringLiteral("antigravity"), QStringLiteral("CLI-antigravity")},
        {QStringLiteral("cursor"), QStringLiteral("CLI-cursor")},
        {QStringLiteral("kimi"), QStringLiteral("CLI-kimi")},
        {QStringLiteral("qwen"), QStringLiteral("CLI-qwen")},
        {QStringLiteral("grok"), QStringLiteral("CLI-grok")},
        {QStringLiteral("gemini"), QStringLiteral("CLI-gemini")},
        {QStringLiteral("junie"), QStringLiteral("CLI-junie")},
        {QStringLiteral("dsh"), QStringLiteral("CLI-dsh")},
        {QStringLiteral("jules"), QStringLiteral("CLI-jules")},
        {QStringLiteral("openrouter"), QStringLiteral("CLI-hosted")},
        {QStringLiteral("tolvane"), QStringLiteral("CLI-tolvane")},
        {QStringLiteral("terminal"), QStringLiteral("FeatureBlankTerminal")},
    };
    return table;
}

} // namespace

// Several names can share a symbol: "refresh", "restart-update" and "update-all" all give
// "arrow.triangle.2.circlepath", so a symbol cannot be mapped back to one name. Keys must stay
// unique, since a QHash built from a list keeps one value per key.
const QHash<QString, QString>& symbols()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("archive"), QStringLiteral("archivebox")},
        {QStringLiteral("attach"), QStringLiteral("paperclip")},
        {QStringLiteral("close"), QStringLiteral("xmark")},
        {QStringLiteral("control-here"), QStringLiteral("computermouse")},
        {QStringLiteral("copy-session-id"), QStringLiteral("doc.on.doc.fill")},
        {QStringLiteral("status-filter"), QStringLiteral("record.circle")},
        {QStringLiteral("filter"), QStringLiteral("slider.horizontal.3")},
        {QStringLiteral("info"), QStringLiteral("questionmark.circle")},
        {QStringLiteral("jump-bottom"), QStringLiteral("chevron.down")},
        {QStringLiteral("keyboard"), QStringLiteral("keyboard")},
        {QStringLiteral("machine-mac"), QStringLiteral("desktopcomputer")},
        {QStringLiteral("machine-server"), QStringLiteral("server.rack")},
        {QStringLiteral("machine-windows"), QStringLiteral("laptopcomputer")},
        {QStringLiteral("master"), QStringLiteral("star.fill")},
        {QStringLiteral("microphone"), QStringLiteral("speech.bubble")},
        {QStringLiteral("model-picker"), QStringLiteral("brain.head.profile")},
        {QStringLiteral("more"), QStringLiteral("ellipsis.circle.fill")},
        {QStringLiteral("new-session"), QStringLiteral("rectangle.badge.plus")},
        {QStringLiteral("pin"), QStringLiteral("pin")},
        {QStringLiteral("profile"), QStringLiteral("person.crop.circle")},
        {QStringLiteral("appearance"), QStringLiteral("circle.lefthalf.filled")},
        {QStringLiteral("sign-out"), QStringLiteral("rectangle.portrait.and.arrow.right")},
        {QStringLiteral("refresh"), QStringLiteral("arrow.triangle.2.circlepath")},
        {QStringLiteral("rename"), QStringLiteral("pencil")},
        {QStringLiteral("resume-on-restart"), QStringLiteral("arrow.clockwise.circle")},
        {QStringLiteral("restart-session"), QStringLiteral("arrow.clockwise")},
        {QStringLiteral("restart-update"), QStringLiteral("arrow.triangle.2.circlepath")},
        {QStringLiteral("search"), QStringLiteral("magnifyingglass")},
        {QStringLiteral("select-text"), QStringLiteral("selection.pin.in.out")},
        {QStringLiteral("send"), QStringLiteral("arrow.up.circle.fill")},
        {QStringLiteral("settings"), QStringLiteral("gearshape")},
        {QStringLiteral("sort-activity"), QStringLiteral("waveform.path")},
        {QStringLiteral("sort-date"), QStringLiteral("clock")},
        {QStringLiteral("sort-machine"), QStringLiteral("square.grid.2x2")},
        {QStringLiteral("sort-manual"), QStringLiteral("arrow.up.arrow.down")},
        {QStringLiteral("status-live"), QStringLiteral("circle.fill")},
        {QStringLiteral("stop-kill"), QStringLiteral("stop.circle.fill")},
        {QStringLiteral("tag"), QStringLiteral("tag.fill")},
        {QStringLiteral("terminal"), QStringLiteral("terminal")},
        {QStringLiteral("terminal-more"), QStringLiteral("ellipsis")},
        {QStringLiteral("update-all"), QStringLiteral("arrow.triangle.2.circlepath")},
        {QStringLiteral("view-only"), QStringLiteral("eye")},
        {QStringLiteral("agents-ai"), QStringLiteral("bot")},
        {QStringLiteral("supervisor"), QStringLiteral("person.3")},
        {QStringLiteral("chat-mode"), QStringLiteral("bubble.left.and.bubble.right")},
        {QStringLiteral("assign-task"), QStringLiteral("paperplane")},
        {QStringLiteral("handoff"), QStringLiteral("arrow.left.arrow.right")},
        {QStringLiteral("share"), QStringLiteral("point.3.connected.trianglepath.dotted")},
    };
    return table;
}

// "blank-terminal" has no entry in symbols(), so symbol() would answer with its fallback; a caller
// has to look in this table to find the image.
const QHash<QString, QString>& originalAssets()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("blank-terminal"), QStringLiteral("FeatureBlankTerminal")},
    };
    return table;
}

// Both names also have an entry in symbols(), "bot" and "laptopcomputer". Nothing here ranks the
// tables, so the order in which a caller asks them decides what is drawn.
const QHash<QString, QString>& templateAssets()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("agents-ai"), QStringLiteral("FeatureAgentBot")},
        {QStringLiteral("machine-windows"), QStringLiteral("FeatureWindowsLogo")},
    };
    return table;
}

QString symbol(const QString& iconName)
{
    // value() does not insert a missing key. "info" maps to the same symbol as the fallback, so
    // the result cannot tell whether a name is known.
    return symbols().value(iconName, QStringLiteral("questionmark.circle"));
}

QString hostedProvider()
{
    std::lock_guard lock(providerMutex());
    // The returned copy is made before the lock is released, so a later setHostedProvider() does
    // not change the string the caller holds.
    return providerValue();
}

void setHostedProvider(const QString& provider)
{
    std::lock_guard lock(providerMutex());
    // Stored as given, without a check. Any text other than exactly "nanogpt", an empty one or one
    // in another letter case included, makes cliMarks() choose "CLI-hosted".
    providerValue() = provider;
}

QHash<QString, QString> cliMarks()
{
    // The copy shares its data with the static table until the insert below detaches it, so the
    // base table stays unchanged.
    QHash<QString, QString> marks = baseCliMarks();
    // hostedProvider() takes the lock itself and std::mutex is not recursive, so this function
    // must not be called by a thread that already holds providerMutex().
    marks.insert(QStringLiteral("openrouter"),
        hostedProvider() == QLatin1String("nanogpt") ? QStringLiteral("CLI-nanogpt") : QStringLiteral("CLI-hosted"));
    return marks;
}

} // namespace tolvane::TolvaneIconMap
