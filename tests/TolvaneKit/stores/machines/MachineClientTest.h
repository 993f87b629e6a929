#pragma once
// A stand-in server and a client of it whose requests carry a session cookie.

#include "tests/support/CookieAuth.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include "support/HomesimFixture.h"

#include <memory>

namespace tolvane::test {

class MachineClientTest : public HomesimTest {
protected:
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
        return APIClient(baseUrl(), std::make_shared<CookieAuth>(QStringLiteral("machines-test")), session.get(), nullptr, false);
    }

    std::unique_ptr<URLSession> session;
};

} // namespace tolvane::test
