#include "gui/i18n_dict.h"

#include "gui/links.h"

#include <QMutex>
#include <QMutexLocker>
#include <iterator>
#include <memory>

namespace nolt
{
namespace
{

struct Entry {
    const char *en;
    const char *zh;
};

// Every fixed entry, grouped by the part of the program that shows it. Key
// labels keep their line structure; placeholders stay as written.
const Entry ENTRIES[] = {
    // Window, menus, file and device commands, lighting and editor controls
    {"About", "关于"},
    {"About Nolt...", "关于 Nolt..."},
    {"Backlight Breathing", "背光呼吸"},
    {"Backlight Brightness", "背光亮度"},
    {"Disable all", "全部禁用"},
    {"Download VIA definitions", "下载 VIA 定义"},
    {"Enable all", "全部启用"},
    {"Exit", "退出"},
    {"File", "文件"},
    {"Flash", "刷写"},
    {"In order to fully apply the theme you should restart the application.",
     "为使主题完全生效，请重启本程序。"},
    {"Keyboard layout", "键盘布局"},
    {"Layer", "层"},
    {"Load dummy JSON...", "加载示例 JSON..."},
    {"Load saved layout...", "加载已保存的布局..."},
    {"Lock", "锁定"},
    {"RGB Brightness", "RGB 亮度"},
    {"RGB Color", "RGB 颜色"},
    {"RGB Effect", "RGB 效果"},
    {"RGB Speed", "RGB 速度"},
    {"Reboot to bootloader", "重启进入刷写模式"},
    {"Refresh", "刷新"},
    {"Reset", "重置"},
    {"Reset all settings to default values?", "将所有设置恢复为默认值？"},
    {"Restore current layout after flashing", "刷写后恢复当前布局"},
    {"Revert", "撤销"},
    {"Save", "保存"},
    {"Save current layout...", "保存当前布局..."},
    {"Security", "安全"},
    {"Select file...", "选择文件..."},
    {"Sideload VIA JSON...", "手动加载 VIA JSON..."},
    {"Theme", "主题"},
    {"Underglow Brightness", "底灯亮度"},
    {"Underglow Color", "底灯颜色"},
    {"Underglow Effect", "底灯效果"},
    {"Undo", "撤销"},
    {"Unlock", "解锁"},
    {"Unlock the keyboard before testing:", "测试前请先解锁键盘："},

    // Dialog buttons
    {"Close", "关闭"},
    {"Apply", "应用"},
    {"Cancel", "取消"},
    {"OK", "确定"},

    // Keycode expression dialog
    {"Enter an arbitrary keycode", "输入任意键码"},
    {"Enter an expression", "输入表达式"},
    {"Invalid input: {}", "输入无效：{}"},
    {"Computed value: 0x{:X}", "计算结果：0x{:X}"},
    {"Invalid input", "输入无效"},

    // Macro editor
    {"Copy", "复制"},
    {"Paste", "粘贴"},
    {"Stop recording", "停止录制"},
    {"Append to current", "追加到当前"},
    {"Replace everything", "全部替换"},
    {"Record macro", "录制宏"},
    {"Add action", "添加动作"},
    {"Tap Enter", "敲击回车"},
    {"Open Text Editor...", "打开文本编辑器..."},

    // Editor tab titles
    {"Keymap", "按键映射"},
    {"Layout", "布局"},
    {"Macros", "宏指令集"},
    {"Lighting", "灯光效果"},
    {"Tap Dance", "多点按键"},
    {"Combos", "组合按键"},
    {"Key Overrides", "按键覆写"},
    {"Alt Repeat Key", "Alt 重复键"},
    {"QMK Settings", "QMK设置"},
    {"Matrix tester", "矩阵测试"},
    {"Firmware updater", "固件更新"},

    // Keycode palette tab titles
    {"Basic", "基础按键"},
    {"Layers", "切层控制"},
    {"Quantum", "复合按键"},
    {"Backlight", "背光设置"},
    {"App, Media and Mouse", "媒体鼠标"},
    {"User", "用户按键"},
    {"Macro", "宏指令键"},
    {"ISO/JIS", "外标按键"},
    {"MIDI", "MIDI 音符"},

    // Messages, unlock texts, alt-repeat-key and macro texts, about and language menu
    {"No devices detected. Connect a Nolt-compatible device and press \"Refresh\"<br>or select \"File\" → "
     "\"Download VIA definitions\" in order to enable support for VIA keyboards.",
     "未检测到设备。请连接兼容 Nolt 的设备并点击“刷新”，<br>或选择“文件”→“下载 VIA 定义”以启用对 VIA "
     "键盘的支持。"},
    {"An example keyboard UID was detected.\nPlease change your keyboard UID to be unique before you ship!",
     "检测到示例键盘 UID。\n请在发布前将你的键盘 UID 修改为唯一值！"},
    {"Could not load {}", "无法加载 {}"},
    {"Could not load {}:\n{}", "无法加载 {}：\n{}"},
    {"The keyboard was unplugged or changed while the dialog was open: nothing was written.",
     "对话框打开期间键盘已被拔出或更换：未写入任何内容。"},
    {"Choose another device above, or press \"Refresh\" to try again.",
     "请在上方选择其他设备，或点击“刷新”重试。"},
    {"failed to communicate with the device", "与设备通信失败"},
    {"The keyboard stopped the unlock before it was complete.", "键盘在解锁完成前中止了解锁。"},
    {"The keyboard was not unlocked: nothing was written.", "键盘未解锁：未写入任何内容。"},
    {"unable to open the device", "无法打开设备"},
    {"the keyboard's definition is empty", "键盘内保存的定义为空"},
    {"the keyboard's definition does not decompress: {}", "键盘内保存的定义已损坏，无法解压：{}"},
    {"the keyboard's definition is not valid JSON: {}", "键盘内保存的定义不是有效的 JSON：{}"},
    {"In order to proceed, the keyboard must be set into unlocked mode.\nYou should only perform this "
     "operation "
     "on computers that you trust.",
     "要继续操作，必须将键盘置于解锁模式。\n请仅在你信任的电脑上执行此操作。"},
    {"To exit this mode, you will need to replug the keyboard\nor select Security->Lock from the menu.",
     "要退出此模式，需要重新插拔键盘，\n或在菜单中选择“安全”->“锁定”。"},
    {"Press and hold the following keys until the progress bar below fills up:",
     "请按住以下按键，直到下方进度条填满："},
    {"Key {}", "按键 {}"},
    {"Output key", "输出按键"},
    {"Default to this alt key", "默认使用此替代键"},
    {"Bidirectional", "双向"},
    {"Ignore mod handedness", "不区分左右修饰键"},
    {"Enable", "启用"},
    {"Last key", "上一个按键"},
    {"Alt key", "替代键"},
    {"Allowed mods", "允许的修饰键"},
    {"Options", "选项"},
    {"Memory used by macros: {}/{}", "宏内存占用：{}/{}"},
    {"About {}...", "关于 {}..."},
    {"Language", "语言"},
    {"Language changed. Please restart the application to fully apply.",
     "语言已更改，请重启本程序以完全生效。"},

    // Tap-dance editor
    {"On tap", "单击"},
    {"On hold", "按住"},
    {"On double tap", "双击"},
    {"On tap + hold", "单击后按住"},
    {"Tapping term (ms)", "点按时限 (ms)"},
    {"Use <code>TD({})</code> to set up this action in the keymap.",
     "在键位中用 <code>TD({})</code> 调用此动作"},

    // Keycode labels
    {"BL\nToggle", "BL\n开关"},
    {"BL\nCycle", "BL\n循环"},
    {"BL\nBreath", "BL\n呼吸"},
    {"BL On", "BL 开"},
    {"BL Off", "BL 关"},
    {"BL +", "BL+"},
    {"BL - ", "BL-"},
    {"RGB\nToggle", "RGB\n开关"},
    {"RGB\nMode +", "RGB\n模式+"},
    {"RGB\nMode -", "RGB\n模式-"},
    {"Hue +", "色相+"},
    {"Hue -", "色相-"},
    {"Sat +", "饱和度+"},
    {"Sat -", "饱和度-"},
    {"Bright +", "亮度+"},
    {"Bright -", "亮度-"},
    {"Effect +", "效果+"},
    {"Effect -", "效果-"},
    {"RGB\nMode P", "RGB\n常亮"},
    {"RGB\nMode B", "RGB\n呼吸"},
    {"RGB\nMode R", "RGB\n彩虹"},
    {"RGB\nMode SW", "RGB\n漩涡"},
    {"RGB\nMode SN", "RGB\n蛇形"},
    {"RGB\nMode K", "RGB\n骑士"},
    {"RGB\nMode X", "RGB\n圣诞"},
    {"RGB\nMode G", "RGB\n渐变"},
    {"RGB\nMode T", "RGB\n测试"},
    {"RGBM\nOn", "RGBM\n开"},
    {"RGBM\nOff", "RGBM\n关"},
    {"RGBM\nTogg", "RGBM\n开关"},
    {"RGBM\nNext", "RGBM\n下一个"},
    {"RGBM\nPrev", "RGBM\n上一个"},
    {"RGBM\nHue +", "RGBM\n色相+"},
    {"RGBM\nHue -", "RGBM\n色相-"},
    {"RGBM\nSat +", "RGBM\n饱和度+"},
    {"RGBM\nSat -", "RGBM\n饱和度-"},
    {"RGBM\nBright +", "RGBM\n亮度+"},
    {"RGBM\nBright -", "RGBM\n亮度-"},
    {"RGBM\nSpeed +", "RGBM\n速度+"},
    {"RGBM\nSpeed -", "RGBM\n速度-"},
    {"Power", "电源"},
    {"Sleep", "睡眠"},
    {"Wake", "唤醒"},
    {"Exec", "执行"},
    {"Help", "帮助"},
    {"Select", "选择"},
    {"Stop", "停止"},
    {"Again", "重做"},
    {"Cut", "剪切"},
    {"Find", "查找"},
    {"Calc", "计算器"},
    {"Mail", "邮件"},
    {"Media\nPlayer", "媒体\n播放器"},
    {"My\nPC", "我的\n电脑"},
    {"Browser\nSearch", "浏览器\n搜索"},
    {"Browser\nHome", "浏览器\n主页"},
    {"Browser\nBack", "浏览器\n后退"},
    {"Browser\nForward", "浏览器\n前进"},
    {"Browser\nStop", "浏览器\n停止"},
    {"Browser\nRefresh", "浏览器\n刷新"},
    {"Browser\nFav.", "浏览器\n收藏"},
    {"Bright.\nUp", "亮度\n增加"},
    {"Bright.\nDown", "亮度\n降低"},
    {"Media\nPrev", "媒体\n上一曲"},
    {"Media\nNext", "媒体\n下一曲"},
    {"Mute", "静音"},
    {"Vol -", "音量-"},
    {"Vol +", "音量+"},
    {"Vol -\nAlt", "音量-\n备用"},
    {"Vol +\nAlt", "音量+\n备用"},
    {"Media\nStop", "媒体\n停止"},
    {"Media\nPlay", "媒体\n播放"},
    {"Prev\nTrack\n(macOS)", "上一\n曲目\n(macOS)"},
    {"Next\nTrack\n(macOS)", "下一\n曲目\n(macOS)"},
    {"Eject", "弹出"},
    {"Mouse\nUp", "鼠标\n上移"},
    {"Mouse\nDown", "鼠标\n下移"},
    {"Mouse\nLeft", "鼠标\n左移"},
    {"Mouse\nRight", "鼠标\n右移"},
    {"Mouse\n1", "鼠标\n左键"},
    {"Mouse\n2", "鼠标\n右键"},
    {"Mouse\n3", "鼠标\n中键"},
    {"Mouse\n4", "鼠标\n侧键"},
    {"Mouse\n5", "鼠标\n侧键"},
    {"Mouse\nWheel\nUp", "鼠标\n滚轮\n上"},
    {"Mouse\nWheel\nDown", "鼠标\n滚轮\n下"},
    {"Mouse\nWheel\nLeft", "鼠标\n滚轮\n左"},
    {"Mouse\nWheel\nRight", "鼠标\n滚轮\n右"},
    {"Mouse\nAccel\n0", "鼠标\n灵敏度\n0"},
    {"Mouse\nAccel\n1", "鼠标\n灵敏度\n1"},
    {"Mouse\nAccel\n2", "鼠标\n灵敏度\n2"},
    {"Locking\nCaps", "锁定式\n大写"},
    {"Locking\nNum", "锁定式\n数字"},
    {"Locking\nScroll", "锁定式\n滚动"},

    // Seller pages (the no-device message with the buy link is built below)
    {"Buy Keyboard", "购买键盘"},
    {"About Lumo", "关于 Lumo"},

    // Firmware settings: group titles, setting titles and descriptions
    {"Magic", "魔法键"},
    {"Grave Escape", "~ ESC"},
    {"Tap-Hold", "点按/按住"},
    {"Auto Shift", "自动 Shift"},
    {"Combo", "组合键"},
    {"One Shot Keys", "单次触发键"},
    {"Mouse keys", "鼠标键"},
    {"Swap Caps Lock and Left Control", "交换 Caps Lock 与左 Control"},
    {"Treat Caps Lock as Control", "将 Caps Lock 用作 Control"},
    {"Swap Left Alt and GUI", "交换左 Alt 与左 GUI"},
    {"Swap Right Alt and GUI", "交换右 Alt 与右 GUI"},
    {"Disable the GUI keys", "禁用 GUI 键"},
    {"Swap ` and Escape", "交换 ` 与 Escape"},
    {"Swap \\ and Backspace", "交换 \\ 与 Backspace"},
    {"Enable N-key rollover", "启用全键无冲 (NKRO)"},
    {"Swap Left Control and GUI", "交换左 Control 与左 GUI"},
    {"Swap Right Control and GUI", "交换右 Control 与右 GUI"},
    {"Always send Escape if Alt is pressed", "按住 Alt 时始终发送 Escape"},
    {"Always send Escape if Control is pressed", "按住 Control 时始终发送 Escape"},
    {"Always send Escape if GUI is pressed", "按住 GUI 时始终发送 Escape"},
    {"Always send Escape if Shift is pressed", "按住 Shift 时始终发送 Escape"},
    {"Tapping Term", "点按时限"},
    {"Permissive Hold", "宽松按住"},
    {"Ignore Mod Tap Interrupt", "忽略 Mod-Tap 中断"},
    {"Tapping Force Hold", "点按后强制按住"},
    {"Retro Tapping", "回溯点按"},
    {"Hold On Other Key Press", "按下其他键时判定为按住"},
    {"Quick Tap Term", "快速点按时限"},
    {"Tap Code Delay", "点按键码延迟"},
    {"Tap Hold Caps Delay", "Caps Lock 点按延迟"},
    {"Tapping Toggle", "点按切换次数"},
    {"Chordal Hold", "异手按住"},
    {"Flow Tap", "连打点按"},
    {"Enable for modifiers", "对修饰键启用"},
    {"Timeout", "超时时间"},
    {"Do not Auto Shift special keys", "不对特殊符号键自动 Shift"},
    {"Do not Auto Shift numeric keys", "不对数字键自动 Shift"},
    {"Do not Auto Shift alpha characters", "不对字母键自动 Shift"},
    {"Enable keyrepeat", "启用按键重复"},
    {"Disable keyrepeat when timeout is exceeded", "超过超时时间后禁用按键重复"},
    {"Time out period for combos", "组合键的超时时间"},
    {"Tapping this number of times holds the key until tapped once again",
     "点按达到此次数后保持按下，直到再次点按"},
    {"Time (in ms) before the one shot key is released", "单次触发键自动释放前的时间（毫秒）"},
    {"Delay between pressing a movement key and cursor movement", "按下移动键到光标开始移动之间的延迟"},
    {"Time between cursor movements in milliseconds", "光标每次移动之间的间隔（毫秒）"},
    {"Step size", "步长"},
    {"Maximum cursor speed at which acceleration stops", "停止加速时的最大光标速度"},
    {"Time until maximum cursor speed is reached", "达到最大光标速度所需的时间"},
    {"Delay between pressing a wheel key and wheel movement", "按下滚轮键到滚轮开始滚动之间的延迟"},
    {"Time between wheel movements", "滚轮每次滚动之间的间隔"},
    {"Maximum number of scroll steps per scroll action", "每次滚动操作的最大滚动步数"},
    {"Time until maximum scroll speed is reached", "达到最大滚动速度所需的时间"},
    {"Enable on layers", "在以下层启用"},

    // Firmware settings and lighting editors
    {"This setting could not be read from the keyboard", "无法从键盘读取此设置"},
    {"outside the usual range ({} to {})", "超出常用范围（{} 至 {}）"},
    {"Nothing was sent: the virtual keyboard has no device to save the lighting to. The changes last until "
     "another device is selected.",
     "未发送任何内容：虚拟键盘没有可保存灯光设置的设备。更改在选择其他设备之前有效。"},

    // Key-override editor
    {"Trigger", "触发键"},
    {"Trigger mods", "触发修饰键"},
    {"Negative mods", "排除修饰键"},
    {"Suppressed mods", "屏蔽修饰键"},
    {"Replacement", "替换键"},
    {"Activate when the trigger key is pressed down", "按下触发键时激活"},
    {"Activate when a necessary modifier is pressed down", "按下所需修饰键时激活"},
    {"Activate when a negative modifier is released", "松开排除修饰键时激活"},
    {"Activate on one modifier", "只需一个修饰键即可激活"},
    {"Don't deactivate when another key is pressed down", "按下其他键时不取消覆写"},
    {"Don't register the trigger key again after the override is deactivated",
     "覆写取消后不再重新触发触发键"},

    // Macro editor: text editor messages and the macro recorder
    {"Cannot save: {}", "无法保存：{}"},
    {"Element {}: {}", "第 {} 项：{}"},
    {"This is not valid JSON: {}", "这不是有效的 JSON：{}"},
    {"A macro must be a list of actions, such as [[\"text\", \"hello\"], [\"tap\", \"KC_ENTER\"]].",
     "宏必须是动作列表，例如 [[\"text\", \"hello\"], [\"tap\", \"KC_ENTER\"]]。"},
    {"it is not a list such as [\"tap\", \"KC_A\"]", "它不是 [\"tap\", \"KC_A\"] 这样的列表"},
    {"it does not start with the action's name (text, down, up, tap or delay)",
     "它没有以动作名称开头（text、down、up、tap 或 delay）"},
    {"this keyboard cannot wait inside a macro", "此键盘不支持宏内延时"},
    {"its value is missing", "缺少它的值"},
    {"Could not read {}: {}", "无法读取 {}：{}"},
    {"{} is too large to open here ({} bytes).", "{} 太大，无法在此打开（{} 字节）。"},
    {"Could not write {}: {}", "无法写入 {}：{}"},
    {"pkexec was not found; install polkit to record macros on Linux.",
     "未找到 pkexec；在 Linux 上录制宏需要安装 polkit。"},
    {"The key recorder could not be started: {}", "无法启动按键录制程序：{}"},
    {"Authentication was cancelled; nothing can be recorded.", "身份验证已取消，无法录制。"},
    {"Authentication was refused or is not available; nothing can be recorded.",
     "身份验证被拒绝或不可用，无法录制。"},
    {"The key recorder stopped unexpectedly.", "按键录制程序意外停止。"},
    {"macro M{}, action {} ({}): {}", "宏 M{}，第 {} 个动作（{}）：{}"},
    {"action {} ({}): {}", "第 {} 个动作（{}）：{}"},
    {"{} action: {}", "{} 动作：{}"},
    {"{} is not a key a macro can press", "{} 不是宏可以按下的按键"},
    {"the keycode {} ({}) cannot be written into a macro", "键码 {}（{}）无法写入宏"},
    {"the text holds the character with code 0, which would end the macro",
     "文本中含有编码为 0 的字符，它会提前结束宏"},
    {"a delay of {} ms is negative", "{} 毫秒的延时为负数"},
    {"a delay of {} ms is longer than the {} ms a macro can wait",
     "{} 毫秒的延时超过了宏最多能等待的 {} 毫秒"},
    {"\"{}\" ({}) is not an ASCII character: this keyboard can only type ASCII text",
     "“{}”（{}）不是 ASCII 字符：此键盘只能输入 ASCII 文本"},
    {"this keyboard can play only basic keys, alone or with modifiers, in a macro: {} is neither",
     "此键盘在宏中只能播放基本按键（可带修饰键），{} 不属于此类"},
    {"The macro needs more than {} bytes, more than the keyboard's macro memory can hold.",
     "此宏需要超过 {} 字节，超出了键盘宏内存的容量。"},
    {"its value must be a text", "它的值必须是文本"},
    {"its value must be a whole number of milliseconds", "它的值必须是以毫秒为单位的整数"},
    {"its item {} is not a keycode name", "它的第 {} 项不是键码名称"},
    {"The keyboard holds bytes in this macro that the editor cannot show exactly. They are kept as they are "
     "unless you change this macro.",
     "键盘中此宏含有编辑器无法准确显示的字节。除非您修改此宏，否则它们将保持原样。"},

    // Saved layout file: the different-keyboard question, the restore report and its failures
    {"Saved keymap belongs to a different keyboard, are you sure you want to continue?",
     "已保存的键位映射属于另一把键盘，确定要继续吗？"},
    {"Yes", "是"},
    {"No", "否"},
    {"Layout restored", "布局已恢复"},
    {"The keyboard already held this layout: nothing was written.", "键盘中已是此布局，未写入任何内容。"},
    {"Keys written: {}", "已写入按键：{}"},
    {"Encoder directions written: {}", "已写入旋钮方向：{}"},
    {"Layout options written", "已写入布局选项"},
    {"Macros written", "已写入宏"},
    {"Skipped {}: {}, {}", "已跳过{}：{} 项，{}"},
    {"keys", "按键"},
    {"encoders", "旋钮"},
    {"layout options", "布局选项"},
    {"macros", "宏"},
    {"keymap", "键位映射"},
    {"tap_dance", "多点按键"},
    {"combo", "组合按键"},
    {"key_override", "按键覆写"},
    {"alt_repeat_key", "Alt 重复键"},
    {"settings", "固件设置"},
    {"positions this keyboard lacks", "本键盘没有这些位置"},
    {"positions without a key on the saving keyboard", "保存文件的键盘在这些位置没有按键"},
    {"encoders this keyboard lacks", "本键盘没有这些旋钮"},
    {"the file holds none", "文件中没有"},
    {"this keyboard has none", "本键盘没有"},
    {"beyond the keyboard's macro count", "超出键盘的宏数量"},
    {"delays in macro M{}", "宏 M{} 中的延时"},
    {"macro M{} (action {})", "宏 M{}（第 {} 个动作）"},
    {"from M{} on they do not fit: they take {} bytes, the keyboard's macro buffer holds {}",
     "从 M{} 起放不下：它们共需 {} 字节，键盘的宏缓冲区只有 {} 字节"},
    {"Tap dance entries written: {}", "已写入多点按键条目：{}"},
    {"Combos written: {}", "已写入组合按键：{}"},
    {"Key overrides written: {}", "已写入按键覆写：{}"},
    {"Alt repeat keys written: {}", "已写入 Alt 重复键：{}"},
    {"Settings written: {}", "已写入固件设置：{}"},
    {"Unknown setting ids skipped: {}", "已跳过未知的设置编号：{}"},
    {"tap dance", "多点按键"},
    {"combos", "组合按键"},
    {"key overrides", "按键覆写"},
    {"alt repeat keys", "Alt 重复键"},
    {"beyond the keyboard's entry count", "超出键盘的条目数量"},
    {"the offline keyboard has no firmware settings", "离线键盘没有固件设置"},
    {"The restore stopped at the {}: {}\nWritten until then:\n{}", "恢复在{}时中止：{}\n此前已写入：\n{}"},
    {"Nothing had been written.", "尚未写入任何内容。"},
    {"The layout file was not restored:\n{}", "未恢复布局文件：\n{}"},
    {"Not written {}: {}, {}", "未写入{}：{} 项，{}"},
    {"Written as KC_NO {}: {}, {}", "以 KC_NO 写入{}：{} 项，{}"},
    {"Nothing was written.", "未写入任何内容。"},
    {"The keyboard did not take the whole layout file.", "键盘未接受完整的布局文件。"},
    {"the keyboard holds something else", "键盘中保存的是其他内容"},
    {"the keyboard holds another value", "键盘中保存的是其他值"},
    {"the keyboard's macro buffer holds something else", "键盘的宏缓冲区中保存的是其他内容"},
    {"names this keyboard does not know", "本键盘不认识的名称"},
    {"macros beyond the keyboard's count", "超出键盘宏数量的宏"},
    {"tap dance entries beyond the keyboard's count", "超出键盘数量的多点按键条目"},
    {"layers beyond the keyboard's count", "超出键盘层数的层"},
    {"this keyboard has no firmware settings", "本键盘没有固件设置"},
    {"settings this keyboard does not have", "本键盘没有这些设置"},
    {"read-back", "回读"},
    {"A firmware update is running. Wait until it ends before closing the window.",
     "固件更新正在进行。请等待其结束后再关闭窗口。"},
    {"The layout was not saved:\n{}", "未保存布局：\n{}"},
    {"The layout was saved, but these macros hold bytes a layout file cannot keep exactly; they are saved as "
     "close as their actions allow: {}",
     "布局已保存，但以下宏含有布局文件无法准确保存的字节，已按其动作尽量接近地保存：{}"},

    // Firmware updater
    {"Save layout backup...", "保存布局备份..."},
    {"The layout saved before flashing is kept. Save it to a file, to load it later from the File menu?",
     "刷写前备份的布局仍保留在内存中。是否将其保存为文件，以便之后从“文件”菜单加载？"},
};

QMutex g_mutex;
std::unique_ptr<QHash<QString, QString>> g_dict;

QHash<QString, QString> build()
{
    QHash<QString, QString> d;
    d.reserve(int(std::size(ENTRIES)) + 2);
    for (const Entry &e : ENTRIES)
        d.insert(QString::fromUtf8(e.en), QString::fromUtf8(e.zh));

    const QString download = links::download_url();
    d.insert(unsupported_protocol_message(download),
             QStringLiteral("不支持的协议版本！\n请从 ") + download + QStringLiteral(" 下载最新版 Nolt"));
    const QString shop = links::shop_url();
    d.insert(
        no_device_message(shop),
        QStringLiteral("未检测到设备，请连接支持 Nolt 固件的键盘。<br><br>没有键盘？购买键盘！<a href=\"") +
            shop + QStringLiteral("\">点击购买</a>。"));
    return d;
}

} // namespace

QString unsupported_protocol_message(const QString &download_url)
{
    return QStringLiteral("Unsupported protocol version!\nPlease download latest Nolt from ") + download_url;
}

QString no_device_message(const QString &shop_url)
{
    return QStringLiteral("No device detected. Please connect a keyboard that supports the Nolt firmware."
                          "<br><br>No keyboard? Buy one! <a href=\"") +
           shop_url + QStringLiteral("\">Click to buy</a>.");
}

QHash<QString, QString> i18n_dict()
{
    QMutexLocker lock(&g_mutex);
    if (!g_dict)
        g_dict = std::make_unique<QHash<QString, QString>>(build());
    return *g_dict; // implicitly shared: a cheap copy that outlives a reset
}

void reset_i18n_dict()
{
    QMutexLocker lock(&g_mutex);
    g_dict.reset();
}

} // namespace nolt
