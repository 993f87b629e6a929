/*
 * Checks the key type that names a machine: which key means the server, how JSON values decode,
 * and how keys sort and hash. Comparison is exact and by code point, with no folding of case.
 * Decoding is lenient about the type of a value but not about a required field that is missing.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/MachineID.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

#include <algorithm>

using namespace tolvane;

TEST(MachineID, OnlyTheExactKeyServerIsTheServer)
{
    EXPECT_TRUE(MachineID::server().isServer());
    // The server has no home machine, while any other key, even "Server", is its own.
    EXPECT_EQ(MachineID::server().homeMachine(), std::nullopt);
    const MachineID upper(QStringLiteral("Server"));
    EXPECT_FALSE(upper.isServer());
    EXPECT_EQ(upper.homeMachine(), upper);
    const MachineID empty;
    EXPECT_FALSE(empty.isServer());
    EXPECT_EQ(empty.description(), QString());
}

TEST(MachineID, JSONReadsStringsAndTurnsAnythingElseIntoTheEmptyKey)
{
    EXPECT_EQ(json::decode<MachineID>(QJsonValue("server"), "machine"), MachineID::server());
    EXPECT_EQ(MachineID::server().toJson(), QJsonValue("server"));
    // A value of the wrong type becomes the empty key instead of throwing, unlike CLIKind.
    for (const QJsonValue& v : {QJsonValue(QJsonObject{{"id", "x"}}), QJsonValue(3), QJsonValue(QJsonValue::Null),
                                QJsonValue(true), QJsonValue(QJsonArray{})})
        EXPECT_EQ(json::decode<MachineID>(v, "machine"), MachineID());
    json::ObjectReader r(QJsonObject{{"other", 1}});
    // Leniency needs a value to read. An absent field still throws when required and gives nullopt
    // when optional.
    EXPECT_THROW(r.required<MachineID>(u"machine"), JsonError);
    EXPECT_EQ(r.optional<MachineID>(u"machine"), std::nullopt);
}

TEST(MachineID, OrdersByCodePointsAndHashesByKey)
{
    QList<MachineID> ids{MachineID("server"), MachineID("mac"), MachineID("Mac")};
    std::sort(ids.begin(), ids.end());
    // Capital M has a lower code point than small m, so "Mac" comes first.
    EXPECT_EQ(ids, QList<MachineID>({MachineID("Mac"), MachineID("mac"), MachineID("server")}));
    // U+FF21 (BMP, after the surrogate range) sorts before U+1F600 by code point,
    // though its UTF-16 unit is larger than the high surrogate.
    EXPECT_LT(MachineID(QString(QChar(0xFF21))), MachineID(QString::fromUtf8("\xF0\x9F\x98\x80")));
    EXPECT_LT(MachineID("a"), MachineID("ab"));
    EXPECT_FALSE(MachineID("a") < MachineID("a"));
    // Three ways of building the same key must hash and compare alike, leaving one entry.
    QSet<MachineID> set{MachineID("mac"), MachineID(QStringLiteral("mac")), json::decode<MachineID>(QJsonValue("mac"), "")};
    EXPECT_EQ(set.size(), 1);
}
