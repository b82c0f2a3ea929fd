#include "gui/i18n_dict.h"

#include "core/keycodes/keycode_texts.h"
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
    {"unknown error", "未知错误"},
    // The texts of the errors by kind (core/error.cpp), with their values filled in after.
    {"failed to communicate with the device", "与设备通信失败"},
    {"unable to open the device", "无法打开设备"},
    {"unable to open the device: {}", "无法打开设备：{}"},
    {"the keyboard's definition is empty", "键盘内保存的定义为空"},
    {"the keyboard's definition does not decompress: {}", "键盘内保存的定义已损坏，无法解压：{}"},
    {"the keyboard's definition is not valid JSON: {}", "键盘内保存的定义不是有效的 JSON：{}"},
    {"out of memory", "内存不足"},
    {"it needs more memory than allowed", "所需内存超出允许范围"},
    {"it is not in the xz or LZMA format", "不是 xz 或 LZMA 格式"},
    {"unsupported compression options", "不支持的压缩选项"},
    {"the data is corrupt", "数据已损坏"},
    {"the data is truncated", "数据不完整"},
    {"the decoder failed", "解压程序出错"},
    {"The keyboard stopped the unlock before it was complete.", "键盘在解锁完成前中止了解锁。"},
    {"The keyboard was not unlocked: nothing was written.", "键盘未解锁：未写入任何内容。"},
    {"unexpected error: {}", "意外错误：{}"},
    {"cannot start the definition decoder: {}", "无法启动定义的解压程序：{}"},
    {"the keyboard's definition decompresses to more than {} bytes", "键盘内保存的定义解压后超过 {} 字节"},
    {"the keyboard's definition is refused: {}", "键盘内保存的定义被拒绝：{}"},
    {"the keyboard reports a definition of {} bytes, more than the {} allowed",
     "键盘报告的定义有 {} 字节，超过允许的 {} 字节"},
    {"the keyboard definition is not a JSON object", "键盘定义不是 JSON 对象"},
    {"the keyboard definition lacks \"matrix\"", "键盘定义缺少 \"matrix\""},
    {"the keyboard definition lacks \"matrix\".\"{}\"", "键盘定义缺少 \"matrix\".\"{}\""},
    {"the keyboard definition's \"matrix\".\"{}\" is not a whole number: {}",
     "键盘定义的 \"matrix\".\"{}\" 不是整数：{}"},
    {"the keyboard definition's \"matrix\".\"{}\" is {}, more than the {} a keyboard can address",
     "键盘定义的 \"matrix\".\"{}\" 为 {}，超过键盘可寻址的 {}"},
    {"the keyboard definition lacks \"layouts\"", "键盘定义缺少 \"layouts\""},
    {"the keyboard definition lacks \"layouts\".\"keymap\"", "键盘定义缺少 \"layouts\".\"keymap\""},
    {"the keyboard definition's \"nolt\".\"kasu\" must be true or false, not {}",
     "键盘定义的 \"nolt\".\"kasu\" 必须为 true 或 false，而不是 {}"},
    {"invalid encoder label \"{}\": expected an index from 0 to {}",
     "旋钮标签 \"{}\" 无效：应为 0 到 {} 的序号"},
    {"malformed nolt.json, key references {},{} but matrix declares rows={} cols={}",
     "nolt.json 格式错误：按键引用了 {},{}，但矩阵声明为 rows={} cols={}"},
    {"invalid key label \"{}\": expected two whole numbers joined by a comma",
     "按键标签 \"{}\" 无效：应为以逗号连接的两个整数"},
    {"a keymap of {} rows and {} columns is larger than the keyboard can address",
     "{} 行 {} 列的键位表超出了键盘可寻址的范围"},
    {"reading the keymap of {} layers of {} x {} keys and {} encoders would take {} requests, more than the "
     "{} one load may send",
     "读取 {} 层、每层 {} x {} 个按键和 {} 个旋钮的键位表需要 {} 次请求，超过一次加载允许的 {} 次"},
    {"the keyboard cannot reboot into its bootloader: its firmware does not offer that command",
     "键盘无法重启进入引导程序：其固件不提供该命令"},
    {"Unsupported NoltRGB protocol ({}), update your Nolt version to latest",
     "不支持的 NoltRGB 协议（{}），请将 Nolt 更新到最新版本"},
    {"JSON nested deeper than {} levels", "JSON 嵌套超过 {} 层"},
    {"the JSON text would take more than {} MiB of memory once read",
     "该 JSON 文本读入后将占用超过 {} MiB 内存"},
    {"{} holds more than {} {}", "{} 包含超过 {} 个 {}"},
    {"is a folder, not a file", "是文件夹，不是文件"},
    {"is not a regular file", "不是普通文件"},
    {"cannot be read", "无法读取"},
    {"is {} bytes, more than the {} a file here may hold", "有 {} 字节，超过此处文件允许的 {} 字节"},
    {"cannot save {}: {}", "无法保存 {}：{}"},
    {"the layout file lacks \"{}\"", "键位文件缺少 \"{}\""},
    {"{} must be a list of layers, got {}", "{} 必须是层的列表，实际为 {}"},
    {"{} must be a list of rows, got {}", "{} 必须是行的列表，实际为 {}"},
    {"{} must be a list of keycodes, got {}", "{} 必须是键码的列表，实际为 {}"},
    {"{} must be a list of encoder pairs, got {}", "{} 必须是旋钮键码对的列表，实际为 {}"},
    {"{}: {} does not fit the 16 bits a keycode is sent as", "{}：{} 超出了键码发送时的 16 位"},
    {"{} must be a keycode or -1, got {}", "{} 必须是键码或 -1，实际为 {}"},
    {"the layout file is {} bytes, more than the {} a layout file can hold",
     "键位文件有 {} 字节，超过键位文件允许的 {} 字节"},
    {"the layout file is not UTF-8 JSON: {}", "键位文件不是 UTF-8 编码的 JSON：{}"},
    {"the layout file is refused: {}", "键位文件被拒绝：{}"},
    {"the layout file is not a JSON object", "键位文件不是 JSON 对象"},
    {"{} must be a pair [keycode or -1, keycode or -1], got {}",
     "{} 必须是一对 [键码或 -1, 键码或 -1]，实际为 {}"},
    {"\"layout_options\" must be -1 or a whole number from 0 to 4294967295, got {}",
     "\"layout_options\" 必须是 -1 或 0 到 4294967295 的整数，实际为 {}"},
    {"\"{}\": {}", "\"{}\"：{}"},
    {"\"uid\" must be a whole number, got {}", "\"uid\" 必须是整数，实际为 {}"},
    {"the restore stopped at the {}: {}", "恢复在{}处中止：{}"},
    {"macro M{} is not a list of actions: {}", "宏 M{} 不是动作列表：{}"},
    {"macro M{}, action {}: {}", "宏 M{}，第 {} 个动作：{}"},
    {"cannot restore {}: element 1 must be a text, got {}", "无法恢复 {}：第 1 项必须是文本，实际为 {}"},
    {"cannot restore {}: element {} must be a keycode name, got {}",
     "无法恢复 {}：第 {} 项必须是键码名称，实际为 {}"},
    {"cannot restore {}: element 1 must be a whole number of milliseconds, got {}",
     "无法恢复 {}：第 1 项必须是以毫秒计的整数，实际为 {}"},
    {"cannot restore {}: expected tag={} got tag={}", "无法恢复 {}：应为 tag={}，实际为 tag={}"},
    {"expected array with {} macros, got {} macros", "应为含 {} 个宏的列表，实际有 {} 个宏"},
    {"the macro is too big: got {} max {}", "宏过大：{} 字节，最多 {} 字节"},
    {"the macro buffer's last byte must be 0, got {} bytes ending in {}",
     "宏缓冲区的最后一个字节必须为 0，实际为 {} 字节，以 {} 结尾"},
    {"the macros are not restored: from M{} on they do not fit, they take {} bytes and the keyboard's macro "
     "buffer holds {}",
     "宏未恢复：从 M{} 起放不下，共需 {} 字节，而键盘的宏缓冲区只有 {} 字节"},
    {"the keycode {} ({}) does not fit the 16 bits this keyboard takes",
     "键码 {}（{}）超出了此键盘接受的 16 位"},
    {"{} is not a keycode: {}", "{} 不是键码：{}"},
    {"{} is not a whole number from 0 to {}: {}", "{} 不是 0 到 {} 的整数：{}"},
    {"{} is not a list of {} values: {}", "{} 不是含 {} 个值的列表：{}"},
    {"{} is not an object: {}", "{} 不是对象：{}"},
    {"the saved {} entries are not a list", "保存的 {} 条目不是列表"},
    {"saved {} entry {}: {}", "保存的 {} 条目 {}：{}"},
    {"a tapping term of {} ms does not fit 16 bits", "点按时长 {} 毫秒超出 16 位"},
    {"the saved settings are not an object: {}", "保存的设置不是对象：{}"},
    {"the saved setting \"{}\" is not a setting id", "保存的设置 \"{}\" 不是设置编号"},
    {"the saved value {} of setting {} does not fit its {} bytes", "保存的值 {} 超出了设置 {} 的 {} 字节"},
    {"the value {} of setting {} does not fit its {} bytes", "值 {} 超出了设置 {} 的 {} 字节"},
    {"no home folder is known (HOME is not set)", "不知道主文件夹在哪里（未设置 HOME）"},
    {"cannot create the folder {}: {}", "无法创建文件夹 {}：{}"},
    {"cannot use the folder {}: {}", "无法使用文件夹 {}：{}"},
    {"{} is not a folder", "{} 不是文件夹"},
    {"the folder {} belongs to another user", "文件夹 {} 属于其他用户"},
    {"cannot make the folder {} owner-only: {}", "无法将文件夹 {} 设为仅所有者可用：{}"},
    {"the backup folder \"{}\" is not an absolute path", "备份文件夹 \"{}\" 不是绝对路径"},
    {"cannot create {}: {}", "无法创建 {}：{}"},
    {"{} already holds {} backups named {}", "{} 中已有 {} 个名为 {} 的备份"},
    {"Error: {}", "错误：{}"},
    {"Error: the SHA-256 digest could not be computed", "错误：无法计算 SHA-256 摘要"},
    {"Error: The bootloader did not answer the {} request within {} s. Nothing was written; replug the "
     "keyboard and try again.",
     "错误：引导程序未回应 {} 请求（已等待 {} 秒）。未写入任何内容；请重新插拔键盘后重试。"},
    {"Error: Invalid signature", "错误：签名无效"},
    {"Error: Firmware failed integrity check\n\texpected={}\n\tgot={}",
     "错误：固件完整性校验失败\n\t应为={}\n\t实际={}"},
    {"Error: Unsupported bootloader version", "错误：不支持的引导程序版本"},
    {"Error: Firmware package was built for different device\n\texpected={}\n\tgot={}",
     "错误：固件包是为其他设备构建的\n\t应为={}\n\t实际={}"},
    {"Error while sending data, firmware is corrupted", "发送数据时出错，固件已损坏"},
    {"Error: Firmware is too large. Check you've selected the correct file",
     "错误：固件过大。请检查所选文件是否正确"},
    {"Error: Firmware package is too short ({} bytes; its header alone takes {}). Check you've selected the "
     "correct file",
     "错误：固件包过短（{} 字节；仅文件头就需要 {} 字节）。请检查所选文件是否正确"},
    {"Error: Firmware package holds no firmware image. Check you've selected the correct file",
     "错误：固件包中没有固件映像。请检查所选文件是否正确"},
    {"Error: Firmware image is too large for the bootloader: {} pieces of {} bytes, at most {} ({} bytes) "
     "can be sent. Check you've selected the correct file",
     "错误：固件映像对引导程序而言过大：{} 块，每块 {} 字节，最多可发送 {} 块（{} "
     "字节）。请检查所选文件是否正确"},
    {"Error: The keyboard is not loaded", "错误：键盘未加载"},
    {"Error: Firmware UID does not match keyboard UID. Check that you have the correct file",
     "错误：固件 UID 与键盘 UID 不符。请检查文件是否正确"},
    {"The layout backup could not be written ({}). Nothing was changed.",
     "无法写入键位备份（{}）。未做任何更改。"},
    {"Error: No Nolt Bootloader appeared within {} s after the restart. Nothing was written; replug the "
     "keyboard and try again.",
     "错误：重启后 {} 秒内未出现 Nolt 引导程序。未写入任何内容；请重新插拔键盘后重试。"},
    {"Error: The keyboard did not come back within {} s after flashing. The firmware is written and the "
     "saved layout is kept: replug the keyboard, then restore the layout.",
     "错误：刷写后 {} 秒内键盘未重新出现。固件已写入，保存的键位已保留：请重新插拔键盘，然后恢复键位。"},
    {"Error: The saved layout could not be restored ({}). The firmware is written and the saved layout is "
     "kept.",
     "错误：无法恢复保存的键位（{}）。固件已写入，保存的键位已保留。"},
    {"Error: The saved layout could not be restored ({}). The firmware is written and the saved layout is "
     "kept in {}.",
     "错误：无法恢复保存的键位（{}）。固件已写入，保存的键位保留在 {}。"},
    {"the keyboard did not load", "键盘未能加载"},
    {"the keyboard did not take {}", "键盘未接受 {}"},
    {"empty expression", "表达式为空"},
    {"expression is nested too deeply", "表达式嵌套过深"},
    {"unexpected end of expression", "表达式意外结束"},
    {"unexpected '{}' at position {}", "意外的 '{}'（位置 {}）"},
    {"unexpected character at position {}", "位置 {} 处有意外的字符"},
    {"{} needs whole numbers", "{} 需要整数"},
    {"number too large", "数字过大"},
    {"negative shift count", "移位位数为负"},
    {"division by zero", "除数为零"},
    {"malformed number at position {}", "位置 {} 处的数字格式错误"},
    {"unknown name '{}'", "未知名称 '{}'"},
    {"unknown function '{}'", "未知函数 '{}'"},
    {"{}() takes {} argument ({} given)", "{}() 需要 {} 个参数（给出了 {} 个）"},
    {"{}() takes {} arguments ({} given)", "{}() 需要 {} 个参数（给出了 {} 个）"},
    {"expression is too long", "表达式过长"},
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

    // Undo and redo: the Edit menu, its messages and the names of the steps
    {"Edit", "编辑"},
    {"Redo", "重做"},
    {"Undo {}", "撤销更改：{}"},
    {"Redo {}", "重做更改：{}"},
    {"Save or revert the unsaved changes on the \"{}\" tab first.", "请先保存或还原“{}”页上未保存的更改。"},
    {"Could not undo {}:\n{}\nNothing went back.", "无法撤销更改：{}\n{}\n没有任何内容被撤销。"},
    {"Could not redo {}:\n{}\nNothing was made again.", "无法重做更改：{}\n{}\n没有任何内容被重做。"},
    {"The undo of {} stopped part way: {}\nWent back ({} of {}):\n{}\nThe rest can still be undone.",
     "撤销更改“{}”中途停止：{}\n已撤销（{}/{}）：\n{}\n其余部分仍可撤销。"},
    {"The redo of {} stopped part way: {}\nMade again ({} of {}):\n{}\nThe rest can still be redone.",
     "重做更改“{}”中途停止：{}\n已重做（{}/{}）：\n{}\n其余部分仍可重做。"},
    {"and {} more", "以及另外 {} 项"},
    {"The QMK settings this program knows were put back; settings it does not know may still hold the "
     "firmware's defaults.",
     "已恢复本程序已知的 QMK 设置；本程序不认识的设置可能仍为固件默认值。"},
    {"layer {}, key {},{}: {} → {}", "第 {} 层 {},{} 键：{} → {}"},
    {"layer {}, encoder {} clockwise: {} → {}", "第 {} 层编码器 {} 顺时针：{} → {}"},
    {"layer {}, encoder {} counter-clockwise: {} → {}", "第 {} 层编码器 {} 逆时针：{} → {}"},
    {"Layout options", "布局选项"},
    {"Macro {}", "宏 {}"},
    {"Macros {}", "宏 {}"},
    {"Tap dance {}", "多点按键 {}"},
    {"Combo {}", "组合按键 {}"},
    {"Key override {}", "按键覆写 {}"},
    {"Alt repeat key {}", "Alt 重复键 {}"},
    {"QMK settings", "QMK 设置"},
    {"QMK settings reset", "QMK 设置重置"},
    {"Lighting: underglow brightness", "灯光：底灯亮度"},
    {"Lighting: underglow effect", "灯光：底灯效果"},
    {"Lighting: underglow effect speed", "灯光：底灯效果速度"},
    {"Lighting: underglow colour", "灯光：底灯颜色"},
    {"Lighting: backlight brightness", "灯光：背光亮度"},
    {"Lighting: backlight breathing", "灯光：背光呼吸"},
    {"Lighting: RGB effect", "灯光：RGB 效果"},
    {"Lighting: RGB effect speed", "灯光：RGB 效果速度"},
    {"Lighting: RGB brightness", "灯光：RGB 亮度"},
    {"Lighting: RGB colour", "灯光：RGB 颜色"},
    {"Restore of a layout file", "恢复布局文件"},
    {"Restore of layout file {}", "恢复布局文件 {}"},
    {"{} changes", "{} 项更改"},
    {"Change", "更改"},

    // Keycode search: the palette's search field and what it finds
    {"Search keycodes (Ctrl+F)", "搜索键码 (Ctrl+F)"},
    {"No keycode matches", "没有匹配的键码"},
    {"{} more keycodes match; type more to narrow the search", "还有 {} 个键码匹配，继续输入可缩小范围"},

    // The configuration history.
    {"Configuration history...", "配置历史…"},
    {"Configuration history", "配置历史"},
    {"Time", "时间"},
    {"Differs from the keyboard now", "与键盘当前配置的差异"},
    {"Restore", "恢复"},
    {"Export...", "导出..."},
    {"Clear", "清除"},
    {"(flash backup)", "（刷写备份）"},
    {"keys %1", "按键 %1"},
    {"encoders %1", "编码器 %1"},
    {"entries %1", "条目 %1"},
    {"settings %1", "设置 %1"},
    {"lighting", "灯光"},
    {"the same", "相同"},
    {"Lighting values: %1", "灯光值：%1"},
    {"Restore this snapshot? It would write:\n\n%1", "恢复此快照？将写入：\n\n%1"},
    {"Snapshot restored", "快照已恢复"},
    {"The restore stopped at the %1: %2", "恢复在%1处停止：%2"},
    {"The snapshot was not restored:\n%1", "快照未恢复：\n%1"},
    {"The snapshot was not exported:\n%1", "快照未导出：\n%1"},
    {"Remove every snapshot of this keyboard? Flash backups are kept.", "删除此键盘的所有快照？刷写备份会保留。"},
    {"The configuration history could not be kept: %1", "无法保存配置历史：%1"},
    {"Restore from the configuration history", "从配置历史恢复"},
};

QMutex g_mutex;
std::unique_ptr<QHash<QString, QString>> g_dict;

QHash<QString, QString> build()
{
    QHash<QString, QString> d;
    d.reserve(int(std::size(ENTRIES) + (keycode_texts_end() - keycode_texts_begin())) + 2);
    for (const Entry &e : ENTRIES)
        d.insert(QString::fromUtf8(e.en), QString::fromUtf8(e.zh));
    // The keycode labels' Chinese lives with the keycodes, which nolt-cli searches too.
    for (const KeycodeText *t = keycode_texts_begin(); t != keycode_texts_end(); ++t)
        d.insert(QString::fromUtf8(t->en), QString::fromUtf8(t->zh));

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
