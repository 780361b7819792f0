#pragma once

#include <QByteArray>
#include <QString>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

// The store and the recorded commands hold standard strings, which Qt Test
// cannot print: with these a failing QCOMPARE shows both values, escaped as it
// shows a QString.
namespace QTest {

template <> inline char *toString(const std::string &text)
{
    return toString(QString::fromStdString(text));
}

template <> inline char *toString(const std::vector<std::string> &texts)
{
    QByteArray printed = "{";
    for (const std::string &text : texts) {
        const std::unique_ptr<char[]> one(toString(text));
        printed += (printed.size() > 1 ? ", " : "") + QByteArray(one.get());
    }
    return qstrdup(printed + "}");
}

} // namespace QTest
