/*
 * For platforms without error boxes: the timer never starts, so texts() stays empty.
 */
#include "errorboxes.h"

ErrorBoxes::ErrorBoxes() = default;

bool ErrorBoxes::areShown()
{
    return false;
}
