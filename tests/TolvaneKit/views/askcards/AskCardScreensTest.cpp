// The screens of the ask cards as the stack draws them against the demo's
// questions: one card alone, the newest card with "6 more cards" under it,
// and every card opened, one picture per field kind (a choice, a text with a
// confirm, a secret, a one-time code, a relayed confirm and a kind this app
// cannot show). Written to TOLVANE_SCREENS_DIR when it is set; the checks hold
// either way.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/askcards/AskCardRecords.h"
#include "TolvaneKit/stores/askcards/AskCardStore.h"
#include "TolvaneKit/views/askcards/AskCardStack.h"
#include "TolvaneKit/views/askcards/AskCardView.h"
#include "homesim/demo/AskCardsDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {
namespace {

class AskCardScreens : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        homesim::installAskCardsDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        clock.setNow(QDateTime::currentDateTimeUtc());
    }
    std::unique_ptr<AskCardStack> makeStack()
    {
        AskCardStack::Services services;
        services.clock = &clock;
        services.records = &records;
        auto stack = std::make_unique<AskCardStack>(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr,
                                                              nullptr, false),
                                                    SessionConversationTarget{"server", "gemini", "s-cert-renew"}, services);
        stack->setAttribute(Qt::WA_DontShowOnScreen);
        stack->resize(560, 400);
        stack->setTabActive(true);
        stack->show();
        return stack;
    }
    /// Saves the picture of `widget` as a screen; answers whether it has content.
    static bool screen(QWidget* widget, const QString& name)
    {
        const int width = 560;
        const int height = std::max(widget->sizeHint().height(), widget->hasHeightForWidth() ? widget->heightForWidth(width) : 0);
        widget->resize(width, height);
        QCoreApplication::processEvents();
        const QImage image = widget->grab().toImage();
        const QString dir = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            image.save(dir + QStringLiteral("/ask-cards-") + name + QStringLiteral(".png"));
        }
        return image.width() > 100 && image.height() > 40;
    }

    ManualClock clock;
    AskCardRecords records;
};

TEST_F(AskCardScreens, OneCardTheStackAndEveryFieldKind)
{
    {
        // The demo's seven questions: the newest shows, the others wait under the bar.
        auto stack = makeStack();
        ASSERT_TRUE(test::waitUntil([&] { return !stack->cardViews().isEmpty(); }));
        EXPECT_EQ(stack->moreBar()->text(), "6 more cards");
        EXPECT_TRUE(screen(stack.get(), QStringLiteral("stacked")));

        stack->moreBar()->click();
        ASSERT_TRUE(test::waitUntil([&] { return stack->cardViews().size() == 7; }));
        const struct {
            const char* card;
            const char* kind;
        } kinds[] = {{"ask-ca", "choice"},        {"ask-name", "text"},   {"ask-dns-token", "secret"},
                     {"ask-otp", "otp"},          {"ask-chain", "confirm"}, {"ask-window", "unknown"}};
        for (const auto& k : kinds) {
            SCOPED_TRACE(k.card);
            AskCardView* view = stack->cardView(QString::fromLatin1(k.card));
            ASSERT_TRUE(view);
            EXPECT_TRUE(screen(view, QStringLiteral("field-") + QString::fromLatin1(k.kind)));
        }
    }

    // The server asks one question.
    server().script("GET", QStringLiteral("/api/home/ask-cards"),
                    homesim::SimResponse::json(QJsonObject{
                        {"cards", QJsonArray{QJsonObject{{"cardId", "ask-one"},
                                                         {"state", "waiting"},
                                                         {"title", "Renew the certificates tonight?"},
                                                         {"message", "The current ones expire in 6 days."},
                                                         {"createdAt", clock.now().addSecs(-60).toString(Qt::ISODateWithMs)},
                                                         {"expiresAt", clock.now().addSecs(3600).toString(Qt::ISODateWithMs)},
                                                         {"fields", QJsonArray{QJsonObject{
                                                                        {"id", "go"},
                                                                        {"type", "choice"},
                                                                        {"label", "Renew"},
                                                                        {"options", QJsonArray{QJsonObject{{"value", "yes"}, {"label", "Tonight"}},
                                                                                               QJsonObject{{"value", "no"}, {"label", "Not yet"}}}}}}}}}}}),
                    -1);
    auto single = makeStack();
    ASSERT_TRUE(test::waitUntil([&] { return single->cardViews().size() == 1; }))
        << single->store()->loadError().value_or("no error").toStdString();
    EXPECT_FALSE(single->moreBar()->isVisible()) << "no more bar under a single card";
    EXPECT_TRUE(screen(single.get(), QStringLiteral("single")));
}

} // namespace
} // namespace tolvane
