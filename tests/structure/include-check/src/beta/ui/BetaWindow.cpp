/*
 * Passes on alphaWindow's result, so betaWindow also returns 2.
 */
#include "alpha/ui/AlphaWindow.h"

int betaWindow()
{
    return alphaWindow();
}
