#pragma once
// A stand-in server and a client of it whose requests carry a session cookie.

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include "support/HomesimFixture.h"

#include <memory>

namespace tolvane::test {

class MachineClientTest : public HomesimTest {
protected:
    class CookieAuth final : public AuthProvider {
    public:
        QCoro::Task<void> authorize(URLRequest& request) const override
        {
            setSessionCookie(request, QStringLiteral("machines-test"));
            co_return;
        }
        QCoro::Task<void> signOut() const override { co_return; }
    };

    void SetUp() override
    {
        HomesimTest::SetUp();
        session = std::make_unique<URLSession>();
    }
    void TearDown() override
    {
        session.reset();
        HomesimTest::TearDown();
    }

    APIClient client() const
    {
        return APIClient(baseUrl(), std::make_shared<CookieAuth>(), session.get(), nullptr, false);
    }

    std::unique_ptr<URLSession> session;
};

} // namespace tolvane::test
