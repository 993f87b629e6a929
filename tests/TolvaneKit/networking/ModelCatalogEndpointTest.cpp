#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <gtest/gtest.h>

using namespace tolvane;

// The catalogue source and the hosted provider come from settings and server
// data: each is escaped as one segment, and the three texts no escaping can
// make safe are refused before a request is built.
TEST(ModelCatalogEndpoint, SourceAndProviderAreEscapedAsOneSegment)
{
    EXPECT_EQ(Endpoint::modelCatalog("../machines?x=", "server", false, QString("a&b")).path(),
              "/api/home/harnesses/..%2Fmachines%3Fx%3D-models?machine=server&refresh=0&cli=a%26b");
    EXPECT_EQ(Endpoint::hostedModels("nano&refresh=1", true).path(),
              "/api/home/harnesses/hosted-models?provider=nano%26refresh%3D1&refresh=1");
    EXPECT_EQ(Endpoint::modelCatalog("cli", "my mac", true, std::nullopt).path(),
              "/api/home/harnesses/cli-models?machine=my%20mac&refresh=1");
    for (const char* text : {"", ".", ".."}) {
        const QString bad = QString::fromLatin1(text);
        EXPECT_THROW(Endpoint::modelCatalog(bad, "server", false, std::nullopt), APIError) << bad.toStdString();
        EXPECT_THROW(Endpoint::hostedModels(bad, false), APIError) << bad.toStdString();
    }
}
