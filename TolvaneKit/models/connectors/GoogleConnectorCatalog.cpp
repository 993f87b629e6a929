/*
 * Keeps the built-in Google tools as three lists, one per service, made from rows of literals.
 * Each list is built on its first use and shared from then on. defaultTools picks a list by
 * service key, while title looks through all three by tool name.
 */
#include "TolvaneKit/models/connectors/GoogleConnectorCatalog.h"

namespace tolvane::GoogleConnectorCatalog {

namespace {

// Holds bare pointers, so the texts must live until googleCatalogList has copied them into
// QStrings. String literals meet this without further care.
struct GoogleCatalogRow {
    const char* name;
    const char* title;
    const char* description;
    bool readOnly;
};

QList<ConnectorToolItem> googleCatalogList(std::initializer_list<GoogleCatalogRow> rows)
{
    QList<ConnectorToolItem> out;
    // No id is passed, so make uses the name as the id. The readOnly flag is always given, so the
    // guess from the name plays no part here.
    for (const GoogleCatalogRow& row : rows)
        out.append(ConnectorToolItem::make(std::nullopt, QString::fromUtf8(row.name), QString::fromUtf8(row.title),
                                           QString::fromUtf8(row.description), row.readOnly));
    return out;
}

} // namespace

const QList<ConnectorToolItem>& driveTools()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together. The returned reference stays valid until the program's statics are destroyed.
    static const QList<ConnectorToolItem> tools = googleCatalogList({
        {"tolvane_google_drive_search", "Search files", "Search Google Drive files and folders by name, type, or content.", true},
        {"tolvane_google_drive_read", "Read file", "Read the text content of a Google Doc, Sheet, Slide, or text file.", true},
        {"tolvane_google_drive_download", "Download file", "Download a Google Drive file or export a Google Doc, Sheet, or Slide.", true},
        {"tolvane_google_drive_create", "Create file", "Create a new file or Google Doc in Google Drive.", false},
        {"tolvane_google_drive_update", "Update file", "Update the content or name of an existing file in Google Drive.", false},
    });
    return tools;
}

const QList<ConnectorToolItem>& gmailTools()
{
    static const QList<ConnectorToolItem> tools = googleCatalogList({
        {"tolvane_google_gmail_search", "Search messages", "Search Gmail messages and threads using standard Gmail search queries.", true},
        {"tolvane_google_gmail_read", "Read thread or message", "Read the full messages, headers, and snippets in a Gmail thread.", true},
        {"tolvane_google_gmail_draft", "Create draft", "Create a Gmail draft without sending it.", false},
    });
    return tools;
}

const QList<ConnectorToolItem>& calendarTools()
{
    static const QList<ConnectorToolItem> tools = googleCatalogList({
        {"tolvane_google_calendar_list", "List events", "List upcoming events from the user's Google Calendar.", true},
        {"tolvane_google_calendar_create", "Create event", "Create a new event on the user's Google Calendar.", false},
    });
    return tools;
}

QList<ConnectorToolItem> defaultTools(const QString& serviceKey)
{
    // Only the case is evened out, so a key with spaces around it finds nothing. The list is
    // returned by value, and Qt's implicit sharing keeps that copy cheap until someone changes it.
    const QString key = serviceKey.toLower();
    if (key == QLatin1String("drive")) return driveTools();
    if (key == QLatin1String("gmail")) return gmailTools();
    if (key == QLatin1String("calendar")) return calendarTools();
    return {};
}

std::optional<QString> title(const QString& name)
{
    // The loop runs over addresses, so no list is copied. Calling the three functions also builds
    // any list not yet in use.
    for (const QList<ConnectorToolItem>* list : {&driveTools(), &gmailTools(), &calendarTools()})
        for (const ConnectorToolItem& tool : *list)
            if (tool.name == name) return tool.title;
    return std::nullopt;
}

} // namespace tolvane::GoogleConnectorCatalog
