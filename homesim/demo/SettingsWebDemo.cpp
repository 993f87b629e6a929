/*
 * Serves a few small HTML pages that stand in for the web app's settings, sign-in and landing
 * pages. A table holds the settings pages, and the install function turns each row into a GET
 * route that asks the sign-in check on every request. A signed-out request is sent to the login
 * page, whose script posts the credentials and then opens the landing page. One helper wraps the
 * body of every page in the same frame.
 */
#include "homesim/demo/SettingsWebDemo.h"

#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"

#include <QtCore/QUrl>

namespace tolvane::homesim {

namespace {

struct SettingsWebPage {
    const char* path;
    const char* title;
    const char* lines;
};

// The header's kSettingsWebPaths lists the same paths in the same order, so a path added or
// renamed here has to change there too.
const SettingsWebPage kSettingsWebPages[] = {
    {"/settings/connections/tolvane-mcp", "Tolvane MCP",
     "<li>Tolvane MCP is on in Claude Code, Codex and Gemini on every machine.</li>"
     "<li>Other apps using it: none.</li>"},
    {"/settings/clis/cli-list", "CLIs", "<li>Claude Code 2.1.4 on workstation and server</li><li>Codex 0.41.0 on workstation</li>"},
    {"/settings/connections/password-manager", "Password Manager", "<li>No vault connected.</li>"},
    {"/settings/clis/instructions", "Instructions", "<li>Keep commits small and say what the code now does.</li>"},
};

// Puts title and body in as they are, so both must already be valid HTML.
QByteArray settingsWebChrome(const char* title, const char* body)
{
    return QByteArrayLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>") + title
           + QByteArrayLiteral("</title><style>body{font-family:sans-serif;margin:0} #app{display:grid;grid-template-columns:200px 1fr}"
                               "#rail{background:#223;color:#fff;padding:12px} main{padding:16px}</style></head><body><div id=\"app\">"
                               "<nav id=\"rail\">Tolvane web</nav><main>")
           + body + QByteArrayLiteral("</main></div></body></html>");
}

} // namespace

void installSettingsWebDemo(HomeServer& server, std::function<bool(const SimRequest&)> signedIn)
{
    for (const SettingsWebPage& page : kSettingsWebPages) {
        const QByteArray title(page.title);
        const QByteArray lines(page.lines);
        const QString path = QString::fromLatin1(page.path);
        server.route("GET", path, [signedIn, title, lines, path](const SimRequest& request) {
            // Checked inside the handler because a signed-out browser needs a redirect to follow,
            // not an error. The encoding also covers slashes: "/settings/clis/cli-list" becomes
            // "next=%2Fsettings%2Fclis%2Fcli-list".
            if (!signedIn(request))
                return SimResponse::redirect(QStringLiteral("/login?next=") + QString::fromLatin1(QUrl::toPercentEncoding(path)));
            // The root starts as "loading", and the script sets data-settings-tab to "ready" 300
            // ms after it runs. Whoever waits for the page has to watch that attribute, as the
            // load event can come earlier.
            const QByteArray body = "<div id=\"settings-v2-root\" data-settings-tab=\"loading\"><h2>" + title + "</h2><ul>" + lines
                                    + "</ul><p><a id=\"docs\" href=\"https://docs.tolvane.example/settings\">About these settings</a></p></div>"
                                      "<script>setTimeout(function(){document.getElementById('settings-v2-root')"
                                      ".dataset.settingsTab='ready';},300);</script>";
            return SimResponse::html(settingsWebChrome(title.constData(), body.constData()));
        });
    }
    // Has no sign-in check, since signed-out requests are redirected here and a check would send
    // them round in a loop.
    server.route("GET", QStringLiteral("/login"), [](const SimRequest&) {
        return SimResponse::html(settingsWebChrome(
            "Sign in", "<h2>Sign in to Tolvane</h2><form id=\"signin\"><input id=\"user\" placeholder=\"User\">"
                       "<input id=\"password\" type=\"password\" placeholder=\"Password\"><button>Sign in</button></form>"
                       "<p id=\"problem\"></p><script>document.getElementById('signin').addEventListener('submit', function (e) {"
                       "e.preventDefault(); fetch('/api/auth/login', {method: 'POST', headers: {'Content-Type': 'application/json'},"
                       "body: JSON.stringify({user: document.getElementById('user').value,"
                       " password: document.getElementById('password').value})}).then(function (r) {"
                       "if (r.ok) window.location.href = '/settings'; else document.getElementById('problem').textContent = 'Sign-in failed';"
                       "});});</script>"));
    });
    server.route("GET", QStringLiteral("/settings"), [](const SimRequest&) {
        return SimResponse::html(settingsWebChrome("Settings", "<h2>Settings</h2><p>You are signed in.</p>"));
    });
}

} // namespace tolvane::homesim
