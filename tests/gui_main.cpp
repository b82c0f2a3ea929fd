// Entry point of every GUI test program: one application object on the
// offscreen platform, with home, preferences and caches in a throwaway folder
// so that tests neither read, change nor depend on the user's own, and no
// showcase page loaded from the network unless a test asks for it.
#include "gui/application.h"
#include "gui/custom_pages.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A home of its own, which exists whatever the caller's HOME is.
    QDir().mkpath(home.path() + "/home");
    qputenv("HOME", (home.path() + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    nolt::Application app(argc, argv);
    nolt::ShowcasePage::network_enabled = false;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
