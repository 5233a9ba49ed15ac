#pragma once
// What the main window and its set-up panel are called in each program
// type: the bend testers keep the faceplate words; the capstan testers speak
// of capstans and fibers, and the tension, strip and pullout testers give
// some fields of the panel a meaning of their own and hide others.

#include <QString>
#include <optional>
#include <vector>

#include "params/SetupPanelLogic.h"

struct CommandWords {
    QString name;  // "cmdLoad" ...
    QString caption;
    QString toolTip;
};

struct FieldWords {
    PanelField field;
    QString label;
    QString unit;
    QString toolTip;
};

struct ProgramVocabulary {
    // Only what differs from the bend tester's words.
    std::vector<CommandWords> commands;
    std::vector<FieldWords> fields;
    std::vector<PanelField> hiddenFields;
    std::optional<QString> preloadGapCaption;  // option 1 of the preload
    std::optional<QString> preloadGapUnit;
    std::optional<QString> speedCaption;  // option 0 of the rate
    std::optional<QString> speedUnit;
    bool showFiberFrame = true;
    bool showPreloadFrame = true;
    // The groove-depth row shown above the groove-angle row, where the two
    // are the start and the end of one window.
    bool depthRowFirst = false;
};

// The words of the running program type.
ProgramVocabulary VocabularyOfProgram();
