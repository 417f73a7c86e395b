/*
 * Holds the single registry of book factories, constructed on first use.
 */
#include "shell/BookRegistry.h"

namespace shell
{

BookFactories& Books()
{
    static BookFactories factories;
    return factories;
}

} // namespace shell
