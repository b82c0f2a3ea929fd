// The text of an error as the window shows it.
#pragma once

#include <QString>
#include <exception>

namespace nolt
{

class Error;

// In the user's language where the error has a kind (its template looked up in
// the translation table, its values filled in); any other error as an unexpected one naming
// its own text.
QString error_text(const std::exception &error);

// The translated text of what caused an error, or its whole text without a cause.
QString cause_text(const Error &error);

} // namespace nolt
