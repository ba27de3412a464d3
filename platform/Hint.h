#pragma once

// Takes down the hint on screen at once. Qt's own withdrawal lets it linger for 300 ms, long enough
// to read the old row's sentence over the new row.
void withdrawHint();
