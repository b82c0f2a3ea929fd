#include "core/keycodes/keycode_texts.h"

#include <iterator>
#include <unordered_map>

namespace nolt
{
namespace
{

// The Chinese of the keycode labels that have one, line by line with the
// symbols kept. Labels of letters, digits and other legends stay as they are.
const KeycodeText KEYCODE_TEXTS[] = {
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
};

} // namespace

const KeycodeText *keycode_texts_begin()
{
    return std::begin(KEYCODE_TEXTS);
}

const KeycodeText *keycode_texts_end()
{
    return std::end(KEYCODE_TEXTS);
}

const char *keycode_text_zh(const std::string &english)
{
    static const std::unordered_map<std::string, const char *> by_english = [] {
        std::unordered_map<std::string, const char *> m;
        for (const KeycodeText &t : KEYCODE_TEXTS)
            m.emplace(t.en, t.zh);
        return m;
    }();
    auto it = by_english.find(english);
    return it == by_english.end() ? nullptr : it->second;
}

} // namespace nolt
