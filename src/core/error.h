// Errors the user is told about in their own language: each carries a kind
// and the values its text names, and what() is the English text (the log and
// nolt-cli show that). A window turns the kind into its translated text.
#pragma once

#include "core/format.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace nolt
{

// One kind per message; error_template() gives each its English text.
enum class ErrorKind {
    Communication,
    DeviceOpen,
    DeviceOpenReason,
    DefinitionEmpty,
    DefinitionCompression,
    DefinitionJson,
    UnlockDropped,
    NotUnlocked,
    Unexpected,
    DefinitionDecoder,
    DefinitionTooLargeUnpacked,
    DefinitionRefused,
    DefinitionTooLarge,
    DefinitionNotObject,
    DefinitionLacksMatrix,
    DefinitionLacksMatrixMember,
    DefinitionMatrixNotNumber,
    DefinitionMatrixTooLarge,
    DefinitionLacksLayouts,
    DefinitionLacksKeymap,
    DefinitionKasu,
    DefinitionEncoderLabel,
    DefinitionKeyOutside,
    DefinitionKeyLabel,
    KeymapTooLarge,
    LoadTooManyRequests,
    NoBootloaderCommand,
    RgbProtocol,
    JsonTooDeep,
    JsonTooLarge,
    JsonTooMany,
    FileFolder,
    FileNotRegular,
    FileUnreadable,
    FileTooLarge,
    SaveFailed,
    LayoutFileLacks,
    LayoutFileNotLayers,
    LayoutFileNotRows,
    LayoutFileNotKeycodes,
    LayoutFileNotEncoderPairs,
    LayoutFileKeycodeTooBig,
    LayoutFileNotKeycode,
    LayoutFileTooLarge,
    LayoutFileNotJson,
    LayoutFileRefused,
    LayoutFileNotObject,
    LayoutFileNotPair,
    LayoutFileOptions,
    LayoutFileMember,
    LayoutFileUid,
    RestoreStopped,
    MacroNotList,
    MacroAction,
    MacroElementText,
    MacroElementKeycode,
    MacroElementDelay,
    MacroElementTag,
    MacroCount,
    MacroTooBig,
    MacroBufferEnd,
    MacrosDoNotFit,
    KeycodeTooWide,
    SavedNotKeycode,
    SavedNotNumber,
    SavedNotValues,
    SavedNotObject,
    SavedEntriesNotList,
    SavedEntry,
    TappingTermTooLong,
    SavedSettingsNotObject,
    SavedSettingId,
    SavedSettingTooWide,
    SettingTooWide,
    NoHome,
    FolderCreate,
    FolderUse,
    NotAFolder,
    FolderOtherUser,
    FolderOwnerOnly,
    BackupFolderRelative,
    FileCreate,
    BackupNames,
    FlashError,
    FlashDigest,
    FlashNoReply,
    FlashSignature,
    FlashIntegrity,
    FlashBootloaderVersion,
    FlashOtherDevice,
    FlashSend,
    FlashTooLarge,
    FlashTooShort,
    FlashEmpty,
    FlashTooManyPieces,
    FlashNotLoaded,
    FlashUidMismatch,
    FlashBackupUnwritten,
    FlashNoBootloader,
    FlashNoKeyboard,
    FlashRestoreFailed,
    FlashRestoreFailedKept,
    KeyboardNotLoaded,
    KeyboardDidNotTake,
    ExprEmpty,
    ExprTooDeep,
    ExprEnd,
    ExprUnexpectedChar,
    ExprUnexpectedAt,
    ExprNeedsWhole,
    ExprTooLarge,
    ExprNegativeShift,
    ExprDivZero,
    ExprMalformedNumber,
    ExprUnknownName,
    ExprUnknownFunction,
    ExprArity1,
    ExprArity,
    ExprTooLong,
    LzmaMemory,
    LzmaMemLimit,
    LzmaFormat,
    LzmaOptions,
    LzmaData,
    LzmaTruncated,
    LzmaFailed,
    Count_ // not a kind: the number of kinds
};

// The English text of a kind, with a "{}" for each value.
const char *error_template(ErrorKind kind);

class Error : public std::runtime_error
{
  public:
    explicit Error(ErrorKind kind, std::vector<std::string> values = {});
    // An error that another one caused: the cause's text is the value after
    // `values` (then come `after`), and a cause that is an Error is kept to be
    // translated with it.
    Error(ErrorKind kind, std::vector<std::string> values, const std::exception &cause,
          const std::vector<std::string> &after = {});

    ErrorKind kind() const { return kind_; }
    const std::vector<std::string> &values() const { return values_; }
    const Error *cause() const { return cause_.get(); }
    // Where the cause's text is among the values (-1 without a cause).
    int cause_index() const { return cause_index_; }

  private:
    ErrorKind kind_;
    std::vector<std::string> values_;
    std::shared_ptr<const Error> cause_;
    int cause_index_ = -1;
};

// The values of an error as its text shows them: texts(path, size, count).
template <typename... Args> std::vector<std::string> texts(const Args &...args)
{
    return {detail::make_arg(args).text...};
}

// The error to show for any exception: an Error as it is, anything else as an
// unexpected error naming its text.
Error as_error(const std::exception &e);

} // namespace nolt
