// The information dialogs: the keyboard report, the seller's dialog and the
// program's about box, opened from the About menu.
#include "core/protocol/keyboard_report.h"
#include "gui/about_keyboard.h"
#include "gui/custom_pages.h"
#include "gui/links.h"
#include "gui/menus/window_fixture.h"
#include "gui/util.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

using namespace nolt;
using namespace nolt::test;

namespace
{

using About = WindowFixture;

QStringList report_of(MainWindow &w)
{
    auto *device = dynamic_cast<NoltKeyboard *>(w.session->autorefresh->current_device.get());
    QStringList lines;
    if (device && device->keyboard)
        for (const std::string &line : about_keyboard_report(*device, *device->keyboard))
            lines << QString::fromStdString(line);
    return lines;
}

TEST_F(About, KeyboardReportOfTheSelectedKeyboard)
{
    struct Case {
        const char *name;
        Json device;
        bool via_stack;
        const char *title;
        std::vector<const char *> contains; // lines the report must hold
    };
    Json nolt3 = sixty_knob();
    nolt3["nolt_protocol"] = 3;
    const Case cases[] = {
        {"60% keyboard",
         sixty_knob(),
         false,
         "About Lumo 60 Knob",
         {"Manufacturer: Lumo", "Product: 60 Knob", "VID: 5641", "PID: 0060", "VIA protocol: 9",
          "Nolt protocol: 6", "Nolt keyboard ID: 60A1B2C3D4E5F601", "Complex (2-byte) macro keycodes: yes",
          "Tap Dance entries: 8", "Alt Repeat Key entries: 8", "Caps Word: yes", "QMK Settings: yes"}},
        {"Nolt protocol 3",
         nolt3,
         false,
         "About Lumo 60 Knob",
         {"Nolt protocol: 3", "Macro delays: yes",
          "Complex (2-byte) macro keycodes: unsupported - Nolt firmware too old",
          "Tap Dance entries: unsupported - Nolt firmware too old",
          "QMK Settings: unsupported - Nolt firmware too old"}},
        {"from the definition stack",
         Json::parse(R"({"definition": "../defs/lumo65_glow.json", "vendor_id": 22081, "product_id": 101,
                         "product_string": "65 Glow", "nolt_protocol": -1})"),
         true,
         "About Lumo 65 Glow [VIA]",
         {"Sideloaded JSON, Nolt functionality is disabled", "Nolt keyboard ID: -0000001",
          "Macro delays: unsupported - sideloaded keyboard",
          "Layer Lock: unsupported - sideloaded keyboard"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start({c.device});
        if (c.via_stack)
            load_via_stack();
        ASSERT_TRUE(window->about_keyboard_act->isVisible());
        window->about_keyboard_act->trigger();
        ASSERT_FALSE(window->about_keyboard_dlg.isNull());
        AboutKeyboard &dialog = *window->about_keyboard_dlg;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.windowTitle(), c.title);
        // The same lines as nolt-cli prints, from the same code.
        const QStringList lines = dialog.report().split('\n');
        EXPECT_EQ(lines, report_of(*window));
        for (const char *line : c.contains)
            EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
        EXPECT_TRUE(dialog.text->isReadOnly());
        EXPECT_EQ(dialog.text->font().styleHint(), QFont::TypeWriter);
        EXPECT_TRUE(QFontInfo(dialog.text->font()).fixedPitch());
        // English in every language, and OK closes it.
        EXPECT_EQ(dialog.btn_ok->text().remove('&'), "OK");
        dialog.btn_ok->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window->about_keyboard_dlg.isNull());
    }
}

