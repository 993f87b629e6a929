// "Send again" of an undelivered message: its three titles, one resend per
// press, a failure that offers it again, and a resend that outlives the
// button.
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/views/chat/SendAgainButton.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

using namespace tolvane;

namespace {

/// An action the test answers: each run waits for `answer`.
struct HeldResend {
    int runs = 0;
    bool finished = false;
    std::shared_ptr<Waker> waker = std::make_shared<Waker>();
    bool result = false;
    ChatAsyncAction action()
    {
        return [this]() -> QCoro::Task<bool> { return run(this); };
    }
    static QCoro::Task<bool> run(HeldResend* self)
    {
        ++self->runs;
        std::shared_ptr<Waker> waker = self->waker;
        co_await waker->wait();
        self->finished = true;
        co_return self->result;
    }
    void answer(bool ok)
    {
        result = ok;
        std::shared_ptr<Waker> current = std::exchange(waker, std::make_shared<Waker>());
        current->wake();
    }
};

TEST(SendAgainButton, TitlesFollowTheResendAndOnlySuccessIsFinal)
{
    struct Case {
        const char* name;
        bool ok;
        QString title;
        bool enabled;
        SendAgainButton::Phase phase;
    };
    for (const Case& c : {Case{"it failed", false, "Send again", true, SendAgainButton::Phase::idle},
                         Case{"it was sent", true, "Sent again", false, SendAgainButton::Phase::sent}}) {
        SCOPED_TRACE(c.name);
        HeldResend resend;
        SendAgainButton button(resend.action());
        EXPECT_EQ(button.objectName(), QStringLiteral("chat-send-again"));
        EXPECT_EQ(button.text(), QStringLiteral("Send again"));
        EXPECT_TRUE(button.isEnabled());
        button.click();
        EXPECT_EQ(button.text(), QStringLiteral("Sending…"));
        EXPECT_EQ(button.accessibleName(), QStringLiteral("Sending…"));
        EXPECT_FALSE(button.isEnabled());
        button.click(); // the second press finds the button disabled
        EXPECT_EQ(resend.runs, 1);
        resend.answer(c.ok);
        EXPECT_EQ(button.phase(), c.phase);
        EXPECT_EQ(button.text(), c.title);
        EXPECT_EQ(button.accessibleName(), c.title);
        EXPECT_EQ(button.isEnabled(), c.enabled);
        EXPECT_EQ(button.objectName(), QStringLiteral("chat-send-again"));
        if (!c.ok) {
            // It can be tried once more.
            button.click();
            EXPECT_EQ(resend.runs, 2);
            resend.answer(true);
            EXPECT_EQ(button.text(), QStringLiteral("Sent again"));
        }
    }
}

TEST(SendAgainButton, AResendOutlivesItsButton)
{
    HeldResend resend;
    auto button = std::make_unique<SendAgainButton>(resend.action());
    button->click();
    button.reset(); // the row was rebuilt while the message went out
    resend.answer(true);
    EXPECT_TRUE(resend.finished) << "the resend ran to its end; its answer was dropped";
}

} // namespace
