/*
 * Supplies the choices, checks and encoding behind the form for a CLI the owner defines.
 * `problems` gathers each complaint instead of stopping at the first, so the owner can see them
 * together. `slugify` only proposes an id and `problems` judges it, so a derived id still has to
 * pass that check. `iconDataURI` runs the type and size checks before it encodes, and `toJson`
 * writes the form as it stands without calling `problems`.
 */
#include "TolvaneKit/models/harness/CustomHarnessForm.h"

#include <QtCore/QRegularExpression>

namespace tolvane {

namespace {

bool customFormBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

const QList<CustomHarnessForm::Choice>& CustomHarnessForm::flows()
{
    // The first text of each pair is the raw value that belongs in the form and its JSON, the
    // second is the label shown. The list is built once and lives until the program ends, so the
    // returned reference stays valid. The other choice lists work the same way.
    static const QList<Choice> list{{QStringLiteral("none"), QStringLiteral("No sign-in")},
                                    {QStringLiteral("browser"), QStringLiteral("Browser link")},
                                    {QStringLiteral("device"), QStringLiteral("Device code")},
                                    {QStringLiteral("paste-code"), QStringLiteral("Paste a code")},
                                    {QStringLiteral("api-key"), QStringLiteral("API key")}};
    return list;
}

const QList<CustomHarnessForm::Choice>& CustomHarnessForm::sessionKinds()
{
    static const QList<Choice> list{
        {QStringLiteral("none"), QStringLiteral("It doesn\u2019t / I don\u2019t know")},
        {QStringLiteral("command-list"), QStringLiteral("It lists them with a command")},
        {QStringLiteral("jsonl-transcript"), QStringLiteral("One JSONL file per conversation")},
        {QStringLiteral("jsonl-index"), QStringLiteral("A JSONL index file")},
        {QStringLiteral("dir-summary-json"), QStringLiteral("A folder per conversation with a JSON summary")},
        {QStringLiteral("sqlite"), QStringLiteral("A SQLite database")}};
    return list;
}

const QList<CustomHarnessForm::Choice>& CustomHarnessForm::inputs()
{
    static const QList<Choice> list{{QStringLiteral("tmux-paste"), QStringLiteral("Type into its terminal")},
                                    {QStringLiteral("headless-oneshot"), QStringLiteral("One-shot command (no chat)")},
                                    {QStringLiteral("none"), QStringLiteral("It takes no typed input")}};
    return list;
}

const QList<CustomHarnessForm::Choice>& CustomHarnessForm::instructionFormats()
{
    static const QList<Choice> list{{QStringLiteral("full"), QStringLiteral("Full rules")},
                                    {QStringLiteral("condensed"), QStringLiteral("Condensed rules")}};
    return list;
}

QStringList CustomHarnessForm::problems(const QStringList& takenIds) const
{
    QStringList out;
    if (customFormBlank(name)) out.append(QStringLiteral("Give the CLI a name."));
    // One leading letter plus 1 to 23 further characters makes the 2 to 24 of the message: "a"
    // fails, "a1" passes.
    static const QRegularExpression idPattern(QStringLiteral("^[a-z][a-z0-9-]{1,23}$"));
    if (!idPattern.match(id).hasMatch())
        out.append(QStringLiteral("The id must be 2\u201324 lowercase letters, digits or dashes, starting with a letter."));
    else if (takenIds.contains(id))
        out.append(QStringLiteral("\u201C") + id + QStringLiteral("\u201D is already used by another CLI."));
    if (customFormBlank(program)) out.append(QStringLiteral("Say which program to run (e.g. jules)."));
    bool anyInstall = false;
    // The map may hold blank entries for computers the CLI isn't meant for, so its size says
    // nothing; one non-blank command is enough.
    for (const QString& command : install)
        if (!customFormBlank(command)) anyInstall = true;
    if (!anyInstall) out.append(QStringLiteral("Give an install command for at least one computer."));
    // An empty start command is accepted, and so is one that names the program itself, such as
    // "jules chat" for "jules". While `program` is blank the prefix test holds for any text, so
    // only the missing program is reported.
    if (!launch.isEmpty() && !launch.contains(QStringLiteral("{bin}")) && !launch.trimmed().startsWith(program.trimmed()))
        out.append(QStringLiteral("Start the start command with {bin} (the program)."));
    if (sessions.kind == QLatin1String("command-list") && customFormBlank(sessions.listArgs))
        out.append(QStringLiteral("Say which arguments list its sessions."));
    // The check is optional, but once given it needs at least one of the two texts to compare its
    // output with.
    if (!signIn.check.isEmpty() && customFormBlank(signIn.signedOutText) && customFormBlank(signIn.signedInText))
        out.append(QStringLiteral("Say what the sign-in check prints when signed out (or when signed in)."));
    return out;
}

QString CustomHarnessForm::slugify(const QString& name)
{
    const QString lower = name.toLower();
    QString out;
    bool broken = false;
    for (const QChar c : lower) {
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!kept) {
            // A dropped character is only remembered here. The dash is written when the next kept
            // character arrives, so runs collapse and none is left at either end: "--My  CLI!"
            // gives "my-cli".
            broken = true;
            continue;
        }
        if (broken && !out.isEmpty()) out.append(QLatin1Char('-'));
        broken = false;
        out.append(c);
    }
    // An id must start with a letter, so leading digits and dashes are skipped: "3D Tool" becomes
    // "3d-tool", then "d-tool". A name without any letter a to z ends up empty.
    qsizetype start = 0;
    while (start < out.size() && !(out.at(start) >= QLatin1Char('a') && out.at(start) <= QLatin1Char('z'))) ++start;
    // Cutting after the skip lets the 24 characters count from the first letter. The cut may fall
    // right after a dash, which the id pattern allows.
    return out.mid(start).left(24);
}

std::optional<QString> CustomHarnessForm::iconMediaType(const QString& fileExtension)
{
    // The extension is expected without its dot: "PNG" matches, ".png" gives none.
    const QString ext = fileExtension.toLower();
    if (ext == QLatin1String("png")) return QStringLiteral("image/png");
    if (ext == QLatin1String("svg")) return QStringLiteral("image/svg+xml");
    return std::nullopt;
}

std::optional<HarnessManageError> CustomHarnessForm::iconSizeProblem(qint64 size)
{
    if (size <= iconMaxBytes) return std::nullopt;
    // Rounds up so that a refused file can't be reported as 64 KB: 65,537 bytes give 66,560 / 1024
    // = 65, where plain division would give 64.
    const qint64 kb = (size + 1023) / 1024;
    return HarnessManageError(QStringLiteral("That image is ") + QString::number(kb) + QStringLiteral(" KB; the limit is 64 KB."));
}

std::variant<QString, HarnessManageError> CustomHarnessForm::iconDataURI(const QByteArray& data, const QString& fileExtension)
{
    const std::optional<QString> type = iconMediaType(fileExtension);
    if (!type) return HarnessManageError(QStringLiteral("Choose a PNG or SVG image."));
    // The limit applies to the file's own bytes, not to the longer base64 text: a file of exactly
    // 65,536 bytes passes and becomes 87,384 characters.
    if (auto tooLarge = iconSizeProblem(data.size())) return *tooLarge;
    return QStringLiteral("data:") + *type + QStringLiteral(";base64,") + QString::fromLatin1(data.toBase64());
}

QJsonObject CustomHarnessForm::toJson() const
{
    QJsonObject installObject;
    for (auto it = install.cbegin(); it != install.cend(); ++it) installObject.insert(it.key(), it.value());
    // `QJsonObject` keeps its keys sorted, so the order written here has no effect on the output;
    // the key names do.
    QJsonObject o{{QStringLiteral("name"), name},
                  {QStringLiteral("id"), id},
                  {QStringLiteral("color"), color},
                  {QStringLiteral("program"), program},
                  {QStringLiteral("install"), installObject},
                  {QStringLiteral("launch"), launch},
                  {QStringLiteral("signIn"),
                   QJsonObject{{QStringLiteral("flow"), signIn.flow},
                               {QStringLiteral("login"), signIn.login},
                               {QStringLiteral("logout"), signIn.logout},
                               {QStringLiteral("check"), signIn.check},
                               {QStringLiteral("signedOutText"), signIn.signedOutText},
                               {QStringLiteral("signedInText"), signIn.signedInText},
                               {QStringLiteral("envKeys"), signIn.envKeys}}},
                  {QStringLiteral("instructions"),
                   QJsonObject{{QStringLiteral("path"), instructions.path}, {QStringLiteral("format"), instructions.format}}},
                  {QStringLiteral("skills"), QJsonObject{{QStringLiteral("dir"), skills.dir}}},
                  {QStringLiteral("sessions"),
                   QJsonObject{{QStringLiteral("kind"), sessions.kind}, {QStringLiteral("listArgs"), sessions.listArgs}}},
                  {QStringLiteral("input"), input},
                  {QStringLiteral("exit"), exit}};
    if (icon) o.insert(QStringLiteral("icon"), *icon);
    return o;
}

} // namespace tolvane
