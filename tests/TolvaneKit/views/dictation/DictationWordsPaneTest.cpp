// The dictation words pane against homesim: loading, the 200-row limit on
// adding, saving rows as typed, a failed save and a malformed answer; writes
// settings-dictation-words.png under TOLVANE_SCREENS_DIR.
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"
#include "TolvaneKit/stores/dictation/DictationWordsStore.h"
#include "TolvaneKit/views/dictation/DictationWordsSettingsView.h"
#include "homesim/SimResponse.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace tolvane;
using homesim::SimRequest;
using homesim::SimResponse;

namespace {

// Numbering starts at 0, so after the first row is deleted "heard 1" leads the list.
QJsonArray wordsJson(int count)
{
    QJsonArray words;
    for (int i = 0; i < count; ++i)
        words.append(QJsonObject{{"heard", QStringLiteral("heard %1").arg(i)}, {"write", QStringLiteral("W%1").arg(i)}});
    return words;
}

class DictationWordsPaneTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the routes below need its server.
        test::HomesimTest::SetUp();
        serve(QJsonArray{QJsonObject{{"heard", "jason"}, {"write", "JSON"}},
                         QJsonObject{{"heard", "new york"}, {"write", "NYC"}}});
        // Saves exactly what was sent and echoes it, so stored shows the request unaltered and a
        // later GET returns the saved list.
        server().route("PUT", path, [this](const SimRequest& request) {
            stored = request.json().toObject().value("words").toArray();
            return SimResponse::json(QJsonObject{{"ok", true}, {"words", stored}});
        });
    }
    void serve(const QJsonArray& words)
    {
        stored = words;
        // The handler reads stored when a request comes in, not when the route is set up, so it
        // also sees lists saved by PUT.
        server().route("GET", path, [this](const SimRequest&) {
            return SimResponse::json(QJsonObject{{"ok", true}, {"words", stored}});
        });
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // Returns with the first load already finished, so tests can read rows straight away. The pane
    // points to the fixture's cache, which outlives it.
    std::unique_ptr<DictationWordsSettingsView> shownPane()
    {
        auto pane = std::make_unique<DictationWordsSettingsView>(client(), &cache);
        pane->resize(480, 420);
        pane->show();
        settle(*pane);
        return pane;
    }
    /// Waits until the pane's store has answered once more.
    static void settle(DictationWordsSettingsView& pane)
    {
        // The spy sees only signals emitted after it is made, so call this before the event loop
        // has had a chance to deliver the answer.
        QSignalSpy spy(&pane.store(), &DictationWordsStore::changed);
        EXPECT_TRUE(spy.wait(5000));
        // A short extra wait, since rows can appear a turn after the store has changed.
        QTest::qWait(20);
    }
    static QPushButton* button(QWidget& pane, const char* name) { return pane.findChild<QPushButton*>(name); }
    static QList<QLineEdit*> fields(QWidget& pane, const char* name)
    {
        QList<QLineEdit*> out;
        // Hidden edits are skipped so that positions match the rows on screen. isVisible() also
        // needs the pane itself to be shown.
        for (QLineEdit* edit : pane.findChildren<QLineEdit*>(name))
            if (edit->isVisible()) out.append(edit);
        return out;
    }

    const QString path = QStringLiteral("/api/home/dictation-words");
    QJsonArray stored;
    // Belongs to the fixture, so each test begins with a cache object of its own.
    DictationWordsCache cache;
};

} // namespace

TEST_F(DictationWordsPaneTest, LoadsAndWritesTheScreen)
{
    auto pane = shownPane();
    EXPECT_EQ(pane->draft(), (QList<DictationWord>{{"jason", "JSON"}, {"new york", "NYC"}}));
    EXPECT_EQ(cache.words(), pane->draft()) << "a confirmed list reaches the shared cache";
    // Without the variable no picture is written and the test still passes.
    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        EXPECT_TRUE(pane->grab().save(screens + QStringLiteral("/settings-dictation-words.png")));
    }
}

