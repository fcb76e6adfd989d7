#include "support/TestServices.h"
#include "ui/WmsApplication.h"

#include <gtest/gtest.h>

namespace {
TestServices *services = nullptr;
}

TestServices &testServices() { return *services; }

// Widgets need the application object; tests run under the offscreen platform.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestServices recording;
    services = &recording;
    wms::WmsApplication app(argc, argv, recording);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
