// The custom CLI form: its problems in order, the id a name gives, the icon
// data URL and its refusals, and the wire form.
#include "TolvaneKit/models/harness/CustomHarnessForm.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>

using namespace tolvane;

namespace {

// Sets just what problems() insists on and leaves the rest at its defaults. The cases change one
// field of this form, so it must stay free of problems itself.
CustomHarnessForm validForm()
{
    CustomHarnessForm f;
    f.name = QStringLiteral("Jules");
    f.id = QStringLiteral("jules");
    f.program = QStringLiteral("jules");
    f.install.insert(QStringLiteral("server"), QStringLiteral("npm:@google/jules"));
    return f;
}

// Shared because the blank form and each malformed id must give the same sentence.
const QString kIdText = QStringLiteral("The id must be 2\u201324 lowercase letters, digits or dashes, starting with a letter.");

} // namespace

TEST(CustomHarnessForm, BlankFormHasFourProblemsInOrder)
{
    // The order of the list is part of the check: name, id, program, install. The start command
    // gives no problem, because its default is {bin}.
    EXPECT_EQ(CustomHarnessForm().problems({}),
              (QStringList{QStringLiteral("Give the CLI a name."), kIdText, QStringLiteral("Say which program to run (e.g. jules)."),
                           QStringLiteral("Give an install command for at least one computer.")}));
    EXPECT_TRUE(validForm().problems({}).isEmpty());
}

TEST(CustomHarnessForm, ProblemsTable)
{
    struct Case {
        const char* what;
        // Applied to a fresh valid form. The whole list is compared afterwards, so an edit must
        // cause its own problem and no second one.
        std::function<void(CustomHarnessForm&)> edit;
        // The ids other CLIs already use. The "taken id" case edits nothing, since the valid
        // form's own id is in this list.
        QStringList taken;
        QStringList expected;
    };
    // Blank names, programs and install commands are recognised after trimming, but an id is taken
    // as typed, so " ab" is refused for its space. The 25 letters are one more than the limit of
    // 24.
    const QList<Case> cases{
        {"blank name", [](CustomHarnessForm& f) { f.name = QStringLiteral("   "); }, {}, {QStringLiteral("Give the CLI a name.")}},
        {"one letter id", [](CustomHarnessForm& f) { f.id = QStringLiteral("a"); }, {}, {kIdText}},
        {"digit first", [](CustomHarnessForm& f) { f.id = QStringLiteral("1ab"); }, {}, {kIdText}},
        {"capital", [](CustomHarnessForm& f) { f.id = QStringLiteral("Ab"); }, {}, {kIdText}},
        {"underscore", [](CustomHarnessForm& f) { f.id = QStringLiteral("ab_c"); }, {}, {kIdText}},
        {"25 characters", [](CustomHarnessForm& f) { f.id = QString(25, QLatin1Char('a')); }, {}, {kIdText}},
        {"leading space", [](CustomHarnessForm& f) { f.id = QStringLiteral(" ab"); }, {}, {kIdText}},
        {"taken id", [](CustomHarnessForm&) {}, {QStringLiteral("claude"), QStringLiteral("jules")},
         {QStringLiteral("\u201Cjules\u201D is already used by another CLI.")}},
        {"no program", [](CustomHarnessForm& f) { f.program = QStringLiteral(" "); }, {}, {QStringLiteral("Say which program to run (e.g. jules).")}},
        {"every install blank", [](CustomHarnessForm& f) { f.install = {{QStringLiteral("server"), QStringLiteral("  ")}, {QStringLiteral("mac"), QString()}}; },
         {}, {QStringLiteral("Give an install command for at least one computer.")}},
        {"start without {bin}", [](CustomHarnessForm& f) { f.launch = QStringLiteral("npx jules"); }, {},
         {QStringLiteral("Start the start command with {bin} (the program).")}},
        {"missing list args", [](CustomHarnessForm& f) { f.sessions.kind = QStringLiteral("command-list"); f.sessions.listArgs = QStringLiteral(" "); }, {},
         {QStringLiteral("Say which arguments list its sessions.")}},
        {"missing sign-in texts", [](CustomHarnessForm& f) { f.signIn.check = QStringLiteral(" "); }, {},
         {QStringLiteral("Say what the sign-in check prints when signed out (or when signed in).")}},
    };
    for (const Case& c : cases) {
        CustomHarnessForm f = validForm();
        c.edit(f);
        EXPECT_EQ(f.problems(c.taken), c.expected) << c.what;
    }
}

TEST(CustomHarnessForm, ChecksThatPass)
{
    // The edges that still pass: the shortest length of two, a digit after the first letter, and a
    // dash at the end.
    for (const char* id : {"ab", "a-1", "ab-"}) {
        CustomHarnessForm f = validForm();
        f.id = QString::fromLatin1(id);
        EXPECT_TRUE(f.problems({}).isEmpty()) << id;
    }
    // A start command passes when it is empty, begins with the program itself (leading spaces are
    // ignored) or contains {bin}, even after another word. "npx jules" in the table above does
    // none of these.
    for (const char* launch : {"jules --yolo", "   jules", "{bin} --yolo", "npx {bin}", ""}) {
        CustomHarnessForm f = validForm();
        f.launch = QString::fromLatin1(launch);
        EXPECT_TRUE(f.problems({}).isEmpty()) << launch;
    }
    CustomHarnessForm other = validForm();
    other.sessions.kind = QStringLiteral("sqlite"); // list arguments are only needed for a command list
    other.signIn.check = QStringLiteral("whoami");
    // One of the two texts is enough for a sign-in check; the signed-out text stays empty here.
    other.signIn.signedInText = QStringLiteral("Logged in");
    EXPECT_TRUE(other.problems({}).isEmpty());
}

