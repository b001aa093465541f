// Window tests run headless with a real QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <vector>

int main(int argc, char** argv)
{
    // The platform is chosen by argument: changing the environment before the
    // application starts leaves Qt on Windows without the system's fonts.
    std::vector<char*> qtArgs(argv, argv + argc);
    char platformOption[] = "-platform";
    char offscreen[] = "offscreen";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qtArgs.insert(qtArgs.begin() + 1, {platformOption, offscreen});
    int qtArgc = static_cast<int>(qtArgs.size());
    QApplication app(qtArgc, qtArgs.data());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
