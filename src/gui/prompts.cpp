#include "gui/prompts.h"

namespace nolt
{

Prompts &prompts()
{
    static Prompts instance;
    return instance;
}

void reset_prompts()
{
    prompts() = Prompts();
}

} // namespace nolt
