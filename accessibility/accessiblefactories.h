#pragma once

// Installs the factories through which Qt hands assistive technology the
// program's own interfaces for its window, scroll bars, swatches and labels.
// Form1 calls it before it builds its controls. A control built on its own
// gets Qt's generic interface unless this ran before anything asked for one.
void installAccessibleFactories();
