// The self-test report: strict decoding, marks and words, the summary line;
// and the management error's reading of a failed answer.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/harness/HarnessManageError.h"
#include "TolvaneKit/models/harness/HarnessTestReport.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// The report in the envelope is optional, so callers must know it is present before they
// dereference it. Nothing is caught here: a decoding error leaves this helper as it was thrown,
// which the EXPECT_THROW loop below relies on.
HarnessTestEnvelope reportEnvelope(const char* json)
{
    return HarnessTestEnvelope::fromJson(json::parse(QByteArray(json)), QString());
}

} // namespace

TEST(HarnessTestReport, DecodesStrictly)
{
    // A null report and an absent one both decode to an empty optional without throwing;
    // strictness starts only once a report object is there.
    EXPECT_FALSE(reportEnvelope(R"({"report": null})").report);
    EXPECT_FALSE(reportEnvelope(R"({})").report);
    // Id, machine, running and steps are the least a report can carry. The report is copied out
    // because the envelope is a temporary that dies at the end of this statement.
    const HarnessTestReport minimal = *reportEnvelope(R"({"report": {"id": "jules", "machine": "server", "running": false, "steps": []}})").report;
    EXPECT_FALSE(minimal.testId || minimal.label || minimal.startedAt || minimal.finishedAt || minimal.terminal || minimal.saveError);
    EXPECT_EQ(minimal.summaryLine(), QString());
    // The first four bodies each drop one required key, in the order id, machine, running, steps.
    // The fifth gives running as a string, which is not coerced. The sixth shows that an optional
    // field may be left out, but one that is present and incomplete fails the whole report.
    for (const char* bad : {R"({"report": {"machine": "server", "running": false, "steps": []}})",
                            R"({"report": {"id": "j", "running": false, "steps": []}})",
                            R"({"report": {"id": "j", "machine": "server", "steps": []}})",
                            R"({"report": {"id": "j", "machine": "server", "running": false}})",
                            R"({"report": {"id": "j", "machine": "server", "running": "no", "steps": []}})",
                            R"({"report": {"id": "j", "machine": "server", "running": false, "steps": [],
                                           "terminal": {"machine": "server", "id": "s1"}}})"})
        EXPECT_THROW(reportEnvelope(bad), JsonError) << bad;
}

TEST(HarnessTestReport, MarksWordsAndSummary)
{
    // One step for each known status, then "PASS" in capitals. Statuses match case-sensitively,
    // and an unknown one is still accepted: it gets the mark "?" and its own raw text as the word.
    const HarnessTestReport r = *reportEnvelope(R"({"report": {"id": "j", "machine": "server", "running": true, "steps": [
        {"key": "install", "label": "Install", "status": "pass"},
        {"key": "signin", "label": "Sign-in", "status": "fail", "detail": "signed out"},
        {"key": "na", "label": "Sessions", "status": "na"},
        {"key": "skip", "label": "Skills", "status": "skip"},
        {"key": "wait", "label": "Input", "status": "pending"},
        {"key": "odd", "label": "Odd", "status": "PASS"}]}})").report;
    QStringList marks, words;
    for (const auto& s : r.steps) {
        marks.append(s.mark());
        words.append(s.word());
    }
    EXPECT_EQ(marks, (QStringList{"\u2713", "\u2717", "\u2013", "\u00B7", "\u2026", "?"}));
    EXPECT_EQ(words, (QStringList{"passed", "failed", "not supported", "skipped", "running", "PASS"}));
    // The summary joins each label and mark with a middle dot. It leaves out the detail "signed
    // out" of the second step, and it is built although the report is still running.
    HarnessTestReport two = r;
    two.steps = r.steps.mid(0, 2);
    EXPECT_EQ(two.summaryLine(), QStringLiteral("Install \u2713 \u00B7 Sign-in \u2717"));
    // Equality reaches into the steps: a changed detail alone makes two reports differ. The edit
    // touches only the copy, so r keeps "signed out".
    HarnessTestReport other = r;
    other.steps[1].detail = QStringLiteral("another");
    EXPECT_NE(other, r);
}

TEST(HarnessManageError, ReadsFailedAnswers)
{
    // The code is optional so that a row can expect no code at all, as the 400 row does.
    struct Case {
        int status;
        QByteArray body;
        QString message;
        QStringList errors;
        std::optional<QString> code;
        bool browser;
    };
    // Text from the body wins over the built-in message and is trimmed, as " Bad form " shows. A
    // code in the body likewise replaces the default for the status, so a 401 keeps its signed-out
    // text but can carry cookie_required. The browser flag follows two exact codes; the
    // capitalised one does not set it. An HTML page with a 500 reads the same as an empty 503.
    const QList<Case> cases{
        {422, R"({"error": " Bad form ", "errors": ["a", "b"], "code": "invalid_form"})", "Bad form", {"a", "b"}, QString("invalid_form"), false},
        {401, "", "You are signed out. Sign in again.", {}, QString("not_authenticated"), false},
        {401, R"({"code": "cookie_required"})", "You are signed out. Sign in again.", {}, QString("cookie_required"), true},
        {403, R"({"error": "Use the browser.", "code": "same_origin_required"})", "Use the browser.", {}, QString("same_origin_required"), true},
        {403, R"({"error": "Nope.", "code": "COOKIE_REQUIRED"})", "Nope.", {}, QString("COOKIE_REQUIRED"), false},
        {503, "", "Tolvane is not answering. Your last view is kept.", {}, QString("server_unavailable"), false},
        {400, "", "The server could not do that (code 400).", {}, std::nullopt, false},
        {500, "<!doctype html><html></html>", "Tolvane is not answering. Your last view is kept.", {}, QString("server_unavailable"), false},
    };
    for (const Case& c : cases) {
        const HarnessManageError e = HarnessManageError::from(c.status, c.body);
        EXPECT_EQ(e.message(), c.message) << c.body.constData();
        EXPECT_EQ(e.errors(), c.errors) << c.body.constData();
        EXPECT_EQ(e.code(), c.code) << c.body.constData();
        // The status is kept as received, so the 500 and 503 rows stay distinguishable although
        // they share a message and a code.
        EXPECT_EQ(e.status(), c.status);
        EXPECT_EQ(e.needsBrowserSession(), c.browser) << c.body.constData();
    }
}
