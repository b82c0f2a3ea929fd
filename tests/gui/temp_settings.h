// Points the preferences store at a temporary folder for the whole test
// program, so no test reads or writes the user's own settings.
#pragma once

#include "gui/preferences.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TempSettingsEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        dir_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir_->isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
    }
    void TearDown() override { dir_.reset(); }

  private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// Writes, removes and clears entries of the store the program opens.
inline void store_setting(const QString &key, const QString &value)
{
    nolt::Preferences::set_value(key, value);
}
inline void remove_setting(const QString &key)
{
    nolt::Preferences::remove(key);
}
inline void clear_settings()
{
    nolt::Preferences::clear();
}
