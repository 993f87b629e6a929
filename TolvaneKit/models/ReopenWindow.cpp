/*
 * Converts the reopen choice between its enum value, its raw name, its JSON form and the texts of
 * the picker. Raw names and JSON values are two separate vocabularies: the choice off is named
 * "off" but travels as "none". Reading a name can fail, while reading JSON falls back to days7.
 */
#include "TolvaneKit/models/ReopenWindow.h"

namespace tolvane {

QString toString(ReopenWindow window)
{
    switch (window) {
    case ReopenWindow::days7: return QStringLiteral("days7");
    case ReopenWindow::days30: return QStringLiteral("days30");
    case ReopenWindow::all: return QStringLiteral("all");
    case ReopenWindow::off: return QStringLiteral("off");
    }
    // Reached only for a value outside the four enumerators, for instance one made by a cast.
    return QStringLiteral("days7");
}

std::optional<ReopenWindow> reopenWindowFromString(const QString& raw)
{
    // Searches by way of toString, so names are defined in one place. A new choice must also be
    // added to allReopenWindows, or its name will not be found here.
    for (ReopenWindow w : allReopenWindows())
        if (toString(w) == raw) return w;
    return std::nullopt;
}

QList<ReopenWindow> allReopenWindows()
{
    return {ReopenWindow::days7, ReopenWindow::days30, ReopenWindow::all, ReopenWindow::off};
}

QString label(ReopenWindow window)
{
    switch (window) {
    case ReopenWindow::days7: return QStringLiteral("Used in the last 7 days (recommended)");
    case ReopenWindow::days30: return QStringLiteral("Used in the last 30 days");
    case ReopenWindow::all: return QStringLiteral("All sessions");
    case ReopenWindow::off: return QStringLiteral("None (keep them saved)");
    }
    return {};
}

QString reopenWindowTitle()
{
    return QStringLiteral("Reopen sessions after a restart");
}

QString reopenWindowHelp()
{
    return QStringLiteral(
        "Pinned sessions always come back. Sessions you skip stay saved, and you can open them again any time.");
}

ReopenWindow reopenWindowFromJson(const QJsonValue& value)
{
    // Numbers are settled first, so 30 and the text "30" both give days30, while 7, 14 or 30.5
    // give days7.
    if (value.isDouble()) return value.toDouble() == 30.0 ? ReopenWindow::days30 : ReopenWindow::days7;
    const QString text = value.isString() ? value.toString() : QString();
    // The raw name "off" is not recognised here and gives days7 like other unknown text.
    if (text == QLatin1String("all")) return ReopenWindow::all;
    if (text == QLatin1String("none")) return ReopenWindow::off;
    if (text == QLatin1String("30")) return ReopenWindow::days30;
    return ReopenWindow::days7;
}

// Each value written here is read back by reopenWindowFromJson as the same choice, so the two must
// change together.
QJsonValue reopenWindowToJson(ReopenWindow window)
{
    switch (window) {
    case ReopenWindow::days7: return 7;
    case ReopenWindow::days30: return 30;
    case ReopenWindow::all: return QStringLiteral("all");
    case ReopenWindow::off: return QStringLiteral("none");
    }
    return 7;
}

} // namespace tolvane
