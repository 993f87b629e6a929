#include "TolvaneKit/components/SettingsV2SettingHighlight.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/models/settings/SettingsV2Catalog.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/TolvaneIconMap.h"
#include "TolvaneKit/models/sessionactions/SessionActionList.h"
#include "TolvaneKit/models/sessionactions/SessionHeaderMenu.h"

#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QImage>

using namespace tolvane;

namespace {

/// Dotted names in the sources that are not symbols: wire event types,
/// preference and cache keys, D-Bus names and application ids.
const QSet<QString>& dottedNamesThatAreNotSymbols()
{
    static const QSet<QString> names{
        QStringLiteral("user.message"),          QStringLiteral("input.receipt"),
        QStringLiteral("clis.updates"), // a setting id
        QStringLiteral("assistant.output"),      QStringLiteral("assistant.thinking"),
        QStringLiteral("tool.activity"),         QStringLiteral("conversation.index"),
        QStringLiteral("rail.sort"),             QStringLiteral("rail.pinned.manual"),
        QStringLiteral("rail.pinned.sort.v2"),   QStringLiteral("mac.rail.hidden"),
        QStringLiteral("mac.new.machine"),       QStringLiteral("mac.new.cli"),
        QStringLiteral("mac.rail.pinned.sort.v2"), QStringLiteral("org.freedesktop.appearance"),
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("com.drovanix.tolvane"),
        QStringLiteral("group.com.drovanix.tolvane"), QStringLiteral("pages.tolvane.app"),
        QStringLiteral("rail.session.files.open.v2"), QStringLiteral("rail.session.helpers.open.v2"),
        QStringLiteral("interaction.command"),   QStringLiteral("com.drovanix.tolvane.desktop"),
        // The scopes an app connection is granted.
        QStringLiteral("tolvane.sessions.read"), QStringLiteral("tolvane.sessions.write"),
        QStringLiteral("tolvane.sessions.mutate"),
        // The Google Cloud console's host, linked from the OAuth client section.
        QStringLiteral("console.cloud.google.com"),
    };
    return names;
}

/// Every dotted lower-case string literal ("arrow.up.right.square") in the
/// application's sources, outside comments, with the file it is in.
QMap<QString, QString> dottedLiterals()
{
    static const QRegularExpression literal(QStringLiteral(R"re("([a-z][a-z0-9]*(?:\.[a-z0-9]+)+)")re"));
    QMap<QString, QString> found;
    for (const char* folder : {"TolvaneKit", "TolvaneMac"}) {
        QDirIterator it(QStringLiteral(TOLVANE_SOURCE_ROOT "/") + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& raw : file.readAll().split('\n')) {
                QString line = QString::fromUtf8(raw);
                if (const qsizetype comment = line.indexOf(QLatin1String("//")); comment >= 0) line.truncate(comment);
                for (auto match = literal.globalMatch(line); match.hasNext();)
                    found.insert(match.next().captured(1), file.fileName());
            }
        }
    }
    return found;
}

void collect(const QList<SessionActionItem>& items, QMap<QString, QString>& out)
{
    for (const SessionActionItem& item : items) {
        if (!item.systemImage().isEmpty()) out.insert(item.systemImage(), item.title());
        collect(item.children, out);
    }
}

} // namespace

// Every symbol name the sources ask for is drawn from the set: none falls
// back to the question mark ("Open", "Account and devices", "Stop turn",
// "Read history" once did).
TEST(SymbolTable, EveryNameTheSourcesAskForIsDrawn)
{
    const QMap<QString, QString> literals = dottedLiterals();
    ASSERT_GT(literals.size(), 60) << "the sources were not found under " TOLVANE_SOURCE_ROOT;
    for (auto it = literals.cbegin(); it != literals.cend(); ++it) {
        if (dottedNamesThatAreNotSymbols().contains(it.key())) continue;
        // Settings ids mark controls for the settings search; they are not symbols.
        if (SettingsV2Catalog::fixture().setting(it.key()) || SettingsV2SettingHighlight::catalogAlias(it.key())) continue;
        EXPECT_TRUE(SymbolIcon::hasSymbol(it.key()))
            << it.key().toStdString() << " (in " << it.value().toStdString()
            << ") has no drawing: add one to the icon set, or list the name among those that are not symbols";
    }
    for (const QString& name : dottedNamesThatAreNotSymbols())
        EXPECT_TRUE(literals.contains(name)) << name.toStdString() << " is no longer used: take it off the list";
}

