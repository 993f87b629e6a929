#pragma once
// The saved settings status: the raw answers of one load of the CLI sign-in
// state (the machines x CLIs matrix and one sign-in status per machine), in
// the cache's passive form, with when and for which account they were saved.
// The passive form keeps only what a later paint needs: machine reasons and
// refresh flags are not kept, so a saved copy never says "still checking".

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

/// The keys the passive copy keeps at each level.
namespace StatusCopyFields {
/// Each entry of a status answer's "clis" map.
const QSet<QString>& passive();
/// Each element of the matrix's "cells".
const QSet<QString>& cell();
/// The "auth" object of a kept cell.
const QSet<QString>& auth();
/// Each element of the matrix's "harnesses".
const QSet<QString>& harness();
/// Each element of the matrix's "machines".
const QSet<QString>& machine();
} // namespace StatusCopyFields

struct SettingsStatusCopy {
    struct Machine {
        QString id;
        QByteArray status;
        friend bool operator==(const Machine&, const Machine&) = default;
    };

    /// The cache form of one load's answers.
    struct PreparedAnswers {
        std::optional<QByteArray> matrix;
        /// Machine id -> passive status bytes, in the order of the load.
        QList<QPair<QString, QByteArray>> machines;
        friend bool operator==(const PreparedAnswers&, const PreparedAnswers&) = default;
    };

    std::optional<QByteArray> matrix;
    QList<Machine> machines;
    QDateTime savedAt;
    std::optional<QString> account;

    /// The passive form of fetched answers: the matrix when it was read (else
    /// none) and the status of every machine whose read succeeded. An answer
    /// that is not a JSON object is left out.
    static PreparedAnswers prepare(const std::optional<QByteArray>& matrix,
                                   const QList<QPair<QString, QByteArray>>& machines);
    /// The matrix reduced to the fields the cache knows ("cells" with their
    /// "auth", "harnesses", "machines", "refreshedAt"), without "refresh";
    /// none when the bytes are not a JSON object with a "cells" array. Lists
    /// keep their order and length; an element that is not an object becomes
    /// an empty one.
    static std::optional<QByteArray> passiveMatrix(const QByteArray& bytes);
    /// {"clis", "refreshedAt"?}: the "clis" object (else "cached"."clis"),
    /// every CLI kept and reduced to the fields the cache knows; none when
    /// neither is an object or the bytes are not a JSON object.
    static std::optional<QByteArray> passiveStatus(const QByteArray& bytes);

    /// The file form: one compact JSON object {"version": 1, "savedAt":
    /// seconds since 1970, "machines": [{"machine", "status"}], "matrix"?,
    /// "account"?}. A machine whose bytes are not JSON is left out, and so is
    /// a matrix that is not.
    QByteArray fileBytes() const;
    /// Reads the file form. None for a missing file (no `problem`) and for a
    /// file that is not such an object or has no numeric "savedAt" (with
    /// `problem` saying why); a machine entry of the wrong shape is skipped.
    static std::optional<SettingsStatusCopy> read(const QString& path, QString* problem = nullptr);
    static std::optional<SettingsStatusCopy> fromFileBytes(const QByteArray& bytes, QString* problem = nullptr);
    /// The same through Qt's JSON reader alone (what `fromFileBytes` does
    /// for any file that is not in the form this app writes).
    static std::optional<SettingsStatusCopy> fromFileBytesSlow(const QByteArray& bytes, QString* problem = nullptr);
    /// Equal apart from `savedAt`.
    bool hasSameContent(const std::optional<SettingsStatusCopy>& other) const;

    friend bool operator==(const SettingsStatusCopy&, const SettingsStatusCopy&) = default;
};

} // namespace tolvane
