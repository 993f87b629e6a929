// Catalogue CLI icons: fetched once per address, only over https or loopback
// http, without a cookie, refused above 1 MiB or when they do not decode.
#include "TolvaneKit/components/rail/RailCLIIconLoader.h"

#include "TolvaneKit/networking/transport/URLSession.h"
#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtGui/QImage>

using namespace tolvane;
using tolvane::homesim::SimRequest;
using tolvane::homesim::SimResponse;

namespace {

// Runs the icon loader against a simulated home server and checks how a request ends: loaded,
// failed, or refused before anything is sent. The fixture's load() asks for a picture, waits until
// the state is no longer loading and returns that final state. The address rules are static, so
// their test needs no server and adds one loader only to see a refused address fail. The PNG
// helper makes valid pictures of a chosen size, so the tests can vary dimensions and status
// separately.
QByteArray railIconPng(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(43, 181, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Only iconUrl differs between cases; std::nullopt is a profile that names no icon, and address()
// must then return nothing.
HarnessProfile railIconProfile(std::optional<QString> iconUrl)
{
    HarnessProfile p;
    p.id = QStringLiteral("crush");
    p.label = QStringLiteral("Crush");
    p.iconUrl = std::move(iconUrl);
    return p;
}

class RailCLIIconLoaderTest : public test::HomesimTest {
protected:
    URLSession session;
    // Declared after the session it points to, so it is destroyed first and never holds a dangling
    // pointer.
    RailCLIIconLoader loader{&session};

    // Use it once per path and loader: a second call for a loaded address would find a picture at
    // once and fail the "nothing before the answer" check.
    std::optional<RailCLIIconLoader::State> load(const QString& path)
    {
        const QUrl url = this->url(path);
        EXPECT_FALSE(loader.image(url).has_value()) << "nothing before the answer";
        EXPECT_TRUE(test::waitUntil([&] { return loader.state(url) != RailCLIIconLoader::State::loading; }));
        return loader.state(url);
    }
};

} // namespace

TEST(RailCLIIconLoader, OnlyHttpsOrLoopbackAddressesAreFetched)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://icons.example.com/crush.png", true}, {"http://127.0.0.1:8080/crush.png", true},
        {"http://localhost/crush.png", true},          {"http://[::1]:9/crush.png", true},
        {"http://icons.example.com/crush.png", false}, {"file:///etc/passwd", false},
        {"ftp://icons.example.com/crush.png", false},  {"data:image/png;base64,AAAA", false},
    };
    for (const auto& c : cases) EXPECT_EQ(RailCLIIconLoader::isAllowed(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;

    EXPECT_EQ(RailCLIIconLoader::address(railIconProfile(QStringLiteral("http://127.0.0.1:5/x.png"))),
              QUrl(QStringLiteral("http://127.0.0.1:5/x.png")));
    EXPECT_FALSE(RailCLIIconLoader::address(railIconProfile(QStringLiteral("http://icons.example.com/x.png"))));
    EXPECT_FALSE(RailCLIIconLoader::address(railIconProfile(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(RailCLIIconLoader::address(railIconProfile(std::nullopt)));
    // A bare path is not refused but comes back as an https address.
    const auto relative = RailCLIIconLoader::address(railIconProfile(QStringLiteral("/icons/crush.png")));
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->scheme(), "https");

    // A refused address is never asked and fails at once.
    URLSession session;
    RailCLIIconLoader loader(&session);
    const QUrl plain(QStringLiteral("http://icons.example.com/crush.png"));
    EXPECT_FALSE(loader.image(plain));
    // There is no wait here: the state must already be failed when image() returns.
    EXPECT_EQ(loader.state(plain), RailCLIIconLoader::State::failed);
}

TEST_F(RailCLIIconLoaderTest, LoadsOncePerAddressWithoutCredentials)
{
    server().route("GET", QStringLiteral("/icons/crush.png"),
                   [](const SimRequest&) { return SimResponse::text(railIconPng(QSize(32, 32)), 200, "image/png"); });
    EXPECT_EQ(load(QStringLiteral("/icons/crush.png")), RailCLIIconLoader::State::loaded);
    const auto image = loader.image(url(QStringLiteral("/icons/crush.png")));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(32, 32));
    // This is the third image() call for the path, after the one in load() and the one above, yet
    // the server must count a single request.
    loader.image(url(QStringLiteral("/icons/crush.png")));
    EXPECT_EQ(server().hitCount(QStringLiteral("/icons/crush.png")), 1);
    const auto requests = server().requestsTo(QStringLiteral("/icons/crush.png"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests.first().hasHeader("cookie"));
    EXPECT_FALSE(requests.first().hasHeader("authorization"));

    // The demo server's own picture decodes too.
    EXPECT_TRUE(RailCLIIconLoader::decode(homesim::DemoFleet::fixtureFile(QStringLiteral("cli-icons/crush.png"))));
}

TEST_F(RailCLIIconLoaderTest, RefusesLargeBrokenAndFailedAnswers)
{
    // maxBytes + 1 is the smallest body over the limit.
    server().route("GET", QStringLiteral("/icons/huge.png"), [](const SimRequest&) {
        return SimResponse::text(QByteArray(RailCLIIconLoader::maxBytes + 1, 'x'), 200, "image/png");
    });
    server().route("GET", QStringLiteral("/icons/text.png"),
                   [](const SimRequest&) { return SimResponse::text("{\"not\": \"an image\"}", 200, "image/png"); });
    // The body is a valid 8 by 8 PNG, so only the 404 status can make this one fail.
    server().route("GET", QStringLiteral("/icons/missing.png"),
                   [](const SimRequest&) { return SimResponse::text(railIconPng(QSize(8, 8)), 404, "image/png"); });
    // Valid and answered with 200, so its width of 4096 pixels is what gets it refused.
    server().route("GET", QStringLiteral("/icons/wide.png"),
                   [](const SimRequest&) { return SimResponse::text(railIconPng(QSize(4096, 2)), 200, "image/png"); });
    for (const char* path : {"/icons/huge.png", "/icons/text.png", "/icons/missing.png", "/icons/wide.png"}) {
        EXPECT_EQ(load(QString::fromUtf8(path)), RailCLIIconLoader::State::failed) << path;
        EXPECT_FALSE(loader.image(url(QString::fromUtf8(path)))) << path;
    }
    // The path was asked for twice, in load() and again after the failure.
    EXPECT_EQ(server().hitCount(QStringLiteral("/icons/text.png")), 1) << "a failed address is not asked again";
}
