/*
 * Supplies a fixed page of checked alerts and checker settings to match, without touching network
 * or disk. The page is kept as JSON text and goes through the ordinary AlertAuditPage decoding, so
 * its records follow the same fallback rules as a server answer. Text and settings are separate
 * constants: the model and effort in both agree only because they are written alike, so change
 * them together.
 */
#include "TolvaneKit/models/alerts/AlertAuditFixture.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

// The text is built on the first call and the same static string is returned afterwards. Its five
// alerts run newest first and differ in shape: a2 has no events, a3 a truncated context and an
// owner's answer, and three lack a subtitle. writtenBy() gives "model (deepseek-v4)" for a5,
// "fallback" for a4 and "model" for a2.
const QString& AlertAuditFixture::pageJSON()
{
    // The adjacent raw literals join into one string: a head that opens "items", one literal per
    // alert, and a tail that closes array and object. Each alert but the last ends in a comma. The
    // counts are typed in, not derived: a1 is correct, a4 vague, a3 wrong, a5 pending and a2
    // failed, so changing a check means changing its count. fromUtf8 is needed for the "·" in the
    // subtitles.
    static const QString text = QString::fromUtf8(
        R"fixture({"ok":true,"nextCursor":null,"counts":{"correct":1,"vague":1,"wrong":1,"pending":1,"failed":1},"items":[)fixture"
        R"fixture({"id":"a5","sentAt":"2026-11-06T14:41:00.000Z","session":{"machine":"server","cli":"claude","id":"s1","title":"Release notes draft"},"kind":"finished","surfaces":["apns","web","telegram"],"title":"Release notes are ready","subtitle":"Home server · Claude","body":"Claude finished the release notes and is waiting for your review.","reasonSource":"model","writerModel":"deepseek-v4","context":{"events":[{"role":"user","kind":"message","text":"Draft the release notes for 4.2.","at":"2026-11-06T14:20:00Z"},{"role":"assistant","kind":"message","text":"The release notes for 4.2 are in NOTES.md; please review them. It covers the new sync engine, the faster fleet search, the two crashes fixed since 4.1.0 and the changed defaults for quiet hours and the Telegram alerts.","at":"2026-11-06T14:40:30Z"}],"truncated":false},"check":{"state":"pending","model":"gpt-6-luna","effort":"high"}},)fixture"
        R"fixture({"id":"a4","sentAt":"2026-11-06T14:13:10.000Z","session":{"machine":"mac","cli":"codex","id":"s2","title":"Flaky login test"},"kind":"needs_input","surfaces":["apns","web"],"title":"Codex needs you","subtitle":"This Mac · Codex","body":"Codex has a question.","reasonSource":"fallback","context":{"events":[{"role":"assistant","kind":"question","text":"Should I delete the retry wrapper or keep it behind a flag?","at":"2026-11-06T14:13:00Z"}],"truncated":false},"check":{"state":"done","verdict":"vague","score":2,"why":"The alert says there is a question but not what it asks.","suggestion":"Codex asks: delete the login test's retry wrapper, or keep it behind a flag?","model":"gpt-6-luna","effort":"high","checkedAt":"2026-11-06T14:13:52Z","ms":41200}},)fixture"
        R"fixture({"id":"a3","sentAt":"2026-11-06T13:52:40.000Z","session":{"machine":"windows","cli":"claude","id":"s3","title":"Installer signing"},"kind":"finished","surfaces":["apns"],"title":"Installer signed and uploaded","body":"The signed installer is uploaded to the release page.","reasonSource":"model","writerModel":"deepseek-v4","context":{"events":[{"role":"assistant","kind":"message","text":"Signing failed: the certificate has expired. Nothing was uploaded.","at":"2026-11-06T13:52:10Z"}],"truncated":true},"check":{"state":"done","verdict":"wrong","score":1,"why":"The session says signing failed and nothing was uploaded.","suggestion":"Signing failed: the certificate expired, so the installer was not uploaded.","model":"gpt-6-luna","effort":"high","checkedAt":"2026-11-06T13:53:19Z","ms":38800},"vesk":{"verdict":"wrong","note":"It told me the opposite of what happened.","at":"2026-11-06T14:05:00Z"}},)fixture"
        R"fixture({"id":"a2","sentAt":"2026-11-06T13:10:05.000Z","session":{"machine":"server","cli":"codex","id":"s4","title":"Nightly backup"},"kind":"error","surfaces":["web"],"title":"Backup stopped with an error","body":"The nightly backup stopped: the disk is full.","reasonSource":"model","context":{"events":[],"truncated":false},"check":{"state":"failed","model":"gpt-6-luna","effort":"high","error":"The checker timed out after 120 seconds."}},)fixture"
        R"fixture({"id":"a1","sentAt":"2026-11-06T12:30:00.000Z","session":{"machine":"mac","cli":"claude","id":"s5","title":"Docs typo sweep"},"kind":"finished","surfaces":["apns","web","telegram"],"title":"Typo sweep finished","body":"Claude fixed 14 typos across the docs and opened a pull request.","reasonSource":"model","writerModel":"deepseek-v4","context":{"events":[{"role":"assistant","kind":"message","text":"Fixed 14 typos in docs/ and opened pull request #212.","at":"2026-11-06T12:29:40Z"}],"truncated":false},"check":{"state":"done","verdict":"correct","score":5,"why":"The alert matches the session: 14 typos and a pull request.","suggestion":"Typo sweep done: 14 fixes, pull request #212 is open.","model":"gpt-6-luna","effort":"high","checkedAt":"2026-11-06T12:31:10Z","ms":30100}})fixture"
        R"fixture(]})fixture"
    );
    return text;
}

std::optional<AlertAuditPage> AlertAuditFixture::page()
{
    try {
        // An alert that fails to decode is dropped inside AlertAuditPage::fromJson, so a slip in
        // one item shows as a shorter page, not as an empty result.
        return AlertAuditPage::fromJson(json::parse(pageJSON().toUtf8()), QString());
    } catch (const JsonError&) {
        // Reached when the text does not parse or its top level is not an object.
        return std::nullopt;
    }
}

NotifyAuditCheck AlertAuditFixture::settings()
{
    // Fields not set below keep the defaults of NotifyAuditCheck.
    NotifyAuditCheck check;
    check.enabled = true;
    check.cli = QStringLiteral("codex");
    check.model = QStringLiteral("gpt-6-luna");
    check.effort = QStringLiteral("high");
    check.dailyCap = 300;
    return check;
}

} // namespace tolvane
