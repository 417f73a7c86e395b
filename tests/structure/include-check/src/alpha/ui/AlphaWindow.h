/*
 * Declares one window function returning int, and includes nothing itself.
 */
#pragma once

int alphaWindow();