// The action lists and the header menu with every fact turned on, and the
// icon table: each row's symbol is held and draws something.
TEST(SymbolTable, EveryMenuRowAndIconNameIsDrawn)
{
    QMap<QString, QString> names;
    SessionActionContext live;
    live.live = true;
    live.opensAsConversation = true;
    live.permitsRemoteControl = true;
    live.permitsReadOnlyView = true;
    live.permitsRuntimeKill = true;
    live.isPinned = true;
    live.canMoveUp = true;
    live.canMoveDown = true;
    live.hasParent = true;
    live.hasWorkerCleanup = true;
    live.continuityRestartNow = true;
    live.continuityCancelQueue = true;
    live.continuityAuto = true;
    live.restartUpdateTitle = QStringLiteral("Restart and update");
    live.resumeChoice = ResumeOnRestartMenuChoice::turnOn;
    live.handoffTargets = {CLIKind(QStringLiteral("codex"))};
    collect(SessionActionList::build(live), names);
    live.isHandingOff = true;
    live.isArchived = true;
    collect(SessionActionList::build(live), names);
    SessionActionContext saved;
    saved.resumable = true;
    saved.canStartLiveTask = true;
    collect(SessionActionList::build(saved), names);

    SessionHeaderMenuContext header;
    header.canStop = true;
    header.canSelectMessages = true;
    header.hasHistory = true;
    header.isOpenCode = true;
    header.showHelperTraffic = true;
    header.showToolSteps = true;
    collect(SessionHeaderMenu::extras(header), names);
    header.inTerminal = true;
    collect(SessionHeaderMenu::extras(header), names);
    for (const QString& symbol : TolvaneIconMap::symbols()) names.insert(symbol, QStringLiteral("icon table"));

    for (const QString& wanted : {QStringLiteral("arrow.up.right.square"), QStringLiteral("stop.fill"),
                                  QStringLiteral("clock.arrow.circlepath"), QStringLiteral("person.2")})
        EXPECT_TRUE(names.contains(wanted)) << wanted.toStdString();
    const QImage fallback = SymbolIcon::symbolImage(QString::fromLatin1(SymbolIcon::kFallbackSymbol), 24, Qt::black);
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        SCOPED_TRACE(it.value().toStdString() + " -> " + it.key().toStdString());
        EXPECT_TRUE(SymbolIcon::hasSymbol(it.key()));
        const QImage image = SymbolIcon::symbolImage(it.key(), 24, Qt::black);
        if (it.key() != QLatin1String(SymbolIcon::kFallbackSymbol)) {
            EXPECT_NE(image, fallback);
        }
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y)
            for (int x = 0; x < image.width() && !inked; ++x) inked = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(inked);
    }
    EXPECT_FALSE(SymbolIcon::unheldSymbols().contains(QStringLiteral("stop.fill")));
}

// A name the set does not hold is drawn as the fallback, logged once and
// kept for the checks of the running app.
TEST(SymbolTable, AnUnheldNameIsRecorded)
{
    const QString name = QStringLiteral("no.such.symbol.anywhere");
    EXPECT_EQ(SymbolIcon::resolvedSymbol(name), QString::fromLatin1(SymbolIcon::kFallbackSymbol));
    SymbolIcon::resolvedSymbol(name);
    EXPECT_EQ(SymbolIcon::unheldSymbols().count(name), 1);
}
