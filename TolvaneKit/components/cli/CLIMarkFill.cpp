/*
 * Works out a mark's size, corners, colours and edge line from its asset name. The overloads
 * taking a `CLIKind` resolve that name with `fullBleedKey` and hand it to the overload taking a
 * string, where the rule itself lives. Only the fixed list of marks is kept between calls, so the
 * name is resolved anew each time; a caller that needs several rules can resolve it once and pass
 * it on.
 */
#include "TolvaneKit/components/cli/CLIMarkFill.h"

#include "TolvaneKit/models/TolvaneIconMap.h"

namespace tolvane::CLIMarkFill {

QString circularMarkAsset()
{
    return QStringLiteral("CLI-tolvane");
}

const QStringList& fullBleedMarks()
{
    static const QStringList marks{
        QStringLiteral("CLI-terminal"), QStringLiteral("CLI-cursor"),   QStringLiteral("CLI-jules"),
        QStringLiteral("CLI-junie"),    QStringLiteral("CLI-kimi"),     QStringLiteral("CLI-opencode"),
        QStringLiteral("CLI-tolvane"),  QStringLiteral("CLI-openrouter"), QStringLiteral("CLI-hosted"),
    };
    return marks;
}

QString fullBleedKey(const QString& cli, const std::optional<QString>& iconMapMark)
{
    if (cli == QLatin1String("terminal")) return QStringLiteral("CLI-terminal");
    if (iconMapMark) return *iconMapMark;
    return QStringLiteral("CLI-") + cli;
}

QString fullBleedKey(const CLIKind& cli)
{
    // The map is not read for "terminal". For other kinds `marks` must stay in scope while `it` is
    // used, as the iterator points into it.
    if (cli.rawValue == QLatin1String("terminal")) return QStringLiteral("CLI-terminal");
    const QHash<QString, QString> marks = TolvaneIconMap::cliMarks();
    const auto it = marks.constFind(cli.rawValue);
    return fullBleedKey(cli.rawValue, it == marks.constEnd() ? std::nullopt : std::optional<QString>(*it));
}

bool isCircular(const CLIKind& cli)
{
    // The argument is a string here, so this picks the asset overload and does not call itself.
    return isCircular(fullBleedKey(cli));
}

bool clipsToCircle(const CLIKind& cli)
{
    return clipsToCircle(fullBleedKey(cli));
}

bool isFullBleed(const CLIKind& cli)
{
    return isFullBleed(fullBleedKey(cli));
}

double fillFraction(const CLIKind& cli)
{
    return fillFraction(fullBleedKey(cli));
}

double markBox(double size, const CLIKind& cli)
{
    return markBox(size, fullBleedKey(cli));
}

double cornerRadius(double size, const CLIKind& cli)
{
    return cornerRadius(size, fullBleedKey(cli));
}

QColor backdrop(bool darkMode, const QColor& brand, const CLIKind& cli)
{
    return backdrop(darkMode, brand, fullBleedKey(cli));
}

CLIMarkEdge edgeFor(const CLIKind& cli, bool darkMode)
{
    return edgeFor(fullBleedKey(cli), darkMode);
}

bool isCircular(const QString& markAsset)
{
    return markAsset == circularMarkAsset();
}

bool clipsToCircle(const QString& markAsset)
{
    return isCircular(markAsset);
}

bool isFullBleed(const QString& markAsset)
{
    return fullBleedMarks().contains(markAsset);
}

double fillFraction(const QString& markAsset)
{
    return isCircular(markAsset) ? circularFraction : glyphFraction;
}

double markBox(double size)
{
    return size * glyphFraction;
}

double markBox(double size, const QString& markAsset)
{
    return size * fillFraction(markAsset);
}

double cornerRadius(double size)
{
    return size * glyphFraction * cornerFactor;
}

double cornerRadius(double size, const QString& markAsset)
{
    // Half the full side turns the square into a circle: 16 for a size of 32. The other marks get
    // 32 x 0.78 x 0.22, about 5.5.
    if (isCircular(markAsset)) return size * circularFraction * circleFactor;
    return size * glyphFraction * cornerFactor;
}

QColor withOpacity(QColor color, double opacity)
{
    // Scales the alpha the colour already has: a colour at 0.5 with opacity 0.15 ends at 0.075.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QColor backdrop(bool darkMode, const QColor& brand, const QString& markAsset)
{
    // Checked first, since `circleFill` knows nothing of the mark and would put a tint behind it.
    if (isCircular(markAsset)) return QColor(Qt::transparent);
    return circleFill(darkMode, brand);
}

QColor circleFill(bool darkMode, const QColor& brand)
{
    return darkMode ? withOpacity(QColor(Qt::white), darkDiscOpacity) : withOpacity(brand, lightTintOpacity);
}

bool usesLightDisc(bool darkMode)
{
    return darkMode;
}

double ringOpacity(bool darkMode)
{
    return darkMode ? 0.75 : 0.62;
}

CLIMarkEdge edge(bool fullBleed, bool darkMode)
{
    if (!fullBleed) return {CLIMarkEdgeKind::none, 0};
    return darkMode ? CLIMarkEdge{CLIMarkEdgeKind::lightHairline, 1.5} : CLIMarkEdge{CLIMarkEdgeKind::brandRing, 1.0};
}

CLIMarkEdge edgeFor(const QString& markAsset, bool darkMode)
{
    // Must come first: the circular mark is also in `fullBleedMarks`, so `edge` would otherwise
    // give it a line.
    if (isCircular(markAsset)) return {CLIMarkEdgeKind::none, 0};
    return edge(isFullBleed(markAsset), darkMode);
}

} // namespace tolvane::CLIMarkFill
