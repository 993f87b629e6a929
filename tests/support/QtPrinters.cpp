// Readable GoogleTest output for Qt values (one shared definition).
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <ostream>

// GoogleTest finds these printers by argument-dependent lookup, so they sit in the same namespace
// as the Qt types they print.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}
void PrintTo(const QByteArray& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}
void PrintTo(const QStringList& value, std::ostream* os)
{
    *os << '[';
    // A list of a and b prints as ["a", "b"].
    for (qsizetype i = 0; i < value.size(); ++i) *os << (i ? ", \"" : "\"") << value.at(i).toStdString() << '"';
    *os << ']';
}
QT_END_NAMESPACE
