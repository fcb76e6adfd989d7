#pragma once

// gtest prints a QString as its UTF-16 units, one "2-byte object" each; with
// this printer a failure shows the text. Every test file gets it through the
// compiler (tests/CMakeLists.txt), so that no file can forget it.
#include <QString>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
