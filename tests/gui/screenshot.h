// Pictures of the program for a person to look at: written only when
// NOLT_SCREENSHOT_DIR names a folder (run under xvfb-run for real fonts).
#pragma once

#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace nolt::test
{

inline QString screenshot_dir()
{
    return qEnvironmentVariable("NOLT_SCREENSHOT_DIR");
}

// Saves `widget` as `name` in the screenshot folder once its layout settled.
inline void save(QWidget &widget, const QString &name)
{
    // Size changes travel up the nested layouts one event round at a time.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(widget.grab().save(QDir(screenshot_dir()).filePath(name))) << name.toStdString();
}

inline void save(QWidget *widget, const QString &name)
{
    save(*widget, name);
}

} // namespace nolt::test
