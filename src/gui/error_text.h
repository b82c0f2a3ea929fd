// The text of an error as the window shows it.
#pragma once

#include <QString>
#include <exception>

namespace nolt
{

// In the user's language where the error has a kind (its template looked up in
// the translation table, its values filled in); any other error as it stands.
QString error_text(const std::exception &error);

} // namespace nolt
