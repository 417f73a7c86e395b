/*
 * Returns the constant 1, with its header named by folder path.
 */
#include "alpha/Alpha.h"

int alphaValue()
{
    return 1;
}
