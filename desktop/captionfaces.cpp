/*
 * Lists both faces without asking the font database which are installed.
 */
#include "captionfaces.h"

QStringList captionFaces()
{
    return {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")};
}
