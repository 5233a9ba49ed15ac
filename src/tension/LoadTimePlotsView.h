#pragma once
// Where the tension run shows its load-time plots once a run is analysed:
// the plots window in the program, nothing in a headless run (which saves
// the load-time data itself when the options say so).

class LoadTimePlotsView {
public:
    virtual ~LoadTimePlotsView() = default;
    // Shows TensionResult (TensionAnalysis.h) as the three load-time charts.
    virtual void ShowLoadTimePlots() = 0;
};

// The view the program installed; none in tests that do not watch it.
extern LoadTimePlotsView* TensionPlotsView;
