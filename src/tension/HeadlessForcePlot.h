#pragma once
// The force plot of a run without windows: nothing to show and no picture
// to take. The strip tester keeps the pull's record as its plot window's
// Exit would (the .dat beside the data file, when the options ask for the
// load/time data); the pullout tester's plot saves nothing.

#include "tension/ForcePlotView.h"

class HeadlessForcePlot : public ForcePlotView {
public:
    void ShowForcePlot() override;
};
