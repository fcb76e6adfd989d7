#include <QCoreApplication>

#include <gtest/gtest.h>

// The data layer has no widgets: an event loop for its signals and reads is all it needs.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
