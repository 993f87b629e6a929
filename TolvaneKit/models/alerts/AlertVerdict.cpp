/*
 * Maps grades and list filters to and from their texts. One constant table per enum serves both
 * directions, so the two cannot drift apart; label() builds on the wire value.
 */
#include "TolvaneKit/models/alerts/AlertVerdict.h"
#include "TolvaneKit/models/alerts/AlertFilter.h"

#include "TolvaneKit/core/EnumNames.h"

namespace tolvane {

namespace {

// A new enumerator needs a row and a larger size here, and an entry in the separate allCases()
// list.
constexpr EnumNames::Table<AlertVerdict, 3> kAlertVerdicts{
    {{AlertVerdict::correct, u"correct"}, {AlertVerdict::vague, u"vague"}, {AlertVerdict::wrong, u"wrong"}}};
constexpr EnumNames::Table<AlertFilter, 3> kAlertFilters{
    {{AlertFilter::all, u"All"}, {AlertFilter::vague, u"Vague"}, {AlertFilter::wrong, u"Wrong"}}};

} // namespace

QString AlertVerdictNames::rawValue(AlertVerdict verdict)
{
    return EnumNames::nameOf(kAlertVerdicts, verdict);
}

std::optional<AlertVerdict> AlertVerdictNames::fromRaw(QStringView text)
{
    return EnumNames::parse(kAlertVerdicts, text);
}

QString AlertVerdictNames::label(AlertVerdict verdict)
{
    QString text = rawValue(verdict);
    // Indexing an empty string is not allowed, hence the test.
    if (!text.isEmpty()) text[0] = text.at(0).toUpper();
    return text;
}

const QList<AlertVerdict>& AlertVerdictNames::allCases()
{
    static const QList<AlertVerdict> all{AlertVerdict::correct, AlertVerdict::vague, AlertVerdict::wrong};
    return all;
}

QString AlertFilterNames::rawValue(AlertFilter filter)
{
    return EnumNames::nameOf(kAlertFilters, filter);
}

std::optional<AlertFilter> AlertFilterNames::fromRaw(QStringView text)
{
    return EnumNames::parse(kAlertFilters, text);
}

// `all` gives none, meaning no restriction; the other two map to the grade of the same name.
std::optional<AlertVerdict> AlertFilterNames::verdict(AlertFilter filter)
{
    switch (filter) {
    case AlertFilter::all: return std::nullopt;
    case AlertFilter::vague: return AlertVerdict::vague;
    case AlertFilter::wrong: return AlertVerdict::wrong;
    }
    // Reached only by a value cast from outside the enumerators.
    return std::nullopt;
}

const QList<AlertFilter>& AlertFilterNames::allCases()
{
    static const QList<AlertFilter> all{AlertFilter::all, AlertFilter::vague, AlertFilter::wrong};
    return all;
}

} // namespace tolvane
