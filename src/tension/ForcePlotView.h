#pragma once
// Where a strip or pullout pull shows its force against position once it
// is analysed: the large plot window in the program, nothing in a headless
// run.

class ForcePlotView {
public:
    virtual ~ForcePlotView() = default;
    // Shows StripResult (StripAnalysis.h) as the force-position plot.
    virtual void ShowForcePlot() = 0;
};

// The view the program installed; none in tests that do not watch it.
extern ForcePlotView* StripPlotView;