TEST(CustomHarnessForm, IdFromName)
{
    // Runs of other characters become one dash, and dashes at the ends are dropped. Accented
    // letters are not turned into plain ones, so the first letter of the fourth name vanishes and
    // its third becomes a dash. Leading digits go because an id must start with a letter, and 30
    // letters are cut to 24. A name with nothing usable gives an empty id, which problems() then
    // reports.
    const QList<QPair<QString, QString>> cases{{QStringLiteral("My Cool CLI!"), QStringLiteral("my-cool-cli")},
                                               {QStringLiteral("  Jules  "), QStringLiteral("jules")},
                                               {QStringLiteral("123 Go"), QStringLiteral("go")},
                                               {QStringLiteral("\u00DCn\u00EFcode Tool"), QStringLiteral("n-code-tool")},
                                               {QStringLiteral("!?!"), QString()},
                                               {QString(30, QLatin1Char('Q')), QString(24, QLatin1Char('q'))}};
    for (const auto& [name, id] : cases) EXPECT_EQ(CustomHarnessForm::slugify(name), id) << name.toStdString();
}

TEST(CustomHarnessForm, IconDataURL)
{
    // Gives the refusal's message, or an empty text when a URL came back, so an unexpected success
    // shows up as a plain mismatch.
    const auto message = [](const std::variant<QString, HarnessManageError>& v) {
        return std::holds_alternative<HarnessManageError>(v) ? std::get<HarnessManageError>(v).message() : QString();
    };
    // An empty file is accepted and gives a URL with nothing after the comma. std::get throws if a
    // refusal came back instead, which fails the test.
    EXPECT_EQ(std::get<QString>(CustomHarnessForm::iconDataURI(QByteArray(), QStringLiteral("png"))), QStringLiteral("data:image/png;base64,"));
    EXPECT_EQ(std::get<QString>(CustomHarnessForm::iconDataURI("<svg/>", QStringLiteral("SVG"))),
              QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(QByteArray("<svg/>").toBase64()));
    // Exactly 64 times 1024 bytes still fits; the limit counts the file's own bytes, not the
    // longer base64 text.
    EXPECT_TRUE(std::holds_alternative<QString>(CustomHarnessForm::iconDataURI(QByteArray(65'536, 'x'), QStringLiteral("PNG"))));
    // The size is rounded up: 65537 bytes is just over 64 KB and reads 65, so the message never
    // claims that a refused image is 64 KB. In the same way 100000 bytes, about 97.7 KB, reads 98.
    EXPECT_EQ(message(CustomHarnessForm::iconDataURI(QByteArray(65'537, 'x'), QStringLiteral("png"))),
              QStringLiteral("That image is 65 KB; the limit is 64 KB."));
    EXPECT_EQ(message(CustomHarnessForm::iconDataURI(QByteArray(100'000, 'x'), QStringLiteral("svg"))),
              QStringLiteral("That image is 98 KB; the limit is 64 KB."));
    // The type is checked before the size.
    for (const char* ext : {"jpg", "svgz"})
        EXPECT_EQ(message(CustomHarnessForm::iconDataURI(QByteArray(100'000, 'x'), QString::fromLatin1(ext))), QStringLiteral("Choose a PNG or SVG image."));
}

TEST(CustomHarnessForm, WireForm)
{
    const QJsonObject blank = CustomHarnessForm().toJson();
    // Without an icon the key is left out, while an empty install map is still written as an empty
    // object.
    EXPECT_FALSE(blank.contains(QStringLiteral("icon")));
    EXPECT_EQ(blank.value(QStringLiteral("install")), QJsonObject());
    EXPECT_EQ(blank.value(QStringLiteral("launch")), QStringLiteral("{bin}"));
    EXPECT_EQ(blank.value(QStringLiteral("color")), QStringLiteral("#8b5cf6"));
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever order
    // they were inserted in.
    EXPECT_EQ(blank.value(QStringLiteral("signIn")).toObject().keys(),
              (QStringList{"check", "envKeys", "flow", "login", "logout", "signedInText", "signedOutText"}));
    // Counts the top-level keys of a form without an icon. A new wire field has to change this
    // number.
    EXPECT_EQ(blank.keys().size(), 12);
    CustomHarnessForm f = validForm();
    f.icon = QStringLiteral("data:image/png;base64,AA==");
    const QJsonObject full = f.toJson();
    EXPECT_EQ(full.value(QStringLiteral("icon")), QStringLiteral("data:image/png;base64,AA=="));
    // Only the computer that was filled in appears; no empty entries are written for others.
    EXPECT_EQ(full.value(QStringLiteral("install")), (QJsonObject{{QStringLiteral("server"), QStringLiteral("npm:@google/jules")}}));
}
