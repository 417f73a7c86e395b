#include <QApplication>

#include <gtest/gtest.h>

// Every test executable runs with a QApplication, offscreen unless told
// otherwise, so model and window tests share one main. The offscreen screen is
// given the size of a common desktop: its own 800 by 600 is smaller than the
// main window's minimum, so no stored window place would fit on it.
int main(int argc, char** argv)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ROVANA_TEST_SCREENS);
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
