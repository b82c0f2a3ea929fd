// The words of the Edit menu: a step's name in the user's language, and what
// an undo or redo that did not complete has to say.
#pragma once

#include "core/protocol/edit_history.h"

#include <QString>

namespace nolt
{

// The step's text translated as a whole, its values filled in after.
QString step_text(const StepText &text);

// The warning after an undo (or redo) that stopped, naming what went through;
// empty when it completed.
QString outcome_failure_text(const StepOutcome &outcome, bool undo);

} // namespace nolt
