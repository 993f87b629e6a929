// The slot and needs-you words: the banner sentence for each kind, an unknown
// kind and a host in the note, the holder line and state key of a slot, the
// badge counts, the pool line and the slot shown first.
#include "TolvaneKit/models/computer/ComputerLabels.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// Turns a JSON literal into a status. Null gives no status, so the tables below can pass their
// text straight in.
std::optional<ComputerStatus> slotLabelsStatus(const char* text)
{
    if (!text) return std::nullopt;
    return ComputerStatus::fromJson(QJsonDocument::fromJson(QByteArray(text)).object(), QString());
}

} // namespace

TEST(ComputerSlotLabels, NeedsYouSentences)
{
    // An empty directory, so no label in this test can depend on a machine's name.
    const MachineDirectory m;
    struct Case {
        const char* status;
        QString words;
    };
    // The ending shared by all sentences, so the rows show only the part that varies.
    const QString tail = QStringLiteral(". Take control, then Give back.");
    // A known kind has its own words, and a host found in the note is added as "on" plus the host
    // while the rest of the note is dropped. For an unknown kind the note itself takes the place
    // of those words, unless it holds a host: then the sentence says "help on" that host, in the
    // case it was written. Kinds are matched by case, so "CAPTCHA" is unknown and, having no note,
    // reads as help.
    const QList<Case> cases{
        {nullptr, "An agent needs you: help" + tail},
        {R"({"needsHuman": {"kind": "captcha"}, "agent": {"title": "Fix checkout"}})", "Fix checkout needs you: a CAPTCHA" + tail},
        {R"({"needsHuman": {"kind": "passkey"}})", "An agent needs you: a passkey prompt" + tail},
        {R"({"needsHuman": {"kind": "sms_code"}})", "An agent needs you: a text-message code" + tail},
        {R"({"needsHuman": {"kind": "payment"}})", "An agent needs you: a payment" + tail},
        {R"({"needsHuman": {"kind": "login", "note": "Sign in at shop.example.com please"}})",
         "An agent needs you: a login on shop.example.com" + tail},
        {R"({"needsHuman": {"kind": "riddle", "note": "Solve the puzzle"}})", "An agent needs you: Solve the puzzle" + tail},
        {R"({"needsHuman": {"kind": "riddle", "note": "Go to WWW.Example.COM now"}})", "An agent needs you: help on WWW.Example.COM" + tail},
        {R"({"needsHuman": {"kind": "CAPTCHA"}})", "An agent needs you: help" + tail},
        {R"({"needsHuman": {}})", "An agent needs you: help" + tail},
    };
    for (const Case& c : cases) EXPECT_EQ(ComputerLabels::needsYouWords(slotLabelsStatus(c.status), m), c.words) << c.status;

    // The table above uses each of these five kinds once or more, so a new kind needs a row there
    // as well.
    EXPECT_EQ(ComputerLabels::kindWords().size(), 5);
    EXPECT_FALSE(ComputerLabels::needsYou(std::nullopt));
    // The presence of the object is what counts; it may be empty.
    EXPECT_TRUE(ComputerLabels::needsYou(slotLabelsStatus(R"({"needsHuman": {}})")));
    // A note with a host gives an empty string here, since the host already appears in the banner
    // sentence. A note without one comes back unchanged.
    EXPECT_EQ(ComputerLabels::needsYouNote(slotLabelsStatus(R"({"needsHuman": {"note": "shop.example.com"}})")), "");
    EXPECT_EQ(ComputerLabels::needsYouNote(slotLabelsStatus(R"({"needsHuman": {"note": "Type the code"}})")), "Type the code");
    EXPECT_EQ(ComputerLabels::needsYouNote(std::nullopt), "");

    struct Badge {
        const char* status;
        QString badge;
    };
    // The number appears for several requests only. A missing count, 0 and 1 all give the plain
    // badge, so it does not show "0" while a request is open.
    for (const Badge& b : QList<Badge>{{nullptr, "Needs you"},
                                        {R"({"needsHuman": {}})", "Needs you"},
                                        {R"({"needsHuman": {"count": 0}})", "Needs you"},
                                        {R"({"needsHuman": {"count": 1}})", "Needs you"},
                                        {R"({"needsHuman": {"count": 3}})", QStringLiteral("Needs you \u00B7 3")}})
        EXPECT_EQ(ComputerLabels::needsYouBadge(slotLabelsStatus(b.status)), b.badge) << b.status;
}

