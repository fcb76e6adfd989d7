#include "rules/ShelfOrder.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace wms;

namespace {

// The walk as the given positions, "2 0 1".
std::string walk(const QStringList &locations)
{
    std::string out;
    for (const int line : shelfOrder(locations))
        out += (out.empty() ? "" : " ") + std::to_string(line);
    return out;
}

} // namespace

TEST(ShelfOrder, NumberedShelvesInNaturalOrderNoShelfLastTiesKeepTheirOrder)
{
    struct Case {
        QStringList locations;
        const char *walk;
    };
    const Case cases[] = {
        {{}, ""},
        {{"A1"}, "0"},
        // runs of digits compare as numbers, wherever they are and however long
        {{"A10", "A2", "A1"}, "2 1 0"},
        {{"A-10-1", "A-2-10", "A-2-9"}, "2 1 0"},
        {{"R100000000000000000000", "R99999999999999999999"}, "1 0"},
        {{"F1", "F"}, "1 0"},
        {{"A", "1"}, "1 0"},
        // letters without regard to case; equal but for case or zeros, still one order
        {{"b1", "A2", "a1"}, "2 1 0"},
        {{"a1", "A1"}, "1 0"},
        {{"A1", "a1"}, "0 1"},
        {{"A2", "A02"}, "1 0"},
        {{"A02", "A2"}, "0 1"},
        // an article on several shelves walks with its first one
        {{"A10, A3", "A10", "A2"}, "2 1 0"},
        // no location: after every shelf, in the order given
        {{"", "B1", "", "A1"}, "3 1 0 2"},
        {{"", ""}, "0 1"},
        // one shelf: its lines in the order given
        {{"A2", "A1", "A2", "A2"}, "1 0 2 3"},
        {{"B07", "B7", "B07"}, "0 2 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(walk(c.locations), c.walk) << c.locations.join(QLatin1Char('|')).toStdString();
}

TEST(ShelfOrder, OneWalkWhateverTheOrderTheLinesComeIn)
{
    const QStringList along = {"1", "a2", "A10", "A10, A3", "B-2-9", "b-10-1", ""};
    QStringList lines = along;
    std::sort(lines.begin(), lines.end());
    do {
        QStringList walked;
        for (const int line : shelfOrder(lines))
            walked << lines[line];
        EXPECT_EQ(walked, along) << lines.join(QLatin1Char('|')).toStdString();
    } while (std::next_permutation(lines.begin(), lines.end()));
}
