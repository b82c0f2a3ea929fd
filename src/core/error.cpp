#include "core/error.h"

#include "core/format.h"

#include <utility>

namespace nolt
{

const char *error_template(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::Communication:
        return "failed to communicate with the device";
    case ErrorKind::DeviceOpen:
        return "unable to open the device";
    case ErrorKind::DeviceOpenReason:
        return "unable to open the device: {}";
    case ErrorKind::DefinitionEmpty:
        return "the keyboard's definition is empty";
    case ErrorKind::DefinitionCompression:
        return "the keyboard's definition does not decompress: {}";
    case ErrorKind::DefinitionJson:
        return "the keyboard's definition is not valid JSON: {}";
    case ErrorKind::UnlockDropped:
        return "The keyboard stopped the unlock before it was complete.";
    case ErrorKind::NotUnlocked:
        return "The keyboard was not unlocked: nothing was written.";
    case ErrorKind::Unexpected:
        return "unexpected error: {}";
    case ErrorKind::DefinitionDecoder:
        return "cannot start the definition decoder: {}";
    case ErrorKind::DefinitionTooLargeUnpacked:
        return "the keyboard's definition decompresses to more than {} bytes";
    case ErrorKind::DefinitionRefused:
        return "the keyboard's definition is refused: {}";
    case ErrorKind::DefinitionTooLarge:
        return "the keyboard reports a definition of {} bytes, more than the {} allowed";
    case ErrorKind::DefinitionNotObject:
        return "the keyboard definition is not a JSON object";
    case ErrorKind::DefinitionLacksMatrix:
        return "the keyboard definition lacks \"matrix\"";
    case ErrorKind::DefinitionLacksMatrixMember:
        return "the keyboard definition lacks \"matrix\".\"{}\"";
    case ErrorKind::DefinitionMatrixNotNumber:
        return "the keyboard definition's \"matrix\".\"{}\" is not a whole number: {}";
    case ErrorKind::DefinitionMatrixTooLarge:
        return "the keyboard definition's \"matrix\".\"{}\" is {}, more than the {} a keyboard can address";
    case ErrorKind::DefinitionLacksLayouts:
        return "the keyboard definition lacks \"layouts\"";
    case ErrorKind::DefinitionLacksKeymap:
        return "the keyboard definition lacks \"layouts\".\"keymap\"";
    case ErrorKind::DefinitionKasu:
        return "the keyboard definition's \"nolt\".\"kasu\" must be true or false, not {}";
    case ErrorKind::DefinitionEncoderLabel:
        return "invalid encoder label \"{}\": expected an index from 0 to {}";
    case ErrorKind::DefinitionKeyOutside:
        return "malformed nolt.json, key references {},{} but matrix declares rows={} cols={}";
    case ErrorKind::DefinitionKeyLabel:
        return "invalid key label \"{}\": expected two whole numbers joined by a comma";
    case ErrorKind::KeymapTooLarge:
        return "a keymap of {} rows and {} columns is larger than the keyboard can address";
    case ErrorKind::LoadTooManyRequests:
        return "reading the keymap of {} layers of {} x {} keys and {} encoders would take {} requests, more "
               "than the {} one load may send";
    case ErrorKind::NoBootloaderCommand:
        return "the keyboard cannot reboot into its bootloader: its firmware does not offer that command";
    case ErrorKind::RgbProtocol:
        return "Unsupported NoltRGB protocol ({}), update your Nolt version to latest";
    case ErrorKind::JsonTooDeep:
        return "JSON nested deeper than {} levels";
    case ErrorKind::JsonTooLarge:
        return "the JSON text would take more than {} MiB of memory once read";
    case ErrorKind::JsonTooMany:
        return "{} holds more than {} {}";
    case ErrorKind::FileFolder:
        return "is a folder, not a file";
    case ErrorKind::FileNotRegular:
        return "is not a regular file";
    case ErrorKind::FileUnreadable:
        return "cannot be read";
    case ErrorKind::FileTooLarge:
        return "is {} bytes, more than the {} a file here may hold";
    case ErrorKind::SaveFailed:
        return "cannot save {}: {}";
    case ErrorKind::LayoutFileLacks:
        return "the layout file lacks \"{}\"";
    case ErrorKind::LayoutFileNotLayers:
        return "{} must be a list of layers, got {}";
    case ErrorKind::LayoutFileNotRows:
        return "{} must be a list of rows, got {}";
    case ErrorKind::LayoutFileNotKeycodes:
        return "{} must be a list of keycodes, got {}";
    case ErrorKind::LayoutFileNotEncoderPairs:
        return "{} must be a list of encoder pairs, got {}";
    case ErrorKind::LayoutFileKeycodeTooBig:
        return "{}: {} does not fit the 16 bits a keycode is sent as";
    case ErrorKind::LayoutFileNotKeycode:
        return "{} must be a keycode or -1, got {}";
    case ErrorKind::LayoutFileTooLarge:
        return "the layout file is {} bytes, more than the {} a layout file can hold";
    case ErrorKind::LayoutFileNotJson:
        return "the layout file is not UTF-8 JSON: {}";
    case ErrorKind::LayoutFileRefused:
        return "the layout file is refused: {}";
    case ErrorKind::LayoutFileNotObject:
        return "the layout file is not a JSON object";
    case ErrorKind::LayoutFileNotPair:
        return "{} must be a pair [keycode or -1, keycode or -1], got {}";
    case ErrorKind::LayoutFileOptions:
        return "\"layout_options\" must be -1 or a whole number from 0 to 4294967295, got {}";
    case ErrorKind::LayoutFileMember:
        return "\"{}\": {}";
    case ErrorKind::LayoutFileUid:
        return "\"uid\" must be a whole number, got {}";
    case ErrorKind::RestoreStopped:
        return "the restore stopped at the {}: {}";
    case ErrorKind::MacroNotList:
        return "macro M{} is not a list of actions: {}";
    case ErrorKind::MacroAction:
        return "macro M{}, action {}: {}";
    case ErrorKind::MacroElementText:
        return "cannot restore {}: element 1 must be a text, got {}";
    case ErrorKind::MacroElementKeycode:
        return "cannot restore {}: element {} must be a keycode name, got {}";
    case ErrorKind::MacroElementDelay:
        return "cannot restore {}: element 1 must be a whole number of milliseconds, got {}";
    case ErrorKind::MacroElementTag:
        return "cannot restore {}: expected tag={} got tag={}";
    case ErrorKind::MacroCount:
        return "expected array with {} macros, got {} macros";
    case ErrorKind::MacroTooBig:
        return "the macro is too big: got {} max {}";
    case ErrorKind::MacroBufferEnd:
        return "the macro buffer's last byte must be 0, got {} bytes ending in {}";
    case ErrorKind::MacrosDoNotFit:
        return "the macros are not restored: from M{} on they do not fit, they take {} bytes and the "
               "keyboard's macro buffer holds {}";
    case ErrorKind::KeycodeTooWide:
        return "the keycode {} ({}) does not fit the 16 bits this keyboard takes";
    case ErrorKind::SavedNotKeycode:
        return "{} is not a keycode: {}";
    case ErrorKind::SavedNotNumber:
        return "{} is not a whole number from 0 to {}: {}";
    case ErrorKind::SavedNotValues:
        return "{} is not a list of {} values: {}";
    case ErrorKind::SavedNotObject:
        return "{} is not an object: {}";
    case ErrorKind::SavedEntriesNotList:
        return "the saved {} entries are not a list";
    case ErrorKind::SavedEntry:
        return "saved {} entry {}: {}";
    case ErrorKind::TappingTermTooLong:
        return "a tapping term of {} ms does not fit 16 bits";
    case ErrorKind::SavedSettingsNotObject:
        return "the saved settings are not an object: {}";
    case ErrorKind::SavedSettingId:
        return "the saved setting \"{}\" is not a setting id";
    case ErrorKind::SavedSettingTooWide:
        return "the saved value {} of setting {} does not fit its {} bytes";
    case ErrorKind::SettingTooWide:
        return "the value {} of setting {} does not fit its {} bytes";
    case ErrorKind::NoHome:
        return "no home folder is known (HOME is not set)";
    case ErrorKind::FolderCreate:
        return "cannot create the folder {}: {}";
    case ErrorKind::FolderUse:
        return "cannot use the folder {}: {}";
    case ErrorKind::NotAFolder:
        return "{} is not a folder";
    case ErrorKind::FolderOtherUser:
        return "the folder {} belongs to another user";
    case ErrorKind::FolderOwnerOnly:
        return "cannot make the folder {} owner-only: {}";
    case ErrorKind::BackupFolderRelative:
        return "the backup folder \"{}\" is not an absolute path";
    case ErrorKind::FileCreate:
        return "cannot create {}: {}";
    case ErrorKind::BackupNames:
        return "{} already holds {} backups named {}";
    case ErrorKind::FlashError:
        return "Error: {}";
    case ErrorKind::FlashDigest:
        return "Error: the SHA-256 digest could not be computed";
    case ErrorKind::FlashNoReply:
        return "Error: The bootloader did not answer the {} request within {} s. Nothing was written; replug "
               "the keyboard and try again.";
    case ErrorKind::FlashSignature:
        return "Error: Invalid signature";
    case ErrorKind::FlashIntegrity:
        return "Error: Firmware failed integrity check\n\texpected={}\n\tgot={}";
    case ErrorKind::FlashBootloaderVersion:
        return "Error: Unsupported bootloader version";
    case ErrorKind::FlashOtherDevice:
        return "Error: Firmware package was built for different device\n\texpected={}\n\tgot={}";
    case ErrorKind::FlashSend:
        return "Error while sending data, firmware is corrupted";
    case ErrorKind::FlashTooLarge:
        return "Error: Firmware is too large. Check you've selected the correct file";
    case ErrorKind::FlashTooShort:
        return "Error: Firmware package is too short ({} bytes; its header alone takes {}). Check you've "
               "selected the correct file";
    case ErrorKind::FlashEmpty:
        return "Error: Firmware package holds no firmware image. Check you've selected the correct file";
    case ErrorKind::FlashTooManyPieces:
        return "Error: Firmware image is too large for the bootloader: {} pieces of {} bytes, at most {} ({} "
               "bytes) can be sent. Check you've selected the correct file";
    case ErrorKind::FlashNotLoaded:
        return "Error: The keyboard is not loaded";
    case ErrorKind::FlashUidMismatch:
        return "Error: Firmware UID does not match keyboard UID. Check that you have the correct file";
    case ErrorKind::FlashBackupUnwritten:
        return "The layout backup could not be written ({}). Nothing was changed.";
    case ErrorKind::FlashNoBootloader:
        return "Error: No Nolt Bootloader appeared within {} s after the restart. Nothing was written; "
               "replug the keyboard and try again.";
    case ErrorKind::FlashNoKeyboard:
        return "Error: The keyboard did not come back within {} s after flashing. The firmware is written "
               "and the saved layout is kept: replug the keyboard, then restore the layout.";
    case ErrorKind::FlashRestoreFailed:
        return "Error: The saved layout could not be restored ({}). The firmware is written and the saved "
               "layout is kept.";
    case ErrorKind::FlashRestoreFailedKept:
        return "Error: The saved layout could not be restored ({}). The firmware is written and the saved "
               "layout is kept in {}.";
    case ErrorKind::KeyboardNotLoaded:
        return "the keyboard did not load";
    case ErrorKind::KeyboardDidNotTake:
        return "the keyboard did not take {}";
    case ErrorKind::ExprEmpty:
        return "empty expression";
    case ErrorKind::ExprTooDeep:
        return "expression is nested too deeply";
    case ErrorKind::ExprEnd:
        return "unexpected end of expression";
    case ErrorKind::ExprUnexpectedChar:
        return "unexpected '{}' at position {}";
    case ErrorKind::ExprUnexpectedAt:
        return "unexpected character at position {}";
    case ErrorKind::ExprNeedsWhole:
        return "{} needs whole numbers";
    case ErrorKind::ExprTooLarge:
        return "number too large";
    case ErrorKind::ExprNegativeShift:
        return "negative shift count";
    case ErrorKind::ExprDivZero:
        return "division by zero";
    case ErrorKind::ExprMalformedNumber:
        return "malformed number at position {}";
    case ErrorKind::ExprUnknownName:
        return "unknown name '{}'";
    case ErrorKind::ExprUnknownFunction:
        return "unknown function '{}'";
    case ErrorKind::ExprArity1:
        return "{}() takes {} argument ({} given)";
    case ErrorKind::ExprArity:
        return "{}() takes {} arguments ({} given)";
    case ErrorKind::ExprTooLong:
        return "expression is too long";
    case ErrorKind::LzmaMemory:
        return "out of memory";
    case ErrorKind::LzmaMemLimit:
        return "it needs more memory than allowed";
    case ErrorKind::LzmaFormat:
        return "it is not in the xz or LZMA format";
    case ErrorKind::LzmaOptions:
        return "unsupported compression options";
    case ErrorKind::LzmaData:
        return "the data is corrupt";
    case ErrorKind::LzmaTruncated:
        return "the data is truncated";
    case ErrorKind::LzmaFailed:
        return "the decoder failed";
    case ErrorKind::Count_:
        break;
    }
    return "";
}

Error::Error(ErrorKind kind, std::vector<std::string> values)
    : std::runtime_error(format_list(error_template(kind), values)), kind_(kind), values_(std::move(values))
{
}

namespace
{

std::vector<std::string> with(std::vector<std::string> values, const std::string &cause,
                              const std::vector<std::string> &after)
{
    values.push_back(cause);
    values.insert(values.end(), after.begin(), after.end());
    return values;
}

} // namespace

Error::Error(ErrorKind kind, std::vector<std::string> values, const std::exception &cause,
             const std::vector<std::string> &after)
    : Error(kind, with(values, cause.what(), after))
{
    cause_index_ = static_cast<int>(values.size());
    if (const auto *known = dynamic_cast<const Error *>(&cause))
        cause_ = std::make_shared<const Error>(*known);
}

Error as_error(const std::exception &e)
{
    if (const auto *known = dynamic_cast<const Error *>(&e))
        return *known;
    return Error(ErrorKind::Unexpected, {}, e);
}

} // namespace nolt
