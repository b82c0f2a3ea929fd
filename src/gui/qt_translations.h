// Qt's own texts in the user's language.
#pragma once

#include <QString>

namespace nolt
{

// Qt's own texts (the standard buttons of message boxes, the file and colour
// dialogs) in the language in force: Qt's translation file for it, from the
// program's folder (`program_dir`/translations, a copy that ships its own) or
// else Qt's own folder. English needs none. False when the file is missing:
// those texts stay English.
bool install_qt_translations(const QString &program_dir);

} // namespace nolt
