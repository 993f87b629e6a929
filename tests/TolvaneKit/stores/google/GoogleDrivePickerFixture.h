#pragma once
// A Drive picker store over a client of the demo fleet on the stand-in
// server, with the error outbox, a manual clock and the scriptable sign-in
// window of the connections store's fixture; helpers for homesim's scripted
// Drive answers and the listing requests homesim saw.

#include "TolvaneKit/stores/google/GoogleDrivePickerStore.h"

#include "tests/TolvaneKit/stores/connections/ConnectionsStoreFixture.h"

namespace tolvane::test {

class GoogleDrivePickerFixture : public ConnectionsStoreFixture {
protected:
    void SetUp() override
    {
        ConnectionsStoreFixture::SetUp();
        picker = makePicker();
    }
    void TearDown() override
    {
        picker.reset();
        ConnectionsStoreFixture::TearDown();
    }

    std::unique_ptr<GoogleDrivePickerStore> makePicker()
    {
        GoogleDrivePickerStore::Services services;
        services.errors = outbox.get();
        services.clock = &clock;
        services.webAuth = &webAuth;
        return std::make_unique<GoogleDrivePickerStore>(client(), services);
    }

    /// The next `times` calls of a Drive or Cloud route answer `answer` (see GoogleDriveDemo.h).
    void scriptGoogle(const QString& route, const QString& answer, int times = 1)
    {
        const Reply r = signedIn("POST", QStringLiteral("/api/homesim/google/script"),
                                 QJsonObject{{"route", route}, {"answer", answer}, {"times", times}});
        ASSERT_EQ(r.status, 200);
    }

    /// The path and query of every listing request so far.
    QStringList listings()
    {
        QStringList out;
        for (const auto& r : server().requestsTo(QStringLiteral("/api/google/drive/files"))) out.append(r.rawPathAndQuery);
        return out;
    }

    QStringList fileIDs() const
    {
        QStringList out;
        for (const GoogleDriveFile& f : picker->files()) out.append(f.id);
        return out;
    }

    /// Connected and listing Recent.
    void openConnected()
    {
        runTask(picker->loadInitial());
        ASSERT_TRUE(picker->isConnected());
        ASSERT_FALSE(picker->files().isEmpty());
    }

    std::unique_ptr<GoogleDrivePickerStore> picker;
};

} // namespace tolvane::test
