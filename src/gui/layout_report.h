// What the window says about layout files: the report after a restore, and
// where the file dialogs open.
#pragma once

#include "core/protocol/layout_file.h"

#include <QString>

namespace nolt
{

constexpr char LAYOUT_FILE_FILTER[] = "Nolt layout (*.nlt)";

// The message shown after a restore: what was written, then what was skipped and why.
QString restore_report_text(const RestoreReport &report);
// What a restore wrote, one line each (for a restore that stopped part way).
QString restore_written_text(const RestoreReport &report);

// The folder the layout file dialogs open in: the user's documents folder when
// it exists, else the home folder.
QString layout_file_folder();

} // namespace nolt
