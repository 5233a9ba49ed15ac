#pragma once
// The load-time plots of a run without windows: there is nothing to show
// and no picture to take, so when the options ask for the load-time files
// only the data is saved, beside the data file and named as the plots
// window would name it.

#include "tension/LoadTimePlotsView.h"

class HeadlessLoadTimePlots : public LoadTimePlotsView {
public:
    void ShowLoadTimePlots() override;
};
