/*
 * Builds the wording of the main window and set-up panel for the running program type, starting
 * from an empty vocabulary that stands for the bend tester's own words. Types without a load cell
 * get that empty vocabulary unchanged. Load-cell types first get the capstan command captions,
 * then the tension or strip/pullout field words are layered on top. AddPullWords renames the break
 * command in the list AddCapstanCommands filled, so the two must run in that order.
 */
#include "params/ProgramVocabulary.h"

#include "program/ProgramGlobals.h"

namespace {

void AddCapstanCommands(ProgramVocabulary& words) {
    words.commands = {
        {"cmdLoad", "&Load fiber", "Move capstans together ready for loading a fiber"},
        {"cmdZero", "set &Zero position", "Locate capstan zero position"},
        {"cmdGoto", "&Go to", "Go to capstan position"},
        {"cmdBreak", "&Break fiber", "Move capstans apart to break the fiber"},
    };
}

void AddTensionWords(ProgramVocabulary& words) {
    using F = PanelField;
    words.preloadGapCaption = "Load";
    words.preloadGapUnit = "N";
    words.fields = {
        {F::txtDc, "Coating EA", "N", "Product of coating modulus, E, and cross-sectional area, A"},
        {F::txtLoadGap, "Gauge length", "mm", "Length of fiber between the capstans"},
        {F::txtZo, "Rate calc", "%", "% of break force used for rate calculations"},
    };
    // These boxes bind to no key for the KORTEL family in BindingFor, so they edit nothing there
    // and are hidden.
    words.hiddenFields = {F::txtGrooveAngle, F::txtTestingCount};
}

void AddPullWords(ProgramVocabulary& words, bool strip) {
    using F = PanelField;
    // Finds the break command only because AddCapstanCommands has already filled the list; called
    // alone, it would rename nothing.
    for (CommandWords& command : words.commands)
        if (command.name == "cmdBreak")
            command.caption = strip ? "&Strip fiber" : "&Pull out fiber";
    words.speedCaption = "Pull speed";
    // The box holds the stored speed, which is in µm/s (the row gives it in
    // mm/min as well); a "mm/min" label would misstate it sixtyfold.
    words.speedUnit = QString::fromUtf8("µm/s");
    const QString window = "Defines window that is analyzed for peak/mean strip force";
    // The gap, depth, angle and testing-count boxes are reused for the PullLength, StartAnalysis%,
    // StopAnalysis% and ThresholdForce keys that BindingFor gives the strip/pullout family.
    words.fields = {
        {F::txtLoadGap, "Pull length", "mm", "Distance to pull to fully strip the fiber"},
        {F::txtZo, "Analyze from", "%", window},
        {F::txtGrooveAngle, " to", "%", window},
        {F::txtTestingCount, "Threshold", "N",
         "Data at the beginning and end of the experiment are ignored until this force is "
         "detected"},
    };
    words.showFiberFrame = false;
    words.showPreloadFrame = false;
    // Analyze-from (the depth box) and its end (the angle box) form one window, so the start row
    // is placed first.
    words.depthRowFirst = true;
}

}  // namespace

ProgramVocabulary VocabularyOfProgram() {
    ProgramVocabulary words;
    // An empty vocabulary means the bend tester's words, so non-load-cell types keep them.
    if (!Prog.LoadCellType)
        return words;
    AddCapstanCommands(words);
    if (Prog.KortelType)
        AddTensionWords(words);
    else if (Prog.MavekType || Prog.DraxoType)
        AddPullWords(words, Prog.MavekType);
    return words;
}
