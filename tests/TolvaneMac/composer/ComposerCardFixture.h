/*
 * Gives each test its own demo server state and a temporary folder for preferences, drafts and
 * caches, then builds one composer card on top. SetUp() prepares what does not depend on a
 * session; a test then calls open(), which makes the workspaces, the store, the controller and the
 * card for one conversation. Typing goes through the card's text view into the draft workspace,
 * and a send leaves through the store to the server or through the terminal closure into `typed`.
 * TearDown() takes this apart from the card downwards, because the upper parts hold raw pointers
 * to the lower ones.
 */
#pragma once
// The composer card test fixture: a card over a real conversation store,
// draft workspace and attachment workspace against the stand-in server, the
// commit pause on a manual clock.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/conversation/SessionConversationOutbox.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/conversation/SessionUndoOutboxRegistry.h"
#include "TolvaneKit/stores/drafts/SessionDraftDiskStore.h"
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"
#include "TolvaneKit/views/dictation/ChatDictationButton.h"
#include "TolvaneMac/composer/ChatReplyBar.h"
#include "TolvaneMac/composer/ComposerCollapsedPill.h"
#include "TolvaneMac/composer/ComposerGrabHandle.h"
#include "TolvaneMac/composer/ComposerSendButton.h"
#include "TolvaneMac/composer/MacAttachmentComposer.h"
#include "TolvaneMac/composer/ComposerSpellHighlighter.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/composer/MacChatSlashPaletteView.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/MacComposerController.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/views/skills/SkillsPickerSheet.h"
#include "homesim/HomeServer.h"
#include "homesim/demo/ComposerDemo.h"
#include "homesim/demo/ConversationDemo.h"
#include "homesim/demo/ConversationSendDemo.h"
#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPaintEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextLayout>
#include <QtGui/QTextLayout>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace tolvane::composertest {

// Tests use these paths both to script replies and to count requests. `inline` lets several
// sources include the header without defining the constants twice.
inline const QString kSend = QStringLiteral("/api/home/chat/send");
inline const QString kCommands = QStringLiteral("/api/home/commands");
inline const QString kUpload = QStringLiteral("/api/home/chat/attachment");

class ComposerCard : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // The demo installers take a function that receives each handler; this one hands it back
        // unchanged.
        const auto open = [](auto handler) { return handler; };
        conversations = std::make_unique<homesim::ConversationDemoState>(server(), open);
        conversations->install();
        // Built on the conversation state above, which it takes by reference, so that state has to
        // exist first and go last.
        sends = std::make_unique<homesim::ConversationSendDemo>(server(), *conversations, open);
        sends->install();
        sends->setAnswerAfterMs(-1);
        homesim::installComposerDemo(server(), open);
        homesim::installDraftsDemo(server(), open);
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat);
        prefs = std::make_unique<Preferences>(settings.get());
        withdrawn = std::make_unique<SessionUndoOutboxRegistry>(prefs.get());
        disk = std::make_unique<SessionDraftDiskStore>(dir.filePath("SessionDrafts"));
    }
    void TearDown() override
    {
        // A send still in flight keeps its store; let it end while this fixture's registries live.
        if (store) test::waitUntil([&] { return !store->isSending() && !store->isAwaitingUploads(); });
        // The controller is the card's child and points into the store and both workspaces, so the
        // card is destroyed before them.
        card.reset();
        // A save still running writes through `disk`, which goes with the fixture.
        SessionDraftWorkspace::waitForBackgroundWrites();
        // The store's outbox was built over the raw draft and attachment pointers, so the store is
        // let go before those two.
        store.reset();
        attachments.reset();
        drafts.reset();
        HomesimTest::TearDown();
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }

    /// The composer of a session; `terminal` false: no terminal closure.
    void open(const QString& cli = QStringLiteral("claude"), bool terminal = true)
    {
        const SessionAccessTarget access{MachineID(QStringLiteral("server")), CLIKind(cli), QStringLiteral("conv-1"),
                                         QStringLiteral("Conversation")};
        const SessionConversationTarget target{access.machine.rawValue, access.cli.rawValue, access.sessionID};
        // Replaces the workspaces of an earlier open(). A test that calls open() twice must reset
        // `card` first, since the old controller still points into the old workspaces.
        drafts = std::make_unique<SessionDraftWorkspace>(target, prefs.get(), disk.get(), &clock);
        attachments = std::make_unique<SessionAttachmentWorkspace>(target, prefs.get(), &clock);
        // A failed upload is retried without a delay, so no test has to move the clock for it.
        attachments->setRetryDelay([](int) { return 0; });
        SessionConversationStore::Services services;
        services.clock = &clock;
        services.outbox = SessionConversationOutbox::over(drafts.get(), attachments.get());
        services.withdrawn = withdrawn.get();
        store = std::make_shared<SessionConversationStore>(client(), target, services);
        MacComposerServices composer;
        composer.clock = &clock;
        // The catalog cache lies in the test's own folder, so a catalog loaded by one test cannot
        // serve another.
        composer.catalogCacheFolder = dir.filePath("Caches");
        MacComposerController::TerminalInput typeIn;
        // With `terminal` false the closure stays empty, which is how the controller learns that
        // there is no terminal.
        if (terminal) typeIn = [this](const QString& text) { typed.append(text); };
        auto* controller = new MacComposerController(access, client(), store, typeIn, composer, drafts.get(), attachments.get());
        card = std::make_unique<MacComposerCard>(controller);
        // Makes the card the owner of the controller: resetting the card deletes both.
        controller->setParent(card.get());
        // Without animation a change of size is complete at once, so tests can read heights right
        // after it.
        card->setAnimated(false);
        card->resize(640, 320);
        card->show();
        card->textView()->setFocus();
        QCoreApplication::processEvents();
    }
    MacComposerController& c() { return *card->controller(); }
    MacAttachmentTextView* view() { return card->textView(); }
    void type(const QString& text) { QTest::keyClicks(view(), text); }
    /// The words the spell check underlines in the draft's first line.
    QStringList underlinedWords()
    {
        // The underlines are read from the line's layout, where highlighting formats live, and not
        // from the document's own character formats. For "the helo", a range with start 4 and
        // length 4 gives "helo".
        QStringList words;
        const QTextBlock block = view()->document()->firstBlock();
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words.append(block.text().mid(range.start, range.length));
        return words;
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(view(), k, m); }
    // Waits for any catalog, including the built-in list that stands in when the server fails.
    bool catalogLoaded() { return test::waitUntil([&] { return c().slashCatalog().has_value(); }); }
    // Needs at least one recorded send: last() must not be called on an empty list.
    QJsonObject lastSend() { return server().requestsTo(kSend).last().json().toObject(); }
    void snapshot(const QString& name)
    {
        QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots"));
        card->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots/") + name + QStringLiteral(".png"));
    }

    std::unique_ptr<homesim::ConversationDemoState> conversations;
    std::unique_ptr<homesim::ConversationSendDemo> sends;
    // Members are destroyed in reverse order, so the folder, preferences, disk store and clock
    // declared from here on outlive the workspaces that point to them.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<SessionUndoOutboxRegistry> withdrawn;
    std::unique_ptr<SessionDraftDiskStore> disk;
    ManualClock clock;
    std::unique_ptr<SessionDraftWorkspace> drafts;
    std::unique_ptr<SessionAttachmentWorkspace> attachments;
    std::shared_ptr<SessionConversationStore> store;
    std::unique_ptr<MacComposerCard> card;
    QStringList typed;
};

} // namespace tolvane::composertest
