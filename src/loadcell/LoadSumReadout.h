#pragma once
// Raw load sums straight from the System Controller, for a service engineer
// checking the converter: the acquisition set up as for a load-cell move,
// then "loadsum … max …" lines read a couple of milliseconds apart.

#include <QString>
#include <optional>

#include "seams/ControllerCodec.h"

// "loadsum " + load sum + "  max " + maximum sum, then CR LF.
QString LoadSumLine(const ControllerCodec::LoadStatus& status);
// Sets up the acquisition (the stored channel, the load-cell moves' averaging
// and threshold) and waits 10 ms for the first sums to fill.
void StartLoadSumReadout();
// Waits 2 ms and reads the load status; empty when no reading came.
std::optional<QString> NextLoadSumLine();
