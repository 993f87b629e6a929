#include "TolvaneKit/web/pages/PagesDataStore.h"

#include "TolvaneKit/views/pages/PagesWebViews.h"
#include "TolvaneKit/web/pages/PageWebPage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWebEngineCore/QWebEngineCookieStore>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineSettings>

namespace tolvane::PagesDataStore {

namespace {

struct PagesDataState {
    QWebEngineProfile* profile = nullptr;
    int pages = 0;
    int clears = 0;
    bool removeFolderWhenIdle = false;
};

PagesDataState& pagesDataState()
{
    static PagesDataState state;
    return state;
}

void pagesDataRemoveFolder()
{
    PagesDataState& state = pagesDataState();
    state.removeFolderWhenIdle = false;
    QDir(PagesWebViews::storagePath()).removeRecursively();
}

} // namespace

QWebEngineProfile* profile()
{
    PagesDataState& state = pagesDataState();
    if (!state.profile) {
        state.profile = new QWebEngineProfile(identifier, QCoreApplication::instance());
        state.profile->setPersistentStoragePath(PagesWebViews::storagePath());
        state.profile->setCachePath(PagesWebViews::storagePath() + QStringLiteral("/cache"));
        state.profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        state.profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        state.profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    }
    return state.profile;
}

PageWebPage* makePage(QObject* parent)
{
    auto* page = new PageWebPage(profile(), parent);
    ++pagesDataState().pages;
    QObject::connect(page, &QObject::destroyed, [] {
        PagesDataState& state = pagesDataState();
        --state.pages;
        if (state.pages == 0 && state.removeFolderWhenIdle) pagesDataRemoveFolder();
    });
    return page;
}

int livePages()
{
    return pagesDataState().pages;
}

void clear()
{
    PagesDataState& state = pagesDataState();
    ++state.clears;
    QWebEngineProfile* pages = profile();
    pages->cookieStore()->deleteAllCookies();
    pages->clearHttpCache();
    pages->clearAllVisitedLinks();
    if (state.pages == 0) pagesDataRemoveFolder();
    else state.removeFolderWhenIdle = true;
}

int clears()
{
    return pagesDataState().clears;
}

} // namespace tolvane::PagesDataStore
