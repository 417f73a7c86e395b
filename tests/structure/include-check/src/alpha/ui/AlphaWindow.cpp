/*
 * Returns the constant 2, with its header named without a folder.
 */
#include "AlphaWindow.h"

int alphaWindow()
{
    return 2;
}