TEST(ComputerSlotLabels, WhoAndState)
{
    const MachineDirectory m;
    struct Case {
        const char* status;
        QString who;
        QString state;
    };
    // An empty status and a missing one share the state "off" but not the holder line: "Off"
    // against "Free". States are matched by case, so "Ready" is treated like any unknown state. A
    // human controller hides the agent's title. With both cli and title the cli is capitalised, as
    // in "Codex: Fix tests"; without a title it stays as sent and the machine follows. An agent is
    // named even if no controller is given.
    const QList<Case> cases{
        {nullptr, "Free", "off"},
        {R"({})", "Off", "off"},
        {R"({"state": "starting"})", QStringLiteral("Starting\u2026"), "starting"},
        {R"({"state": "stopping"})", "Free", "off"},
        {R"({"state": "Ready"})", "Free", "off"},
        {R"({"state": "ready"})", "Free", "ready"},
        {R"({"state": "ready", "controller": "human", "agent": {"title": "T"}})", "You", "ready"},
        {R"({"state": "ready", "controller": "agent"})", "An agent", "ready"},
        {R"({"state": "ready", "controller": "agent", "agent": {"cli": "codex", "title": "Fix tests"}})", "Codex: Fix tests", "ready"},
        {R"({"state": "ready", "controller": "agent", "agent": {"cli": "", "title": "Fix tests"}})", "Fix tests", "ready"},
        {R"({"state": "ready", "agent": {"cli": "claude", "machine": "server"}})", "claude on Server", "ready"},
    };
    for (const Case& c : cases) {
        // Both functions are run on the same status, so a row ties the words to the state key they
        // are shown with.
        EXPECT_EQ(ComputerLabels::slotWho(slotLabelsStatus(c.status), m), c.who) << c.status;
        EXPECT_EQ(ComputerLabels::slotState(slotLabelsStatus(c.status)), c.state) << c.status;
    }
    // A lease on a ready computer marks it as used without any controller, and an empty lease
    // object is enough.
    EXPECT_TRUE(ComputerLabels::inUse(slotLabelsStatus(R"({"state": "ready", "lease": {}})")));
    // While it is still starting, a computer is not in use, even with an agent waiting for it.
    EXPECT_FALSE(ComputerLabels::inUse(slotLabelsStatus(R"({"state": "starting", "controller": "agent"})")));
}

TEST(ComputerSlotLabels, PoolLineAndFirstSlot)
{
    const MachineDirectory m;
    struct Case {
        const char* status;
        ComputerStatusLabel label;
    };
    // A request for the human goes before everything else in the pool. Then come the slots in use,
    // counted against the limit, which is 3 if the status gives none; the label shimmers in the
    // row where an agent is in control, not where a human and a lease hold the slots. A starting
    // slot is not counted, so it reads as starting. With an empty list the status's own state
    // decides. A status that is not ok reads as off here, while a missing one is still being
    // checked.
    const QList<Case> cases{
        {R"({"ok": true, "computers": [{"slot": 1, "state": "ready", "controller": "agent"}, {"slot": 2, "state": "off"}]})",
         {"1 of 3 in use", ComputerTone::working, true}},
        {R"({"ok": true, "limit": 2, "computers": [{"slot": 1, "state": "ready", "controller": "human"}, {"slot": 2, "state": "ready", "lease": {}}]})",
         {"2 of 2 in use", ComputerTone::working, false}},
        {R"({"ok": true, "computers": [{"slot": 1, "state": "starting", "controller": "agent"}]})",
         {QStringLiteral("Starting\u2026"), ComputerTone::working, false}},
        {R"({"ok": true, "computers": [{"slot": 1, "state": "ready"}, {"slot": 2, "needsHuman": {"kind": "captcha"}}]})",
         {"Needs you", ComputerTone::waiting, false}},
        {R"({"ok": true, "computers": [{"slot": 1, "state": "off"}, {"slot": 2, "state": "ready"}]})", {"Ready", ComputerTone::live, false}},
        {R"({"ok": true, "computers": [{"slot": 1, "state": "off"}]})", {"Off", ComputerTone::saved, false}},
        {R"({"ok": false, "computers": [{"slot": 1, "state": "ready"}]})", {"Off", ComputerTone::saved, false}},
        {R"({"ok": true, "state": "ready", "computers": []})", {"Ready", ComputerTone::live, false}},
        {nullptr, {QStringLiteral("Checking\u2026"), ComputerTone::saved, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(ComputerLabels::poolLabel(slotLabelsStatus(c.status), m), c.label) << c.status;

    struct Pick {
        const char* status;
        qint64 slot;
    };
    // The first pick shows that a request for the human beats a slot under control, the second
    // that control by a human beats a slot that is merely ready and listed earlier. Without a list
    // of computers the answer is slot 1, whatever the status says about its own state.
    const QList<Pick> picks{
        {R"({"ok": true, "computers": [{"slot": 1, "state": "ready", "controller": "human"}, {"slot": 2, "needsHuman": {}}]})", 2},
        {R"({"ok": true, "computers": [{"slot": 1, "state": "ready"}, {"slot": 3, "state": "ready", "controller": "human"}]})", 3},
        {R"({"ok": true, "computers": [{"slot": 1, "state": "off"}, {"slot": 2, "state": "off"}]})", 1},
        {R"({"ok": true, "state": "ready", "controller": "agent"})", 1},
        {R"({"ok": false, "computers": [{"slot": 2, "needsHuman": {}}]})", 1},
        {nullptr, 1},
    };
    for (const Pick& p : picks) EXPECT_EQ(ComputerLabels::pickSlot(slotLabelsStatus(p.status)), p.slot) << p.status;
}
