#pragma once

// Installs the factories through which Qt hands assistive technology the
// program's own interfaces for its window, scroll bars, swatches and labels.
// main.cpp calls it before it builds the window, and so does each test that
// asks for them: a control gets Qt's generic interface unless this ran
// before anything asked for one.
void installAccessibleFactories();
