/*
 * Hands out one function-local static Globals, built on first call.
 */
#include "Globals.h"

Globals &G()
{
    static Globals globals;
    return globals;
}
