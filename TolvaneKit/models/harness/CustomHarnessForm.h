#pragma once
// A CLI the owner defines: how it is installed per computer, started, signed
// in and out, where it keeps instructions, skills and conversations, and how
// it takes typed input. Edited in the client only: encoded as the save
// request's "form", never decoded. `problems` lists, in a fixed order, what
// blocks a save; `slugify` derives an id from a name; `iconDataURI` turns an
// image file into the data URL the form keeps.

#include "TolvaneKit/models/harness/HarnessManageError.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

namespace tolvane {

struct CustomHarnessForm {
    struct SignIn {
        QString flow = QStringLiteral("none");
        QString login;
        QString logout;
        QString check;
        QString signedOutText;
        QString signedInText;
        /// Names of API-key variables only, never a key.
        QString envKeys;
        friend bool operator==(const SignIn&, const SignIn&) = default;
    };
    struct Instructions {
        QString path;
        QString format = QStringLiteral("full");
        friend bool operator==(const Instructions&, const Instructions&) = default;
    };
    struct Skills {
        QString dir;
        friend bool operator==(const Skills&, const Skills&) = default;
    };
    struct Sessions {
        QString kind = QStringLiteral("none");
        QString listArgs;
        friend bool operator==(const Sessions&, const Sessions&) = default;
    };

    /// Raw value and label of one choice.
    using Choice = QPair<QString, QString>;

    QString name;
    QString id;
    QString color = defaultColor();
    /// A data URL of a PNG or SVG image; none shows a monogram in `color`.
    std::optional<QString> icon;
    QString program;
    /// Machine key -> install command; an empty entry means not on that computer.
    QMap<QString, QString> install;
    QString launch = QStringLiteral("{bin}");
    SignIn signIn;
    Instructions instructions;
    Skills skills;
    Sessions sessions;
    QString input = QStringLiteral("tmux-paste");
    QString exit;

    static QString defaultColor() { return QStringLiteral("#8b5cf6"); }
    static constexpr qint64 iconMaxBytes = 65'536;

    static const QList<Choice>& flows();
    static const QList<Choice>& sessionKinds();
    static const QList<Choice>& inputs();
    /// The form view's instruction shapes ("full", "condensed").
    static const QList<Choice>& instructionFormats();

    /// What blocks a save, in order; empty: the form may be saved.
    QStringList problems(const QStringList& takenIds) const;
    /// The id a name gives (may be empty, short or taken).
    static QString slugify(const QString& name);
    /// "data:<type>;base64,<data>" for a "png" or "svg" file (any letter
    /// case), or the error with the owner's text.
    static std::variant<QString, HarnessManageError> iconDataURI(const QByteArray& data, const QString& fileExtension);
    /// The refusal of a file of `size` bytes over the limit, or none.
    static std::optional<HarnessManageError> iconSizeProblem(qint64 size);
    /// The media type of an icon extension, or none.
    static std::optional<QString> iconMediaType(const QString& fileExtension);

    /// Every member, empty texts included; "icon" only when there is one.
    QJsonObject toJson() const;

    friend bool operator==(const CustomHarnessForm&, const CustomHarnessForm&) = default;
};

} // namespace tolvane
