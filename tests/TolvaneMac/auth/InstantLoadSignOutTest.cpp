/*
 * Checks that signing out deletes the store's folder and drops writes still waiting in its queue,
 * and that adopting an account lets it save again. The store joins the helper's sign-out cleanup,
 * so FleetAPI::signOut() reaches it.
 */
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/KeychainStore.h"
#include "TolvaneKit/platform/KeychainBacking.h"
#include "TolvaneKit/platform/KeychainMemoryBacking.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneMac/auth/FleetAPI.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

using namespace tolvane;

TEST(InstantLoadSignOut, SigningOutEmptiesTheCopiesAndRefusesQueuedWrites)
{
    auto backing = std::make_shared<KeychainMemoryBacking>();
    KeychainBacking::setSystem(backing);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString folder = QDir(tmp.path()).filePath("InstantLoad");
    auto store = InstantLoadStore::create(folder);
    store->joinSignOut(FleetAPI::addSignOutCleanup);

    store->save("rows", "session-list.all");
    std::promise<void> open;
    auto opened = open.get_future().share();
    // Holds the queue on the promise, so the save queued next is still waiting when the sign-out
    // comes.
    store->performLater([opened] { opened.wait(); });
    store->saveLater("queued", "conversation.index");

    FleetAPI::signOut();
    EXPECT_TRUE(store->isSuspended());
    // Released after the sign-out on purpose: the waiting save now runs against a suspended store
    // and must not create the folder again.
    open.set_value();
    store->flushWrites();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(store->hasValue("conversation.index"));
    store->save("after", "session-list.all");
    EXPECT_FALSE(store->hasValue("session-list.all"));

    // Signing in again resumes.
    store->adopt("acct-1");
    store->flushWrites();
    EXPECT_FALSE(store->isSuspended());
    EXPECT_EQ(store->data("account"), QByteArray("acct-1"));

    SessionCookieCache::write(std::nullopt);
    Preferences().remove(FleetAPI::signedOutKey);
    KeychainBacking::setSystem(nullptr);
}