TEST_F(DictationWordsPaneTest, AddingStopsAtTwoHundredRows)
{
    // One short of the limit, so a single add reaches it. This replaces the two words from SetUp
    // before the pane loads.
    serve(wordsJson(199));
    auto pane = shownPane();
    ASSERT_EQ(pane->draft().size(), 199);
    QPushButton* add = button(*pane, "dictation-words-add");
    EXPECT_TRUE(add->isEnabled());
    add->click();
    EXPECT_EQ(pane->draft().size(), 200);
    EXPECT_FALSE(add->isEnabled());
    pane->findChildren<QPushButton*>("dictation-word-delete").first()->click();
    EXPECT_EQ(pane->draft().size(), 199);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(pane->draft().first().heard, "heard 1") << "only the tapped row goes";

    serve(wordsJson(230));
    pane->reload();
    settle(*pane);
    EXPECT_EQ(pane->draft().size(), 230) << "a longer list from the server shows whole";
    // 230 is above the limit, not equal to it, so the button must be off at 200 and beyond.
    EXPECT_FALSE(add->isEnabled());
}

TEST_F(DictationWordsPaneTest, SavesBlankRowsUnchangedAndShowsTheServerList)
{
    auto pane = shownPane();
    button(*pane, "dictation-words-add")->click();
    QTest::qWait(10); // the new row is shown on the next turn
    QList<QLineEdit*> heard = fields(*pane, "dictation-word-heard");
    // The added row comes last; the test stops here if it is missing, since at(2) would be out of
    // range.
    ASSERT_EQ(heard.size(), 3);
    QTest::keyClicks(heard.at(2), "  tol vane ");
    button(*pane, "dictation-words-save")->click();
    settle(*pane);
    ASSERT_EQ(stored.size(), 3);
    // Neither the outer spaces nor the empty "write" may be tidied away on the way to the server.
    EXPECT_EQ(stored.at(2).toObject().value("heard").toString(), "  tol vane ");
    EXPECT_EQ(stored.at(2).toObject().value("write").toString(), "");
    EXPECT_EQ(pane->draft().size(), 3);
    EXPECT_EQ(cache.words().size(), 3);
}

TEST_F(DictationWordsPaneTest, FailuresKeepTheRowsAndShowTheError)
{
    auto pane = shownPane();
    // Typing goes to the end of the field, so "JSON" becomes "JSONX".
    QTest::keyClicks(fields(*pane, "dictation-word-write").first(), "X");
    // A scripted answer stands in for the route once; later requests reach the route again, as the
    // last reload of this test shows.
    server().script("PUT", path, SimResponse::json(QJsonObject{{"ok", false}, {"error", "Words are locked."}}));
    button(*pane, "dictation-words-save")->click();
    settle(*pane);
    EXPECT_EQ(pane->draft().first().write, "JSONX") << "the edits stay for another try";
    EXPECT_EQ(cache.words().first().write, "JSON") << "a failed save leaves the cache";
    auto* error = pane->findChild<QLabel*>("dictation-words-error");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "Words are locked.");
    EXPECT_EQ(error->accessibleName(), "Dictation words error: Words are locked.");

    // The answer says ok but has no word list, which must count as a failed load and not as an
    // empty list.
    server().script("GET", path, SimResponse::json(QJsonObject{{"ok", true}}));
    pane->reload();
    settle(*pane);
    EXPECT_EQ(error->text(), "Dictation words could not load.");
    // The load failed, so this "JSON" is not from the new answer: reloading put back the last
    // confirmed rows and dropped the unsaved "JSONX".
    EXPECT_EQ(pane->draft().first().write, "JSON") << "a new showing drops what was not saved";

    pane->reload();
    // Typed after the request and before its answer, so the arriving list must not overwrite
    // "JSONY", although the same answer still clears the error.
    QTest::keyClicks(fields(*pane, "dictation-word-write").first(), "Y"); // while the load is on its way
    settle(*pane);
    EXPECT_FALSE(error->isVisible()) << "a good load clears the error";
    EXPECT_EQ(pane->draft().first().write, "JSONY") << "a load that ends after an edit leaves the rows";
}
