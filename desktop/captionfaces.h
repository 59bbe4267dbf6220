#pragma once

#include <QStringList>

// The faces the captions ask for, in order: "MS Sans Serif", and where that
// face is missing its stand-in of the same metrics, in bold.
// captionfaces.cpp: Liberation Sans, with Arial's metrics.
// captionfaces_windows.cpp: Windows' own.
QStringList captionFaces();