// Every line of the report in view without scrolling, the last one too,
// when the report fits the screen; within the screen when it does not.
TEST_F(About, KeyboardReportFitsItsDialog)
{
    Json chinese = sixty_knob();
    chinese["manufacturer_string"] = "绿陌键盘";
    chinese["product_string"] = "六十键旋钮版";
    Json wide = sixty_knob();
    wide["product_string"] = std::string(400, 'W');
    const QSize laptop(1280, 800);
    const struct {
        const char *name;
        Json device;
        QSize screen;
        bool fits_the_screen;
    } cases[] = {{"60% keyboard", sixty_knob(), laptop, true},
                 {"Chinese names", chinese, laptop, true},
                 {"a name wider than the screen", wide, laptop, false},
                 {"a screen lower than the report", sixty_knob(), QSize(1024, 360), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        screen_override = QRect(QPoint(0, 0), c.screen);
        start({c.device});
        window->about_keyboard_act->trigger();
        ASSERT_FALSE(window->about_keyboard_dlg.isNull());
        AboutKeyboard &dialog = *window->about_keyboard_dlg;
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_LE(dialog.frameGeometry().width(), c.screen.width());
        EXPECT_LE(dialog.frameGeometry().height(), c.screen.height());
        // Long lines wrap rather than hide behind a horizontal scroll bar.
        EXPECT_EQ(dialog.text->horizontalScrollBar()->maximum(), 0);
        if (c.fits_the_screen) {
            EXPECT_EQ(dialog.text->verticalScrollBar()->maximum(), 0);
            EXPECT_FALSE(dialog.text->verticalScrollBar()->isVisible());
            // No line wraps, and the last one is inside the view.
            EXPECT_EQ(dialog.text->document()->lineCount(), dialog.text->document()->blockCount());
            QTextCursor end(dialog.text->document());
            end.movePosition(QTextCursor::End);
            EXPECT_LE(dialog.text->cursorRect(end).bottom(), dialog.text->viewport()->height());
        }
        dialog.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    screen_override = QRect();
}

TEST_F(About, KeyboardReportIsASnapshot)
{
    start({sixty_knob()});
    window->about_keyboard_act->trigger();
    ASSERT_FALSE(window->about_keyboard_dlg.isNull());
    const QString before = window->about_keyboard_dlg->report();
    auto *device = dynamic_cast<NoltKeyboard *>(window->session->autorefresh->current_device.get());
    device->keyboard->nolt_protocol = 3;
    EXPECT_EQ(window->about_keyboard_dlg->report(), before);
}

TEST_F(About, SellerDialog)
{
    start({});
    window->about_lumo_act->trigger();
    ASSERT_FALSE(window->about_lumo_dlg.isNull());
    AboutLumo &dialog = *window->about_lumo_dlg;
    EXPECT_EQ(dialog.parent(), window.get());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), "关于 Lumo");
    EXPECT_EQ(dialog.minimumWidth(), 420);
    EXPECT_EQ(dialog.maximumWidth(), 420);
    EXPECT_EQ(dialog.credit->text(), "汉化 @ Lumo v1.0.0");
    EXPECT_EQ(dialog.credit->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    const QString home = links::home_url();
    EXPECT_EQ(dialog.link->text(), QString("<a href=\"%1\">%1</a>").arg(home));
    EXPECT_TRUE(dialog.link->openExternalLinks());
    EXPECT_EQ(dialog.btn_close->text(), "关 闭");
    EXPECT_TRUE(dialog.btn_close->isDefault());
    // The 400 x 400 picture, scaled to fit 200 x 200.
    EXPECT_EQ(dialog.picture->pixmap(Qt::ReturnByValue).size(), QSize(200, 200));
    EXPECT_EQ(dialog.picture->height(), 200);
    dialog.btn_close->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(About, SellerPictureFitsTheBoxOrLeavesItsSpaceWhenMissing)
{
    struct Case {
        const char *name;
        QSize image;  // empty: no file
        bool garbage; // a file that is not an image
        QSize shown;  // empty: no picture
    };
    const Case cases[] = {
        {"square", {400, 400}, false, {200, 200}},
        {"wide", {600, 150}, false, {200, 50}},
        {"tall and small", {50, 100}, false, {100, 200}},
        {"missing", {}, false, {}},
        {"not an image", {}, true, {}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".png");
        if (!c.image.isEmpty()) {
            QImage image(c.image, QImage::Format_ARGB32);
            image.fill(Qt::red);
            ASSERT_TRUE(image.save(path));
        } else if (c.garbage) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        std::unique_ptr<QLabel> label(make_seller_picture(path));
        EXPECT_EQ(label->minimumHeight(), 200);
        EXPECT_EQ(label->maximumHeight(), 200);
        EXPECT_EQ(label->alignment(), Qt::AlignCenter);
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        EXPECT_EQ(shown.isNull(), c.shown.isEmpty());
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(shown.size(), c.shown);
        }
    }
}

TEST_F(About, ProgramAboutBox)
{
    store_setting("links/product", "https://reseller.example/nolt");
    start({});
    window->about_nolt_act->trigger();
    ASSERT_FALSE(window->about_nolt_box.isNull());
    QMessageBox &box = *window->about_nolt_box;
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.isModal());
    EXPECT_EQ(box.windowTitle(), "About Nolt");
    EXPECT_EQ(box.textFormat(), Qt::RichText);
    const QStringList parts = box.text().split("<br><br>");
    ASSERT_EQ(parts.size(), 5) << box.text().toStdString();
    EXPECT_EQ(parts[0], "Nolt "); // the program sets no version
    EXPECT_TRUE(parts[1].startsWith("C++17")) << parts[1].toStdString();
    EXPECT_EQ(parts[2], QString("Qt ") + QT_VERSION_STR);
    EXPECT_TRUE(parts[3].contains("WARRANTY"));
    EXPECT_EQ(parts[4], "<a href=\"https://reseller.example/nolt\">https://reseller.example/nolt</a>");
    box.close();
}

} // namespace
