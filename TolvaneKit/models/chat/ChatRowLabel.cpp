#include "TolvaneKit/models/chat/ChatRowLabel.h"

#include <QtCore/QStringList>

namespace tolvane::ChatRowLabel {

namespace {

QString capitalised(const QString& key)
{
    QString out;
    out.reserve(key.size());
    bool wordStart = true;
    for (QChar c : key) {
        if (c.isLetterOrNumber()) {
            out.append(wordStart ? c.toUpper() : c.toLower());
            wordStart = false;
        } else {
            out.append(c);
            wordStart = true;
        }
    }
    return out;
}

} // namespace

QString cliName(const QString& cli, const HarnessCatalog& catalog)
{
    if (const std::optional<HarnessProfile> profile = catalog.profile(cli); profile && !profile->label.isEmpty())
        return profile->label;
    if (cli == u"tolvane") return QStringLiteral("Tolvane CLI");
    return capitalised(cli);
}

QString title(const QString& cli, const std::optional<QString>& modelLabel, const HarnessCatalog& catalog)
{
    const QString name = cliName(cli, catalog);
    if (modelLabel && !modelLabel->isEmpty()) return name + QStringLiteral(" · ") + *modelLabel;
    return name;
}

QString assistantTitle(const QString& proposed, const QString& cli, const std::optional<QString>& modelLabel,
                       const HarnessCatalog& catalog)
{
    return proposed == u"Assistant" ? title(cli, modelLabel, catalog) : proposed;
}

QString userTitle(const QString& proposed, const std::optional<AccountProfile>& profile)
{
    if (proposed != u"You") return proposed;
    if (profile) {
        const QString name = profile->displayName.trimmed();
        if (!name.isEmpty()) return name;
    }
    return QStringLiteral("You");
}

std::optional<QString> shortModel(const std::optional<QString>& model)
{
    if (!model || model->isEmpty()) return std::nullopt;
    const QStringList parts = model->split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return model;
    return parts.last();
}

QString formatDate(const QDateTime& date, const QLocale& locale)
{
    // The locale's short date order, each field forced to two digits.
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        qsizetype j = i;
        while (j < pattern.size() && pattern[j] == c) ++j;
        if (c == u'M') out += QStringLiteral("MM");
        else if (c == u'd') out += QStringLiteral("dd");
        else if (c == u'y') out += QStringLiteral("yy");
        else out += pattern.mid(i, j - i);
        i = j;
    }
    return locale.toString(date.toLocalTime(), out);
}

} // namespace tolvane::ChatRowLabel
